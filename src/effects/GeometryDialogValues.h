#pragma once
// The arithmetic of the resize, canvas-size and selection-size dialogs: the standard sizes and
// how their texts read, fitting a box to an image's aspect, the anchor grid and where a new
// selection goes. No widgets here.
#include "imaging/ImageResample.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zc {

// "<挑选一个标准尺寸>" followed by "120 x 90" … "1600 x 1200".
QStringList StandardSizeItems();
// The suffix of the selection dialog's remembered size, as in "640 x 480 (Last Use)".
inline constexpr const char* kLastUseSuffix = " (Last Use)";

// A standard size's text: every " (Last Use)" (any letter case) removed, the width before the
// first "x" (800 when unreadable), the height in the 10 characters after it (600 when unreadable).
QSize ParseStandardSize(QString text);

// The largest box of the source's aspect within w × h: with the source sides raised to at
// least 2, if w / sourceW > h / sourceH the width follows the height, else the height follows
// the width (rounded). Never below 1 × 1.
QSize FitToAspect(int w, int h, int sourceW, int sourceH);

// round(typed × to / from); 0 when `from` is 0.
int KeepAspect(int typed, int from, int to);

// An edit's text as a whole number (surrounding blanks allowed); nothing when it is not one.
std::optional<int> ReadWholeNumber(const QString& text);

// The anchor buttons 1..9, row by row from the top-left; any other number is the centre.
std::pair<imaging::HAlign, imaging::VAlign> AnchorAlignment(int button);

// The new selection of w × h pixels in an image of `image` size, as an inclusive rectangle:
// keeping the current selection's top-left corner (sliding left or up where it would run off
// the image), or centred without a selection.
QRect PlaceSelection(QSize image, std::optional<QPoint> currentTopLeft, int w, int h);

// The message for a size whose result would be too large (over 2^28 pixels or a side over 65535).
QString TooLargeMessage();

} // namespace zc
