/*
 * Draws a magnifying lens: a widget that covers a given area or a square of a given edge, cut to a
 * rectangle, rounded rectangle or ellipse, and fills it from an already enlarged picture so that a
 * chosen picture point lands on an anchor. It never takes the mouse.
 */
#include "viewers/ViewerLens.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

namespace zc {

TLensPanel::TLensPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LensPanel"));
    // paintEvent fills its whole area, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer belongs to the view underneath: the lens only shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TLensPanel::SetGeometryFor(int edge, const QRect& area, Shape shape) {
    edge_ = edge;
    // An edge of 0 makes the lens cover the whole given area, and MoveTo then leaves it in place.
    if (edge == 0)
        setGeometry(area);
    else
        resize(edge, edge);
    const QRect r = rect();
    switch (shape) {
    case Shape::Rectangle:
        clearMask();
        break;
    case Shape::Rounded: {
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 9, 9);
        // The rounded outline (radius 9) is turned into a polygon, since the mask is a region.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
        break;
    }
    case Shape::Ellipse:
        setMask(QRegion(r, QRegion::Ellipse));
        break;
    }
}

void TLensPanel::MoveTo(QPoint centre) {
    if (edge_ != 0)
        move(centre.x() - width() / 2, centre.y() - height() / 2);
}

void TLensPanel::ShowAt(const QImage* source, double ratio, QPointF imagePoint, QPoint anchor) {
    // Only a pointer is kept: the image must outlive any painting of the lens.
    source_ = source;
    ratio_ = ratio;
    imagePoint_ = imagePoint;
    anchor_ = anchor;
    if (!isVisible())
        show();
    raise();
    update();
}

void TLensPanel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(128, 128, 128));
    if (!source_ || source_->isNull())
        return;
    // Whole pixels of the enlarged copy: a 1:1 copy draws without any resampling.
    const QPoint offset(int(std::lround(anchor_.x() - imagePoint_.x() * ratio_)),
                        int(std::lround(anchor_.y() - imagePoint_.y() * ratio_)));
    // Only the part inside the repainted area is drawn; uncovered parts stay grey.
    const QRect target = QRect(offset, source_->size()).intersected(event->rect());
    if (!target.isEmpty())
        p.drawImage(target.topLeft(), *source_, target.translated(-offset));
}

} // namespace zc
