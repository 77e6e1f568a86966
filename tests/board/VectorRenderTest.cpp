/*
 * Checks the pixels that RenderVectorObject draws on small white QImages, then the hit testing,
 * stacking and selection of VectorScene, and how a polyline VectorObject scales with its box. Each
 * render test builds a VectorObject, either with Box or by setting its fields. It draws the object
 * once or twice, with the third argument true or false, and compares chosen pixels with exact
 * colours worked out from the pen, brush and background values. The antialiasing case compares the
 * two settings of that third argument and uses Uniform3x3 to tell edge pixels from interior ones.
 */
#include "view/VectorRender.h"
#include "view/VectorScene.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace zc;

namespace {

// The 100x100 default matches the antialiasing test, whose loops scan x and y from 0 to 99 on two
// such images.
QImage White(int w = 100, int h = 100) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Only the kind and box are set, so every other field keeps its default and each test turns on
// just what it checks.
VectorObject Box(QRect r) {
    VectorObject o;
    o.Kind = VectorKind::Box;
    o.SetBox(r);
    return o;
}

// True when every in-image neighbour of (x,y) has the pixel's own colour. Neighbours beyond the
// border are skipped, so a corner pixel is compared with its three in-image neighbours only. A
// pixel that fails counts as lying on an edge.
bool Uniform3x3(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx, yy = y + dy;
            if (xx >= 0 && yy >= 0 && xx < img.width() && yy < img.height() && img.pixel(xx, yy) != c)
                return false;
        }
    return true;
}

} // namespace

// Only the left 20 columns get the colour (200,150,100), so the box from x 5 to 34 crosses both a
// coloured part and a white part. (25,10) shows yellow ANDed with white, which is yellow itself,
// and (36,10), beyond the box, stays white.
TEST(VectorRender, HighlighterAndsEveryChannel) {
    QImage img = White(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, qRgb(200, 150, 100));
    VectorObject m = Box(QRect(5, 5, 30, 10));
    m.Highlight = true;
    m.BrushSolid = true;
    m.BrushColor = qRgb(255, 255, 0); // yellow
    m.PenColor = qRgb(255, 0, 0);
    m.PenWidth = 3;
    RenderVectorObject(img, m, true);
    // 100 & 0 is 0: yellow has no blue, so the AND clears the blue channel while red and green
    // keep the background's values.
    EXPECT_EQ(img.pixel(10, 10), qRgb(200 & 255, 150 & 255, 100 & 0));
    EXPECT_EQ(img.pixel(25, 10), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(10, 2), qRgb(200, 150, 100)); // outside the box
    EXPECT_EQ(img.pixel(36, 10), qRgb(255, 255, 255));

    // A colour that is not all-ones per channel: 0x5A & 0xC3 = 0x42.
    QImage grey = White(10, 10);
    // Green 0x5A & 0xFF stays 0x5A and blue 0x5A & 0x0F gives 0x0A, so each channel is checked
    // against a different mask.
    grey.fill(qRgb(0x5A, 0x5A, 0x5A));
    m.SetBox(QRect(0, 0, 10, 10));
    m.BrushColor = qRgb(0xC3, 0xFF, 0x0F);
    // Drawn with false this time, the interior pixel still holds the exact AND.
    RenderVectorObject(grey, m, false);
    EXPECT_EQ(grey.pixel(4, 4), qRgb(0x42, 0x5A, 0x0A));
}

// The three interior points still read (85,130,200) AND yellow = (85,130,0), so the shadow does
// not darken what the box covers. Points just right of the box and just below it come out darker
// in grey level than the background.
TEST(VectorRender, HighlighterShadowFallsBesideTheBoxOnly) {
    QImage img = White(60, 40);
    img.fill(qRgb(85, 130, 200));
    VectorObject m = Box(QRect(10, 10, 30, 15));
    m.Highlight = true;
    m.BrushSolid = true;
    m.BrushColor = qRgb(255, 255, 0);
    m.Shadow = {true, 3, 2, 2, 80};
    RenderVectorObject(img, m, true);
    // The box covers x 10 to 39 and y 10 to 24, so (39,24) is its last pixel and (11,11) sits next
    // to its first; the shadow must stop at the box's own edge.
    for (const QPoint inside : {QPoint(11, 11), QPoint(25, 17), QPoint(39, 24)})
        EXPECT_EQ(img.pixel(inside), qRgb(85, 130, 0)) << inside.x() << "," << inside.y();
    // The shadow is there, below and right of the box.
    EXPECT_LT(qGray(img.pixel(41, 20)), qGray(qRgb(85, 130, 200)));
    EXPECT_LT(qGray(img.pixel(25, 26)), qGray(qRgb(85, 130, 200)));
}

// A level line from x 10 to 90 at y 50 is drawn first with the default end and then with
// VectorEnd::Arrow. Without a head, (84,54) stays white. With one, points around x 80 to 84 turn
// blue, so the head is filled with BrushColor while the shaft keeps PenColor.
TEST(VectorRender, ArrowHeadFilledWithTheBrush) {
    VectorObject line;
    line.Kind = VectorKind::Line;
    line.Left = 10, line.Top = 50, line.Right = 90, line.Bottom = 50;
    line.PenColor = qRgb(255, 0, 0);
    line.PenWidth = 3;
    line.BrushColor = qRgb(0, 0, 255);
    line.BrushSolid = true;

    QImage plain = White();
    RenderVectorObject(plain, line, false);
    EXPECT_EQ(plain.pixel(30, 50), qRgb(255, 0, 0));
    EXPECT_EQ(plain.pixel(84, 54), qRgb(255, 255, 255));

    line.End = VectorEnd::Arrow;
    QImage arrow = White();
    RenderVectorObject(arrow, line, false);
    EXPECT_EQ(arrow.pixel(30, 50), qRgb(255, 0, 0)); // the shaft keeps the pen colour
    // Inside the head, off the shaft's axis, all blue.
    for (QPoint p : {QPoint(84, 50), QPoint(80, 53), QPoint(80, 47)}) {
        EXPECT_EQ(arrow.pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(arrow.pixel(95, 50), qRgb(255, 255, 255)); // nothing beyond the tip
}

// The three shapes are an outlined and filled ellipse, a sloping line with an arrow, and a box
// named kRoundName. Each is drawn with true and with false. Every pixel that differs must be an
// edge in one of the two images, and at least one pixel must differ, so the flag is shown to
// change only outlines.
TEST(VectorRender, AntialiasingChangesOnlyEdges) {
    VectorObject shapes[3];
    shapes[0].Kind = VectorKind::Ellipse;
    shapes[0].SetBox(QRect(10, 10, 70, 50));
    shapes[0].PenWidth = 3;
    shapes[0].PenColor = qRgb(0, 0, 255);
    shapes[0].BrushSolid = true;
    shapes[0].BrushColor = qRgb(0, 200, 0);
    shapes[1].Kind = VectorKind::Line;
    shapes[1].Left = 5, shapes[1].Top = 90, shapes[1].Right = 95, shapes[1].Bottom = 70;
    shapes[1].PenWidth = 2;
    shapes[1].End = VectorEnd::Arrow;
    shapes[2] = Box(QRect(20, 65, 30, 20));
    shapes[2].Name = kRoundName;
    shapes[2].PenWidth = 2;
    for (VectorObject& o : shapes) {
        QImage on = White(), off = White();
        RenderVectorObject(on, o, true);
        RenderVectorObject(off, o, false);
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (on.pixel(x, y) != off.pixel(x, y)) {
                    ++differing;
                    // Smoothing in either image alone is enough to make the pixel an edge.
                    const bool edge = !Uniform3x3(off, x, y) || !Uniform3x3(on, x, y);
                    if (!edge) {
                        ADD_FAILURE() << "interior pixel differs at " << x << "," << y;
                        // Return ends the whole test at the first interior difference, so later
                        // shapes go unchecked after a failure.
                        return;
                    }
                }
        EXPECT_GT(differing, 0);
    }
}

// In these cases the value weighs the brush: 255 gives green 0, a solid red, and 0 gives green
// 255, the white background. 128 gives 127 and 64 gives 191, which is 255 minus the value, with
// one unit allowed for rounding.
TEST(VectorRender, TransparencyBlends) {
    struct Case {
        int transparency;
        int expectGreen; // red box over white
    };
    for (Case c : {Case{128, 127}, Case{255, 0}, Case{0, 255}, Case{64, 191}}) {
        QImage img = White(20, 20);
        VectorObject o = Box(QRect(2, 2, 16, 16));
        o.BrushSolid = true;
        o.BrushColor = qRgb(255, 0, 0);
        o.PenSolid = false;
        o.Transparency = c.transparency;
        RenderVectorObject(img, o, true);
        const QRgb px = img.pixel(10, 10);
        // Red must stay 255 in every case because both the box and the white background have red
        // 255; only green shows how much of the box comes through.
        if (std::abs(qGreen(px) - c.expectGreen) > 1 || qRed(px) != 255) {
            ADD_FAILURE() << c.transparency << ": green " << qGreen(px);
        }
    }
}

// The box spans x 10 to 39, so (39,25) is its last column and (40,25) the first column past it.
// With PenWidth 0 and PenSolid false the fill covers exactly the box. With a solid pen of width 3,
// columns 10 and 12 are red and column 13 is green, so the outline lies inside the box.
TEST(VectorRender, ZeroWeightMeansNoOutline) {
    VectorObject filled = Box(QRect(10, 10, 30, 30));
    filled.BrushSolid = true;
    filled.BrushColor = qRgb(0, 255, 0);
    filled.PenColor = qRgb(255, 0, 0);
    filled.PenWidth = 0;
    filled.PenSolid = false; // as the filled-rectangle tool sets it for weight 0
    QImage img = White();
    RenderVectorObject(img, filled, true);
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(39, 25), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(40, 25), qRgb(255, 255, 255));

    filled.PenWidth = 3;
    filled.PenSolid = true;
    QImage outlined = White();
    RenderVectorObject(outlined, filled, true);
    EXPECT_EQ(outlined.pixel(10, 25), qRgb(255, 0, 0));
    EXPECT_EQ(outlined.pixel(12, 25), qRgb(255, 0, 0));
    EXPECT_EQ(outlined.pixel(13, 25), qRgb(0, 255, 0));

    // A text box without a border and without a background leaves the picture alone.
    VectorObject text;
    text.Kind = VectorKind::TextBox;
    text.SetBox(QRect(10, 10, 60, 30));
    text.BorderWidth = 0;
    text.BorderSolid = false;
    QImage untouched = White();
    RenderVectorObject(untouched, text, true);
    EXPECT_EQ(untouched, White());
    text.BorderWidth = 3;
    text.BorderSolid = true;
    text.BorderColor = qRgb(0, 0, 255);
    RenderVectorObject(untouched, text, true);
    EXPECT_EQ(untouched.pixel(11, 25), qRgb(0, 0, 255));
}

// The same filled box is drawn with and without Name set to kRoundName. Pixel (10,10) is black on
// the square box but stays white on the round one, while the centre (30,30) is still filled. The
// name alone selects the rounded shape.
TEST(VectorRender, RoundCornersLeaveTheCornerPixel) {
    VectorObject o = Box(QRect(10, 10, 50, 40));
    o.BrushSolid = true;
    o.BrushColor = qRgb(0, 0, 0);
    o.PenSolid = false;
    QImage square = White(), round = White();
    RenderVectorObject(square, o, true);
    o.Name = kRoundName;
    RenderVectorObject(round, o, true);
    EXPECT_EQ(square.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(round.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(round.pixel(30, 30), qRgb(0, 0, 0));
}

// The box spans 20 to 49 on both axes. (52,52) lies just past its bottom-right corner and (56,40)
// further out on its right side; both show grey, with equal red and green. The shadow is darker
// than 128 at (52,52) and lighter, but not white, at (56,40). Setting Intensity to 0 removes it.
TEST(VectorRender, SoftShadowFallsBehindAndFades) {
    VectorObject o = Box(QRect(20, 20, 30, 30));
    o.BrushSolid = true;
    o.BrushColor = qRgb(255, 0, 0);
    o.PenSolid = false;
    o.Shadow = {true, 2, 6, 6, 100};
    QImage img = White();
    RenderVectorObject(img, o, true);
    const QRgb inShadow = img.pixel(52, 52), far = img.pixel(90, 90), inside = img.pixel(30, 30);
    EXPECT_LT(qGreen(inShadow), 128);
    EXPECT_EQ(qRed(inShadow), qGreen(inShadow)); // grey, not the object's colour
    EXPECT_EQ(far, qRgb(255, 255, 255));
    EXPECT_EQ(inside, qRgb(255, 0, 0));
    // Soft: the shadow's far edge is a ramp, not a step.
    const int edge = qGreen(img.pixel(56, 40));
    EXPECT_GT(edge, qGreen(inShadow));
    EXPECT_LT(edge, 255);

    o.Shadow.Intensity = 0;
    QImage none = White();
    RenderVectorObject(none, o, true);
    EXPECT_EQ(none.pixel(52, 52), qRgb(255, 255, 255));
}

// A 2x2 picture whose bottom-right pixel has alpha 0 is stretched over a 40x40 box. (5,5) shows
// the opaque blue, (38,38) lets the white show through, and (60,60) lies outside the box.
TEST(VectorRender, PictureScaledToBoxKeepsItsAlpha) {
    QImage pic(2, 2, QImage::Format_ARGB32);
    pic.fill(qRgba(0, 0, 255, 255));
    pic.setPixel(1, 1, qRgba(0, 0, 0, 0));
    VectorObject o;
    o.Kind = VectorKind::Picture;
    o.Picture = pic;
    o.SetBox(QRect(0, 0, 40, 40));
    QImage img = White();
    RenderVectorObject(img, o, false);
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(38, 38), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(60, 60), qRgb(255, 255, 255));
}

// The first and last draws are only required to return. The huge box reaches a million pixels past
// each side and has a 100000-wide pen and a large shadow. The text box holds 20000 copies of a
// ten-character phrase, yet (90,90) must stay white, which also shows that the huge box drew
// nothing there.
TEST(VectorRender, AbsurdSizesAndTextsDoNotCrash) {
    QImage img = White();
    VectorObject huge = Box(QRect(-1000000, -1000000, 2000000, 2000000));
    huge.PenWidth = 100000;
    huge.Shadow = {true, 1000, 5000, 5000, 100};
    RenderVectorObject(img, huge, true);

    VectorObject text;
    text.Kind = VectorKind::TextBox;
    text.SetBox(QRect(5, 5, 60, 20));
    text.BrushSolid = true;
    text.BrushColor = qRgb(255, 255, 0);
    QTextCursor(text.Document()).insertText(QStringLiteral("long text ").repeated(20000));
    RenderVectorObject(img, text, true);
    EXPECT_EQ(img.pixel(90, 90), qRgb(255, 255, 255)); // clipped to its box
    VectorObject empty;
    empty.Kind = VectorKind::TextBox;
    empty.SetBox(QRect(0, 0, 1, 1));
    empty.BorderWidth = 60;
    RenderVectorObject(img, empty, true);
}

TEST(VectorScene, PickingWithToleranceAndStacking) {
    VectorScene s;
    VectorObject outline = Box(QRect(10, 10, 50, 50)); // brush clear: only the outline picks
    const int a = s.Add(outline);
    VectorObject filled = Box(QRect(40, 40, 30, 30));
    filled.BrushSolid = true;
    const int b = s.Add(filled);
    VectorObject line;
    line.Kind = VectorKind::Line;
    line.Left = 0, line.Top = 90, line.Right = 90, line.Bottom = 90;
    const int c = s.Add(line);

    struct Case {
        QPointF at;
        int want;
    };
    const Case cases[] = {
        {{25, 25}, -1},  // inside an outline box, 15 from anything
        {{10.5, 30}, a}, // on its edge
        {{2, 30}, a},    // 8.5 pixels off its edge
        {{-2, 30}, -1},  // 12.5 off
        {{50, 50}, b},   // overlap: the one on top
        {{45, 98}, c},   // 7.5 under the line
        {{45, 102}, -1}, //
    };
    for (const Case& k : cases) {
        const int got = s.ObjectAt(k.at, 10);
        if (got != k.want) {
            ADD_FAILURE() << k.at.x() << "," << k.at.y() << " -> " << got;
        }
    }
    // IdAt takes a stacking index: 0 is the bottom and, with three objects, 2 is the top.
    s.SendToBack(b);
    EXPECT_EQ(s.IdAt(0), b);
    s.BringToFront(b);
    EXPECT_EQ(s.IdAt(2), b);
    // Passing true adds a to the selection instead of replacing c, and SingleSelected gives
    // nullptr while two are selected. Removing c also drops it from the selection, which leaves a
    // as SelectedId(0).
    s.Select(c);
    s.Select(a, true);
    EXPECT_EQ(s.SelectedCount(), 2);
    EXPECT_EQ(s.SingleSelected(), nullptr);
    s.Remove(c);
    EXPECT_EQ(s.SelectedCount(), 1);
    EXPECT_EQ(s.SelectedId(0), a);
}

// Half-pixel points give Bounds with the floor of each coordinate, (10,10) to (20,30). Doubling
// the box to (10,10)-(30,50) moves the second point to 10.5 + 2×10 = 30.5 and 10.5 + 2×20 = 50.5,
// so points scale with the box from its top-left corner.
TEST(VectorObject, PolylineScalesWithItsBox) {
    VectorObject o;
    o.Kind = VectorKind::Polyline;
    o.SetAbsolutePoints(QPolygonF({QPointF(10.5, 10.5), QPointF(20.5, 30.5)}));
    EXPECT_EQ(o.Bounds(), QRect(QPoint(10, 10), QPoint(20, 30)));
    o.SetBox(QRect(QPoint(10, 10), QPoint(30, 50)));
    const QPolygonF p = o.AbsolutePoints();
    EXPECT_DOUBLE_EQ(p[1].x(), 30.5);
    EXPECT_DOUBLE_EQ(p[1].y(), 50.5);
}
