#pragma once
// The preview view of the effect dialogs: a sample picture (layer 0) centred in the view and,
// optionally, one more picture over it (layer 1) drawn with its own opacity that the mouse
// can drag. Nothing else reacts to the mouse, and the wheel does nothing.
#include <QFrame>
#include <QImage>
#include <QPoint>

namespace zc {

class TLayerPreview : public QFrame {
    Q_OBJECT
  public:
    explicit TLayerPreview(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    // Layer 1 at `pos` in the sample's pixels, opacity 0..255.
    void SetLayer(const QImage& layer, QPoint pos, int opacity);
    void RemoveLayers();
    bool HasLayer() const { return !layer_.isNull(); }
    QPoint LayerPos() const { return layerPos_; }
    int LayerOpacity() const { return layerOpacity_; }
    // Where the sample's top-left pixel lies in the view.
    QPoint ImageOrigin() const;

  signals:
    // Layer 1 has finished moving; `pos` is its place in the sample's pixels.
    void LayerMoved(QPoint pos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    QRect LayerRect() const;

    QImage image_, layer_;
    QPoint layerPos_;
    int layerOpacity_ = 255;
    bool dragging_ = false;
    QPoint grab_; // the mouse's place in the layer while it drags
};

} // namespace zc
