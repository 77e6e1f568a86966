/*
 * Collects timings and repaint costs for one overlay and prints them to stderr. Start starts the
 * clock, and every other call does nothing until then. Each milestone is kept only the first time
 * it is reached. Pointer moves are counted only after Activated: each Move closes the previous
 * move and opens a new one, the paints until the next Move add to its area, and its first paint
 * gives its latency. Report closes the last move and prints the summary once.
 */
#include "capture/OverlayTrace.h"

#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace zc {

namespace {

// Adds up rectangle areas in 64 bits. A QRegion's rectangles do not overlap, so the sum is the
// covered area.
qint64 AreaOf(const QRegion& region) {
    qint64 a = 0;
    for (const QRect& r : region)
        a += qint64(r.width()) * r.height();
    return a;
}

} // namespace

bool TOverlayTrace::Enabled() {
    // Read once and cached; any value other than 1 leaves the trace off.
    static const bool on = qEnvironmentVariableIntValue("ZC_TRACE_CAPTURE") == 1;
    return on;
}

void TOverlayTrace::Start() {
    clock_.start();
    // The wall clock lets a script relate this to the moment it sent the command.
    std::fprintf(stderr, "%s: created at %lld ms since the epoch\n", name_,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

// Keeps what follows the last "::", so "zc::TCaptureFreeHand" becomes "TCaptureFreeHand". The
// pointer is stored, not the text, so the string must outlive the trace.
void TOverlayTrace::SetName(const char* name) {
    name_ = name;
    for (const char* c = name; *c; ++c)
        if (c[0] == ':' && c[1] == ':')
            name_ = c + 2;
}

double TOverlayTrace::Now() const {
    return clock_.isValid() ? double(clock_.nsecsElapsed()) / 1e6 : -1;
}

// Only the first call records a time; later calls keep it.
void TOverlayTrace::Mark(double& at) {
    if (Running() && at < 0)
        at = Now();
}

// A move with no paint adds its area to the totals but adds nothing to the latency.
void TOverlayTrace::EndMove() {
    if (!moveOpen_)
        return;
    moveOpen_ = false;
    area_ += moveArea_;
    maxArea_ = std::max(maxArea_, moveArea_);
    if (movePaintedAt_ >= 0) {
        const double l = movePaintedAt_ - moveAt_;
        latency_ += l;
        maxLatency_ = std::max(maxLatency_, l);
        ++latencies_;
    }
}

void TOverlayTrace::FeedbackOnScreen() {
    if (!Running() || onScreen_ >= 0)
        return;
    Mark(onScreen_);
    std::fprintf(stderr, "%s: first feedback on screen %.1f ms after creation, at %lld ms since the epoch\n",
                 name_, onScreen_, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

// Moves before Activated are ignored, so the startup paints are not counted as move cost.
void TOverlayTrace::Move() {
    if (!Running() || activated_ < 0)
        return;
    EndMove();
    moveOpen_ = true;
    moveAt_ = Now();
    movePaintedAt_ = -1;
    moveArea_ = 0;
    ++moves_;
    if (firstMove_ < 0)
        firstMove_ = moveAt_;
}

// Paints outside an open move are not counted. Only the first paint after FeedbackAsked returns
// true.
bool TOverlayTrace::Painted(const QRegion& area) {
    if (!Running())
        return false;
    const double now = Now();
    if (moveOpen_) {
        moveArea_ += AreaOf(area);
        if (movePaintedAt_ < 0)
            movePaintedAt_ = now;
        ++paints_;
        lastPaint_ = now;
    }
    if (feedbackAsked_ && feedback_ < 0) {
        feedback_ = now;
        return true;
    }
    return false;
}

void TOverlayTrace::ChildPainted(const QRegion& area) {
    if (Running() && moveOpen_)
        moveArea_ += AreaOf(area);
}

void TOverlayTrace::Say(const char* what) const {
    if (Running())
        std::fprintf(stderr, "%s: %s %.1f ms after creation\n", name_, what, Now());
}

void TOverlayTrace::Report() {
    if (!Running() || reported_)
        return;
    reported_ = true;
    EndMove();
    std::fprintf(stderr,
                 "%s: made %.1f ms, grabbed %.1f ms, shown %.1f ms, first feedback painted %.1f ms, "
                 "on screen %.1f ms, activated %.1f ms\n",
                 name_, made_, grabbed_, shown_, feedback_, onScreen_, activated_);
    if (moves_ > 0) {
        // The rates span from the first move to the last counted paint. For example, 50 moves and
        // 80 paints over 2.5 s give 20 moves/s and 32 updates/s.
        const double span = lastPaint_ > firstMove_ ? (lastPaint_ - firstMove_) / 1000.0 : 0;
        std::fprintf(stderr,
                     "%s: %d moves, %d paints, painted px per move mean %lld max %lld, "
                     "move to painted mean %.2f ms max %.2f ms, %.1f moves/s, %.1f updates/s\n",
                     name_, moves_, paints_, static_cast<long long>(area_ / moves_),
                     static_cast<long long>(maxArea_), latencies_ ? latency_ / latencies_ : 0.0, maxLatency_,
                     span > 0 ? moves_ / span : 0.0, span > 0 ? paints_ / span : 0.0);
    }
}

} // namespace zc
