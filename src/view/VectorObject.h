#pragma once
// One object of the drawing board's vector layer and its geometry: the box, what a pointer
// near it hits, and where its sizing grips sit. UI-free.
//
// The box is kept as four edges in bitmap pixels, inclusive (width = right − left + 1). A
// line runs from (Left, Top) to (Right, Bottom), so its edges may be in either order; every
// other kind keeps Left ≤ Right and Top ≤ Bottom.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QString>

#include <memory>

class QTextDocument;

namespace zc {

enum class VectorKind { TextBox, Polyline, Line, Box, Ellipse, Picture };
enum class VectorEnd { None, Arrow };

struct VectorShadow {
    bool Enabled = false;
    double Radius = 4;
    int OffsetX = 5, OffsetY = 5;
    int Intensity = 80; // darkness, 0..100
};

// The name that marks rounded corners on text boxes and rectangles.
inline const QString kRoundName = QStringLiteral("Round");
inline constexpr int kRoundCorner = 20; // the corner ellipse's width and height

struct VectorObject {
    VectorKind Kind = VectorKind::Box;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRgb PenColor = qRgb(255, 0, 0);
    int PenWidth = 1;
    bool PenSolid = true;
    QRgb BrushColor = qRgb(255, 255, 255);
    bool BrushSolid = false;
    bool Highlight = false;
    VectorEnd End = VectorEnd::None;
    int Transparency = 255; // 255 opaque
    VectorShadow Shadow;
    QString Name;

    // Polyline points as fractions of the box (0..1), so that resizing scales the stroke.
    QPolygonF Points;

    // Text boxes: the rich text, and the defaults a new one starts with.
    std::shared_ptr<QTextDocument> Text;
    QFont TextFont;
    QRgb TextColor = qRgb(0, 0, 0);
    Qt::Alignment TextAlign = Qt::AlignLeft;
    int LineSpacing = 0;
    QRgb BorderColor = qRgb(255, 0, 0);
    int BorderWidth = 1;
    bool BorderSolid = true;

    // Pictures: the bitmap, scaled to the box when drawn.
    QImage Picture;

    // ---- geometry ----
    QRect Bounds() const; // normalised box
    int Width() const { return Bounds().width(); }
    int Height() const { return Bounds().height(); }
    void MoveBy(int dx, int dy);
    void SetBox(const QRect& box); // keeps a line's direction
    bool Rounded() const {
        return Name == kRoundName && !Highlight && (Kind == VectorKind::Box || Kind == VectorKind::TextBox);
    }
    // The polyline's points in bitmap coordinates (pixel centres).
    QPolygonF AbsolutePoints() const;
    // Takes a stroke in bitmap coordinates: the box becomes its bounds.
    void SetAbsolutePoints(const QPolygonF& points);
    // Distance (bitmap pixels) within which a point counts as on the object.
    bool Hit(QPointF bitmapPoint, double tolerance) const;
    // The part of the bitmap the object and its shadow can touch.
    QRect PaintBounds() const;

    // A copy with its own text document (copies otherwise share it).
    VectorObject Clone() const;
    // The text document, made on first use from the text defaults.
    QTextDocument* Document();
    QString PlainText() const;
    // Line spacing (extra pixels between lines) on every paragraph of the text.
    void SetLineSpacing(int spacing);
};

} // namespace zc
