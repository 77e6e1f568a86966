#pragma once
// The screen colour picker: a full-screen overlay on the frozen desktop with an information
// panel that shows, for the pixel under the pointer, a 7× zoom of its surroundings, its
// position, a swatch and its red, green, blue, decimal and hexadecimal values. The panel
// sits in the top-left corner of the panel's monitor and jumps to the opposite corner when
// the pointer comes near it.
//
// A left press, Enter or Space picks the colour. With ShowResult (the default) the overlay
// then gives way to the result dialog (TColorPickerShow), with the capture sound; without it
// the overlay just closes and the caller reads PickedColor. The arrow keys move the pointer
// by one pixel; Esc and releasing any other button close without a pick.
#include "capture/CaptureServices.h"
#include "capture/UFrozenScreenForm.h"

#include <QColor>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;

namespace zc {

class TColorPickerShow;

class TColorPicker : public TFrozenScreenForm, public ICaptureServicesUser {
    Q_OBJECT
  public:
    explicit TColorPicker(QWidget* parent = nullptr);
    ~TColorPicker() override;

    void SetCaptureServices(TCaptureServices services) override;

    // Open the result dialog after a pick.
    bool ShowResult = true;
    // Whether a colour was picked, and which (the swatch's colour).
    bool Picked() const { return picked_; }
    QColor PickedColor() const { return colour_; }
    // The last pointer position handled (desktop-relative).
    QPoint ZoomCenter() const { return zoomCenter_; }
    // Called with the result dialog just before it is shown (tests drive it from here).
    std::function<void(TColorPickerShow&)> BeforeResultShown;

    QFrame* PaintPanel = nullptr; // the information panel
    QWidget* PaintBox = nullptr;  // its zoom box
    QFrame* Panel2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* XYValue = nullptr;
    QFrame* ColorPanel = nullptr;
    QLineEdit* RedText = nullptr;
    QLineEdit* GreenText = nullptr;
    QLineEdit* BlueText = nullptr;
    QLineEdit* DecText = nullptr;
    QLineEdit* HexText = nullptr;

    // The information panel's rectangle, desktop-relative, and the monitor it keeps to.
    QRect InfoPanelRect() const { return panelRect_; }
    QRect InfoMonitor() const;
    // The zoom box as painted now.
    const QImage& ZoomImage() const { return zoom_; }

  protected:
    void OverlayMouseMove(QPointF widgetPos) override;
    void OverlayMousePress(QMouseEvent* e) override;
    void OverlayKeyPress(QKeyEvent* e) override;
    TFirstFeedback FirstFeedback() const override { return {}; }

  private:
    void Follow(QPoint p);
    void PlaceInfoPanel(QPoint p);
    void Pick();

    TCaptureServices services_;
    bool picked_ = false;
    QColor colour_ = Qt::black;
    QPoint zoomCenter_;
    QRect panelRect_;
    QImage zoom_;
};

// Runs the picker over a fresh copy of the desktop (without the pointer) to fetch a colour,
// with no result dialog: the colour picked, or nothing when it was closed without a pick.
std::optional<QColor> PickScreenColour(TScreenGrab& grab, TCaptureServices services);

} // namespace zc
