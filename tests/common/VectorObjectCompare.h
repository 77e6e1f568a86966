/*
 * Gives tests a way to compare drawing-board objects and a fixed set of sample objects to compare.
 * TextSignature flattens a text box's document into plain lines of block and run formats.
 * SameObject checks the fields in fixed groups and returns a gtest failure naming the first group
 * that differs, using TextSignature for the text. EveryKindOfObject builds nine objects whose
 * fields differ from a fresh object's, so a field that a copy or a round trip drops makes
 * SameObject fail.
 */
#pragma once
// Property-by-property comparison of drawing-board objects, naming the first that differs.
#include "view/VectorObject.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

#include <gtest/gtest.h>

namespace zc::test {

// What a text box's document holds: per paragraph its alignment and line height, per run its
// text, font and colour. (Its HTML form words the same frame differently after a copy; the
// tests compare the rendered pixels for the layout.)
inline QString TextSignature(const QTextDocument& doc) {
    // One "block" line per paragraph, then one "run" line per fragment in it. Two documents that
    // hold the same runs and formats give equal strings even when their HTML differs.
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        out += QStringLiteral("block %1 %2 %3\n")
                   .arg(int(bf.alignment()))
                   .arg(bf.lineHeight())
                   .arg(bf.lineHeightType());
        // A fragment is a stretch of one character format, so a paragraph that mixes bold and
        // italic gives two run lines.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            // The font goes in as QFont::toString and the colour as #AARRGGBB, so changes to the
            // family, size, weight, italic or alpha all change the line.
            out += QStringLiteral("run \"%1\" %2 %3\n")
                       .arg(it.fragment().text(), cf.font().toString(),
                            cf.foreground().color().name(QColor::HexArgb));
        }
    }
    return out;
}

// Checks the groups in a fixed order and stops at the first mismatch. When both objects differ in
// pen and points, only "pen differs" is reported.
inline testing::AssertionResult SameObject(const VectorObject& a, const VectorObject& b) {
    auto differ = [](const char* what) { return testing::AssertionFailure() << what << " differs"; };
    if (a.Kind != b.Kind)
        return differ("kind");
    // All four edges are compared exactly as stored, so a box kept with Left greater than Right
    // must come back that way.
    if (a.Left != b.Left || a.Top != b.Top || a.Right != b.Right || a.Bottom != b.Bottom)
        return differ("box");
    if (a.PenColor != b.PenColor || a.PenWidth != b.PenWidth || a.PenSolid != b.PenSolid)
        return differ("pen");
    if (a.BrushColor != b.BrushColor || a.BrushSolid != b.BrushSolid)
        return differ("brush");
    if (a.Highlight != b.Highlight || a.End != b.End || a.Transparency != b.Transparency || a.Name != b.Name)
        return differ("highlight, end, transparency or name");
    if (a.Shadow.Enabled != b.Shadow.Enabled || a.Shadow.Radius != b.Shadow.Radius ||
        a.Shadow.OffsetX != b.Shadow.OffsetX || a.Shadow.OffsetY != b.Shadow.OffsetY ||
        a.Shadow.Intensity != b.Shadow.Intensity)
        return differ("shadow");
    if (a.Points != b.Points)
        return differ("points");
    if (a.TextFont != b.TextFont || a.TextColor != b.TextColor || a.TextAlign != b.TextAlign ||
        a.LineSpacing != b.LineSpacing)
        return differ("text defaults");
    if (a.BorderColor != b.BorderColor || a.BorderWidth != b.BorderWidth || a.BorderSolid != b.BorderSolid)
        return differ("border");
    // Two objects without a document are equal. One with a document and one without differ. When
    // both have one, they are compared by signature, and the failure prints both signatures.
    if (bool(a.Text) != bool(b.Text) || (a.Text && TextSignature(*a.Text) != TextSignature(*b.Text)))
        return testing::AssertionFailure() << "text differs:\n"
                                           << (a.Text ? TextSignature(*a.Text).toStdString() : "") << "\n"
                                           << (b.Text ? TextSignature(*b.Text).toStdString() : "");
    // Both pictures are converted to one format first, so the same pixels held in different QImage
    // formats still compare equal.
    if (a.Picture.convertToFormat(QImage::Format_ARGB32) != b.Picture.convertToFormat(QImage::Format_ARGB32))
        return differ("picture");
    return testing::AssertionSuccess();
}

// One object of every kind the board makes, each with properties other than a new object's.
inline std::vector<VectorObject> EveryKindOfObject() {
    std::vector<VectorObject> out;
    // Each object's pen, brush, transparency and shadow depend on n, so no two samples match by
    // accident. For n = 3: pen colour (30,200,30), pen width 6, brush (40,53,60,255), transparency
    // 197.
    auto base = [](VectorKind kind, QRect box, int n) {
        VectorObject o;
        o.Kind = kind;
        o.SetBox(box);
        o.PenColor = qRgb(10 * n, 200, 30);
        o.PenWidth = 3 + n;
        o.BrushColor = qRgba(40, 50 + n, 60, 255);
        o.Transparency = 200 - n;
        o.Shadow = {true, 2.5 + n, -3, 4, 55};
        return o;
    };
    VectorObject text = base(VectorKind::TextBox, QRect(5, 5, 90, 40), 1);
    text.Name = kRoundName;
    text.BrushSolid = true;
    // Uses a family name that is unlikely to be installed, so the comparison checks the requested
    // family rather than a substitute.
    text.TextFont = QFont(QStringLiteral("No Such Font Here"), 13);
    text.TextColor = qRgb(0, 0, 160);
    text.TextAlign = Qt::AlignHCenter;
    text.LineSpacing = 4;
    text.BorderColor = qRgb(90, 0, 90);
    text.BorderWidth = 2;
    // Writes two runs with different formats into the box's document. The newline in the second
    // run starts a second block, so the signature has two block lines.
    QTextCursor c(text.Document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    c.insertText(QStringLiteral("标注 "), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontPointSize(18);
    c.insertText(QStringLiteral("Ωmega ✓\nline two"), italic);
    out.push_back(text);

    VectorObject stroke = base(VectorKind::Polyline, QRect(100, 10, 40, 30), 2);
    stroke.SetAbsolutePoints(QPolygonF({QPointF(100.5, 10.5), QPointF(120.25, 39.5), QPointF(139.5, 20.75)}));
    out.push_back(stroke);
    VectorObject line = base(VectorKind::Line, QRect(), 3);
    // The box is set edge by edge, with Left past Right and Top past Bottom, so the box check sees
    // the order kept.
    line.Left = 150, line.Top = 70, line.Right = 110, line.Bottom = 45; // drawn right to left, upwards
    line.End = VectorEnd::Arrow;
    out.push_back(line);
    VectorObject outline = base(VectorKind::Box, QRect(10, 60, 30, 25), 4);
    outline.PenSolid = true;
    out.push_back(outline);
    VectorObject filled = base(VectorKind::Box, QRect(45, 60, 30, 25), 5);
    filled.BrushSolid = true;
    filled.Name = kRoundName;
    out.push_back(filled);
    VectorObject ellipse = base(VectorKind::Ellipse, QRect(80, 60, 25, 30), 6);
    out.push_back(ellipse);
    // A box with a negative Left checks that coordinates outside the board survive.
    VectorObject disc = base(VectorKind::Ellipse, QRect(-10, 90, 30, 20), 7); // partly outside
    disc.BrushSolid = true;
    out.push_back(disc);
    VectorObject marker = base(VectorKind::Box, QRect(20, 20, 60, 12), 8);
    marker.Highlight = true;
    marker.BrushColor = qRgb(255, 255, 0);
    out.push_back(marker);
    VectorObject picture = base(VectorKind::Picture, QRect(120, 80, 24, 16), 9);
    picture.Name = QStringLiteral("/home/用户/水印.png");
    // The pixels are 6 by 4 with alpha 100 + 20·x and colours that vary per pixel, so any lost
    // alpha or swapped pixel changes the picture check.
    picture.Picture = QImage(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            picture.Picture.setPixel(x, y, qRgba(40 * x, 60 * y, 99, 100 + 20 * x));
    out.push_back(picture);
    return out;
}

} // namespace zc::test
