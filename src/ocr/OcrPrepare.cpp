/*
 * Prepares a picture for text recognition. It keeps the top rows within kMaxSourcePixels and
 * converts them to greyscale. Otsu's method splits the grey levels into two classes, and the
 * picture is inverted when the dark class is the larger. The typical line height is then taken
 * from runs of inked rows, and the picture is enlarged with Lanczos-3 towards targetTextHeight, at
 * most four times and within kMaxPreparedPixels. SplitAtBlankRows separately proposes cut rows
 * near equal divisions of a picture.
 */
#include "OcrPrepare.h"

#include "imaging/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zc::ocr {

// Maximises the between-class variance wb·wf·(mb − mf)²; levels below the returned threshold form
// the dark class. An empty histogram, or one with a single level, returns 128. Example: half the
// pixels at 0 and half at 255 tie for every t, and the strict > keeps the first, so the result is
// 1.
int OtsuThreshold(const quint64 (&histogram)[256]) {
    quint64 total = 0;
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        total += histogram[i], sum += double(i) * double(histogram[i]);
    if (total == 0)
        return 128;
    double sumBelow = 0, best = -1;
    quint64 below = 0;
    int threshold = 128;
    for (int t = 0; t < 255; ++t) {
        below += histogram[t];
        sumBelow += double(t) * double(histogram[t]);
        if (below == 0 || below == total)
            continue;
        const double wb = double(below) / double(total), wf = 1 - wb;
        const double mb = sumBelow / double(below), mf = (sum - sumBelow) / double(total - below);
        const double between = wb * wf * (mb - mf) * (mb - mf);
        if (between > best)
            best = between, threshold = t + 1;
    }
    return threshold;
}

int TypicalTextHeight(const QImage& grey, int threshold) {
    const int w = grey.width(), h = grey.height();
    // A row holds ink when a few of its pixels are dark: a lone speck does not make a line.
    const int minInk = std::max(1, w / 2000);
    std::vector<int> runs;
    int run = 0;
    // Running to y == h with no ink closes a run that reaches the bottom row. A run shorter than 4
    // rows is dropped as noise.
    for (int y = 0; y <= h; ++y) {
        int ink = 0;
        if (y < h) {
            const uchar* row = grey.constScanLine(y);
            for (int x = 0; x < w && ink < minInk; ++x)
                ink += row[x] < threshold;
        }
        if (ink >= minInk) {
            ++run;
        } else {
            if (run >= 4)
                runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty())
        return 0;
    // The median of the run heights; with an even count it takes the upper middle one.
    std::nth_element(runs.begin(), runs.begin() + qsizetype(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

// Returns strictly increasing cuts from 0 to h. A division with no blank row (every pixel ≥ 160)
// nearby gets no cut, so fewer parts can come back.
std::vector<int> SplitAtBlankRows(const QImage& grey, int parts) {
    const int h = grey.height(), w = grey.width();
    std::vector<int> cuts{0};
    const auto blank = [&](int y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x)
            if (row[x] < 160)
                return false;
        return true;
    };
    parts = std::max(1, parts);
    const int reach = h / (2 * parts);
    for (int k = 1; k < parts; ++k) {
        const int target = int(qint64(h) * k / parts);
        for (int d = 0; d <= reach; ++d) {
            // Searches target, target − 1, target + 1, target − 2 and so on. Example: h 1000 with
            // parts 2 gives reach 250, covering about 375 .. 625.
            const int y = d % 2 ? target - (d + 1) / 2 : target + d / 2;
            if (y > cuts.back() && y < h && blank(y)) {
                cuts.push_back(y);
                break;
            }
        }
    }
    cuts.push_back(h);
    return cuts;
}

PreparedPicture PrepareForRecognition(const QImage& source, int targetTextHeight) {
    PreparedPicture p;
    if (source.isNull() || source.width() < 1 || source.height() < 1)
        return p;
    const int w = source.width();
    // Limits rows so that w × rows stays within kMaxSourcePixels, but never below one row.
    p.rowsUsed = int(std::min<qint64>(source.height(), std::max<qint64>(1, kMaxSourcePixels / w)));
    QImage grey = (p.rowsUsed < source.height() ? source.copy(0, 0, w, p.rowsUsed) : source)
                      .convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return p;

    quint64 histogram[256] = {};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x)
            ++histogram[row[x]];
    }
    const int t = OtsuThreshold(histogram);
    quint64 dark = 0;
    for (int i = 0; i < t; ++i)
        dark += histogram[i];
    // The ground is the larger class; text is the other one.
    if (dark * 2 > quint64(w) * quint64(grey.height())) {
        grey.invertPixels();
        p.inverted = true;
    }
    // Inversion maps grey g to 255 − g, so 256 − t keeps the same split. Example, t = 100: 100
    // becomes 155 < 156 and counts as ink; 99 becomes 156 and does not.
    p.textHeight = TypicalTextHeight(grey, p.inverted ? 256 - t : t);

    // Only enlarges, by at most 4×. Example: text 10 pixels high with target 30 gives 3.
    double scale = p.textHeight > 0 ? std::clamp(double(targetTextHeight) / p.textHeight, 1.0, 4.0) : 1.0;
    const double area = double(w) * double(grey.height());
    // Reduces the scale so the result stays within kMaxPreparedPixels, but never below 1.
    if (area * scale * scale > double(kMaxPreparedPixels))
        scale = std::max(1.0, std::sqrt(double(kMaxPreparedPixels) / area));
    // Scales within 1% of one skip resampling and are reported as exactly 1.
    if (scale > 1.01) {
        const QSize size(int(std::lround(w * scale)), int(std::lround(grey.height() * scale)));
        // Lanczos keeps the strokes' edges sharper than bilinear scaling: strokes that run
        // together are what makes one character read as another.
        const QImage scaled = imaging::ResampleLanczos3(grey.convertToFormat(QImage::Format_RGB32),
                                                        size.width(), size.height());
        // A failed resample returns p with height, inversion and rows filled in but no picture.
        if (scaled.isNull())
            return p;
        grey = scaled.convertToFormat(QImage::Format_Grayscale8);
    } else {
        scale = 1.0;
    }
    p.scale = scale;
    p.grey = grey;
    return p;
}

} // namespace zc::ocr
