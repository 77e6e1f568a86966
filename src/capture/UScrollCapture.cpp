#include "capture/UScrollCapture.h"

#include <QElapsedTimer>

#include <algorithm>

namespace zc {

namespace {

// Failed steps in a row that end a column.
constexpr int kColumnFailures = 5;
// Failed tries in a row that end a move to the right.
constexpr int kRightFailures = 3;
// The wheel's own pause before the step's.
constexpr int kWheelPauseMs = 30;
// The pause after each try to the right.
constexpr int kRightPauseMs = 50;

class Run {
  public:
    Run(IScrollView& view, const TScrollCaptureOptions& options, TScrollCaptureStats& stats)
        : view_(view), options_(options), stats_(stats),
          delay_(ScrollStepDelayMs(options.delayBeforeScroll)) {}

    QImage Go() {
        const QSize size = view_.ViewSize();
        if (size.isEmpty())
            return {};
        Rewind(true);
        QImage current;
        if (!view_.Snapshot(current) || !stitcher_.Start(current))
            return {};
        stats_.columns = 1;
        bool cutShort = false;
        for (;;) {
            const ColumnEnd end = Column(current);
            if (end == ColumnEnd::Stopped) {
                cutShort = true;
                break;
            }
            stitcher_.EndColumn(current);
            if (end == ColumnEnd::Limit)
                break;
            const int distance = ScrollRightOneColumn(current);
            if (distance <= 0)
                break;
            Rewind(false);
            if (view_.Cancelled() || !view_.Snapshot(current) || !stitcher_.StartColumn(distance, current))
                break;
            history_.RestartReplay();
            ++stats_.columns;
        }
        stats_.cancelled = view_.Cancelled();
        return stitcher_.Result(cutShort);
    }

  private:
    enum class ColumnEnd { Done, Stopped, Limit };

    void Pause(int ms) {
        QElapsedTimer t;
        t.start();
        view_.Wait(ms);
        stats_.waitNs += t.nsecsElapsed();
    }

    // After a step: the pause, then quick looks until two in a row agree (a view that
    // scrolls smoothly is still moving when the pause ends), within the settle limit; then
    // the picture.
    bool Settled(int pauseMs, QImage& into) {
        Pause(pauseMs);
        std::uint64_t last = view_.Glance();
        for (int waited = 0; waited < options_.settleLimitMs; waited += options_.settlePollMs) {
            Pause(options_.settlePollMs);
            const std::uint64_t now = view_.Glance();
            if (now == last)
                break;
            last = now;
        }
        return view_.Snapshot(into);
    }

    // Back to the top (and to the left at the start), with the wheel until the view stops
    // changing: where scroll-bar positions cannot be read or set, that is the start.
    void Rewind(bool left) {
        QImage before, after;
        if (!view_.Snapshot(before))
            return;
        for (int i = 0; i < options_.rewindTries && !view_.Cancelled(); ++i) {
            view_.WheelUp(options_.rewindNotches);
            if (left)
                view_.WheelLeft(options_.rewindNotches);
            if (!Settled(kWheelPauseMs + delay_, after) || after == before)
                return;
            std::swap(before, after);
        }
    }

    ColumnEnd Column(QImage& current) {
        const bool first = stitcher_.FirstColumn();
        int failCount = 0;
        QImage after;
        while (failCount < kColumnFailures) {
            Pause(0);
            if (view_.Cancelled())
                return ColumnEnd::Stopped;
            view_.WheelDown();
            ++stats_.steps;
            if (!Settled(kWheelPauseMs + delay_, after))
                return ColumnEnd::Stopped;
            int step = -1;
            if (first) {
                QElapsedTimer t;
                t.start();
                step = MeasureVerticalStep(sampler_, current, after, history_, lastStep_);
                stats_.measureNs += t.nsecsElapsed();
            } else {
                step = history_.NextReplay();
            }
            std::swap(current, after);
            if (step <= 0) {
                ++failCount;
                continue;
            }
            failCount = 0;
            if (first) {
                if (!history_.Record(step)) {
                    // No room to record it for the later columns: the capture ends with
                    // the column as it stands (the view has moved past the last strip).
                    stats_.stepLimit = true;
                    return ColumnEnd::Stopped;
                }
                ++stats_.measured;
                lastStep_ = step;
                stitcher_.SetFixedTop(FixedTopRows(current, after));
            }
            if (!stitcher_.AddStep(step, current))
                return ColumnEnd::Stopped;
            if (first && history_.Full()) {
                stats_.stepLimit = true;
                return ColumnEnd::Limit;
            }
        }
        return ColumnEnd::Done;
    }

    // Moves the view right until the distance reaches the goal or the view stops moving;
    // the distance moved, 0 for none or when cancelled.
    int ScrollRightOneColumn(QImage& current) {
        const int W = view_.ViewSize().width() - 1;
        int total = 0, failures = 0, measured = 0, largest = -1;
        int goal = 0;
        bool found = false;
        QImage after;
        do {
            view_.WheelRight();
            if (!Settled(kRightPauseMs, after))
                return 0;
            QElapsedTimer t;
            t.start();
            const int step = MeasureHorizontalStep(sampler_, current, after, measured, largest, lastHStep_);
            stats_.measureNs += t.nsecsElapsed();
            std::swap(current, after);
            found = step > 0;
            if (view_.Cancelled())
                return 0;
            if (!found) {
                ++failures;
                continue;
            }
            lastHStep_ = step;
            if (measured == 0)
                goal = std::max(W / 2, W - 3 * step);
            ++measured;
            total += step;
            largest = std::max(largest, step);
            if (total >= goal)
                break;
        } while (failures < kRightFailures || found);
        return total;
    }

    IScrollView& view_;
    const TScrollCaptureOptions& options_;
    TScrollCaptureStats& stats_;
    const int delay_;
    TScrollSampler sampler_;
    TStepHistory history_;
    TScrollStitcher stitcher_;
    int lastStep_ = 0;
    int lastHStep_ = 0;
};

} // namespace

QImage CaptureScrollingWindow(IScrollView& view, const TScrollCaptureOptions& options,
                              TScrollCaptureStats* stats) {
    TScrollCaptureStats local;
    TScrollCaptureStats& s = stats ? *stats : local;
    s = TScrollCaptureStats();
    QElapsedTimer t;
    t.start();
    QImage result = Run(view, options, s).Go();
    s.totalNs = t.nsecsElapsed();
    return result;
}

} // namespace zc
