// The controls of the "Data Record" pages of both tools (dialog 146): the record list, the
// query's date, hour, minute and count, the download's start and end dates and its file path,
// and the checks the two runs make of them before anything is sent.
#pragma once

#include "setup/common/CRecordList.h"
#include "setup/common/CSetupPage.h"

#include <ctime>
#include <functional>
#include <string>

inline constexpr int IDC_RECORD_PATH = 1026;
inline constexpr int IDC_RECORD_LIST = 1226;
inline constexpr int IDC_RECORD_DATE = 1227;
inline constexpr int IDC_RECORD_HOUR = 1228;
inline constexpr int IDC_RECORD_MINUTE = 1229;
inline constexpr int IDC_RECORD_COUNT = 1230;
inline constexpr int IDC_RECORD_QUERY = 1231;
inline constexpr int IDC_RECORD_START = 1232;
inline constexpr int IDC_RECORD_END = 1233;
inline constexpr int IDC_RECORD_RETRIEVE = 1234;

class CRecordPage : public CSetupPage {
    Q_OBJECT
public:
    explicit CRecordPage(QWidget* parent = nullptr);

    CRecordList* List() const;
    // The count list is refilled each time it drops down.
    void FillCountList();
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

protected:
    // Hours 00-23 and minutes 00-59, each with its second entry (01) chosen.
    void FillTimeLists();
    // Empties the hour, minute and count choices.
    void ClearChoices();
    // The query's start (yymmddHHMM) and count; false, after telling why, when they are missing
    // or the start is not before the current minute.
    bool TakeQuery(std::string& queryTime, int& count);
    // The range's days (yymmdd) and the file chosen for it, put into the path field; false, after
    // telling why, for dates out of order or after today, a cancelled choice, or a file that
    // cannot be written.
    bool TakeRange(const std::string& deviceId, std::string& start, std::string& end, std::string& path);
    std::string Now(const char* format) const;

private:
    std::function<std::time_t()> m_clock;
};
