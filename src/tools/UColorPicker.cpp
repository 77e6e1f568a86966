/*
 * Builds the colour picker's information panel by hand and keeps it in step with the pointer over
 * the frozen desktop picture. Each pointer move is mapped to picture coordinates and passed to
 * Follow. Follow places the panel first, then reads the pixel, fills the swatch and readouts, and
 * renders a new zoom picture. The zoom box paints that picture through a reference to the picker's
 * own image. A left press, Enter, Return or Space calls Pick once, which either hands the colour
 * to the result dialog or just closes. PickScreenColour wraps this for callers that want the
 * colour back.
 */
#include "tools/UColorPicker.h"

#include "capture/UCaptureZoomPanels.h"
#include "capture/UColorPickerValues.h"
#include "platform/PlatformApi.h"
#include "tools/UColorPickerResult.h"
#include "util/Guarded.h"
#include "view/Cursors.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace zc {

namespace {

const QColor kInfoColour(77, 136, 196);

// The zoom box paints the picker's current zoom picture.
class TPickerZoomBox : public QWidget {
  public:
    // Holds a reference to the picker's zoom_, so the picker must outlive the box; as a child of
    // PaintPanel it is destroyed with the picker. The opaque-paint attribute tells Qt not to clear
    // the box before paintEvent.
    TPickerZoomBox(const QImage& zoom, QWidget* parent) : QWidget(parent), zoom_(zoom) {
        setObjectName(QStringLiteral("PaintBox"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        Guarded([&] {
            QPainter p(this);
            // Black is shown until the first Follow, while zoom_ is still a null image.
            if (zoom_.isNull())
                p.fillRect(rect(), Qt::black);
            else
                p.drawImage(0, 0, zoom_);
        });
    }

  private:
    // Read at each paint, so Follow only has to replace the picker's image and call update.
    const QImage& zoom_;
};

void TextColour(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    w->setPalette(pal);
}

// Auto-fill makes the widget paint its Window colour; without it a plain frame would show its
// parent through.
void Fill(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QLabel* WhiteLabel(const QString& text, QWidget* parent, QRect at) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    TextColour(l, Qt::white);
    return l;
}

// Read-only and never focused, so the readouts cannot take the keys the overlay uses to pick and
// to move the pointer.
QLineEdit* ReadOut(const char* name, QWidget* parent, QRect at) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

TColorPicker::TColorPicker(QWidget* parent) : TFrozenScreenForm(parent) {
    setWindowTitle(QStringLiteral("屏幕取色器"));
    setObjectName(QStringLiteral("ColorPicker"));
    setCursor(CursorById(crSwallow));

    PaintPanel = new QFrame(this);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PaintPanel->setLineWidth(1);
    Fill(PaintPanel, Qt::black);
    PaintPanel->resize(picker::kInfoPanelSize);
    // Mouse events pass through the panel to the overlay, so the pointer keeps being followed, and
    // presses keep picking, while it is over the panel.
    PaintPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    PaintPanel->setFocusPolicy(Qt::NoFocus);

    PaintBox = new TPickerZoomBox(zoom_, PaintPanel);
    PaintBox->setGeometry(QRect(QPoint(2, 2), picker::kZoomBoxSize));

    Panel2 = new QFrame(PaintPanel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(1);
    Fill(Panel2, kInfoColour);
    Panel2->setGeometry(2, 2 + picker::kZoomBoxSize.height(), 280, 100);

    Label4 = WhiteLabel(QStringLiteral("点击鼠标左键或 Esc 键关闭"), Panel2, {6, 4, 170, 18});
    Label4->setObjectName(QStringLiteral("Label4"));
    XYValue = new QLabel(QStringLiteral("X,Y=(0,0)"), Panel2);
    XYValue->setObjectName(QStringLiteral("XYValue"));
    XYValue->setGeometry(150, 4, 124, 18);
    XYValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextColour(XYValue, Qt::yellow);

    ColorPanel = new QFrame(Panel2);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ColorPanel->setGeometry(8, 28, 57, 52);
    Fill(ColorPanel, Qt::black);

    WhiteLabel(QStringLiteral("红:"), Panel2, {72, 26, 22, 20});
    RedText = ReadOut("RedText", Panel2, {94, 25, 40, 20});
    WhiteLabel(QStringLiteral("绿:"), Panel2, {72, 50, 22, 20});
    GreenText = ReadOut("GreenText", Panel2, {94, 49, 40, 20});
    WhiteLabel(QStringLiteral("蓝:"), Panel2, {72, 74, 22, 20});
    BlueText = ReadOut("BlueText", Panel2, {94, 73, 40, 20});
    WhiteLabel(QStringLiteral("Dec:"), Panel2, {142, 26, 32, 20});
    DecText = ReadOut("DecText", Panel2, {176, 25, 96, 20});
    WhiteLabel(QStringLiteral("Hex:"), Panel2, {142, 50, 32, 20});
    HexText = ReadOut("HexText", Panel2, {176, 49, 96, 20});
    // Hidden until PlaceInfoPanel first decides it may show. The initial rectangle below only
    // anchors it to the monitor's top-left corner.
    PaintPanel->hide();

    Guarded([&] {
        const QRect monitor = InfoMonitor();
        panelRect_ = QRect(monitor.topLeft(), picker::kInfoPanelSize);
        PaintPanel->move(overlay::ToWidget(FrozenScreen, panelRect_).boundingRect().topLeft());
    });
}

TColorPicker::~TColorPicker() = default;

void TColorPicker::SetCaptureServices(TCaptureServices services) {
    services_ = std::move(services);
    // New services may name a different panel monitor. The panel is re-anchored only while hidden,
    // so a shown panel is not moved out from its current corner.
    if (!PaintPanel->isVisibleTo(this)) {
        panelRect_ = QRect(InfoMonitor().topLeft(), picker::kInfoPanelSize);
        PaintPanel->move(overlay::ToWidget(FrozenScreen, panelRect_).boundingRect().topLeft());
    }
}

// Order of choice: the services' panel monitor, then the platform's first monitor shifted into
// desktop-relative coordinates, then the frozen picture or, with no picture, the widget. For
// example, with the desktop starting at (-1920,0), a first monitor at (0,0) becomes (1920,0).
QRect TColorPicker::InfoMonitor() const {
    if (!services_.PanelMonitor.isEmpty())
        return services_.PanelMonitor;
    // The primary monitor, desktop-relative.
    auto& pf = platform::Platform();
    const QList<QRect> monitors = pf.Monitors();
    if (!monitors.isEmpty())
        return monitors.first().translated(-pf.DesktopRect().topLeft());
    return FrozenScreen.isNull() ? rect() : FrozenScreen.rect();
}

void TColorPicker::PlaceInfoPanel(QPoint p) {
    const bool visible = PaintPanel->isVisibleTo(this);
    const picker::InfoPanelPlace place = picker::PlaceInfoPanel(p, panelRect_, visible, InfoMonitor());
    if (place.hidden && visible)
        PaintPanel->hide(); // the overlay repaints what it covered from the picture
    // The panel is moved when its place changes, when it was hidden (so it reappears at the new
    // place) or when it is being hidden.
    if (place.rect != panelRect_ || !visible || place.hidden) {
        panelRect_ = place.rect;
        PaintPanel->move(overlay::ToWidget(FrozenScreen, panelRect_).boundingRect().topLeft());
    }
    if (place.visible && !PaintPanel->isVisibleTo(this)) {
        PaintPanel->show();
        PaintPanel->raise();
    }
}

void TColorPicker::OverlayMouseMove(QPointF widgetPos) {
    Follow(overlay::ToImage(FrozenScreen, widgetPos));
}

void TColorPicker::Follow(QPoint p) {
    PlaceInfoPanel(p);
    XYValue->setText(picker::ReadoutText(p));
    // Pixels outside the picture read as black. Inside, the alpha byte is forced to 0xFF, so the
    // swatch and values always describe an opaque colour.
    const QColor c =
        FrozenScreen.valid(p) ? QColor::fromRgb(FrozenScreen.pixel(p) | 0xFF000000u) : QColor(Qt::black);
    // Updated on every move, so Pick takes the last pixel followed.
    colour_ = c;
    QPalette pal = ColorPanel->palette();
    pal.setColor(QPalette::Window, c);
    ColorPanel->setPalette(pal);
    ColorPanel->update();
    RedText->setText(QString::number(c.red()));
    GreenText->setText(QString::number(c.green()));
    BlueText->setText(QString::number(c.blue()));
    DecText->setText(picker::DecimalText(c.rgb()));
    HexText->setText(picker::HexText(c.rgb()));
    zoomCenter_ = p;
    zoom_ = picker::ZoomBoxImage(FrozenScreen, p);
    PaintBox->update();
}

void TColorPicker::OverlayMousePress(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        Pick();
}

void TColorPicker::OverlayKeyPress(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Pick();
        break;
    default:
        overlay::MovePointerByArrowKey(e);
        break;
    }
}

void TColorPicker::Pick() {
    // Only the first pick counts; later presses and keys do nothing.
    if (picked_)
        return;
    PaintPanel->hide();
    picked_ = true;
    if (ShowResult) {
        TColorPickerShow dialog;
        dialog.OriginalColor = colour_;
        dialog.CurrentColor = colour_;
        if (services_.CenterOnPanelMonitor)
            dialog.Center = services_.CenterOnPanelMonitor;
        // The overlay leaves the screen (and gives back the keyboard) for the dialog.
        Active = false;
        hide();
        if (services_.PlayCaptureSound)
            services_.PlayCaptureSound();
        if (BeforeResultShown)
            BeforeResultShown(dialog);
        // Modal: control returns here only after the dialog closes, and the overlay closes after
        // that.
        dialog.exec();
    }
    // Reached with or without the dialog. picked_ stays true, and that is what Picked reports to
    // the caller.
    CloseWithoutResult();
}

std::optional<QColor> PickScreenColour(TScreenGrab& grab, TCaptureServices services) {
    try {
        TColorPicker picker;
        picker.SetCaptureServices(std::move(services));
        picker.ShowResult = false;
        picker.Run(grab, false, false);
        // After Run, Picked tells a pick apart from a close without one.
        if (picker.Picked())
            return picker.PickedColor();
    } catch (...) {
        // Any exception is logged and reported as no colour.
        LogCaught();
    }
    return std::nullopt;
}

} // namespace zc
