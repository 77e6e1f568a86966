// Drawing of the image view: the visible part of the image only, scaled from the nearest
// pre-shrunk level below 100 %, then the darkened outside of the selection, its moving
// outline and handles, and the outlines being drawn.
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace zc {

void ImageView::paintEvent(QPaintEvent* event) {
    Guarded([&] {
        QPainter p(viewport());
        // Only the damaged area is filled. Image, marks and selection are then drawn in that
        // order, so the selection overlay and handles end up on top.
        p.fillRect(event->rect(), background_);
        if (image_.isNull())
            return;
        if (displayDirty_)
            RebuildDisplay();
        PaintImage(p, event->rect());
        PaintMarks(p);
        PaintSelection(p);
    });
}

void ImageView::PaintImage(QPainter& p, const QRect& area) {
    // target is the part of the image on screen that lies inside the repaint area. srcF divides
    // its offset by the scale: with s = 2, a target 10 pixels right of the image's left edge
    // starts at bitmap x 5.
    const QRectF onView = ImageRectOnView();
    const QRectF target = onView.intersected(QRectF(area));
    if (target.isEmpty() || display_.isNull())
        return;
    const double s = Scale();
    // The bitmap rectangle behind `target`, widened to whole pixels.
    const QRectF srcF((target.left() - onView.left()) / s, (target.top() - onView.top()) / s,
                      target.width() / s, target.height() / s);
    // At 100 % and above, the source is widened to whole pixels and the destination is rebuilt
    // from those pixel positions, so each bitmap pixel lands on the exact grid. With s = 3 and
    // srcF.left 4.33, src starts at pixel 4 and dst at 12 view pixels past the image edge. The
    // clip keeps the widened pixels outside target.
    if (s >= 1) {
        const QRect src(QPoint(int(std::floor(srcF.left())), int(std::floor(srcF.top()))),
                        QPoint(int(std::ceil(srcF.right())) - 1, int(std::ceil(srcF.bottom())) - 1));
        const QRect clipped = src.intersected(display_.rect());
        const QRectF dst(onView.left() + clipped.left() * s, onView.top() + clipped.top() * s,
                         clipped.width() * s, clipped.height() * s);
        p.save();
        p.setClipRect(target);
        p.drawImage(dst, display_, clipped);
        p.restore();
        return;
    }
    double levelScale = 1;
    bool exact = true;
    // Below 100 % a pre-shrunk level is used. With DraftWhileShrinking it may be an inexact one
    // that is already built.
    const QImage& level = DraftWhileShrinking ? pyramid_.BuiltLevelFor(s, &levelScale, &exact)
                                              : pyramid_.LevelFor(s, &levelScale);
    // For an inexact level, one zero-delay refinement is queued: it asks for the exact level and
    // repaints. refinePending_ stops a second one being queued meanwhile.
    if (!exact && !refinePending_) {
        refinePending_ = true;
        QTimer::singleShot(0, this, [this] {
            Guarded([&] {
                refinePending_ = false;
                double unused = 1;
                pyramid_.LevelFor(Scale(), &unused);
                Update();
            });
        });
    }
    const double k = levelScale; // bitmap → level pixels
    // Bitmap coordinates are scaled into the level: with levelScale 0.5, a source 100 pixels wide
    // becomes 50 level pixels.
    QRectF levelSrc(srcF.left() * k, srcF.top() * k, srcF.width() * k, srcF.height() * k);
    levelSrc = levelSrc.intersected(QRectF(level.rect()));
    // Smoothing is used only for an exact level, and is switched off again so later drawing is not
    // smoothed.
    p.setRenderHint(QPainter::SmoothPixmapTransform, exact);
    p.drawImage(target, level, levelSrc);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void ImageView::PaintMarks(QPainter& p) {
    if (marks_.isEmpty())
        return;
    const double s = Scale();
    const QPointF o = Origin();
    p.save();
    p.setClipRect(ImageRectOnView());
    p.setRenderHint(QPainter::Antialiasing, false);
    // A light tint with a line around it: the text stays readable under its frame.
    const QColor line(0, 120, 215), strong(255, 140, 0);
    // Each mark is mapped from bitmap to view as Origin + point × scale. The current mark gets a
    // stronger colour, alpha 56 and a 2-pixel pen; the others get alpha 32 and a 1-pixel pen.
    for (qsizetype i = 0; i < marks_.size(); ++i) {
        const QRect& r = marks_[i];
        const QRectF onView(o.x() + r.left() * s, o.y() + r.top() * s, r.width() * s, r.height() * s);
        const bool current = i == currentMark_;
        QColor fill = current ? strong : line;
        fill.setAlpha(current ? 56 : 32);
        p.fillRect(onView, fill);
        p.setPen(QPen(current ? strong : line, current ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        // Insetting by half a pixel lays the 1-pixel line on pixel centres just inside the mark.
        p.drawRect(onView.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.restore();
}

void ImageView::PaintSelection(QPainter& p) {
    const QRectF imageRect = ImageRectOnView();
    const double s = Scale();
    QTransform toView;
    toView.translate(Origin().x(), Origin().y());
    // Translating and then scaling maps a bitmap point p to Origin + p × s, the same mapping
    // PaintMarks uses.
    toView.scale(s, s);

    if (sel_.IsSelected()) {
        const QPainterPath shape = toView.map(sel_.OutlinePath());
        QPainterPath outside;
        // With odd-even filling, the image rectangle plus the shape darkens everything except the
        // shape's inside.
        outside.setFillRule(Qt::OddEvenFill);
        if (sel_.IsInverted()) {
            outside = shape; // the shape itself is what is not selected
        } else {
            outside.addRect(imageRect);
            outside.addPath(shape);
        }
        p.save();
        p.setClipRect(imageRect);
        // An OutsideBrightness of 0.6 gives black at alpha 102 over the unselected part.
        p.fillPath(outside, QColor(0, 0, 0, int(std::lround((1.0 - OutsideBrightness) * 255))));
        p.restore();

        // Marching ants: a dashed black line over a white one, the dashes moving.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        // A full white line under black 4-on-4 dashes stays visible on any background; antsOffset_
        // shifts where the dashes fall.
        QPen dash(Qt::black, 1, Qt::CustomDashLine);
        dash.setDashPattern({4, 4});
        dash.setDashOffset(antsOffset_);
        p.setPen(dash);
        p.drawPath(shape);

        // These are the same conditions under which HandleAt finds handles. Each handle is a 6 × 6
        // square centred on its point.
        if (!sel_.IsInverted() && sel_.shape() != imaging::SelectionArea::Shape::Polygon) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            for (const QPointF& c : SelectionHandles())
                p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        }
        // Painting starts the ants timer while a selection exists and stops it once none does.
        if (!antsTimer_.isActive())
            antsTimer_.start();
    } else if (antsTimer_.isActive()) {
        antsTimer_.stop();
    }

    if (drag_ == Drag::Polygon && polygon_.size() > 1) {
        QPolygonF pts;
        for (const QPoint& b : polygon_)
            pts << QPointF(XBmp2Scr(b.x() + 0.5), YBmp2Scr(b.y() + 0.5));
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawPolyline(pts);
    }
    if (drag_ == Drag::ZoomRect && dragMoved_) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The zoom rectangle is in view coordinates and appears only after the pointer has moved.
        p.drawRect(QRect(pressView_, lastView_).normalized());
    }
}

} // namespace zc
