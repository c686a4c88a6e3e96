// Three texts that many dialogs carry; the configuration page receives the program folder in
// the first.
#pragma once

#include <string>

struct TextTriple {
    std::string First;
    std::string Second;
    std::string Third;
};
