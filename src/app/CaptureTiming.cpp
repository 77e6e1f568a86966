/*
 * Turns the stored delay into sleep and beep steps that the panel runs in order.
 */
#include "app/CaptureTiming.h"

namespace zc {

std::vector<WaitStep> CountdownPlan(int delaySeconds, bool audioNotification, int outputDevices) {
    std::vector<WaitStep> plan;
    if (delaySeconds <= 0)
        return plan;
    // Example: a 3-second delay gives three steps of 800 ms sleep and a 200 ms beep at 1000, 1000
    // and 1500 Hz, then a 100 ms sleep.
    if (delaySeconds > 1 && audioNotification && outputDevices > 0) {
        for (int i = 1; i <= delaySeconds; ++i)
            plan.push_back({800, i == delaySeconds ? 1500 : 1000, 200});
        plan.push_back({100, 0, 0});
        return plan;
    }
    plan.push_back({delaySeconds * 1000, 0, 0});
    return plan;
}

} // namespace zc
