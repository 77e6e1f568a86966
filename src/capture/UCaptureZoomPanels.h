#pragma once
// The two corner magnifiers of the rectangle and freehand captures, and what those two
// overlays share besides: the pointer keys and painting only the damaged part of the
// frozen image.
//
// Each magnifier panel (204 × 354) holds a zoom box that enlarges the 40 × 40 pixels of the
// frozen image around the pointer five times, a read-out of the pointer's position and
// five lines of help. One panel sits in the top-left corner of the panel's monitor, the
// other in its bottom-right corner; only one shows at a time, the one away from the
// pointer. Mouse input passes through them to the overlay.
#include "capture/UCaptureGeometry.h"

#include <QFrame>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

class QKeyEvent;
class QLabel;
class QPainter;
class QWidget;

namespace zc {

class TZoomBox;

class TCaptureZoomPanels {
  public:
    // Draws the panels' texts once into a scratch image (see TRectangleCapture::WarmUpText).
    static void WarmUpText(const std::array<QString, 5>& labels);
    // `frozen` is the overlay's picture; it must outlive the panels. `labels` are the five
    // help lines from the top.
    TCaptureZoomPanels(QWidget* overlay, const QImage& frozen, const std::array<QString, 5>& labels);

    // Places both panels on `monitor` (desktop-relative, frozen-image pixels); both hidden.
    void PlaceOn(const QRect& monitor);
    // Shows the panel away from the pointer (desktop-relative).
    void Follow(QPoint pointer);
    void SetReadout(const QString& text);
    // The zoom box of the visible panel enlarges the block around `center` (repainted).
    void SetZoomCenter(QPoint center);
    void HideBoth();
    ZoomPanelShown Shown() const;
    // The panel places in frozen-image pixels.
    const ZoomPanelPlaces& Places() const { return places_; }

  private:
    struct Panel {
        QFrame* frame = nullptr; // PaintPanel1 / PaintPanel2
        TZoomBox* zoom = nullptr;
        QLabel* readout = nullptr; // XYValue1 / XYValue2
    };
    Panel Make(QWidget* overlay, const QImage& frozen, const std::array<QString, 5>& labels, int index);
    void Show(ZoomPanelShown shown);

    std::array<Panel, 2> panels_;
    // The length of the read-out the labels' font was last fitted to.
    qsizetype fittedLength_ = -1;
    ZoomPanelPlaces places_;
    QPoint center_;
};

// Shared by the rectangle and freehand overlays.
namespace overlay {

// Frozen-image pixels per widget pixel.
double PixelRatio(const QImage& frozen);
// A widget position (the overlay's client coordinates) in frozen-image pixels.
QPoint ToImage(const QImage& frozen, QPointF widgetPos);
// An area of the frozen image in widget coordinates, rounded outwards.
QRegion ToWidget(const QImage& frozen, const QRegion& imageArea);
// The pointer's position in `overlay`'s widget coordinates, exact to the screen pixel at
// any device-pixel ratio (Qt's own pointer position is rounded to whole widget units).
QPointF PointerWidgetPos(const QWidget* overlay);
// The same from the platform alone, in one request: nothing where it cannot tell.
std::optional<QPointF> PlatformPointerWidgetPos(const QWidget* overlay);
// A pointer event's position in `overlay`'s widget coordinates, to the screen pixel: with a
// device-pixel ratio other than 1 Qt rounds event positions to whole widget units, so the
// pointer's exact position is taken where it agrees with the event's.
QPointF ExactWidgetPos(const QWidget* overlay, QPointF eventPos);
// The pointer's position in frozen-image pixels of `overlay`.
QPoint CursorClientPos(const QWidget* overlay, const QImage& frozen);
// Copies the frozen image 1:1 into the painted area, rectangle by rectangle (a cross-hair
// damages two thin strips, not the bounding box of the screen).
void PaintFrozen(QPainter& painter, const QImage& frozen, const QRegion& area);
// Arrow keys move the system pointer one pixel, kept on the virtual desktop; the resulting
// pointer move does the rest. True when the key was an arrow.
bool MovePointerByArrowKey(const QKeyEvent* e);

} // namespace overlay

} // namespace zc
