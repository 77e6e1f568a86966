/*
 * Draws a saturation-value square for the current hue and a hue strip along the right edge. Both
 * are cached as images and rebuilt only when their size changes or, for the square, when the hue
 * changes. A press chooses which area the drag edits. PickAt turns the position into hue,
 * saturation or value with Scale and emits Changed. paintEvent places the markers with Place, the
 * inverse of Scale.
 */
#include "tools/UHSVBox.h"

#include "util/Guarded.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zc {

namespace {

constexpr int kStripWidth = 18;
constexpr int kGap = 6;

// A position along `extent` pixels as a value 0..top, and back, both rounded to the nearest.
int Scale(int pos, int extent, int top) {
    // Maps positions 0..extent-1 to 0..top with rounding. Positions outside the area, as when
    // dragging past the widget, are clamped to the ends. Example: pos 50, extent 101, top 255
    // gives (12750+50)/100 = 128.
    return extent <= 1 ? 0 : std::clamp((pos * top + (extent - 1) / 2) / (extent - 1), 0, top);
}
int Place(int value, int extent, int top) {
    // Inverse of Scale. Example: value 128, extent 101, top 255 gives (12800+127)/255 = 50, which
    // is back at the original position.
    return top <= 0 ? 0 : (value * (extent - 1) + top / 2) / top;
}

} // namespace

THSVBox::THSVBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HSVBox1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

QRect THSVBox::SquareRect() const {
    // The square takes the width left after the strip and the 6-pixel gap, but never less than 1.
    return QRect(0, 0, std::max(1, width() - kStripWidth - kGap), height());
}

QRect THSVBox::HueRect() const {
    return QRect(width() - kStripWidth, 0, kStripWidth, height());
}

void THSVBox::SetColor(const QColor& colour) {
    colour_ = colour.toRgb();
    int h = 0, s = 0, v = 0;
    colour_.getHsv(&h, &s, &v);
    // getHsv reports hue -1 for greys. hue_ is then kept, so the square and the strip marker do
    // not jump to red.
    if (h >= 0)
        hue_ = h;
    sat_ = s;
    val_ = v;
    update();
}

void THSVBox::MakeSquare() {
    const QRect r = SquareRect();
    // resizeEvent sets squareHue_ to -1, so a resize always forces a rebuild.
    if (square_.size() == r.size() && squareHue_ == hue_)
        return;
    square_ = QImage(r.size(), QImage::Format_RGB32);
    if (square_.isNull())
        return;
    for (int y = 0; y < r.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(square_.scanLine(y));
        // Rows run from value 255 at the top to 0 at the bottom.
        const int v = 255 - Scale(y, r.height(), 255);
        for (int x = 0; x < r.width(); ++x)
            row[x] = QColor::fromHsv(hue_, Scale(x, r.width(), 255), v).rgb();
    }
    squareHue_ = hue_;
}

void THSVBox::MakeStrip() {
    const QRect r = HueRect();
    if (strip_.size() == r.size())
        return;
    strip_ = QImage(r.size(), QImage::Format_RGB32);
    if (strip_.isNull())
        return;
    for (int y = 0; y < r.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(strip_.scanLine(y)), r.width(),
                    QColor::fromHsv(Scale(y, r.height(), 359), 255, 255).rgb());
}

void THSVBox::paintEvent(QPaintEvent*) {
    Guarded([&] {
        MakeSquare();
        MakeStrip();
        QPainter p(this);
        // WA_OpaquePaintEvent means Qt does not clear the widget first, so this fill covers the
        // gap between the square and the strip.
        p.fillRect(rect(), palette().window());
        const QRect sq = SquareRect(), hr = HueRect();
        p.drawImage(sq.topLeft(), square_);
        p.drawImage(hr.topLeft(), strip_);
        // The picked point: a ring that reads on light and dark colours alike.
        const QPoint at(sq.left() + Place(sat_, sq.width(), 255),
                        sq.top() + Place(255 - val_, sq.height(), 255));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(at, 5, 5);
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(at, 4, 4);
        p.setRenderHint(QPainter::Antialiasing, false);
        const int hy = hr.top() + Place(hue_, hr.height(), 359);
        p.setPen(Qt::black);
        p.drawRect(hr.left(), hy - 2, hr.width() - 1, 4);
        p.setPen(Qt::white);
        p.drawLine(hr.left() + 1, hy, hr.right() - 1, hy);
    });
}

void THSVBox::PickAt(QPoint p) {
    if (drag_ == Drag::Square) {
        const QRect sq = SquareRect();
        sat_ = Scale(p.x() - sq.left(), sq.width(), 255);
        val_ = 255 - Scale(p.y() - sq.top(), sq.height(), 255);
    } else if (drag_ == Drag::Hue) {
        const QRect hr = HueRect();
        hue_ = Scale(p.y() - hr.top(), hr.height(), 359);
    } else {
        return;
    }
    colour_ = QColor::fromHsv(hue_, sat_, val_).toRgb();
    update();
    emit Changed();
}

void THSVBox::mousePressEvent(QMouseEvent* e) {
    Guarded([&] {
        if (e->button() != Qt::LeftButton)
            return;
        const QPoint p = e->position().toPoint();
        // The strip is tested first. A press in the gap gives Drag::None, so the press and every
        // move until release change nothing.
        drag_ = HueRect().contains(p) ? Drag::Hue : SquareRect().contains(p) ? Drag::Square : Drag::None;
        PickAt(p);
    });
}

void THSVBox::mouseMoveEvent(QMouseEvent* e) {
    // Qt delivers moves only while a button is held unless mouse tracking is on; PickAt ignores
    // them when no drag is active.
    Guarded([&] { PickAt(e->position().toPoint()); });
}

void THSVBox::mouseReleaseEvent(QMouseEvent* e) {
    Guarded([&] {
        if (e->button() == Qt::LeftButton)
            drag_ = Drag::None;
    });
}

void THSVBox::resizeEvent(QResizeEvent* e) {
    // Drops both caches so the next paint rebuilds them.
    squareHue_ = -1;
    strip_ = QImage();
    QWidget::resizeEvent(e);
}

} // namespace zc
