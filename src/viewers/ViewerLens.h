#pragma once
// The full-screen viewer's magnifying lens: a shaped child window that shows the enlarged
// picture around the pointer, grey beyond the picture's edges.
#include <QImage>
#include <QWidget>

namespace zc {

class TLensPanel : public QWidget {
  public:
    enum class Shape { Rectangle, Rounded, Ellipse };

    explicit TLensPanel(QWidget* parent);
    // `edge` 0: the lens covers `area` (the whole view) instead of following the pointer.
    void SetGeometryFor(int edge, const QRect& area, Shape shape);
    // `source` is the picture at `ratio` (or the picture itself at 1); `imagePoint` the
    // picture point under the pointer, drawn at `anchor` (lens coordinates).
    void ShowAt(const QImage* source, double ratio, QPointF imagePoint, QPoint anchor);
    // Centres the lens on `centre` (parent coordinates) unless it fills the view.
    void MoveTo(QPoint centre);
    bool FillsView() const { return edge_ == 0; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage* source_ = nullptr;
    double ratio_ = 1;
    QPointF imagePoint_;
    QPoint anchor_;
    int edge_ = 100;
};

} // namespace zc
