/*
 * Checks how the program's settings come together from the ini file and the command line, how a
 * password is kept in that file, and how the database text selects a backend. The ini files are
 * written with CRLF line ends into a temporary program folder and read through the same calls the
 * settings code offers, so parsing and merging are tested together.
 */
#include "centre/store/StoreOpening.h"
#include "centre/window/CommandLine.h"
#include "platform/system/System.h"
#include "support/ProgramFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace centre;

// The command line overrides the settings file key by key; what it does not name, the file
// gives; a line it cannot run is refused with the reason.
TEST(CentreSettings, CommandLineOverridesTheFile) {
    ProgramFolder folder;
    {
        // Written at the default path because none of the cases passes --settings.
        std::ofstream ini(CentreSettings::DefaultPath());
        // The database value itself contains equals signs; only the first one on the line parts
        // key from value.
        ini << "[Centre]\r\nPort=5000\r\nDataPort=5001\r\nLogFolder=/srv/"
               "logs\r\n[Store]\r\nDatabase=host=db1 "
               "dbname=tollmere\r\nSource=north\r\n";
    }
    // Each case lists the merged result. In the second, --data-port=0 tests the form with an
    // equals sign and shows that an explicit 0 replaces 5001 rather than counting as not given.
    const struct {
        std::vector<std::string> args;
        std::string port, dataPort, logFolder, database;
    } cases[] = {
        {{"--headless"}, "5000", "5001", "/srv/logs", "host=db1 dbname=tollmere"},
        {{"--headless", "--port", "6000", "--data-port=0"},
         "6000",
         "0",
         "/srv/logs",
         "host=db1 dbname=tollmere"},
        {{"--log-folder", "/tmp/x", "--database", "store.db"}, "5000", "5001", "/tmp/x", "store.db"},
    };
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::Parse(c.args);
        ASSERT_TRUE(line.error.empty()) << line.error;
        const CentreSettings s = line.Settings();
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.dataPort, c.dataPort);
        EXPECT_EQ(s.logFolder, c.logFolder);
        EXPECT_EQ(s.database, c.database);
        // No case names a source, so the file's value must come through each time.
        EXPECT_EQ(s.sourceName, "north");
    }
    // An option without its value is refused, just as an unknown one is.
    EXPECT_FALSE(CommandLine::Parse({"--port"}).error.empty());
    EXPECT_FALSE(CommandLine::Parse({"--what"}).error.empty());
    EXPECT_TRUE(CommandLine::Parse({"--help"}).help);
}

// A password typed into the file is sealed there at the first reading, and read back as it was.
TEST(CentreSettings, APlainPasswordIsSealedInTheFile) {
    ProgramFolder folder;
    const std::string path = folder.File("Tollmere.ini");
    {
        std::ofstream ini(path);
        ini << "[Store]\r\nDatabase=postgresql://tollmere@db1/tollmere\r\nPassword=s3cret\r\n";
    }
    // Read also rewrites the file here, so this call has to come before the raw look at the key.
    EXPECT_EQ(CentreSettings::Read(path).password, "s3cret");
    // Fetches the key directly, past CentreSettings, to see the text as it lies in the file.
    const std::string stored = plat::GetPrivateProfileString("Store", "Password", "", path, 4096);
    EXPECT_TRUE(plat::IsSealed(stored)) << stored;
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    // The second reading starts from the sealed text and must give the same password as the first.
    EXPECT_EQ(CentreSettings::Read(path).password, "s3cret");
}

TEST(CentreSettings, TheDatabaseTextNamesTheBackend) {
    EXPECT_FALSE(IsPostgresDatabase(""));
    EXPECT_FALSE(IsPostgresDatabase("/var/lib/tollmere/store.db"));
    // Both the URL form and the key=value form count as PostgreSQL; a plain file path does not.
    EXPECT_TRUE(IsPostgresDatabase("postgresql://db1/tollmere"));
    EXPECT_TRUE(IsPostgresDatabase("host=db1 dbname=tollmere"));
    EXPECT_EQ(SqliteStorePath("", "/logs"), "/logs/Tollmere.db");
    // A relative name is placed in the log folder, while an absolute path is kept as it is.
    EXPECT_EQ(SqliteStorePath("other.db", "/logs"), "/logs/other.db");
    EXPECT_EQ(SqliteStorePath("/a/b.db", "/logs"), "/a/b.db");
}
