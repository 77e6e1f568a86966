// The save dialog's Qt filters and the options window's parameters per format.
#include "output/USaveImageDialog.h"
#include "output/USaveOptionsWin.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zc;
using codecs::FileType;

namespace {

// The save filter gives 11 Qt name filters in a fixed order. Index 3 shows that a filter keeps its
// display name, and index 9 shows that a format with two extensions lists both, space-separated,
// inside one pair of parentheses. The open filter's first entry gathers every readable extension
// into one filter.
TEST(SaveDialog, QtFiltersKeepTheNamesAndSplitThePatterns) {
    const QStringList f = QtNameFilters(codecs::SaveDialogFilter());
    ASSERT_EQ(f.size(), 11);
    EXPECT_EQ(f[0], QStringLiteral("BMP 格式 (*.bmp)"));
    EXPECT_EQ(f[3], QStringLiteral("JPEG2000 (*.jp2)"));
    EXPECT_EQ(f[9], QStringLiteral("TIFF 格式 (*.tif *.tiff)"));
    EXPECT_EQ(
        QtNameFilters(codecs::OpenDialogFilter()).first(),
        QStringLiteral("所有格式 (*.jpg *.jpe *.jpeg *.bmp *.gif *.tif *.tiff *.cur *.ico *.png *.pcx *.jp2 "
                       "*.j2k *.tga *.ppm *.wmf)"));
}

// Answers the save dialog the way a user would: the name typed, the filter chosen, OK; then
// records (and declines) any question the dialog asks before it closes.
struct SaveDialogDriver {
    QString typed;
    QString filter;
    // Text of each message box that appeared after OK, in order; the test counts these and checks
    // what they name.
    QStringList questions;

    // Re-arms zero-delay timers until the modal widget is a QFileDialog, because the dialog only
    // exists once the call under test has entered its own event loop. It then picks the filter,
    // emits filterSelected so handlers tied to that signal run as they would for a real choice,
    // types the name, and accepts.
    void Start() {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                Start();
                return;
            }
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            // Queued before accept: if accept opens a question box, this timer fires inside that
            // box's event loop and finds it; otherwise it fires after accept returns.
            QTimer::singleShot(0, [this, dialog] { Decline(dialog); });
            // Calling accept by name runs the dialog's own checks, including the overwrite
            // question, as a click on OK does.
            QMetaObject::invokeMethod(dialog, "accept"); // as the OK button does
        });
    }
    void Decline(QFileDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            questions << box->text();
            box->button(QMessageBox::No)->click();
        }
        // Whatever was asked, the dialog ends with Cancel so nothing is written.
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    }
};

// Typing "x.foo" under the PNG filter must add the filter's extension, giving x.foo.png, and the
// overwrite question must name that file. Declining, then cancelling, leaves its bytes untouched.
TEST(SaveDialog, TheOverwriteQuestionCoversTheNameThatWillBeWritten) {
    QTemporaryDir dir;
    QFile existing(dir.filePath("x.foo.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    SaveDialogRequest r;
    r.Title = QStringLiteral("另存为");
    r.Filter = codecs::SaveDialogFilter();
    r.FileName = dir.filePath("proposal.bmp");
    // Index 6 of the 11 save filters is PNG; the next line guards that assumption.
    SaveDialogDriver driver{"x.foo", QtNameFilters(r.Filter).value(6), {}}; // PNG
    ASSERT_TRUE(driver.filter.startsWith("PNG"));
    driver.Start();
    EXPECT_FALSE(ShowSaveImageDialog(nullptr, r));
    ASSERT_EQ(driver.questions.size(), 1) << "asked about x.foo.png before replacing it";
    EXPECT_TRUE(driver.questions.first().contains("x.foo.png"));
    QFile kept(dir.filePath("x.foo.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}

// Each format builds only its own controls and leaves the others null. Params reads the current
// control values back into ImageParams.
TEST(SaveOptionsWin, ControlsPerFormatGiveTheParameters) {
    codecs::ImageParams in;
    in.jpegQuality = 80;
    in.samplesPerPixel = 1;
    in.bitsPerSample = 8;
    {
        TSaveOptionsWin w(nullptr, FileType::Jpeg, in, {});
        ASSERT_NE(w.JpegQuality, nullptr);
        EXPECT_EQ(w.JpegQuality->value(), 80);
        w.JpegQuality->setValue(15);
        EXPECT_EQ(w.Params().jpegQuality, 15);
        EXPECT_EQ(w.GifColors, nullptr);
    }
    {
        // PDF pages are written at quality 90 whatever is asked: the control says so.
        TSaveOptionsWin w(nullptr, FileType::Pdf, in, {});
        ASSERT_NE(w.JpegQuality, nullptr);
        EXPECT_FALSE(w.JpegQuality->isEnabled());
        EXPECT_EQ(w.JpegQuality->value(), 90);
    }
    {
        TSaveOptionsWin w(nullptr, FileType::Gif, in, {});
        ASSERT_NE(w.GifColors, nullptr);
        EXPECT_EQ(w.GifColors->currentText(), "256");
        w.GifColors->setCurrentIndex(0);
        // Index 0 of the GIF colours box stands for 4 colours, which Params gives as one sample of
        // 2 bits: 2² = 4.
        EXPECT_EQ(w.Params().bitsPerSample, 2); // 4 colours
        EXPECT_EQ(w.Params().samplesPerPixel, 1);
    }
    {
        TSaveOptionsWin w(nullptr, FileType::Png, in, {});
        ASSERT_NE(w.PngDepth, nullptr);
        EXPECT_EQ(w.PngDepth->currentText(), "256");
        w.PngDepth->setCurrentIndex(1);
        // Index 1 of the PNG depth box switches from one sample per pixel to three.
        EXPECT_EQ(w.Params().samplesPerPixel, 3);
    }
}

// The preview button hands over the source image with the byte count given to the constructor,
// plus the image after one JPEG encoding at the window's current parameters with that encoding's
// size. The controls are disabled during the hand-off and enabled again afterwards.
TEST(SaveOptionsWin, LargePreviewHandsOverTheSourceSizeAndOneEncoding) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    codecs::ImageParams in;
    in.jpegQuality = 30;
    TSaveOptionsWin w(nullptr, FileType::Jpeg, in, image, 777'777);
    int calls = 0;
    TwoPanePreviewRequest seen;
    bool controlsRest = false;
    // Replaces the hand-off so the test can see its arguments; controlsRest records whether the
    // parent is the window and whether the controls were disabled during the call.
    w.LargePreview = [&](QWidget* parent, const TwoPanePreviewRequest& r) {
        ++calls;
        seen = r;
        controlsRest = parent == &w && !w.JpegQuality->isEnabled();
    };
    w.findChild<QPushButton*>("PreviewButton")->click();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(controlsRest);
    EXPECT_TRUE(w.JpegQuality->isEnabled());
    // The "before" size is the file the picture came from, not a fresh encoding of it.
    EXPECT_EQ(seen.beforeBytes, 777'777);
    QByteArray encoded;
    ASSERT_TRUE(codecs::WriteImage(image, &encoded, FileType::Jpeg, w.Params()));
    // Encoding again with w.Params() must give the same byte count, so the preview's "after" size
    // comes from a single encoding at those parameters.
    EXPECT_EQ(seen.afterBytes, encoded.size());
    EXPECT_EQ(seen.before, image);
    EXPECT_EQ(seen.after.size(), image.size());
    EXPECT_NE(seen.after, image); // quality 30 shows
    // Without a hand-off (no program around it) the button does nothing.
    TSaveOptionsWin bare(nullptr, FileType::Png, in, image);
    // A null function object; the click must then return without calling anything.
    bare.LargePreview = nullptr;
    bare.findChild<QPushButton*>("PreviewButton")->click();
}

} // namespace
