// The application object: checks the operator's rights and runs the main window.
#pragma once

namespace centre {

struct CommandLine;

class CTollmarkApp {
public:
    // Runs the program; false once the window has closed (or the rights check failed), so the
    // program then ends.
    bool InitInstance(const CommandLine& line);
};

} // namespace centre
