// The edge-effects dialog driven as a user would: repairs at show, the two modes' layouts,
// reset, the watermark dragged in the preview, and what OK and Cancel store.
#include "codecs/ImageCodecs.h"
#include "effects/UEdgeSettings.h"
#include "effects/ULayerPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Format_RGB32 has no alpha channel, so the marks written from these images are opaque.
QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A folder holding the program's default watermark and a second mark.
struct Marks {
    // The directory must be declared before logo and other, because members are initialised in
    // declaration order and both paths are built from it.
    QTemporaryDir dir;
    // The dialog fills an empty watermark name with this file from ProgramFolder, as the checkbox
    // test shows; its 40 × 20 size is what the layer positions further down rely on.
    QString logo = dir.filePath("ZBLogo.png");
    // A 30 × 30 mark, sized apart from the logo so that a layer position shows which file is
    // loaded.
    QString other = dir.filePath("other.png");
    Marks() {
        codecs::WriteImage(Solid(40, 20, qRgb(255, 0, 0)), logo, codecs::FileType::Png, {});
        codecs::WriteImage(Solid(30, 30, qRgb(0, 255, 0)), other, codecs::FileType::Png, {});
    }
    // Ends in a separator, the same form the installed-folder test gives ProgramFolder.
    QString Folder() const { return dir.path() + "/"; }
};

// ASSERT_TRUE in a void helper returns only from the helper, so a window that never appears fails
// the test while the caller carries on.
void Show(TEdgeSettings& d) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
}

TEST(EdgeSettings, StoredValuesOutOfRangeAreRepairedAtShow) {
    TProgramSettings s;
    s.DropShadowSize = 0;
    // Each bad value is replaced by its default rather than clamped to the nearest limit, so a
    // blur of 11 becomes 3, not the upper limit.
    s.DropShadowBlur = 11;
    s.DropShadowDark = 0;
    s.TornEdgeSize = 31;
    s.TornEdgeBorder = 5;
    s.WatermarkPos = 7;
    // The X of 1001 is out of range and becomes 0, while the Y of -20 is kept, as the offset label
    // checked below shows.
    s.WatermarkX = 1001;
    s.WatermarkY = -20;
    s.WatermarkTrans = 11;
    TEdgeSettings d(s);
    Show(d);
    // Repaired in the settings themselves, not only in the form.
    EXPECT_EQ(s.DropShadowSize, 3);
    EXPECT_EQ(s.DropShadowBlur, 3);
    EXPECT_EQ(s.DropShadowDark, 7);
    EXPECT_EQ(s.TornEdgeSize, 10);
    EXPECT_EQ(s.TornEdgeBorder, 2);
    EXPECT_EQ(s.WatermarkPos, 6);
    EXPECT_EQ(s.WatermarkX, 0);
    EXPECT_EQ(s.WatermarkTrans, 9);
    EXPECT_EQ(d.DropShadowSize->value(), 3);
    EXPECT_EQ(d.DropShadowDark->value(), 7);
    EXPECT_EQ(d.TornEdgeBorder->currentIndex(), 2);
    EXPECT_EQ(d.WatermarkPos->currentIndex(), 6);
    EXPECT_EQ(d.WatermarkTrans->value(), 9);
    // The label is built from the repaired X and the untouched Y.
    EXPECT_EQ(d.Label34->text(), QStringLiteral("(X, Y= 0, -20)"));
    // The preview is built after the repairs, once the window is shown.
    EXPECT_TRUE(d.PreviewReady);
}

TEST(EdgeSettings, SettingsAndApplyModeLayouts) {
    TProgramSettings s;
    s.UseEffects = false;
    {
        TEdgeSettings d(s);
        Show(d);
        EXPECT_EQ(d.BntOK->text(), QStringLiteral("确定"));
        EXPECT_TRUE(d.UseEffects->isVisible());
        // The effects are only offered while the automatic switch is on; until then the
        // window holds just the switch and its buttons.
        EXPECT_FALSE(d.GroupBox1->isVisible());
        EXPECT_FALSE(d.GroupBox2->isVisible());
        EXPECT_FALSE(d.BntReset->isVisible());
        // In settings mode with the switch off, the window is the full 594 wide but under 100
        // high, with OK below the switch and at least 8 pixels above the bottom edge.
        EXPECT_EQ(d.width(), 594);
        EXPECT_LT(d.height(), 100);
        EXPECT_GT(d.BntOK->y(), d.UseEffects->geometry().bottom());
        EXPECT_LE(d.BntOK->geometry().bottom(), d.height() - 8);
        // Clicking at x = 8, mid-height, hits the check box's indicator at its left edge.
        QTest::mouseClick(d.UseEffects, Qt::LeftButton, {}, QPoint(8, d.UseEffects->height() / 2));
        EXPECT_TRUE(d.UseEffects->isChecked());
        EXPECT_TRUE(d.GroupBox1->isVisible());
        EXPECT_TRUE(d.BntReset->isVisible());
        EXPECT_EQ(d.GroupBox1->y(), 33);
        // Checking the switch grows the window to 542 high and puts the first group just below the
        // switch at y = 33.
        EXPECT_EQ(d.size(), QSize(594, 542));
        EXPECT_EQ(d.BntOK->y(), d.BntReset->y());
        EXPECT_GT(d.BntOK->y(), d.GroupBox2->geometry().bottom());
    }
    TEdgeSettings d(s);
    d.ApplyMode = true;
    Show(d);
    // Apply mode shows the effects even though UseEffects is false, and it drops the 29-pixel
    // switch row: 542 − 29 = 513 high, with the group at 33 − 29 = 4.
    EXPECT_EQ(d.size(), QSize(594, 513));
    EXPECT_EQ(d.BntOK->text(), QStringLiteral("应用"));
    EXPECT_FALSE(d.UseEffects->isVisible());
    EXPECT_TRUE(d.GroupBox1->isVisible());
    EXPECT_TRUE(d.GroupBox2->isVisible());
    EXPECT_EQ(d.GroupBox1->y(), 33 - 29);
    // The comparison dialog is built from the same settings in settings mode and never shown; its
    // OK button is expected 29 pixels lower than this one's.
    EXPECT_EQ(d.BntOK->y() + 29, TEdgeSettings(s).BntOK->y());
}

TEST(EdgeSettings, TheEffectCheckBoxesShowTheirControlsAndThePreview) {
    Marks marks;
    TProgramSettings s;
    s.UseDropShadow = true;
    s.UseTornEdge = false;
    s.UseWatermark = false;
    s.WatermarkFile.clear();
    TEdgeSettings d(s);
    d.ApplyMode = true;
    // ProgramFolder is where the default watermark is looked up, so it points at the temporary
    // marks.
    d.ProgramFolder = marks.Folder();
    Show(d);
    EXPECT_TRUE(d.DropShadowSize->isVisible());
    EXPECT_FALSE(d.TornEdgeSize->isVisible());
    EXPECT_FALSE(d.WatermarkFile->isVisible());
    // The sample leaves room for the shadow's growth: the result fills the view less 10.
    EXPECT_EQ(d.ImageEn->Image().size(), QSize(550, 273));
    const QImage first = d.ImageEn->Image();
    d.RefreshPreview(false);
    EXPECT_EQ(d.ImageEn->Image(), first) << "the preview's tear and shadow never change by themselves";

    d.UseWatermark->click(); // the program's logo fills the empty file name
    EXPECT_EQ(d.WatermarkFile->text(), marks.logo);
    EXPECT_TRUE(d.WatermarkPos->isVisible());
    EXPECT_EQ(d.GroupBox2->title(), QStringLiteral("预览 (提示: 水印图像可以用鼠标拖动)"));
    ASSERT_TRUE(d.ImageEn->HasLayer());
    // Opacity is the transparency setting in tenths of 255: 8 × 255 / 10 = 204, and 3 × 255 / 10 =
    // 76.5, truncated to 76.
    EXPECT_EQ(d.ImageEn->LayerOpacity(), 204); // opacity 8
    d.WatermarkTrans->setValue(3);
    EXPECT_EQ(d.ImageEn->LayerOpacity(), 76);

    // The torn edge was off from the start, so turning off the shadow and the watermark leaves no
    // effect at all.
    d.UseDropShadow->click();
    d.UseWatermark->click();
    EXPECT_EQ(d.GroupBox2->title(), QStringLiteral("预览"));
    EXPECT_FALSE(d.ImageEn->isVisible()) << "nothing to preview";
    d.UseTornEdge->click();
    EXPECT_TRUE(d.ImageEn->isVisible());
    // The torn edge alone gives the same sample size as the shadow alone.
    EXPECT_EQ(d.ImageEn->Image().size(), QSize(550, 273));
}

TEST(EdgeSettings, TheDefaultWatermarkIsFoundInTheInstalledDataFolder) {
    // An installed program: PREFIX/bin holds no data, PREFIX/share/zembrite-capture does.
    QTemporaryDir prefix;
    // bin is created empty, so a logo can only be found in the data folder beside it.
    QDir().mkpath(prefix.filePath("bin"));
    QDir().mkpath(prefix.filePath("share/zembrite-capture"));
    const QString logo = prefix.filePath("share/zembrite-capture/ZBLogo.png");
    ASSERT_TRUE(codecs::WriteImage(Solid(40, 20, qRgb(255, 0, 0)), logo, codecs::FileType::Png, {}));
    // The first pass finds the file and the second deletes it first, so the order of this list
    // matters.
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        if (!installed) {
            ASSERT_TRUE(QFile::remove(logo));
        }
        TProgramSettings s;
        s.UseWatermark = false;
        s.WatermarkFile.clear();
        TEdgeSettings d(s);
        d.ApplyMode = true;
        // ProgramFolder names bin, which never holds the logo, so a match here proves the lookup
        // reached the data folder.
        d.ProgramFolder = prefix.filePath("bin") + "/";
        Show(d);
        d.UseWatermark->click();
        // Without the file the name stays empty and the preview shows no mark.
        EXPECT_EQ(d.WatermarkFile->text(), installed ? logo : QString());
        EXPECT_EQ(d.ImageEn->HasLayer(), installed);
    }
}

TEST(EdgeSettings, DraggingTheWatermarkMovesItsOffsetsAndAPositionResetsThem) {
    Marks marks;
    TProgramSettings s;
    s.UseEffects = true;
    s.UseWatermark = true;
    s.WatermarkFile = marks.logo;
    s.WatermarkPos = 0;
    s.WatermarkX = 30;
    s.WatermarkY = 40;
    TEdgeSettings d(s);
    Show(d);
    ASSERT_TRUE(d.ImageEn->HasLayer());
    // With position 0 the layer sits at the stored offsets, read as pixels from the image's
    // top-left.
    ASSERT_EQ(d.ImageEn->LayerPos(), QPoint(30, 40));

    // ImageOrigin maps image coordinates into the view; the grab at (35, 45) lies inside the 40 ×
    // 20 mark spanning (30, 40)–(70, 60).
    const QPoint grab = d.ImageEn->ImageOrigin() + QPoint(30 + 5, 40 + 5);
    QTest::mousePress(d.ImageEn, Qt::LeftButton, {}, grab);
    QTest::mouseMove(d.ImageEn, grab + QPoint(10, 5));
    // The press-to-release distance of (20, 10), with an intermediate move, carries the mark from
    // (30, 40) to (50, 50).
    QTest::mouseRelease(d.ImageEn, Qt::LeftButton, {}, grab + QPoint(20, 10));
    EXPECT_EQ(d.ImageEn->LayerPos(), QPoint(50, 50));
    EXPECT_EQ(d.WatermarkOffsetX, 50);
    EXPECT_EQ(d.WatermarkOffsetY, 50);
    EXPECT_EQ(d.Label34->text(), QStringLiteral("(X, Y= 50, 50)"));

    // A press beside the mark moves nothing.
    QTest::mousePress(d.ImageEn, Qt::LeftButton, {}, d.ImageEn->ImageOrigin() + QPoint(300, 200));
    // (300, 200) is far from the mark, which now spans (50, 50)–(90, 70).
    QTest::mouseRelease(d.ImageEn, Qt::LeftButton, {}, d.ImageEn->ImageOrigin() + QPoint(320, 220));
    EXPECT_EQ(d.WatermarkOffsetX, 50);

    // Choosing a position clears the dragged offsets; position 6 anchors bottom-right inside a
    // margin of 10, giving 560 − 40 − 10 = 510 and 283 − 20 − 10 = 253.
    d.WatermarkPos->setCurrentIndex(6);
    EXPECT_EQ(d.WatermarkOffsetX, 0);
    EXPECT_EQ(d.WatermarkOffsetY, 0);
    EXPECT_EQ(d.Label34->text(), QStringLiteral("(X, Y= 0, 0)"));
    EXPECT_EQ(d.ImageEn->LayerPos(), QPoint(560 - 40 - 10, 283 - 20 - 10));

    // OK writes the form back into the settings object passed to the constructor.
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_EQ(s.WatermarkPos, 6);
    EXPECT_EQ(s.WatermarkX, 0);
    EXPECT_EQ(s.WatermarkY, 0);
}

TEST(EdgeSettings, ResetSetsTheValuesButKeepsSwitchesAndFile) {
    Marks marks;
    TProgramSettings s;
    s.UseEffects = true;
    s.UseDropShadow = false;
    s.UseTornEdge = true;
    s.UseWatermark = true;
    s.WatermarkFile = marks.other;
    s.WatermarkPos = 1;
    s.WatermarkX = 5;
    TEdgeSettings d(s);
    Show(d);
    d.DropShadowSize->setValue(9);
    d.DropShadowBlur->setValue(1);
    d.DropShadowDark->setValue(2);
    d.TornEdgeSize->setValue(25);
    d.TornEdgeBorder->setCurrentIndex(0);
    d.WatermarkTrans->setValue(2);
    // Reset restores the numbers and position, with offsets of −35, −35 and opacity 8, but leaves
    // the three switches and the chosen file as they were.
    QTest::mouseClick(d.BntReset, Qt::LeftButton);
    EXPECT_EQ(d.DropShadowSize->value(), 3);
    EXPECT_EQ(d.DropShadowBlur->value(), 3);
    EXPECT_EQ(d.DropShadowDark->value(), 7);
    EXPECT_EQ(d.TornEdgeSize->value(), 10);
    EXPECT_EQ(d.TornEdgeBorder->currentIndex(), 2);
    EXPECT_EQ(d.WatermarkPos->currentIndex(), 6);
    EXPECT_EQ(d.WatermarkTrans->value(), 8);
    EXPECT_EQ(d.Label34->text(), QStringLiteral("(X, Y= -35, -35)"));
    EXPECT_FALSE(d.UseDropShadow->isChecked());
    EXPECT_TRUE(d.UseTornEdge->isChecked());
    EXPECT_EQ(d.WatermarkFile->text(), marks.other);
    // The 30 × 30 mark at bottom-right, shifted by the offsets: 560 − 30 − 10 − 35 = 485 and 283 −
    // 30 − 10 − 35 = 208.
    EXPECT_EQ(d.ImageEn->LayerPos(), QPoint(560 - 30 - 10 - 35, 283 - 30 - 10 - 35));
    EXPECT_TRUE(d.PreviewReady);
}

TEST(EdgeSettings, CancelStoresNothingAndOkStoresEverything) {
    Marks marks;
    TProgramSettings s;
    s.UseEffects = true;
    s.UseDropShadow = true;
    s.UseWatermark = true;
    s.WatermarkFile = marks.logo;
    s.WatermarkPos = 0;
    s.WatermarkX = 10;
    s.WatermarkY = 10;
    // A copy taken before the dialog opens, to show that Cancel leaves every touched field as it
    // was.
    const TProgramSettings before = s;
    {
        TEdgeSettings d(s);
        Show(d);
        // The 40 × 20 logo sits at (10, 10), so (15, 15) is on it; releasing 40 and 30 further
        // moves it to (50, 40).
        const QPoint grab = d.ImageEn->ImageOrigin() + QPoint(15, 15);
        QTest::mousePress(d.ImageEn, Qt::LeftButton, {}, grab);
        QTest::mouseRelease(d.ImageEn, Qt::LeftButton, {}, grab + QPoint(40, 30));
        ASSERT_EQ(d.WatermarkOffsetX, 50);
        d.DropShadowSize->setValue(8);
        d.UseTornEdge->click();
        // Escape closes the dialog as Cancel: EffectsChosen stays false and nothing reaches s.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.EffectsChosen);
    }
    EXPECT_EQ(s.WatermarkX, before.WatermarkX);
    EXPECT_EQ(s.WatermarkY, before.WatermarkY);
    EXPECT_EQ(s.DropShadowSize, before.DropShadowSize);
    EXPECT_EQ(s.UseTornEdge, before.UseTornEdge);

    // A file that does not exist is not taken; a readable one is, and shows at once.
    TEdgeSettings d(s);
    QStringList answers{marks.dir.filePath("missing.png"), marks.other};
    // Each use of the chooser takes the next answer in order: first a missing file, then the
    // second mark.
    d.ChooseImageFile = [&](QWidget*) { return answers.takeFirst(); };
    Show(d);
    QTest::mouseClick(d.BntWatermark, Qt::LeftButton);
    // The missing file is refused, so the logo from the settings stays.
    EXPECT_EQ(d.WatermarkFile->text(), marks.logo);
    QTest::mouseClick(d.BntWatermark, Qt::LeftButton);
    EXPECT_EQ(d.WatermarkFile->text(), marks.other);
    // Taking a new file keeps the stored (10, 10) offsets with position 0.
    EXPECT_EQ(d.ImageEn->LayerPos(), QPoint(10, 10));
    d.DropShadowBlur->setValue(5);
    d.TornEdgeBorder->setCurrentIndex(1);
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_TRUE(d.EffectsChosen);
    EXPECT_EQ(s.WatermarkFile, marks.other);
    EXPECT_EQ(s.DropShadowBlur, 5);
    EXPECT_EQ(s.TornEdgeBorder, 1);
    // 10 rather than 50, because the drag happened in the cancelled dialog.
    EXPECT_EQ(s.WatermarkX, 10);
}

TEST(EdgeSettings, ApplyWithAllEffectsOffStillStoresTheSettings) {
    TProgramSettings s;
    s.UseDropShadow = s.UseTornEdge = s.UseWatermark = false;
    s.TornEdgeSize = 12;
    TEdgeSettings d(s);
    d.ApplyMode = true;
    Show(d);
    // The only change is a value of an effect that is switched off.
    d.TornEdgeSize->setValue(20);
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_FALSE(d.EffectsChosen) << "nothing for the editor to apply";
    EXPECT_EQ(s.TornEdgeSize, 20);
}

TEST(EdgeSettings, AnUnreadableWatermarkShowsNoLayer) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only a few bytes follow the signature, so the file cannot be decoded as an image.
        f.write("\x89PNG\r\n\x1a\nnot really");
    }
    TProgramSettings s;
    s.UseEffects = true;
    s.UseWatermark = true;
    s.WatermarkFile = broken;
    TEdgeSettings d(s);
    Show(d);
    // The unreadable file yields no layer but does not stop the preview from being built.
    EXPECT_FALSE(d.ImageEn->HasLayer());
    EXPECT_TRUE(d.PreviewReady);
    QTest::mouseClick(d.BntOK, Qt::LeftButton);
    EXPECT_EQ(s.WatermarkFile, broken) << "the choice is the user's; the capture skips what it cannot read";
}

} // namespace
