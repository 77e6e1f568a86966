#include "capture/UScrollStitch.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace zc {

namespace {

// Room for the samples of one pattern.
constexpr int kMaxSamples = 10000;

bool Vertical(TScrollPattern p) {
    return p == TScrollPattern::A || p == TScrollPattern::B || p == TScrollPattern::C;
}

// The column layout the vertical patterns share: where the first column lies, how far the
// columns are apart, how many samples in all and how many per column.
struct ColumnLayout {
    int start = 0;
    int spacing = 1;
    int count = 0;
    int perColumn = 50;
};

ColumnLayout VerticalLayout(int W, int H) {
    ColumnLayout l;
    if ((W - 50) / 100 > 0) {
        l.spacing = (W - 50) / 100;
        l.start = 20;
        l.count = 5000;
    } else {
        l.spacing = 1;
        l.start = 10;
        l.count = std::min(100, W - 15) * 50;
    }
    if (l.count <= 0)
        l.count = 0;
    if (H >= 150) {
        l.perColumn = 50;
    } else if (H >= 100) {
        l.perColumn = 25;
        l.count = l.count > 0 ? (l.count - 1) / 2 + 1 : 0;
    } else {
        l.perColumn = 15;
        l.count = l.count > 0 ? (l.count - 1) / 4 + 1 : 0;
    }
    return l;
}

void Points(TScrollPattern pattern, int W, int H, std::vector<QPoint>& out) {
    out.clear();
    const auto add = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x <= W && y <= H)
            out.emplace_back(x, y);
    };
    switch (pattern) {
    case TScrollPattern::A:
    case TScrollPattern::B:
    case TScrollPattern::C: {
        const ColumnLayout l = VerticalLayout(W, H);
        const int g = l.perColumn;
        int y0 = 0;
        if (pattern == TScrollPattern::A)
            y0 = H >= 150 ? std::max(H / 2, 120) : H - 10;
        else if (pattern == TScrollPattern::B)
            y0 = H >= 100 ? H - 25 : H - 15;
        else
            y0 = H >= 100 ? H - 10 : H - 5;
        for (int j = 0; j < std::min(l.count, kMaxSamples); ++j) {
            if (pattern == TScrollPattern::C)
                add(5 + j / g, y0 - j % g);
            else if (pattern == TScrollPattern::A)
                add(l.start + l.spacing * (j / g), y0 - j % g);
            else
                add(l.start + l.spacing * (j / g), y0 - 2 * (j % g));
        }
        break;
    }
    case TScrollPattern::HA: {
        // Along the top rows, from a quarter of the width on.
        const int c = std::max(30, (W / 4) * 3 - 10);
        const int n = std::min(4999, c * 15) + 1;
        for (int j = 0; j < n; ++j)
            add(W / 4 + j % c, 5 + j / c);
        break;
    }
    case TScrollPattern::HB: {
        const bool spaced = (H - 100) / 100 > 0;
        const int n = spaced ? 9999 : std::max(0, std::min(100, H - 15) * 50);
        const int rowSpacing = spaced ? (H - 100) / 100 : 1;
        const int s = W <= 250 ? 1 : 2;
        const int x0 = W / 2 + (W <= 250 ? 50 : 100);
        for (int j = 0; j < std::min(n, kMaxSamples); ++j)
            add(x0 - s * (j % 100), 5 + rowSpacing * (j / 100));
        break;
    }
    case TScrollPattern::HC: {
        const int b = std::max(10, H - 50);
        const int n = std::min(4999, b * 15) + 1;
        for (int j = 0; j < n; ++j)
            add(50 + j / b, 40 + j % b);
        break;
    }
    }
}

inline bool Same(QRgb a, QRgb b) {
    return ((a ^ b) & 0x00FFFFFFu) == 0;
}

} // namespace

int ScrollStepDelayMs(int delayBeforeScroll) {
    static constexpr int kDelays[] = {25, 50, 100, 150, 200, 250, 300, 500, 1000, 1500, 2000, 3000, 5000};
    if (delayBeforeScroll < 0 || delayBeforeScroll >= int(std::size(kDelays)))
        return 50;
    return kDelays[delayBeforeScroll];
}

std::vector<QPoint> PatternPoints(TScrollPattern pattern, QSize view) {
    std::vector<QPoint> out;
    if (!view.isEmpty())
        Points(pattern, view.width() - 1, view.height() - 1, out);
    return out;
}

const std::vector<TScrollSample>& TScrollSampler::Sample(TScrollPattern pattern, const QImage& before) {
    Layout& layout = layouts_[int(pattern)];
    if (layout.view != before.size()) {
        layout.view = before.size();
        layout.points = PatternPoints(pattern, before.size());
        // Neighbouring samples often agree at a wrong shift too (a plain background, a
        // column of text): mixed up, a wrong shift usually fails at the first few.
        std::mt19937 shuffle(0x5c5c5c5cu);
        std::shuffle(layout.points.begin(), layout.points.end(), shuffle);
    }
    samples_.clear();
    if (before.isNull() || before.depth() != 32)
        return samples_;
    samples_.reserve(layout.points.size());
    for (const QPoint& p : layout.points)
        samples_.push_back({p.x(), p.y(), reinterpret_cast<const QRgb*>(before.constScanLine(p.y()))[p.x()]});
    return samples_;
}

int MatchShift(const std::vector<TScrollSample>& samples, const QImage& after, Qt::Orientation orientation,
               int from, int limit) {
    if (samples.empty() || after.isNull() || after.depth() != 32)
        return -1;
    const uchar* bits = after.constBits();
    const qsizetype bpl = after.bytesPerLine();
    const int w = after.width(), h = after.height();
    const bool vertical = orientation == Qt::Vertical;
    for (int i = std::max(0, from); i <= limit; ++i) {
        bool all = true;
        for (const TScrollSample& s : samples) {
            const int x = vertical ? s.x : s.x - i;
            const int y = vertical ? s.y - i : s.y;
            if (x < 0 || y < 0 || x >= w || y >= h ||
                !Same(reinterpret_cast<const QRgb*>(bits + y * bpl)[x], s.colour)) {
                all = false;
                break;
            }
        }
        if (all)
            return i > 0 && i < limit ? i : -1;
    }
    return -1;
}

int MeasurePattern(TScrollSampler& sampler, TScrollPattern pattern, const QImage& before, const QImage& after,
                   int from) {
    if (before.isNull() || before.size() != after.size())
        return -1;
    const std::vector<TScrollSample>& samples = sampler.Sample(pattern, before);
    if (Vertical(pattern))
        return MatchShift(samples, after, Qt::Vertical, from, (before.height() - 1) / 2);
    return MatchShift(samples, after, Qt::Horizontal, from, (before.width() - 1) / 2);
}

bool TStepHistory::Record(int step) {
    if (step <= 0 || Full())
        return false;
    steps_.push_back(step);
    maxStep_ = std::max(maxStep_, step);
    return true;
}

int TStepHistory::NextReplay() {
    if (replay_ >= steps_.size()) {
        ++replay_;
        return -1;
    }
    return steps_[replay_++];
}

namespace {

// The rule both directions share: the first pattern; after more than two steps the next
// only while the last result stays below the largest step; the largest result.
int LargestOfPatterns(TScrollSampler& sampler, const TScrollPattern (&patterns)[3], const QImage& before,
                      const QImage& after, int measured, int largest, int from) {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        const int r = MeasurePattern(sampler, patterns[k], before, after, from);
        best = std::max(best, r);
        if (measured > 2 && r >= largest)
            break;
    }
    return best;
}

} // namespace

int MeasureVerticalStep(TScrollSampler& sampler, const QImage& before, const QImage& after,
                        const TStepHistory& history, int lastStep, TScrollBarMove bar) {
    // A scroll bar that moved while nothing was measured yet: the view did move.
    const int from = bar.after > bar.before && lastStep == 0 ? 1 : 0;
    static constexpr TScrollPattern kPatterns[3] = {TScrollPattern::A, TScrollPattern::B, TScrollPattern::C};
    int step =
        LargestOfPatterns(sampler, kPatterns, before, after, history.Recorded(), history.MaxStep(), from);
    if (step <= 0 && bar.after > bar.before && lastStep > 0)
        step = lastStep;
    return step > 0 ? step : -1;
}

int MeasureHorizontalStep(TScrollSampler& sampler, const QImage& before, const QImage& after, int measured,
                          int largest, int lastStep, TScrollBarMove bar) {
    static constexpr TScrollPattern kPatterns[3] = {TScrollPattern::HA, TScrollPattern::HB,
                                                    TScrollPattern::HC};
    int step = LargestOfPatterns(sampler, kPatterns, before, after, measured, largest, 0);
    if (step <= 0 && bar.after > bar.before && lastStep > 0)
        step = lastStep;
    return step > 0 ? step : -1;
}

// ---- the growing picture ----

namespace {

// Strips are taken 50 rows down, below a band that may stay in place (a title, a header);
// views too low for that take them higher up and 20 rows longer.
constexpr int kStripRow = 50;
constexpr int kLowStripRow = 30;
constexpr int kLowStripExtra = 20;
constexpr int kLowViewH = 150;

} // namespace

bool TScrollStitcher::Reserve(int rows, int width) {
    if (rows <= canvas_.height() && width <= canvas_.width())
        return true;
    const int newRows = rows > canvas_.height() ? std::max(rows, canvas_.height() * 2) : canvas_.height();
    QImage grown(std::max(width, canvas_.width()), newRows, QImage::Format_RGB32);
    if (grown.isNull())
        return false;
    grown.fill(Qt::white);
    // What the old buffer holds of the picture so far.
    const qsizetype bytes = qsizetype(std::min(width_, canvas_.width())) * 4;
    const int keep = std::min(height_, canvas_.height());
    for (int y = 0; y < keep; ++y)
        std::memcpy(grown.scanLine(y), canvas_.constScanLine(y), std::size_t(bytes));
    canvas_ = std::move(grown);
    return true;
}

void TScrollStitcher::Copy(const QImage& view, int viewY, int rows, int imageY) {
    // The view's columns from the inset on go to the current column; everything clipped to
    // the view, the picture and its logical size.
    const int x0 = insetX_;
    const int width = std::min(width_ - columnX_ - insetX_, view.width() - x0);
    if (width <= 0 || view.size() != view_)
        return;
    if (viewY < 0) {
        rows += viewY;
        imageY -= viewY;
        viewY = 0;
    }
    rows = std::min({rows, view.height() - viewY, height_ - imageY});
    const qsizetype bytes = qsizetype(width) * 4;
    for (int r = 0; r < rows; ++r) {
        if (imageY + r < 0)
            continue;
        std::memcpy(canvas_.scanLine(imageY + r) + qsizetype(columnX_ + insetX_) * 4,
                    view.constScanLine(viewY + r) + qsizetype(x0) * 4, std::size_t(bytes));
    }
}

bool TScrollStitcher::Start(const QImage& view) {
    *this = TScrollStitcher();
    if (view.isNull())
        return false;
    view_ = view.size();
    if (!Reserve(view.height(), view.width()))
        return false;
    width_ = view.width();
    height_ = view.height();
    Copy(view.format() == QImage::Format_RGB32 ? view : view.convertToFormat(QImage::Format_RGB32), 0,
         view.height(), 0);
    capturedBottom_ = columnBottom_ = height_;
    return true;
}

bool TScrollStitcher::AddStep(int step, const QImage& view) {
    if (step <= 0 || view.size() != view_)
        return true;
    if (firstColumn_) {
        if (!Reserve(height_ + step, width_))
            return false;
        height_ += step;
    }
    posY_ += step;
    // The strip ends `step` rows under the strip row, as far down as the view has moved;
    // it starts where the column's captured rows end (so a step longer than the one before
    // leaves no gap), at the strip row at the latest (row 30 in a low view), and never
    // inside the band the view keeps fixed. With such a band the rows count from its end.
    const bool low = view_.height() - 1 < kLowViewH;
    const int top = fixedTop_ + kStripRow;
    const int latest = fixedTop_ + (low ? kLowStripRow : kStripRow);
    const int from = std::clamp(columnBottom_ - posY_, fixedTop_, latest);
    const int end = std::min(top + step, view_.height());
    Copy(view, from, end - from, posY_ + from);
    columnBottom_ = std::max(columnBottom_, std::min(height_, posY_ + end));
    if (firstColumn_)
        capturedBottom_ = columnBottom_;
    return true;
}

void TScrollStitcher::EndColumn(const QImage& view) {
    if (view.size() != view_)
        return;
    const int top = fixedTop_ + kStripRow;
    const int from = std::clamp(columnBottom_ - posY_, fixedTop_, top);
    Copy(view, from, view_.height() - from, posY_ + from);
    columnBottom_ = std::min(height_, posY_ + view_.height());
    if (firstColumn_)
        capturedBottom_ = height_;
}

void TScrollStitcher::SetFixedTop(int rows) {
    // At most half the view: a strip always fits below it.
    fixedTop_ = std::clamp(std::max(fixedTop_, rows), 0, std::max(0, (view_.height() - 1) / 2));
}

int FixedTopRows(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.depth() != 32 || after.depth() != 32)
        return 0;
    const std::size_t bytes = std::size_t(before.width()) * 4;
    int rows = 0;
    while (rows < before.height() &&
           std::memcmp(before.constScanLine(rows), after.constScanLine(rows), bytes) == 0)
        ++rows;
    return rows;
}

bool TScrollStitcher::StartColumn(int distance, const QImage& view) {
    if (distance <= 0 || view.size() != view_)
        return false;
    const int finished = width_;
    if (!Reserve(height_, width_ + distance))
        return false;
    finishedWidth_ = finished;
    width_ += distance;
    columnX_ += distance;
    insetX_ = kLaterColumnInset;
    firstColumn_ = false;
    posY_ = 0;
    Copy(view, 0, view_.height(), 0);
    columnBottom_ = view_.height();
    return true;
}

QImage TScrollStitcher::Result(bool cutShort) const {
    if (canvas_.isNull())
        return {};
    int w = width_, h = height_;
    if (cutShort) {
        if (firstColumn_)
            h = std::clamp(capturedBottom_, 1, height_);
        else
            w = finishedWidth_;
    }
    return canvas_.copy(0, 0, w, h);
}

} // namespace zc
