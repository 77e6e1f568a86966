#pragma once
// The e-mail window's picture view: the wheel zooms in steps of 100 %, dragging scrolls, and
// the pointer says whether there is anything to drag.
#include <QImage>
#include <QWidget>

namespace zc {

class ZoomPreview : public QWidget {
    Q_OBJECT
  public:
    explicit ZoomPreview(QWidget* parent = nullptr);
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    void SetBackground(const QColor& colour);
    double Zoom() const { return zoom_; }
    // The zoom at which the whole picture fits the view, at most 5000.
    double FitZoom() const;
    bool WholeImageFits() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ClampScroll();
    void UpdateCursor();

    QImage image_;
    QColor background_ = Qt::lightGray;
    double zoom_ = 100;
    QPointF scroll_; // view pixels of the zoomed picture left of and above the view
    bool dragging_ = false;
    QPoint dragFrom_;
};

} // namespace zc
