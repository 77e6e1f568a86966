#pragma once
// The caption bar: a framed band above or below a capture holding an information line
// (computer name, user name, date and time) and the user's own text. No widgets here; the
// fonts are measured and drawn at the screen's 96 pixels per inch, whatever the image's
// own resolution.
#include "settings/UProgramSettings.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>

class QFontMetrics;

namespace zc {

struct CaptionBarStyle {
    QColor Border = Qt::blue;
    QColor Background = Qt::white;
    int BorderSize = 3;  // 0: no frame
    bool Bottom = false; // the bar below the image, else above
    QFont Font;          // the caption text's font (pixel size set)
    QColor FontColor = Qt::red;
    int Align = 0; // 0 left, 1 centred, 2 right
};

// The style the settings ask for; the font size is in points at 96 pixels per inch.
CaptionBarStyle CaptionStyleFromSettings(const TProgramSettings& settings);

// The system's short date, a space and the long time; the time is left out at midnight.
QString CaptionDateTimeText(const QDateTime& when);
// The text's alignment in the bar: 0 left, 1 centred, 2 right.
Qt::Alignment CaptionHorizontalAlign(int align);
// Words wider than `width` are cut with an ellipsis, so wrapping never has to break them.
QString EllipsizeLongWords(const QString& text, const QFontMetrics& fm, int width);
// The parts that are switched on, joined by "  ,  ".
QString CaptionInfoLine(bool computer, bool user, bool dateTime, const QString& computerName,
                        const QString& userName, const QDateTime& now);

// The information line's font: Arial 10 pt bold at 96 pixels per inch.
QFont CaptionInfoFont();

// Adds the bar to `bitmap` (it grows; at least 200 pixels wide, the image centred across
// it, above or below the bar). Nothing when both texts are empty. A word wider than the bar
// is cut with an ellipsis; lines wrap within the bar's padding.
void DrawCaptionBar(QImage& bitmap, const QString& infoLine, const QString& text,
                    const CaptionBarStyle& style);

} // namespace zc
