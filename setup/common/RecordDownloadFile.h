// The file a range download fills. Its lines go to a file beside the chosen one, which takes the
// chosen name only when the run ends with at least one line: a file there before is replaced by
// a whole new one, never emptied or deleted by a run that brought nothing.
#pragma once

#include <string>

class RecordDownloadFile {
public:
    enum class Outcome { NoRecords, Replaced, NotPlaced };

    // A run for `path` starts; a part file of an earlier run there is dropped.
    void Begin(const std::string& path);
    bool Active() const { return !m_path.empty(); }
    // Appends "<number>:<frame>" CR LF; false when it was not written whole.
    bool Append(int number, const std::string& frame);
    int Lines() const { return m_lines; }
    // Ends the run: the lines take the chosen name (NotPlaced when that fails; the part file then
    // stays), or without lines the part file goes. Nothing after the first call.
    Outcome Finish();
    // Where the lines wait until Finish.
    static std::string PartPath(const std::string& path) { return path + ".part"; }
    // Whether a run for `path` can write: the part file beside it can be made.
    static bool CanWrite(const std::string& path);

private:
    std::string m_path;
    int m_lines = 0;
    Outcome m_outcome = Outcome::NoRecords;
};

// What a range download that got no record tells, for the file the person chose.
std::string NoRecordsReceivedText(const std::string& path);
