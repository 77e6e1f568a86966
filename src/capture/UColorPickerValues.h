#pragma once
// The screen colour picker's arithmetic, apart from any window: the 7× zoom box with its
// exclusive-or cross, where the information panel goes as the pointer comes near it, and
// the texts of a colour (red, green, blue, decimal, hexadecimal) and back.
//
// Coordinates are desktop-relative pixels (the frozen picture's pixels).
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

namespace zc::picker {

inline constexpr QSize kInfoPanelSize{284, 314};
inline constexpr QSize kZoomBoxSize{280, 210};
// The block of the picture the zoom box shows, 7 times enlarged, and where the pointer's
// pixel lies in it.
inline constexpr QSize kZoomSourceSize{40, 30};
inline constexpr QPoint kZoomPointerInSource{20, 15};
inline constexpr int kZoom = 7;
// How close the pointer may come to the information panel before it moves away.
inline constexpr int kInfoPanelMargin = 50;

QRect ZoomSourceRect(QPoint center);
// The pixels of the zoom box the exclusive-or pen RGB(0,255,255) flips, each once: a cross of
// four strokes round the enlarged pointer pixel and the one-pixel frame of that pixel.
QRegion ZoomCrossArea();
// The zoom box as shown: the block round `center` enlarged by repeating pixels (black beyond
// the picture), the cross and frame flipped into it. Format_RGB32.
QImage ZoomBoxImage(const QImage& frozen, QPoint center);

struct InfoPanelPlace {
    QRect rect;
    bool visible = false;
    // The panel left the screen on the way (the overlay repaints where it was).
    bool hidden = false;
};
// Where the panel goes with the pointer at `pointer`, given where it is now and whether it
// shows. Away from the pointer (outside the panel grown by kInfoPanelMargin) it stays, or
// appears in the monitor's top-left corner; near it, it jumps to the opposite corner: from
// the top-left corner to the bottom-right one, from anywhere else back to the top-left.
InfoPanelPlace PlaceInfoPanel(QPoint pointer, const QRect& panel, bool visible, const QRect& monitor);

// "X,Y=(x,y)"
QString ReadoutText(QPoint p);
// The colour as Windows writes it: red + 256 × green + 65536 × blue, in decimal.
QString DecimalText(QRgb colour);
// Six upper-case hexadecimal digits, red, green, blue, without a prefix.
QString HexText(QRgb colour);
// A typed channel value: an integer taken modulo 256 (its low byte, so −1 reads 255); 255
// for anything that is not an integer.
int ChannelFromText(const QString& text);

} // namespace zc::picker
