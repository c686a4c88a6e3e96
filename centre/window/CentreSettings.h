// The data centre's settings file, Tollmere.ini in the program folder, which the window and
// the headless service read alike, and the command-line options that override it:
//   [Centre] Port       the loggers' port of the headless service (the window's is typed)
//            DataPort   the data service's port; empty: no data service
//            LogFolder  the daily logs' folder; empty: DataLog in the program folder
//   [Store]  Database   empty: the SQLite file Tollmere.db in the log folder; a file name or
//                       path: that SQLite file; a libpq connection text or URI: PostgreSQL;
//                       "none": the daily logs only
//            Password   PostgreSQL's password, sealed in the file (a plain one is sealed at once)
//            Source     this centre's name in a store shared by several; empty: the host name
#pragma once

#include <string>

namespace centre {

struct CentreSettings {
    std::string port;
    std::string dataPort;
    std::string logFolder;
    std::string database;
    std::string password; // opened
    std::string sourceName;
    // The settings file's folder, which also holds the data service's Accounts.txt, Devices.ini
    // and Types/.
    std::string folder;

    static std::string DefaultPath(); // <program folder>/Tollmere.ini
    // A missing file gives the defaults. A plain password found in it is written back sealed.
    static CentreSettings Read(const std::string& path);
    // The log folder in force: the setting, or DataLog in the program folder.
    std::string LogFolderInForce() const;
};

} // namespace centre
