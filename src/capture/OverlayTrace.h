#pragma once
// Where an overlay's time goes, for the benchmarks (bench/overlay_feedback.sh). Off unless
// ZC_TRACE_CAPTURE=1; then each overlay prints to stderr, when it closes, the time from its
// creation to each step up to the first feedback on the screen, and what every pointer
// move cost: the area it repainted and the time until that was painted.
#include <QElapsedTimer>
#include <QRegion>

namespace zc {

class TOverlayTrace {
  public:
    // Reads the switch once per program.
    static bool Enabled();

    // Starts the clock.
    void Start();
    // Tags the printed lines (a static string; a namespace in front is left out).
    void SetName(const char* name);
    bool Running() const { return clock_.isValid(); }
    // Milliseconds since Start, or -1 before.
    double Now() const;

    // The form is made (the window capture has read the window tree) and starts its grab.
    void Made() { Mark(made_); }
    void Grabbed() { Mark(grabbed_); }
    void Shown() { Mark(shown_); }
    void Activated() { Mark(activated_); }
    // The feedback of the first pointer position has been asked for: the next paint shows it.
    void FeedbackAsked() { feedbackAsked_ = true; }
    // After the feedback paint has gone through the window system (the server holds it);
    // printed at once, so a script knows the overlay is up.
    void FeedbackOnScreen();
    // A pointer move reached the overlay.
    void Move();
    // A paint of `area` (widget pixels) ended. True for the paint that carries the first
    // feedback (the caller then waits for the window system and calls FeedbackOnScreen).
    bool Painted(const QRegion& area);
    // A child widget of the overlay painted `area` (its own pixels).
    void ChildPainted(const QRegion& area);
    // Prints a line about the overlay at once (with the trace on).
    void Say(const char* what) const;
    // Prints the summary (once).
    void Report();

  private:
    void Mark(double& at);
    void EndMove();

    const char* name_ = "overlay";
    QElapsedTimer clock_;
    double made_ = -1, grabbed_ = -1, shown_ = -1, activated_ = -1, feedback_ = -1, onScreen_ = -1;
    bool feedbackAsked_ = false;
    bool reported_ = false;
    // Per move: the area painted since it, and when its first paint ended.
    bool moveOpen_ = false;
    double moveAt_ = 0;
    double movePaintedAt_ = -1;
    qint64 moveArea_ = 0;
    // Totals over the moves.
    int moves_ = 0;
    int paints_ = 0;
    qint64 area_ = 0;
    qint64 maxArea_ = 0;
    double latency_ = 0;
    double maxLatency_ = 0;
    int latencies_ = 0;
    double firstMove_ = -1, lastPaint_ = -1;
};

} // namespace zc
