// The client's start: administrator probe, single instance, then the main window run modally.
#pragma once

#include <functional>

namespace plat {
class Dialog;
}

class CDatalogClientApp {
public:
    // Runs the start-up steps and the main window; returns the process exit code (always 0, as
    // every way out of the start-up ends the process normally).
    int InitInstance();

    // The main window to run; set by the program (tests put their own).
    std::function<int()> runMainWindow;
};
