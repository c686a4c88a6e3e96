// Shared by the frame parser tests: a live view stand-in that copies each record it is sent,
// and the address book holding the given IDs for the length of a test.
#pragma once

#include "client/book/AddressBook.h"
#include "client/link/DeviceFrame.h"
#include "client/records/ClientGlobals.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

class RecordingWindow : public plat::Window {
public:
    RecordingWindow() {
        OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
            wParams.push_back(wParam);
            records.push_back(*reinterpret_cast<const tagdatastruct*>(lParam));
            return 0;
        });
    }
    std::vector<tagdatastruct> records;
    std::vector<plat::WPARAM> wParams;
};

// The address book in memory holds exactly these loggers.
inline void SetBookIds(std::initializer_list<std::string> ids) {
    g_DeviceBook.With([&](DeviceBook& book) {
        book = DeviceBook();
        for (const std::string& id : ids) {
            book.Id.push_back(id);
            for (auto* column : {&book.Name, &book.DataType, &book.SetupPassword, &book.EnquiryPassword,
                                 &book.DeviceIp, &book.DevicePort})
                column->push_back("");
        }
    });
}

// A record in one line, for tables: header|id|date|time|A1=..,A2=..|P0=..|K|O (only the slots
// that hold something, K and O as their characters joined). skipNull leaves out "NULL" values.
inline std::string Summary(const tagdatastruct& r, bool skipNull = false) {
    std::string out = r.m_header + "|" + r.m_deviceId + "|" + r.m_uploadDate + "|" + r.m_uploadTime + "|";
    auto addSlots = [&out, skipNull](const auto& values, const char* letter) {
        bool first = true;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].empty() || (skipNull && values[i] == "NULL"))
                continue;
            out += (first ? "" : ",") + std::string(letter) + std::to_string(i) + "=" + values[i];
            first = false;
        }
        out += "|";
    };
    addSlots(r.m_A, "A");
    addSlots(r.m_P, "P");
    for (const auto& k : r.m_K)
        out += k;
    out += "|";
    for (const auto& o : r.m_O)
        out += o;
    return out;
}

// A fixed moment for frames without a usable time.
inline std::time_t FixedNow() {
    std::tm t{};
    t.tm_year = 2023 - 1900;
    t.tm_mon = 6;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Resets the shared flags and the address book around each test.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBookIds({"000123", "ABC001"});
        LiveFramesBlocked = false;
        g_LiveCheckRunning = false;
    }
    void TearDown() override {
        SetBookIds({});
        LiveFramesBlocked = false;
        g_LiveCheckRunning = false;
    }
    std::vector<tagdatastruct> Parse(const std::string& text) {
        RecordingWindow window;
        ParseDeviceFrame(*window.Port(), text);
        for (plat::WPARAM w : window.wParams)
            EXPECT_EQ(w, 0u);
        return window.records;
    }
    std::vector<std::string> Summaries(const std::string& text) {
        std::vector<std::string> out;
        for (const tagdatastruct& r : Parse(text))
            out.push_back(Summary(r));
        return out;
    }
    // Through the sink, with the clock fixed at FixedNow().
    std::vector<tagdatastruct> ParseAtFixedNow(const std::string& text) {
        std::vector<tagdatastruct> out;
        ParseDeviceFrame([&out](const tagdatastruct& r) { out.push_back(r); }, text, {}, FixedNow());
        return out;
    }
};
