// Tollmere's command line: --headless, --help, and the options that override its settings file.
#pragma once

#include "centre/window/CentreSettings.h"

#include <string>
#include <vector>

namespace centre {

// What the command line asks for.
struct CommandLine {
    bool headless = false;
    bool help = false;
    std::string addUser; // --add-user NAME: make or change that data-service account, and end
    bool hasAddUser = false;
    std::string settingsFile;                        // --settings; empty: the default
    std::string port, dataPort, logFolder, database; // set: overrides the file
    bool hasPort = false, hasDataPort = false, hasLogFolder = false, hasDatabase = false;
    std::string error; // why the line cannot be run

    static CommandLine Parse(const std::vector<std::string>& arguments);
    static std::string HelpText();
    // The settings file's values with this line's overrides.
    CentreSettings Settings() const;
};

} // namespace centre
