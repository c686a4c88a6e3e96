// How a fault shapes the sending of one text: the sends to make, each after its delay.
#pragma once

#include "tools/loggersim/NetTypes.h"

#include <string>
#include <vector>

namespace loggersim {

struct NetSendStep {
    int delayMs = 0;   // wait before this send
    std::string bytes; // one send
};

struct NetSendPlan {
    std::vector<NetSendStep> steps;
    int frames = 0;       // copies of the text that go out whole (a split frame counts once)
    bool garbage = false; // the garbage went out in place of the text
};

// isAnswer: the text answers a request (NoAnswer drops answers only).
NetSendPlan PlanSend(NetFault fault, const std::string& text, bool isAnswer, int slowMs, int splitGapMs,
                     const std::string& garbage);

} // namespace loggersim
