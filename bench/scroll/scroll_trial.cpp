// By hand: the scrolling capture of whatever window lies at a screen point, without the
// panel. Shows the overlay, clicks at the point once it is active, and writes the stitched
// picture as PNG with where the time went.
//
//   zc-scroll-trial OUT.png X Y [DelayBeforeScroll]
//
// Run it with ZC_TRACE_CAPTURE=1 for the time line on stderr as well.
#include "capture/UCaptureHTML.h"
#include "capture/UScreenGrab.h"
#include "platform/PlatformApi.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace zc;

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.png X Y [DelayBeforeScroll]\n", argv[0]);
        return 2;
    }
    const QString outPath = QString::fromLocal8Bit(argv[1]);
    const QPoint at(QString(argv[2]).toInt(), QString(argv[3]).toInt());
    TProgramSettings settings(96);
    if (argc > 4)
        settings.DelayBeforeScroll = QString(argv[4]).toInt();
    auto& pf = platform::Platform();
    TCaptureHTML form;
    TCaptureServices services;
    services.Settings = &settings;
    form.SetCaptureServices(services);
    TScreenGrab grab(pf);
    QTimer poll;
    bool clicked = false;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (clicked || !form.Active)
            return;
        pf.MovePointer(at);
        pf.Sync();
        if (!form.Highlighted)
            return;
        clicked = true;
        pf.PressButton(platform::MouseButton::Left, true);
        pf.PressButton(platform::MouseButton::Left, false);
        pf.Sync();
    });
    poll.start(50);
    form.Run(grab, false, false);
    const QImage result = form.TakeResult();
    const TScrollCaptureStats& s = form.Stats();
    std::printf("%dx%d, %d steps (%d measured), %d columns, %.0f ms, own work %.0f ms (%.1f %%), measuring "
                "%.1f ms%s\n",
                result.width(), result.height(), s.steps, s.measured, s.columns, s.totalNs / 1e6,
                (s.totalNs - s.waitNs) / 1e6,
                s.totalNs ? 100.0 * double(s.totalNs - s.waitNs) / double(s.totalNs) : 0.0, s.measureNs / 1e6,
                s.cancelled ? ", cancelled" : "");
    if (result.isNull() || !result.save(outPath, "PNG"))
        return 1;
    return 0;
}
