// Stands in for Corvane's main window as the data-service client's report window: keeps every
// reply and file announcement, and counts the ends of the requests. A request's end is its last
// report (WM_CENTRE_DONE): its channel may be free before an error reply is told.
#pragma once

#include "client/records/ClientMessages.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

#include <string>
#include <vector>

class CentreReportWindow : public plat::Window {
public:
    struct Report {
        unsigned msg;
        int kind;
        std::string text;
    };
    CentreReportWindow() {
        for (unsigned msg : {WM_CENTRE_REPLY, WM_CENTRE_FILE_READY})
            OnMessage(msg, [this, msg](plat::WPARAM kind, plat::LPARAM text) -> plat::LRESULT {
                reports.push_back({msg, static_cast<int>(kind), *reinterpret_cast<const std::string*>(text)});
                return 0;
            });
        OnMessage(WM_CENTRE_DONE, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            ++ended;
            return 0;
        });
    }
    // Waits until a request ended since the last wait.
    bool WaitEnded() {
        const bool done = WaitUntil([this] { return ended > m_endsSeen; });
        m_endsSeen = ended;
        return done;
    }

    std::vector<Report> reports;
    unsigned ended = 0;

private:
    unsigned m_endsSeen = 0;
};
