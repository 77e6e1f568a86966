#pragma once
// The wait before a capture, as a list of steps the panel carries out in order: sleep,
// then (optionally) a blocking beep. Kept apart so the sequence can be checked exactly.
#include <vector>

namespace zc {

struct WaitStep {
    int sleepMs = 0;
    int beepHz = 0; // 0: no beep after the sleep
    int beepMs = 0;
    bool operator==(const WaitStep&) const = default;
};

// `delaySeconds` as stored; countdown beeps need a delay of 2 or more, sound switched on
// and at least one output device. Otherwise one silent wait (none for 0 or less).
std::vector<WaitStep> CountdownPlan(int delaySeconds, bool audioNotification, int outputDevices);

} // namespace zc
