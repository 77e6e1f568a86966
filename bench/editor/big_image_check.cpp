// Run by hand: every core editor command on a 20000 × 20000 image, then the same under a
// tight address-space limit, must finish or say "out of memory" without crashing.
//   big_image_check            (needs about 8 GB)
//   (ulimit -v 4000000; big_image_check)   allocation failures on the way
#include "editor/UimgFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    zc::EditorContext ctx;
    QImage clip;
    // The clipboard is this local image, so copy, cut and paste run without a system clipboard. It
    // reports having an image once anything has been set.
    ctx.Inform = [](const QString& t) { std::printf("  message: %s\n", qPrintable(t)); };
    ctx.ClipboardHasImage = [&] { return !clip.isNull(); };
    ctx.ClipboardImage = [&] { return clip; };
    ctx.SetClipboardImage = [&](const QImage& i) { clip = i; };
    zc::TimgFrame frame(ctx);
    frame.resize(1200, 800);
    frame.show();
    for (int i = 0; i < 200 && !(frame.windowHandle() && frame.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QImage big(20000, 20000, QImage::Format_RGB32);
    // A failed allocation gives a null QImage, and the check ends quietly with status 0.
    if (big.isNull()) {
        std::printf("cannot even allocate the test image\n");
        return 0;
    }
    big.fill(QColor(230, 230, 230));
    QElapsedTimer t;
    // Times the command together with a forced repaint. It then prints the elapsed time, the
    // current bitmap size and the undo count, flushing so lines already printed stay visible even
    // if a later step ends the process.
    auto step = [&](const char* name, auto&& f) {
        t.start();
        f();
        frame.ImageEn->viewport()->repaint();
        std::printf("%-14s %6lld ms  image %dx%d  undo %d\n", name, t.elapsed(),
                    frame.ImageEn->Bitmap().width(), frame.ImageEn->Bitmap().height(),
                    frame.ImageEn->Proc().UndoCount());
        std::fflush(stdout);
    };
    step("load", [&] { frame.LoadCaptureImage(big, 96); });
    // Drops this reference to the 20000 × 20000 × 4 = 1.6 GB picture, so its memory is freed
    // unless something else still shares it.
    big = QImage();
    step("fit", [&] { frame.ZoomToFit(); });
    step("zoom in", [&] { frame.ZoomIn(); });
    // An ellipse spanning the whole image, from 0 to 19999 on both axes.
    step("select ellipse", [&] { frame.ImageEn->SelectEllipse(0, 0, 19999, 19999); });
    step("copy", [&] { frame.BntCopyClick(); });
    step("cut", [&] { frame.BntCutClick(); });
    step("rotate", [&] { frame.RotateFlip('L'); });
    step("flip", [&] { frame.RotateFlip('H'); });
    step("undo", [&] { frame.MenuUndoClick(); });
    step("redo", [&] { frame.MenuRedoClick(); });
    step("select all", [&] { frame.MenuSelectAllClick(); });
    step("crop", [&] { frame.BntCropClick(); });
    step("paste", [&] { frame.BntPasteClick(false); });
    // Selects everything first, so delete acts on the whole image whatever selection crop and
    // paste left behind.
    step("delete", [&] {
        frame.MenuSelectAllClick();
        frame.DeleteMenuClick();
    });
    std::printf("done\n");
    return 0;
}
