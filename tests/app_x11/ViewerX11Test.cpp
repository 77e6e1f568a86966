// A picture dropped on the panel with the viewer chosen, on a real display: the viewer
// covers the panel's monitor, takes the keyboard, closes on Esc and gives the panel back.
#include "app/FullScreenViewerHandoff.h"
#include "app/PanelFixture.h"
#include "codecs/ImageCodecs.h"
#include "view/ImageView.h"
#include "viewers/UFullScreenPreview.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/DesktopTools.h"

namespace zc {
namespace {

using fixtures::PanelFixture;

TEST(ViewerX11, ADroppedJpegCoversTheMonitorAndClosesOnEsc) {
    ASSERT_NE(qgetenv("DISPLAY"), QByteArray()) << "needs an X display";
    PanelFixture f;
    f.Store([](TProgramSettings& s) { s.DropToFullScreenViewer = true; });
    PanelEnvironment env = f.Env();
    env.FullScreenViewer = ShowFullScreenViewer;
    TMainPanel panel(env);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    QImage picture(2400, 1800, QImage::Format_RGB32); // larger than the screen: fitted
    picture.fill(QColor(30, 160, 90));
    const QString path = f.root.filePath("photo.jpg");
    ASSERT_TRUE(codecs::WriteImage(picture, path, codecs::FileType::Jpeg, codecs::ImageParams{}));
    const QRect monitor = QGuiApplication::screenAt(panel.frameGeometry().center())->geometry();

    // The viewer runs modally inside the drop's timer: watch it from a timer of our own.
    bool sawViewer = false, escSent = false;
    QRect covered;
    double zoom = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<TFullScreenPreview*>(QApplication::activeModalWidget());
        if (!viewer || !viewer->isVisible() || escSent)
            return;
        sawViewer = true;
        covered = viewer->geometry();
        zoom = viewer->ImageEn->Zoom();
        // Esc goes to whichever window has the keyboard: wait until that is the viewer.
        if (covered == monitor && QApplication::focusWidget() &&
            viewer->isAncestorOf(QApplication::focusWidget())) {
            escSent = true;
            fixtures::RunTool("xdotool", {"key", "Escape"});
        }
    });
    watch.start();
    panel.Files().DropFileTargetDrop({path});
    EXPECT_TRUE(QTest::qWaitFor([&] { return escSent && !QApplication::activeModalWidget(); }, 15000))
        << "viewer seen: " << sawViewer << ", covering " << covered.width() << "x" << covered.height();
    watch.stop();
    EXPECT_EQ(covered, monitor);
    EXPECT_DOUBLE_EQ(zoom, 100 * std::min(monitor.width() / 2400.0, monitor.height() / 1800.0));
    // The panel is back and takes the next command.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isVisible() && !panel.IsBusy(); }, 5000));
    EXPECT_TRUE(f.messages.isEmpty());
}

} // namespace
} // namespace zc
