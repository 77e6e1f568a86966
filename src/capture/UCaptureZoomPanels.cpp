/*
 * Builds and drives two magnifier panels laid over a capture overlay, and provides the coordinate
 * and painting helpers those overlays share. Each panel is a frame holding a TZoomBox (an
 * enlarged, unsmoothed block of the frozen image), a read-out label and five help labels. PlaceOn
 * sets where the panels go, Follow picks which one shows, and SetZoomCenter and SetReadout update
 * their content. The overlay helpers convert between widget positions and frozen-image pixels by
 * the image's device-pixel ratio, repaint damaged areas from the frozen image, and move the
 * pointer through the platform layer, falling back to Qt's cursor.
 */
#include "capture/UCaptureZoomPanels.h"

#include "platform/PlatformApi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include <cmath>

namespace zc {

// PaintBoxUp / PaintBoxDown: the frozen image around the pointer, five times enlarged,
// nearest pixel (the user wants to see single pixels).
class TZoomBox : public QWidget {
  public:
    // frozen_ is a reference, so the image must outlive the box. Opaque painting skips Qt's
    // background clear, because paintEvent fills every pixel.
    TZoomBox(const QImage& frozen, QWidget* parent) : QWidget(parent), frozen_(frozen) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void SetCenter(QPoint center) {
        center_ = center;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QRect wanted = ZoomSourceRect(center_);
        // Parts of the wanted block that lie outside the image stay black.
        const QRect source = wanted.intersected(QRect(QPoint(0, 0), frozen_.size()));
        if (source.isEmpty())
            return;
        // The zoom factor is the integer ratio of box size to source size.
        const int zoom = kZoomBoxSize / kZoomSourceSize;
        // Where the wanted block starts off the image, the drawing is shifted by the clipped
        // amount times the zoom. For example, with a zoom of 5, a wanted left edge of −3 and a
        // source left edge of 0, the target starts at x = 15.
        const QRect target((source.topLeft() - wanted.topLeft()) * zoom, source.size() * zoom);
        // Without smoothing, each source pixel becomes a solid zoom × zoom block.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, frozen_, source);
    }

  private:
    const QImage& frozen_;
    QPoint center_;
};

namespace {

QFont TahomaFont(int pixelSize, bool bold) {
    // Tahoma where it is installed; the font system picks a near one (and a CJK one for the
    // Chinese help lines) where it is not.
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

const QColor kInfoColour(77, 136, 196);

// The widest stretch (at most unstretched, at least half) at which `text` fits in `room`.
int FittingStretch(QFont font, const QString& text, int room) {
    font.setStretch(QFont::Unstretched);
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    // The text fits at its natural width, so QFont::Unstretched is returned with no search.
    if (natural <= room)
        return QFont::Unstretched;
    // Glyphs keep whole-pixel advances, so the narrowing is not quite proportional.
    int stretch = std::max(50, room * 100 / natural);
    for (; stretch > 50; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    return stretch;
}

// Both the palette colour and auto-fill are needed for the widget to paint its own background.
void Fill(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

// The scratch image is thrown away; only the fonts and glyphs loaded by these draws matter. The
// fonts match the read-out (bold) and the help labels (regular).
void TCaptureZoomPanels::WarmUpText(const std::array<QString, 5>& labels) {
    QImage scratch(200, 40, QImage::Format_RGB32);
    QPainter p(&scratch);
    p.setFont(TahomaFont(11, true));
    p.drawText(2, 14, QStringLiteral("X , Y=0123456789   W x H=0 x 0"));
    p.setFont(TahomaFont(11, false));
    for (const QString& line : labels)
        p.drawText(QRect(0, 0, 190, 40), Qt::TextWordWrap, line);
}

TCaptureZoomPanels::TCaptureZoomPanels(QWidget* overlay, const QImage& frozen,
                                       const std::array<QString, 5>& labels) {
    for (int i = 0; i < 2; ++i)
        panels_[std::size_t(i)] = Make(overlay, frozen, labels, i);
    const QScreen* s = QGuiApplication::primaryScreen();
    // The primary screen is made desktop-relative by subtracting the virtual desktop's origin.
    // With no screen, a 1×1 rectangle is used.
    PlaceOn(s ? s->geometry().translated(-s->virtualGeometry().topLeft()) : QRect(0, 0, 1, 1));
}

TCaptureZoomPanels::Panel TCaptureZoomPanels::Make(QWidget* overlay, const QImage& frozen,
                                                   const std::array<QString, 5>& labels, int index) {
    // The controls keep the names of the form they come from: PaintPanel1 (top-left) holds
    // UpContainer, PaintBoxUp, Panel2, XYValue1 and Label1..Label4, Label9; PaintPanel2 the
    // Down… ones, Panel1, XYValue2 and Label5..Label8, Label10.
    const bool up = index == 0;
    Panel p;
    p.frame = new QFrame(overlay);
    p.frame->setObjectName(up ? "PaintPanel1" : "PaintPanel2");
    p.frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p.frame->setLineWidth(1);
    Fill(p.frame, Qt::white);
    p.frame->resize(kZoomPanelSize);
    // Mouse events pass through to the overlay, and no focus keeps key presses with the overlay.
    p.frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    p.frame->setFocusPolicy(Qt::NoFocus);

    auto* container = new QWidget(p.frame);
    container->setObjectName(up ? "UpContainer" : "DownContainer");
    // The zoom box sits 2 pixels inside the frame, clear of its sunken border.
    container->setGeometry(2, 2, kZoomBoxSize, kZoomBoxSize);
    Fill(container, Qt::black);
    p.zoom = new TZoomBox(frozen, container);
    p.zoom->setObjectName(up ? "PaintBoxUp" : "PaintBoxDown");
    p.zoom->setGeometry(0, 0, kZoomBoxSize, kZoomBoxSize);

    auto* info = new QFrame(p.frame);
    info->setObjectName(up ? "Panel2" : "Panel1");
    info->setFrameStyle(QFrame::Panel | QFrame::Raised);
    info->setLineWidth(1);
    Fill(info, kInfoColour);
    // The info area fills the rest of the frame below the zoom box, less 2 pixels of margin at the
    // top and bottom.
    info->setGeometry(2, 2 + kZoomBoxSize, kZoomBoxSize, kZoomPanelSize.height() - kZoomBoxSize - 4);

    p.readout = new QLabel(info);
    p.readout->setObjectName(up ? "XYValue1" : "XYValue2");
    p.readout->setGeometry(2, 2, 196, 18);
    p.readout->setFont(TahomaFont(11, true));
    Fill(p.readout, QColor(200, 200, 200));
    QPalette navy = p.readout->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    p.readout->setPalette(navy);

    // The names are paired with the help lines in order; in the upper panel the fourth line is
    // Label9.
    static constexpr const char* kUpNames[] = {"Label1", "Label2", "Label3", "Label9", "Label4"};
    static constexpr const char* kDownNames[] = {"Label5", "Label6", "Label7", "Label8", "Label10"};
    // The help labels start below the read-out, which ends at 2 + 18 = 20.
    int y = 24;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* l = new QLabel(labels[i], info);
        l->setObjectName(up ? kUpNames[i] : kDownNames[i]);
        l->setFont(TahomaFont(11, false));
        l->setWordWrap(true);
        QPalette white = l->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(white);
        const int width = 190;
        // Each label is as tall as its text wrapped at 190 pixels, but at least one line; labels
        // are stacked with a 2-pixel gap.
        const int height = std::max(l->heightForWidth(width), l->fontMetrics().height());
        l->setGeometry(5, y, width, height);
        y += height + 2;
    }
    // Panels start hidden; Show reveals one.
    p.frame->hide();
    return p;
}

void TCaptureZoomPanels::PlaceOn(const QRect& monitor) {
    // places_ stays in frozen-image pixels. Both panels are hidden, so the next Follow decides
    // which one appears.
    places_ = ZoomPanelRects(monitor);
    HideBoth();
    for (int i = 0; i < 2; ++i) {
        const QRect r = i == 0 ? places_.first : places_.second;
        QWidget* overlay = panels_[std::size_t(i)].frame->parentWidget();
        const double ratio = overlay ? overlay->devicePixelRatioF() : 1.0;
        // Widget positions are image pixels over the overlay's ratio. For example, a left edge of
        // 2560 at ratio 2 becomes 1280.
        const QPoint at(int(std::lround(r.left() / ratio)), int(std::lround(r.top() / ratio)));
        panels_[std::size_t(i)].frame->move(at);
    }
}

ZoomPanelShown TCaptureZoomPanels::Shown() const {
    // Visibility is judged relative to the overlay, so this answer holds even before the overlay
    // itself is shown.
    return {panels_[0].frame->isVisibleTo(panels_[0].frame->parentWidget()),
            panels_[1].frame->isVisibleTo(panels_[1].frame->parentWidget())};
}

void TCaptureZoomPanels::Show(ZoomPanelShown shown) {
    const ZoomPanelShown now = Shown();
    if (now == shown)
        return;
    // Hide first: the overlay repaints what the hidden one covered from the frozen image.
    if (now.first && !shown.first)
        panels_[0].frame->hide();
    if (now.second && !shown.second)
        panels_[1].frame->hide();
    for (std::size_t i = 0; i < 2; ++i) {
        const bool want = i == 0 ? shown.first : shown.second;
        if (want && !panels_[i].frame->isVisibleTo(panels_[i].frame->parentWidget())) {
            // The center is set before showing, so the first paint shows the current block rather
            // than the one from when the panel was last visible.
            panels_[i].zoom->SetCenter(center_);
            panels_[i].frame->show();
            // Raising keeps the panel above its siblings on the overlay.
            panels_[i].frame->raise();
        }
    }
}

void TCaptureZoomPanels::Follow(QPoint pointer) {
    Show(PlaceZoomPanel(pointer, places_, Shown()));
}

void TCaptureZoomPanels::SetReadout(const QString& text) {
    for (Panel& p : panels_)
        p.readout->setText(text);
    // Four-digit positions and sizes, or a font wider than the design's, would run past the
    // labels' end: the text is narrowed to fit rather than cut off. Figures share one width,
    // so the fit is worked out again only when the length changes (or the text stops fitting).
    const QLabel& label = *panels_[0].readout;
    // The 2-pixel allowance keeps the text clear of the label's right edge.
    const int room = label.contentsRect().width() - 2;
    if (text.size() == fittedLength_ && QFontMetrics(label.font()).horizontalAdvance(text) <= room)
        return;
    fittedLength_ = text.size();
    // Both panels get the stretch fitted on the first one's label.
    const int stretch = FittingStretch(label.font(), text, room);
    for (Panel& p : panels_)
        if (p.readout->font().stretch() != stretch) {
            QFont font = p.readout->font();
            font.setStretch(stretch);
            p.readout->setFont(font);
        }
}

void TCaptureZoomPanels::SetZoomCenter(QPoint center) {
    // The center is kept for whichever panel Show reveals later; hidden boxes are not repainted
    // now.
    center_ = center;
    const ZoomPanelShown shown = Shown();
    if (shown.first)
        panels_[0].zoom->SetCenter(center);
    if (shown.second)
        panels_[1].zoom->SetCenter(center);
}

void TCaptureZoomPanels::HideBoth() {
    for (Panel& p : panels_)
        p.frame->hide();
}

namespace overlay {

double PixelRatio(const QImage& frozen) {
    const double r = frozen.devicePixelRatio();
    // A zero or negative ratio is treated as 1.
    return r > 0 ? r : 1.0;
}

QPoint ToImage(const QImage& frozen, QPointF widgetPos) {
    // toPoint rounds to the nearest pixel. For example, widget (100.6, 50.2) at ratio 1.5 gives
    // (150.9, 75.3), which becomes (151, 75).
    return (widgetPos * PixelRatio(frozen)).toPoint();
}

QRegion ToWidget(const QImage& frozen, const QRegion& imageArea) {
    const double r = PixelRatio(frozen);
    if (r == 1.0)
        return imageArea;
    QRegion out;
    for (const QRect& rect : imageArea) {
        const QRectF f(rect.x() / r, rect.y() / r, rect.width() / r, rect.height() / r);
        // Each rectangle is divided by the ratio and rounded outwards. For example, (3,3, 2×2) at
        // ratio 2 gives (1.5,1.5, 1×1), which becomes (1,1, 2×2), so no damaged pixel is missed.
        out += f.toAlignedRect();
    }
    return out;
}

std::optional<QPointF> PlatformPointerWidgetPos(const QWidget* overlay) {
    auto& platform = platform::Platform();
    const QRect desktop = platform.DesktopRect();
    // The overlay covers the desktop, so its widget coordinates are desktop pixels over the
    // ratio.
    if (const std::optional<QPoint> at = platform.PointerPosition(); at && !desktop.isEmpty())
        return QPointF(*at - desktop.topLeft()) / overlay->devicePixelRatioF();
    return std::nullopt;
}

QPointF PointerWidgetPos(const QWidget* overlay) {
    // When the platform cannot tell, Qt's cursor position is mapped into the widget instead.
    return PlatformPointerWidgetPos(overlay).value_or(overlay->mapFromGlobal(QCursor::pos()));
}

QPointF ExactWidgetPos(const QWidget* overlay, QPointF eventPos) {
    // At ratio 1, event positions are already whole pixels.
    if (overlay->devicePixelRatioF() == 1.0)
        return eventPos;
    const QPointF exact = PointerWidgetPos(overlay);
    const QPointF off = exact - eventPos;
    // The exact position is used only when it lies within one widget unit of the event on both
    // axes. For example, event (100, 50) with exact (100.5, 50) gives (100.5, 50). A larger gap
    // means the pointer has moved since the event, so the event's position is kept.
    return std::abs(off.x()) < 1.0 && std::abs(off.y()) < 1.0 ? exact : eventPos;
}

QPoint CursorClientPos(const QWidget* overlay, const QImage& frozen) {
    return ToImage(frozen, PointerWidgetPos(overlay));
}

void PaintFrozen(QPainter& painter, const QImage& frozen, const QRegion& area) {
    // Source mode makes the image pixels replace what is on screen instead of blending; the
    // default mode is restored afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const double r = PixelRatio(frozen);
    for (const QRect& rect : area) {
        if (frozen.isNull()) {
            // With no frozen image, the damaged rectangles are painted black.
            painter.fillRect(rect, Qt::black);
            continue;
        }
        // The widget rectangle is scaled up by the ratio to find the matching image pixels.
        const QRectF source(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r);
        painter.drawImage(QRectF(rect), frozen, source);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool MovePointerByArrowKey(const QKeyEvent* e) {
    QPoint step;
    switch (e->key()) {
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    default:
        // Any other key returns false and leaves the pointer alone.
        return false;
    }
    auto& platform = platform::Platform();
    const QRect desktop = platform.DesktopRect();
    const std::optional<QPoint> now = platform.PointerPosition();
    if (now && !desktop.isEmpty()) {
        QPoint to = *now + step;
        to.setX(std::clamp(to.x(), desktop.left(), desktop.right()));
        to.setY(std::clamp(to.y(), desktop.top(), desktop.bottom()));
        // A step clamped back to the same place, at a desktop edge, counts as done. If the
        // platform move fails, the code falls through to Qt's cursor.
        if (to == *now || platform.MovePointer(to))
            return true;
    }
    // No display services: Qt's own pointer, within its virtual desktop.
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect area = s ? s->virtualGeometry() : QRect();
    QPoint to = QCursor::pos() + step;
    // With no known area, the pointer is moved unclamped.
    if (!area.isEmpty()) {
        to.setX(std::clamp(to.x(), area.left(), area.right()));
        to.setY(std::clamp(to.y(), area.top(), area.bottom()));
    }
    QCursor::setPos(to);
    return true;
}

} // namespace overlay

} // namespace zc
