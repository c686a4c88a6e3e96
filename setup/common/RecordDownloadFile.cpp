/*
 * Collects a download's lines in a part file and renames it at the end. The order is Begin, Append
 * for each frame, then Finish; a non-empty m_path marks a running download, and m_lines decides
 * whether there is anything to put in place.
 */
#include "setup/common/RecordDownloadFile.h"

#include "setup/common/RecordExportFile.h"

#include <cstdio>
#include <fstream>

void RecordDownloadFile::Begin(const std::string& path) {
    m_path = path;
    m_lines = 0;
    std::remove(PartPath(path).c_str());
}

bool RecordDownloadFile::Append(int number, const std::string& frame) {
    if (!Active())
        return false;
    // The file is truncated as long as no line has succeeded, so a retry after a failed first line
    // starts clean.
    if (!RecordExportFile::AppendLine(PartPath(m_path), number, frame, m_lines == 0))
        return false;
    ++m_lines;
    return true;
}

RecordDownloadFile::Outcome RecordDownloadFile::Finish() {
    if (!Active())
        return m_outcome;
    const std::string part = PartPath(m_path);
    if (m_lines == 0) {
        std::remove(part.c_str());
        m_outcome = Outcome::NoRecords;
    } else {
        // rename() puts the whole file in place at once, over any file of that name.
        m_outcome = std::rename(part.c_str(), m_path.c_str()) == 0 ? Outcome::Replaced : Outcome::NotPlaced;
    }
    // Ends the active state: a further Finish returns the stored outcome, and Append refuses until
    // the next Begin.
    m_path.clear();
    return m_outcome;
}

// Empties and removes the part file, so it must not be called for a path whose run already has
// lines.
bool RecordDownloadFile::CanWrite(const std::string& path) {
    if (path.empty())
        return false;
    const std::string part = PartPath(path);
    const bool made = static_cast<bool>(std::ofstream(part, std::ios::binary | std::ios::trunc));
    std::remove(part.c_str());
    return made;
}

std::string NoRecordsReceivedText(const std::string& path) {
    return "No records were received for the chosen dates: " + path + " was not written.";
}
