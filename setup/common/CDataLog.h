// The "Command Log" page: the replies received and the commands sent, newest entry first.
#pragma once

#include "platform/ui/Window.h"

#include <ctime>
#include <string>

inline constexpr int IDC_RECV_HEADING = 1268;
inline constexpr int IDC_RECV_LOG = 1025;
inline constexpr int IDC_SEND_HEADING = 1269;
inline constexpr int IDC_SEND_LOG = 1026;

class CDataLog : public plat::Dialog {
    Q_OBJECT
public:
    explicit CDataLog(QWidget* parent = nullptr);

    bool OnInitDialog() override { return true; }
    // Writes the two headings with today's date.
    void OnShowWindow();
    void ClearLogs();

    // Puts one entry in front of the log `id` (IDC_RECV_LOG or IDC_SEND_LOG), stamped `when`.
    void PrependEntry(int id, const std::string& entry, std::time_t when);
    // The log's text as written (CR LF line ends).
    const std::string& LogText(int id) const;

    static std::string EntryStamp(std::time_t when);
    void SetClock(std::time_t (*clock)()) { m_clock = clock; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowLog(int id);
    std::string m_recv;
    std::string m_sent;
    std::time_t (*m_clock)() = nullptr;
};
