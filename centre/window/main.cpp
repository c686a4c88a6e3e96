#include "centre/service/AccountCommand.h"
#include "centre/window/CTollmarkApp.h"
#include "centre/window/CommandLine.h"
#include "centre/window/HeadlessCentre.h"
#include "platform/net/DescriptorLimit.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // A descriptor for each logger connection: thousands of them, not the usual 1,024.
    plat::RaiseDescriptorLimit();
    const centre::CommandLine line =
        centre::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "Tollmere: %s\n%s", line.error.c_str(), centre::CommandLine::HelpText().c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(centre::CommandLine::HelpText().c_str(), stdout);
        return 0;
    }
    if (line.hasAddUser) {
        // Beside the settings in force, where the data service looks for it.
        const std::string settings =
            line.settingsFile.empty() ? centre::CentreSettings::DefaultPath() : line.settingsFile;
        return centre::AccountCommand::AddUser(line.addUser, centre::CentreSettings::Read(settings).folder,
                                               STDIN_FILENO, std::cerr);
    }
    if (line.headless) {
        // No Qt application at all: nothing here needs a display or an event loop of Qt's.
        std::setlocale(LC_NUMERIC, "C");
        return centre::HeadlessCentre(line.Settings()).Run();
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::SetAppName("Tollmere");
    centre::CTollmarkApp tollmark;
    tollmark.InitInstance(line);
    return 0;
}
