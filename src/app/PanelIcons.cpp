/*
 * Draws the panel's glyphs with QPainter on a 16-unit design grid, scaled to the requested pixel
 * size, and wraps them in icons. Draw is the one renderer. PlainIcon and CheckedIcon bundle its
 * 16- and 32-pixel renderings, and PanelIcon and CheckedPanelIcon pass those bundles to
 * DrawnWhenShown, which builds them on first use and keeps the result. DrawPanelImage and
 * CountdownIcon call Draw directly at any size. DestinationImage maps an output destination to its
 * glyph index.
 */
#include "app/PanelIcons.h"

#include <QIconEngine>
#include <QPainter>

#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

#include <functional>

namespace zc {
namespace {

// Ink, fill and paper colours shared by most glyphs.
const QColor kInk(0x24, 0x3b, 0x6b);
const QColor kFill(0x6f, 0xa8, 0xdc);
const QColor kPaper(0xf4, 0xf7, 0xfb);

// A window outline with a 3-unit title bar along its top, in the fill colour when active and grey
// otherwise. The rectangles passed in sit on half units, so at 16 px the 1-unit pen covers whole
// pixels.
void Window(QPainter& p, QRectF r, bool active) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width(), 3),
               active ? kFill : QColor(0xa0, 0xa8, 0xb4));
}

// Returns a transparent square of `size` pixels. Any image number without its own case, imgTray
// included, gets the default glyph.
QPixmap Draw(int image, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 16x16 grid onto the pixmap and scales pen widths with it: at size 32
    // every coordinate and every width doubles.
    p.scale(size / 16.0, size / 16.0);
    p.setPen(QPen(kInk, 1));
    switch (image) {
    case imgActiveWindow:
        Window(p, QRectF(1.5, 2.5, 13, 11), true);
        break;
    case imgWindowObject:
        Window(p, QRectF(1.5, 2.5, 13, 11), false);
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 7.5, 7, 4));
        break;
    case imgFullScreen:
        p.setBrush(kFill);
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 14));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
        break;
    case imgRectangle:
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.setBrush(QColor(0x6f, 0xa8, 0xdc, 90));
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        break;
    case imgFreehand: {
        // Two cubic curves run from (3,8) out to (13,8) and back to close the loop.
        QPainterPath path(QPointF(3, 8));
        path.cubicTo(QPointF(2, 1), QPointF(14, 2), QPointF(13, 8));
        path.cubicTo(QPointF(12, 14), QPointF(5, 15), QPointF(3, 8));
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.setBrush(QColor(0x6f, 0xa8, 0xdc, 90));
        p.drawPath(path);
        break;
    }
    case imgScrolling:
        Window(p, QRectF(1.5, 1.5, 10, 13), true);
        p.setBrush(kFill);
        p.drawRect(QRectF(12.5, 1.5, 2, 13));
        // The thumb of the scroll bar.
        p.fillRect(QRectF(13, 5, 1.5, 4), kInk);
        break;
    case imgOpenFile:
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        break;
    case imgMagnifier:
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(kInk, 2.2));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case imgPicker:
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(3, 13), QPointF(11, 5));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(12, 4), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(3, 13), 1.8, 1.8);
        break;
    case imgSettings:
        p.setBrush(kFill);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    case imgOutput: // the editor
        Window(p, QRectF(1.5, 2.5, 13, 11), true);
        p.setPen(QPen(Qt::red, 1.5));
        p.drawLine(QPointF(5, 11), QPointF(11, 6));
        break;
    case imgOutputFile:
    // File and auto-save share one drawing; auto-save adds a green disc in the lower right corner.
    case imgOutputAutoSave:
        p.setBrush(kFill);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(4, 2, 8, 5), kPaper);
        p.fillRect(QRectF(4, 10, 8, 4.5), kInk);
        if (image == imgOutputAutoSave) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2e, 0xa0, 0x43));
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        }
        break;
    case imgOutputClipboard:
    // Clipboard and text share the board; text adds the letter drawn below.
    case imgOutputText:
        p.setBrush(QColor(0xc8, 0x9b, 0x5a));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 4.5, 7, 8));
        p.fillRect(QRectF(6, 1.5, 4, 2.5), kInk);
        if (image == imgOutputText) { // a "T" on the board
            p.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1.2));
            p.drawLine(QPointF(5.5, 6.5), QPointF(10.5, 6.5));
            p.drawLine(QPointF(8, 6.5), QPointF(8, 11.5));
        }
        break;
    case imgOutputPrinter:
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0x9a, 0xa3, 0xaf));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    // This case covers imgTray and every number outside the enum: a rounded square with a white
    // frame.
    default:
        p.setBrush(kFill);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5, 5.5, 7, 5));
        break;
    }
    return pm;
}

// Draws its glyph when it is first shown or asked for, not when it is made: the tray menu's
// and the output menus' icons, made at start, are most often never looked at.
class DrawnWhenShown final : public QIconEngine {
  public:
    // draw_ is held by value, so clone copies both it and any icon already drawn.
    explicit DrawnWhenShown(std::function<QIcon()> draw) : draw_(std::move(draw)) {}

    // This and each override below forward to the cached icon, drawing it on the first call.
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(p, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // The engine reports a non-null icon even before drawing, so asking whether the icon exists
    // does not force the draw.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnWhenShown(*this); }

  private:
    // Draws at most once while the result is non-null; a draw that returned a null icon would run
    // again on the next call.
    const QIcon& Icon() {
        if (icon_.isNull())
            icon_ = draw_();
        return icon_;
    }
    std::function<QIcon()> draw_;
    QIcon icon_;
};

// Only 16 and 32 pixels are stored; QIcon picks or scales from these two for any other size.
QIcon PlainIcon(int image) {
    QIcon icon;
    icon.addPixmap(Draw(image, 16));
    icon.addPixmap(Draw(image, 32));
    return icon;
}

QIcon CheckedIcon(int image) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pm = Draw(image, size);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A green disc with a white tick in the lower right corner.
        const qreal r = size * 0.3;
        const QPointF c(size - r, size - r);
        p.setPen(QPen(Qt::white, size / 16.0));
        p.setBrush(QColor(30, 150, 60));
        p.drawEllipse(c, r, r);
        // The tick's width follows the size (1.6 px at 16), with round caps and joins.
        p.setPen(QPen(Qt::white, size / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The tick starts half a radius left of the centre, dips 0.4 r below it, and rises to the
        // upper right.
        p.drawPolyline(QPolygonF{c + QPointF(-r * 0.5, 0), c + QPointF(-r * 0.1, r * 0.4),
                                 c + QPointF(r * 0.5, -r * 0.4)});
        // The painter is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QPixmap DrawPanelImage(int image, int size) {
    return Draw(image, size);
}

int DestinationImage(CaptureDestination destination) {
    // Every other destination gives imgOutput plus its ToInt; a value of 2, for example, gives 12,
    // imgOutputFile. Text takes index 16, outside that run.
    return destination == CaptureDestination::Text ? int(imgOutputText) : imgOutput + ToInt(destination);
}

QIcon PanelIcon(int image) {
    // The lambda captures only the index, so making the icon draws nothing until the icon is first
    // used.
    return QIcon(new DrawnWhenShown([image] { return PlainIcon(image); }));
}

QIcon CheckedPanelIcon(int image) {
    return QIcon(new DrawnWhenShown([image] { return CheckedIcon(image); }));
}

// Unlike PanelIcon, this draws eagerly at four sizes. The badge is inset 8% on each side. The font
// is 66% of the size for one digit and 50% for more, never below 8 px: at 16 px, "5" gets 10 px
// (int 10.56) and "12" gets 8 px.
QIcon CountdownIcon(int seconds) {
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap pixmap = DrawPanelImage(imgTray, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(208, 32, 32));
        p.drawEllipse(
            QRectF(0, 0, size, size).adjusted(size * 0.08, size * 0.08, -size * 0.08, -size * 0.08));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(std::max(8, int(size * (seconds >= 10 ? 0.5 : 0.66))));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::number(seconds));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zc
