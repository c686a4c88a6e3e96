// Two texts that many windows carry. Constructing one sets the trend chart's grouping back to
// "The Same ID", so opening any window that holds one resets it.
#pragma once

#include <string>

struct TextPair {
    TextPair();
    std::string First;
    std::string Second;
};
