/*
 * Maps a fault to the list of sends for one text, without sending or waiting itself. An empty text
 * or a withheld one gives no steps, which the caller reads as nothing to send.
 */
#include "tools/loggersim/NetSendPlan.h"

namespace loggersim {

NetSendPlan PlanSend(NetFault fault, const std::string& text, bool isAnswer, int slowMs, int splitGapMs,
                     const std::string& garbage) {
    NetSendPlan plan;
    if (text.empty())
        return plan;
    switch (fault) {
    case NetFault::None:
        plan.steps.push_back({0, text});
        break;
    case NetFault::NoAnswer:
        if (!isAnswer)
            plan.steps.push_back({0, text});
        break;
    case NetFault::SlowAnswer:
        plan.steps.push_back({slowMs, text});
        break;
    case NetFault::SplitFrame:
        if (text.size() < 2) {
            plan.steps.push_back({0, text});
        } else {
            // Nine bytes become four and then five, the second part after splitGapMs.
            std::size_t half = text.size() / 2;
            plan.steps.push_back({0, text.substr(0, half)});
            plan.steps.push_back({splitGapMs, text.substr(half)});
        }
        break;
    case NetFault::TwoFrames:
        // Both copies go in a single send; returning here keeps frames at 2.
        plan.steps.push_back({0, text + text});
        plan.frames = 2;
        return plan;
    case NetFault::Garbage:
        // An empty send would carry nothing, so at least one byte goes out.
        plan.steps.push_back({0, garbage.empty() ? std::string("\x01") : garbage});
        plan.garbage = true;
        return plan;
    case NetFault::SilentConnection:
        break;
    }
    plan.frames = plan.steps.empty() ? 0 : 1;
    return plan;
}

} // namespace loggersim
