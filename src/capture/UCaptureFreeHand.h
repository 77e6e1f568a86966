#pragma once
// The freehand capture: a full-screen overlay on the frozen desktop on which the user
// outlines any area, by dragging, by clicking point after point (Space adds the pointer's
// position), or both. The outline closes when a press-release, Space or the drag ends
// within 3 pixels of the first vertex with more than 3 vertices, or on a double click or
// Enter with more than 2. The result is the outline's bounding box with everything outside
// the outline (self-crossings filled) in the capture background colour; the outline is
// recorded in the panel as the capture's shape. A freehand capture never gets a torn edge.
//
// Outline segments and the rubber line to the pointer are drawn by exclusive-or into the
// frozen image; the marker cross at the pointer (while there is no vertex) is drawn into
// the image only for the magnifier and kept off the overlay. A clean copy taken when the
// form is shown gives the result its pixels. Once finishing, all input is ignored for the
// 100 ms until the form closes, so the rest of the closing gesture does nothing.
#include "capture/CaptureServices.h"
#include "capture/UFrozenScreenForm.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace zc {

class TCaptureZoomPanels;

class TCaptureFreeHand : public TFrozenScreenForm, public ICaptureServicesUser {
    Q_OBJECT
  public:
    explicit TCaptureFreeHand(QWidget* parent = nullptr);
    ~TCaptureFreeHand() override;

    void SetCaptureServices(TCaptureServices services) override;

    const std::vector<QPoint>& PathPoints() const { return path_; }
    bool Finishing() const { return finishing_; }

  protected:
    void OverlayMouseMove(QPointF widgetPos) override;
    void OverlayMousePress(QMouseEvent* e) override;
    void OverlayLeftRelease(QMouseEvent* e) override;
    void OverlayKeyPress(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    TFirstFeedback FirstFeedback() const override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    // Adds `p` as a vertex unless it is the last one; the segment to it stays drawn.
    void AddVertex(QPoint p);
    void CloseOutline();
    void FinishFreehand();
    // The result of the closed outline, with the panel told its colour and shape.
    QImage CutFreehand();
    QRegion XorRubberLine();
    QRegion XorMarkerAt();
    void Damage(const QRegion& imageArea);

    TCaptureServices services_;
    std::unique_ptr<TCaptureZoomPanels> zoom_;
    QImage workBitmap_; // the clean desktop
    std::vector<QPoint> path_;
    bool dragTracing_ = false;
    // The rubber line shown: from the last vertex to the pointer.
    std::optional<std::pair<QPoint, QPoint>> rubber_;
    std::optional<QPoint> marker_;
    bool finishing_ = false;
    bool nearFirst_ = false; // the cursor shows that a click closes the outline
    QImage pendingResult_;
    QTimer closeTimer_;
};

} // namespace zc
