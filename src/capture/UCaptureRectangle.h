#pragma once
// The rectangle capture: a full-screen overlay on the frozen desktop with a cross-hair
// through the pointer, a rubber band with a live size label, and a 5× corner magnifier.
// A rectangle is picked by dragging with the left button, or by two clicks (the first
// fixes the anchor, the band follows the pointer, the second click finishes); Enter and
// Space act as press and release, the arrow keys move the pointer by one pixel, Esc and
// any other button's release cancel. The result is the rectangle, both corners included,
// with the edge effects and the caption applied.
//
// The cross-hair and the band are drawn by exclusive-or into the frozen image itself, so
// the picture always equals what the overlay shows (the magnifier shows them too, and a
// repaint never loses or doubles a figure); only the size label is painted over it on the
// screen. Finishing erases the figures before it cuts the result.
#include "capture/CaptureServices.h"
#include "capture/UFrozenScreenForm.h"

#include <QFont>

#include <memory>
#include <optional>

namespace zc {

class TCaptureZoomPanels;

class TRectangleCapture : public TFrozenScreenForm, public ICaptureServicesUser {
    Q_OBJECT
  public:
    // Loads the fonts and glyphs the overlay's texts need, by drawing them once off the
    // screen: the first use of a fallback font for the Chinese lines costs tens of
    // milliseconds, which would otherwise delay the first capture's first frame.
    static void WarmUpText();
    explicit TRectangleCapture(QWidget* parent = nullptr);
    ~TRectangleCapture() override;

    void SetCaptureServices(TCaptureServices services) override;

    // Desktop-relative; nullopt / empty while there is none.
    std::optional<QPoint> Anchor() const { return anchor_; }
    std::optional<QPoint> CrossPoint() const { return cross_; }
    QRect SizeLabelRect() const { return sizeLabel_; }

  protected:
    void OverlayMouseMove(QPointF widgetPos) override;
    void OverlayMousePress(QMouseEvent* e) override;
    void OverlayLeftRelease(QMouseEvent* e) override;
    void OverlayKeyPress(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    TFirstFeedback FirstFeedback() const override;

  private:
    void LeftPress(QPoint p);
    void LeftRelease(QPoint p);
    void Finish(QPoint corner);
    // Erases the band (and the size label) from the picture; returns the damaged area.
    QRegion EraseBand();
    QRegion EraseCrosshair();
    void Damage(const QRegion& imageArea);

    TCaptureServices services_;
    std::unique_ptr<TCaptureZoomPanels> zoom_;
    QFont labelFont_;
    std::optional<QPoint> anchor_;
    std::optional<QPoint> current_;
    std::optional<QPoint> cross_;
    // The moving corner of the band drawn from the anchor.
    std::optional<QPoint> bandCorner_;
    QRect sizeLabel_;
    QString sizeText_;
};

} // namespace zc
