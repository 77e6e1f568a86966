#pragma once
// The arithmetic of the scrolling capture, apart from any display: how far one scroll step
// moved the view (measured by sampling fixed pixel patterns of the view before the step and
// finding them again, shifted, in the view after it), the steps recorded in the first
// column for the later ones to replay, and the growing picture the newly revealed strips
// are appended to.
//
// A view is a picture of the target's rectangle, w × h pixels (Format_RGB32). The patterns
// are laid out with W = w − 1 and H = h − 1, the distance from the first to the last pixel.
#include <QImage>
#include <QPoint>
#include <QSize>

#include <vector>

namespace zc {

enum class TScrollPattern { A, B, C, HA, HB, HC };

// The pause after each step, in ms, for the DelayBeforeScroll setting (0..12; 50 for any
// other value).
int ScrollStepDelayMs(int delayBeforeScroll);

// Where a pattern samples a view of this size, in sample order. Points outside the view
// are left out (a view smaller than the layouts assume).
std::vector<QPoint> PatternPoints(TScrollPattern pattern, QSize view);

struct TScrollSample {
    int x = 0;
    int y = 0;
    QRgb colour = 0;
};

// The pattern's pixels of `before`, in an order that lets a wrong shift fail early (the
// result of a match does not depend on the order). Cached per view size.
class TScrollSampler {
  public:
    const std::vector<TScrollSample>& Sample(TScrollPattern pattern, const QImage& before);

  private:
    struct Layout {
        QSize view;
        std::vector<QPoint> points;
    };
    Layout layouts_[6];
    std::vector<TScrollSample> samples_;
};

// The smallest shift i in [from, limit] at which every sample lies in `after` at
// (x, y − i) (vertical) or (x − i, y) (horizontal); it counts when 0 < i < limit, else −1.
// No samples: −1.
int MatchShift(const std::vector<TScrollSample>& samples, const QImage& after, Qt::Orientation orientation,
               int from, int limit);

// One pattern measured between two views: vertical patterns shift up to H div 2,
// horizontal ones to the left up to W div 2. `from` is the first shift tried (0 or 1).
int MeasurePattern(TScrollSampler& sampler, TScrollPattern pattern, const QImage& before, const QImage& after,
                   int from = 0);

// The measured vertical steps of the first column, which later columns replay.
class TStepHistory {
  public:
    static constexpr int kCapacity = 9999;
    // Appends a step (> 0); false when the history is full.
    bool Record(int step);
    int Recorded() const { return int(steps_.size()); }
    bool Full() const { return steps_.size() >= std::size_t(kCapacity); }
    // The largest step recorded, −1 before any.
    int MaxStep() const { return maxStep_; }
    // The next recorded step from the start of the replay; −1 once they run out.
    int NextReplay();
    void RestartReplay() { replay_ = 0; }
    const std::vector<int>& Steps() const { return steps_; }

  private:
    std::vector<int> steps_;
    int maxStep_ = -1;
    std::size_t replay_ = 0;
};

// What the target reports of its scroll bar around one step; −1 where it has none (which
// is always the case where scroll-bar positions cannot be read).
struct TScrollBarMove {
    int before = -1;
    int after = -1;
};

// One vertical step: pattern A; with more than two steps recorded, B only when A is below
// the largest step so far and C only when B is too, else all three; the largest result.
// No result, the scroll bar moved and a last step is known: the last step. −1 for none.
int MeasureVerticalStep(TScrollSampler& sampler, const QImage& before, const QImage& after,
                        const TStepHistory& history, int lastStep, TScrollBarMove bar = {});

// One horizontal step, by the same rule with HA, HB, HC; `measured` steps were found
// before in this move to the right, the largest of them `largest`.
int MeasureHorizontalStep(TScrollSampler& sampler, const QImage& before, const QImage& after, int measured,
                          int largest, int lastStep, TScrollBarMove bar = {});

// How many rows at the top of two views of a step are the same: the band that stayed in
// place (0 when the first row already moved).
int FixedTopRows(const QImage& before, const QImage& after);

// The picture that grows as the view scrolls: the first view, then per step the strip of
// rows the step moved into the upper part of the view, at the end of a column the rest of
// the view, and for each later column the view moved right. Rows are kept in a buffer that
// grows by doubling, so a step costs its strip, not a copy of the whole picture.
class TScrollStitcher {
  public:
    static constexpr int kLaterColumnInset = 3;

    // Starts with the first view (its size is the view size from now on); false when the
    // picture cannot be made.
    bool Start(const QImage& view);
    // The view moved down `step` rows (> 0): appends what it revealed. False when the
    // picture could not grow (it keeps what it has).
    bool AddStep(int step, const QImage& view);
    // The column's last view: its remaining rows.
    void EndColumn(const QImage& view);
    // The view keeps this many rows at its top in place while it scrolls (a toolbar, a
    // window's title): strips are taken that much further down, and never from those rows.
    // Only grows; at most half the view.
    void SetFixedTop(int rows);
    int FixedTop() const { return fixedTop_; }
    // The view moved right `distance` columns (> 0) and back to the top: a new column,
    // copied from its left inset on. False when the picture could not grow.
    bool StartColumn(int distance, const QImage& view);

    // The picture so far. When the capture was cut short, only what was really captured:
    // in the first column down to the last strip's bottom, in a later column the columns
    // finished before it.
    QImage Result(bool cutShort) const;

    int PosY() const { return posY_; }
    int ColumnX() const { return columnX_; }
    int InsetX() const { return insetX_; }
    bool FirstColumn() const { return firstColumn_; }
    QSize Size() const { return {width_, height_}; }

  private:
    bool Reserve(int rows, int width);
    void Copy(const QImage& view, int viewY, int rows, int imageY);
    QImage canvas_;
    QSize view_;
    int width_ = 0;
    int height_ = 0;
    int posY_ = 0;
    int columnX_ = 0;
    int insetX_ = 0;
    bool firstColumn_ = true;
    int fixedTop_ = 0;
    // Rows down to which the current column and the first column hold captured pixels,
    // and the width of the columns finished before the current one.
    int columnBottom_ = 0;
    int capturedBottom_ = 0;
    int finishedWidth_ = 0;
};

} // namespace zc
