#pragma once
// Getting a screen picture ready for the recogniser: grey, dark text on a light ground, and
// scaled so that a line of text stands about as tall as the recogniser reads best. Screen text
// is small (13–16 px) and anti-aliased; read at that size, similar Chinese characters are
// confused far more often than at two or three times the size.
#include <QImage>

#include <vector>

namespace zc::ocr {

struct PreparedPicture {
    QImage grey;        // Format_Grayscale8, dark text on light
    double scale = 1.0; // grey's pixels per source pixel
    bool inverted = false;
    int textHeight = 0; // the typical height of a line's ink in source pixels (0: none found)
    int rowsUsed = 0;   // source rows taken (fewer than its height when it was too large)
};

// The most source pixels read; a larger picture is read from the top down to this many.
constexpr qint64 kMaxSourcePixels = qint64(24) << 20;
// The most pixels handed to the recogniser; the scale is lowered to stay within it.
constexpr qint64 kMaxPreparedPixels = qint64(48) << 20;
// The ink height a line is scaled to (ascenders to descenders).
constexpr int kTargetTextHeight = 28;

// `targetTextHeight` 0: not scaled.
PreparedPicture PrepareForRecognition(const QImage& source, int targetTextHeight = kTargetTextHeight);

// Where a prepared picture can be cut into `parts` bands of rows read on their own: the row
// boundaries from 0 to its height, each inner one a blank row (no pixel darker than a light
// grey) as near an even split as can be found within half a band. Fewer bands where no blank
// row lies near.
std::vector<int> SplitAtBlankRows(const QImage& grey, int parts);

// Otsu's threshold of a 256-bin histogram: grey levels at or above it form the lighter class.
int OtsuThreshold(const quint64 (&histogram)[256]);

// The median height of the runs of rows holding ink (grey below `threshold`) in a
// Grayscale8 picture; 0 when no run is at least 4 rows tall.
int TypicalTextHeight(const QImage& grey, int threshold);

} // namespace zc::ocr
