#include "capture/UCaptureHTML.h"

#include "capture/UCaptureZoomPanels.h"
#include "capture/UScreenScrollView.h"
#include "util/Guarded.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace zc {

namespace {

// The key colour around the stitched picture for the edge effects.
constexpr QRgb kScrollBackColour = 0xFF114DB1u; // RGB(17, 77, 177)
// How long the target gets to repaint where the overlay was before the first picture.
constexpr int kUncoverMs = 300;

// The busy pointer for as long as it lives.
class BusyPointer {
  public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

TCaptureHTML::TCaptureHTML() : TCaptureHTML(platform::Platform()) {}

TCaptureHTML::TCaptureHTML(platform::IPlatform& platform, QWidget* parent)
    : TCaptureWindows(platform, parent), platform_(platform) {
    setWindowTitle(QStringLiteral("捕捉滚动窗口"));
    if (!MadeAhead())
        PlainRegions();
}

void TCaptureHTML::SetCaptureServices(TCaptureServices services) {
    services_ = services;
    TCaptureWindows::SetCaptureServices(std::move(services));
}

void TCaptureHTML::ReadDesktop() {
    TCaptureWindows::ReadDesktop();
    PlainRegions();
}

void TCaptureHTML::PlainRegions() {
    // What scrolls is the window's rectangle: shapes and rounded corners play no part.
    for (TMyWinObject& o : WindowList)
        o.Region = o.Bounds.isEmpty() ? QRegion() : QRegion(o.Bounds);
}

void TCaptureHTML::OverlayMouseMove(QPointF widgetPos) {
    if (!Capturing)
        TCaptureWindows::OverlayMouseMove(widgetPos);
}

void TCaptureHTML::OverlayMousePress(QMouseEvent* e) {
    if (Capturing || e->button() != Qt::LeftButton || !Highlighted)
        return;
    target_ = *Highlighted;
    Capturing = true;
    // The frame goes before anything else: the picture of the desktop is clean again.
    const QRegion frame = FrameOf(*Highlighted);
    Highlighted = nullptr;
    repaint(overlay::ToWidget(FrozenScreen, frame) & QRegion(rect()));
}

void TCaptureHTML::OverlayLeftRelease(QMouseEvent*) {
    if (!Capturing || started_)
        return;
    started_ = true;
    // Out of the release's handling, so the display has ended the button's grab.
    QTimer::singleShot(0, this, [this] { Guarded([&] { CaptureChosen(); }); });
}

void TCaptureHTML::keyPressEvent(QKeyEvent* e) {
    Guarded([&] {
        if (e->isAutoRepeat() && Capturing)
            return;
        Cancelled = true;
        if (!Capturing)
            CloseWithoutResult();
    });
}

void TCaptureHTML::mouseReleaseEvent(QMouseEvent* e) {
    // Other buttons close the overlay only while nothing runs.
    if (Capturing && e->button() != Qt::LeftButton)
        return;
    TCaptureWindows::mouseReleaseEvent(e);
}

void TCaptureHTML::closeEvent(QCloseEvent* e) {
    if (Capturing) {
        Cancelled = true;
        e->ignore();
        return;
    }
    TCaptureWindows::closeEvent(e);
}

void TCaptureHTML::done(int r) {
    // Closing in the middle of a capture ends the capture instead; the form closes after it.
    if (Capturing) {
        Cancelled = true;
        return;
    }
    TCaptureWindows::done(r);
}

void TCaptureHTML::CaptureChosen() {
    QImage result;
    {
        BusyPointer busy;
        const QRect screenRect = target_->Bounds.translated(DesktopOrigin);
        // Off the screen, below the desktop: the keyboard stays grabbed by the overlay, so a
        // key still reaches it; the pointer and the wheel reach the target.
        const QRect desk = QGuiApplication::primaryScreen()
                               ? QGuiApplication::primaryScreen()->virtualGeometry()
                               : geometry();
        setGeometry(QRect(desk.left(), desk.bottom() + 1, 10, 10));
        platform_.Sync();
        TScreenScrollView view(platform_, screenRect, target_->Handle, [this] { return Cancelled; });
        view.Wait(kUncoverMs);
        TScrollCaptureOptions options;
        if (services_.Settings)
            options.delayBeforeScroll = services_.Settings->DelayBeforeScroll;
        Guarded([&] { result = CaptureScrollingWindow(view, options, &stats_); });
    }
    // ZC_TRACE_CAPTURE=1 prints where the time went (for the benchmarks).
    if (qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1)
        std::fprintf(
            stderr,
            "scroll: %d steps, %d measured, %d columns, %lld ms, own work %lld ms (measuring %lld ms)%s\n",
            stats_.steps, stats_.measured, stats_.columns, static_cast<long long>(stats_.totalNs / 1000000),
            static_cast<long long>((stats_.totalNs - stats_.waitNs) / 1000000),
            static_cast<long long>(stats_.measureNs / 1000000), stats_.cancelled ? ", cancelled" : "");
    Capturing = false;
    if (result.isNull()) {
        CloseWithoutResult();
        return;
    }
    if (services_.Settings && services_.Settings->UseCaption && services_.AskCaptionText) {
        // The prompt needs the keyboard.
        platform_.UngrabKeyboard();
        services_.AskCaptionText(this);
    }
    if (services_.SetCaptureBackColor)
        services_.SetCaptureBackColor(ToTColor(kScrollBackColour));
    if (services_.ApplyEdgeEffects)
        services_.ApplyEdgeEffects(result);
    if (services_.ApplyCaption)
        services_.ApplyCaption(result);
    CloseWithResult(std::move(result));
}

} // namespace zc
