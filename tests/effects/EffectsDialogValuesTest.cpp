// What the effect dialogs compute without widgets: the number edits, the repairs of stored
// edge settings, centring, the preview's watermark anchor, the font's description, the
// alignment, the caption preview painted over its sample, and the editor's edge command.
#include "effects/EffectsDialogValues.h"
#include "codecs/ImageCodecs.h"
#include "effects/EdgeEffectsCommand.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc;

namespace {

TEST(EffectsDialogValues, NumberEditsFallBackAndClamp) {
    struct Case {
        const char* text;
        int def, lo, hi, expected;
    } const cases[] = {
        {"5", 3, 1, 10, 5},    {" 7 ", 3, 1, 10, 7}, {"", 3, 1, 10, 3},    {"abc", 8, 1, 10, 8},
        {"4x", 8, 1, 10, 8},   {"0", 3, 1, 10, 1},   {"99", 3, 1, 10, 10}, {"-3", 3, 0, 10, 0},
        {"31", 10, 1, 30, 30}, {"", 10, 1, 30, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampedNumber(QString::fromLatin1(c.text), c.def, c.lo, c.hi), c.expected) << c.text;
}

TEST(EffectsDialogValues, StoredEdgeSettingsOutOfRangeAreReplaced) {
    TProgramSettings s;
    s.DropShadowSize = 0;
    s.DropShadowBlur = 11;
    s.DropShadowDark = -1;
    s.TornEdgeSize = 31;
    s.TornEdgeBorder = 3;
    s.WatermarkPos = -1;
    s.WatermarkX = 1001;
    s.WatermarkY = -1001;
    s.WatermarkTrans = 11;
    RepairEdgeSettings(s);
    EXPECT_EQ(s.DropShadowSize, 3);
    EXPECT_EQ(s.DropShadowBlur, 3);
    EXPECT_EQ(s.DropShadowDark, 7);
    EXPECT_EQ(s.TornEdgeSize, 10);
    EXPECT_EQ(s.TornEdgeBorder, 2);
    EXPECT_EQ(s.WatermarkPos, 6);
    EXPECT_EQ(s.WatermarkX, 0);
    EXPECT_EQ(s.WatermarkY, 0);
    EXPECT_EQ(s.WatermarkTrans, 9);

    // The limits themselves stay; an opacity of 0 is left for the edit to show as 1.
    s.DropShadowSize = 10;
    s.DropShadowDark = 1;
    s.TornEdgeSize = 30;
    s.TornEdgeBorder = 0;
    s.WatermarkX = -1000;
    s.WatermarkY = 1000;
    s.WatermarkTrans = 0;
    RepairEdgeSettings(s);
    EXPECT_EQ(s.DropShadowSize, 10);
    EXPECT_EQ(s.DropShadowDark, 1);
    EXPECT_EQ(s.TornEdgeSize, 30);
    EXPECT_EQ(s.TornEdgeBorder, 0);
    EXPECT_EQ(s.WatermarkX, -1000);
    EXPECT_EQ(s.WatermarkY, 1000);
    EXPECT_EQ(s.WatermarkTrans, 0);
}

TEST(EffectsDialogValues, PlacesAndDescriptions) {
    // Centred on the second monitor; half pixels round to even.
    EXPECT_EQ(CentredOnMonitor(QRect(1920, 0, 1920, 1080), QSize(594, 542)), QPoint(1920 + 663, 269));
    EXPECT_EQ(CentredOnMonitor(QRect(0, 0, 1000, 1000), QSize(595, 593)), QPoint(202, 204));

    // The preview anchors against the view less its margin of 10.
    const QSize view(560, 283), mark(100, 50);
    EXPECT_EQ(PreviewWatermarkOrigin(view, mark, 0), QPoint(0, 0));
    EXPECT_EQ(PreviewWatermarkOrigin(view, mark, 3), QPoint(275 - 50, 136 - 25));
    EXPECT_EQ(PreviewWatermarkOrigin(view, mark, 6), QPoint(560 - 100 - 10, 283 - 50 - 10));

    EXPECT_EQ(EdgePreviewMargin(true, true, 3, 3), 21);
    EXPECT_EQ(EdgePreviewMargin(false, true, 3, 3), 7);
    EXPECT_EQ(EdgePreviewMargin(false, false, 3, 3), 0);
    EXPECT_EQ(WatermarkOffsetText(-35, 7), QStringLiteral("(X, Y= -35, 7)"));

    EXPECT_EQ(FontDescription("Arial", 16, 0), QStringLiteral(" Arial , 16"));
    EXPECT_EQ(FontDescription("宋体", 9, fsStrikeOut | fsBold | fsUnderline | fsItalic),
              QStringLiteral(" 宋体 , 9 , 粗体 , 斜体 , 下划线 , 删除线"));

    // No button down is right-aligned.
    EXPECT_EQ(CaptionAlignFromButtons(true, true), 0);
    EXPECT_EQ(CaptionAlignFromButtons(false, true), 1);
    EXPECT_EQ(CaptionAlignFromButtons(false, false), 2);
}

// Rows from the top (or bottom) of column x that have the colour c.
int RunOf(const QImage& img, int x, QRgb c, bool fromBottom) {
    int n = 0;
    for (int i = 0; i < img.height(); ++i) {
        const int y = fromBottom ? img.height() - 1 - i : i;
        if (img.pixel(x, y) != c)
            break;
        ++n;
    }
    return n;
}

TEST(CaptionPreview, PaintedOverTheSampleAndTallerByTheLargerInfoMeasure) {
    CaptionBarStyle style;
    style.Border = Qt::red;
    style.Background = Qt::white;
    style.BorderSize = 3;
    QImage sample(504, 216, QImage::Format_RGB32);
    sample.fill(qRgb(240, 240, 240));

    QImage top = sample;
    PaintCaptionPreview(top, QStringLiteral("2026-12-13"), QString(), style);
    ASSERT_EQ(top.size(), sample.size()) << "the sample keeps its size";
    const int previewBar = RunOf(top, top.width() - 1, qRgb(255, 0, 0), false);
    EXPECT_EQ(top.pixel(top.width() / 2, previewBar), qRgb(240, 240, 240)) << "the sample below the bar";

    // The capture's bar measures its information line in 10 pt, the preview in 12 pt.
    QImage captured = sample;
    DrawCaptionBar(captured, QStringLiteral("2026-12-13"), QString(), style);
    const int finalBar = captured.height() - sample.height();
    QFont big = CaptionInfoFont();
    big.setPixelSize(16);
    EXPECT_EQ(previewBar, finalBar + QFontMetrics(big).height() - QFontMetrics(CaptionInfoFont()).height());
    EXPECT_GT(previewBar, finalBar);

    style.Bottom = true;
    QImage bottom = sample;
    PaintCaptionPreview(bottom, QString(), QStringLiteral("这里是题注示例"), style);
    EXPECT_EQ(bottom.pixel(0, 0), qRgb(240, 240, 240));
    EXPECT_EQ(bottom.pixel(0, bottom.height() - 1), qRgb(255, 0, 0));

    QImage untouched = sample;
    PaintCaptionPreview(untouched, QString(), QString(), style);
    EXPECT_EQ(untouched, sample);
}

// ---- the editor's edge command ----

QImage Solid(int w, int h, QRgb c, QImage::Format format = QImage::Format_RGB32) {
    QImage img(w, h, format);
    img.fill(c);
    return img;
}

TProgramSettings ShadowOnly() {
    TProgramSettings s;
    s.UseEffects = false; // the command does not ask for it
    s.UseDropShadow = true;
    s.DropShadowSize = 3;
    s.DropShadowBlur = 3;
    s.DropShadowDark = 8;
    s.UseTornEdge = false;
    s.UseWatermark = false;
    return s;
}

bool Exists(const QString& f) {
    return QFileInfo(f).isFile();
}

TEST(EditorEdgeCommand, NoEffectLeavesThePictureAlone) {
    TProgramSettings s = ShadowOnly();
    s.UseDropShadow = false;
    QImage img = Solid(40, 40, qRgb(200, 0, 0));
    const QImage before = img;
    ApplyEditorEdgeEffects(img, s, QRegion(), Exists);
    EXPECT_EQ(img, before);
}

TEST(EditorEdgeCommand, APictureWithTransparencyKeepsItUnderAShadow) {
    // An opaque square in a transparent frame: the shadow follows the square, the corners of
    // the grown picture stay transparent, and a watermark marks only the colours.
    QImage img = Solid(40, 40, 0, QImage::Format_ARGB32);
    {
        QPainter p(&img);
        p.fillRect(10, 10, 20, 20, QColor(0, 0, 200));
    }
    QTemporaryDir dir;
    const QString mark = dir.filePath("mark.png");
    ASSERT_TRUE(codecs::WriteImage(Solid(4, 4, qRgb(255, 0, 0)), mark, codecs::FileType::Png, {}));
    TProgramSettings s = ShadowOnly();
    s.UseWatermark = true;
    s.WatermarkFile = mark;
    s.WatermarkPos = 0;
    s.WatermarkX = 20; // over the square's top-left corner (the picture grew by 21, 10 each side)
    s.WatermarkY = 20;
    s.WatermarkTrans = 10;
    ApplyEditorEdgeEffects(img, s, QRegion(), Exists);
    ASSERT_EQ(img.size(), QSize(61, 61));
    ASSERT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(img.pixel(20, 20), qRgba(255, 0, 0, 255)) << "the watermark on the opaque square";
    EXPECT_EQ(img.pixel(25, 25), qRgba(0, 0, 200, 255));
    const int shade = qAlpha(img.pixel(20 + 20 + 2, 20 + 10)); // just right of the square
    EXPECT_GT(shade, 0);
    EXPECT_LT(shade, 255);
}

TEST(EditorEdgeCommand, TheOutlineOfAShapedCaptureIsCutOut) {
    // Outside the outline the picture turns transparent before the shadow, so after the
    // flatten its corner is no longer red; without the outline the corner keeps its colour.
    const TProgramSettings s = ShadowOnly();
    QImage shaped = Solid(40, 40, qRgb(255, 0, 0));
    ApplyEditorEdgeEffects(shaped, s, QRegion(10, 10, 20, 20), Exists);
    QImage plain = Solid(40, 40, qRgb(255, 0, 0));
    ApplyEditorEdgeEffects(plain, s, QRegion(), Exists);
    ASSERT_EQ(shaped.size(), QSize(61, 61));
    ASSERT_EQ(plain.size(), QSize(61, 61));
    EXPECT_FALSE(plain.hasAlphaChannel());
    EXPECT_EQ(plain.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_NE(shaped.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(shaped.pixel(25, 25), qRgb(255, 0, 0));
}

} // namespace
