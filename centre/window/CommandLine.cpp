/*
 * Turns the argument list into a CommandLine and lays its options over the settings file. Parse
 * stops at the first argument it cannot take and leaves the reason in error, so error has to be
 * looked at before the other fields are relied on. Settings goes by the has flags and not by the
 * texts, which lets an empty value override the file too.
 */
#include "centre/window/CommandLine.h"

namespace centre {

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    struct Option {
        const char* name;
        std::string* value;
        bool* given;
    };
    // Only fills the table's flag column: Settings() goes by whether settingsFile is empty, so
    // "--settings=" means the default file.
    bool settingsGiven = false;
    // Each row points into `line` itself, so storing through a row fills the result directly. A
    // new option that takes a value needs a row here, its two fields and, if it overrides a
    // setting, a step in Settings().
    const Option options[] = {
        {"--port", &line.port, &line.hasPort},
        {"--data-port", &line.dataPort, &line.hasDataPort},
        {"--log-folder", &line.logFolder, &line.hasLogFolder},
        {"--database", &line.database, &line.hasDatabase},
        {"--settings", &line.settingsFile, &settingsGiven},
        {"--add-user", &line.addUser, &line.hasAddUser},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--headless") {
            line.headless = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            line.help = true;
            continue;
        }
        bool known = false;
        for (const Option& o : options) {
            const std::string name = o.name;
            // Two forms are taken. "--port 5000" uses the next argument as it stands, even one
            // that starts with dashes, and steps i past it; "--port=5000" uses what follows the
            // sign. "--portable" fits neither and ends as unknown. An option given twice keeps its
            // last value.
            if (a == name) {
                if (i + 1 >= arguments.size()) {
                    line.error = name + " needs a value";
                    return line;
                }
                *o.value = arguments[++i];
            } else if (a.rfind(name + "=", 0) == 0) {
                *o.value = a.substr(name.size() + 1);
            } else {
                continue;
            }
            *o.given = true;
            known = true;
            break;
        }
        if (!known) {
            line.error = "unknown option " + a;
            return line;
        }
    }
    return line;
}

// The defaults named in this text are set in CentreSettings and in the opening of the store, so a
// change there needs one here.
std::string CommandLine::HelpText() {
    return "Usage: Tollmere [--headless] [options]\n"
           "The data centre: takes the loggers' frames, keeps them in the daily log and the store, and\n"
           "serves the data service. Without --headless it runs its window.\n"
           "\n"
           "  --headless          run without a window or a display; status lines go to standard error,\n"
           "                      SIGTERM or SIGINT stops it\n"
           "  --port N            the loggers' TCP port (headless; the window's port is typed)\n"
           "  --data-port N       the data service's TCP port (0 or empty: no data service)\n"
           "  --log-folder DIR    the folder of the daily logs (default: DataLog in the program folder)\n"
           "  --database DB       the store: an SQLite file, or a PostgreSQL connection text\n"
           "                      (\"host=... dbname=... user=...\" or \"postgresql://...\"); the default "
           "is\n"
           "                      Tollmere.db in the log folder; \"none\" keeps the daily logs only\n"
           "  --settings FILE     the settings file (default: Tollmere.ini in the program folder)\n"
           "  --add-user NAME     make the data service's account NAME, or give it a new password, in\n"
           "                      Accounts.txt beside the settings file; the password is typed twice\n"
           "                      without echo (or read as one line from a pipe), and the program ends\n"
           "  --help              this text\n"
           "\n"
           "The options override the settings file's [Centre] Port, DataPort, LogFolder and [Store]\n"
           "Database; the PostgreSQL password is the file's [Store] Password, never an option.\n";
}

// Reads the file at each call, which may also write to it, since CentreSettings::Read seals a
// plain password. With DataPort 7000 in the file, "--data-port=" still gives an empty dataPort,
// which means no data service.
CentreSettings CommandLine::Settings() const {
    CentreSettings s =
        CentreSettings::Read(settingsFile.empty() ? CentreSettings::DefaultPath() : settingsFile);
    if (hasPort)
        s.port = port;
    if (hasDataPort)
        s.dataPort = dataPort;
    if (hasLogFolder)
        s.logFolder = logFolder;
    if (hasDatabase)
        s.database = database;
    return s;
}

} // namespace centre
