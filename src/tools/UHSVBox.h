#pragma once
// A hue-saturation-value colour box: a square of saturation (left to right) and value (top
// to bottom, bright first) for the current hue, with a hue strip beside it. Clicking or
// dragging in either picks a colour and reports it through Changed; setting the colour from
// code reports nothing and keeps the colour exactly as given (a grey keeps the hue it had).
#include <QColor>
#include <QImage>
#include <QWidget>

namespace zc {

class THSVBox : public QWidget {
    Q_OBJECT
  public:
    explicit THSVBox(QWidget* parent = nullptr);

    QColor Color() const { return colour_; }
    void SetColor(const QColor& colour);
    // Hue 0..359, saturation and value 0..255.
    int Hue() const { return hue_; }
    int Saturation() const { return sat_; }
    int Value() const { return val_; }

    // The square and the strip, in the widget's coordinates.
    QRect SquareRect() const;
    QRect HueRect() const;

  signals:
    void Changed();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    enum class Drag { None, Square, Hue };
    void PickAt(QPoint p);
    void MakeSquare();
    void MakeStrip();

    QColor colour_ = Qt::black;
    int hue_ = 0, sat_ = 0, val_ = 0;
    Drag drag_ = Drag::None;
    QImage square_; // for hue_
    int squareHue_ = -1;
    QImage strip_;
};

} // namespace zc
