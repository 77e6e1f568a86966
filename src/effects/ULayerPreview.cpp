/*
 * A frame that paints a sample image centred in its contents and, optionally, a layer over it at
 * layerPos_ relative to the sample's top-left, with the layer's own opacity. Pressing on the layer
 * starts a drag and remembers grab_; mouse moves update layerPos_ and repaint; release fixes the
 * final place and emits LayerMoved. SetLayer and RemoveLayers both end any drag in progress.
 */
#include "effects/ULayerPreview.h"

#include "util/Guarded.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace zc {

TLayerPreview::TLayerPreview(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    // Tracking lets moves without a pressed button switch the cursor over the layer.
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void TLayerPreview::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void TLayerPreview::SetLayer(const QImage& layer, QPoint pos, int opacity) {
    layer_ = layer;
    layerPos_ = pos;
    // Values outside 0..255 are clamped, so 300 becomes 255.
    layerOpacity_ = std::clamp(opacity, 0, 255);
    dragging_ = false;
    update();
}

void TLayerPreview::RemoveLayers() {
    layer_ = QImage();
    dragging_ = false;
    unsetCursor();
    update();
}

QPoint TLayerPreview::ImageOrigin() const {
    // Integer centring: a 200-wide sample in a 300-wide view starts at x 50; a sample wider than
    // the view gets a negative origin and is clipped.
    return {(width() - image_.width()) / 2, (height() - image_.height()) / 2};
}

QRect TLayerPreview::LayerRect() const {
    // With no layer the rectangle is empty and contains no point, so presses and hovering ignore
    // it.
    return layer_.isNull() ? QRect() : QRect(ImageOrigin() + layerPos_, layer_.size());
}

void TLayerPreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    Guarded([&] {
        QPainter p(this);
        // Keeps a sample larger than the view from painting over the frame.
        p.setClipRect(contentsRect());
        if (!image_.isNull())
            p.drawImage(ImageOrigin(), image_);
        if (!layer_.isNull()) {
            p.setOpacity(layerOpacity_ / 255.0);
            p.drawImage(LayerRect().topLeft(), layer_);
        }
    });
}

void TLayerPreview::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint at = event->position().toPoint();
        if (event->button() == Qt::LeftButton && LayerRect().contains(at)) {
            dragging_ = true;
            // The grab offset inside the layer keeps it from jumping under the mouse when the drag
            // starts.
            grab_ = at - LayerRect().topLeft();
        }
    });
    event->accept();
}

void TLayerPreview::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint at = event->position().toPoint();
        if (dragging_) {
            // With origin (50, 20), grab (10, 5) and the mouse at (100, 60), the layer goes to
            // (40, 35) in sample pixels.
            layerPos_ = at - grab_ - ImageOrigin();
            update();
        } else if (LayerRect().contains(at)) {
            setCursor(Qt::SizeAllCursor);
        } else {
            unsetCursor();
        }
    });
    event->accept();
}

void TLayerPreview::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] {
        if (event->button() != Qt::LeftButton || !dragging_)
            return;
        dragging_ = false;
        // The final place is taken from the release point; LayerMoved fires only here, not on
        // every move.
        layerPos_ = event->position().toPoint() - grab_ - ImageOrigin();
        update();
        emit LayerMoved(layerPos_);
    });
    event->accept();
}

void TLayerPreview::wheelEvent(QWheelEvent* event) {
    event->accept(); // nothing to scroll or zoom, and the dialog should not scroll either
}

} // namespace zc
