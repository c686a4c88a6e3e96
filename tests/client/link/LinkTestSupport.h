// Shared by the device link, record download and relay tests: a temporary program folder with
// the address book, a live view and a main window that record what they are sent, simulated
// loggers, and waits that serve the workers' SendMessage calls.
#pragma once

#include "client/book/AddressBook.h"
#include "client/link/RelayCommandSender.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Window.h"
#include "shared/protocol/tagdatastruct.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"
#include "tools/loggersim/NetLogger.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// A free loopback port at this moment.
inline uint16_t FreeTcpPort() {
    plat::TcpListener probe;
    EXPECT_EQ(probe.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
    return probe.LocalPort();
}
inline uint16_t FreeUdpPort() {
    plat::UdpSocket probe;
    EXPECT_EQ(probe.Bind("127.0.0.1", 0), plat::NetStatus::Ok);
    return probe.LocalPort();
}

// Descriptors the process holds (sockets, event descriptors, files).
inline int OpenDescriptors() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}

// The number the next descriptor would get: a descriptor limit of this number leaves none.
inline int LowestFreeDescriptor() {
    int fd = dup(0);
    if (fd >= 0)
        close(fd);
    return fd;
}

// The live view: copies each record (alone or in a batch) and each relay result it is sent.
class RecordingLiveView : public plat::Window {
public:
    struct RelayResult {
        unsigned msg;
        plat::WPARAM wParam;
        RelayReplyPoint point;
        int statusInMap; // the command's status while the view is told; -1 when gone
    };
    RecordingLiveView() {
        OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM, plat::LPARAM lParam) -> plat::LRESULT {
            records.push_back(*reinterpret_cast<const tagdatastruct*>(lParam));
            return 0;
        });
        OnMessage(WM_LIVE_RECORDS, [this](plat::WPARAM, plat::LPARAM lParam) -> plat::LRESULT {
            const auto& batch = *reinterpret_cast<const std::vector<tagdatastruct>*>(lParam);
            records.insert(records.end(), batch.begin(), batch.end());
            ++batches;
            if (onBatch)
                onBatch();
            return 1; // taken whole
        });
        auto relay = [this](unsigned msg) {
            return [this, msg](plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
                const auto& point = *reinterpret_cast<const RelayReplyPoint*>(lParam);
                int status = RelayCommandMap.With([&](auto& map) {
                    auto it = map.find(point.m_deviceId);
                    return it == map.end() ? -1 : it->second.m_status;
                });
                relayResults.push_back({msg, wParam, point, status});
                return 0;
            };
        };
        OnMessage(WM_RELAY_RESULT, relay(WM_RELAY_RESULT));
        OnMessage(WM_RELAY_FAILED, relay(WM_RELAY_FAILED));
    }
    std::vector<std::string> RecordIds() const {
        std::vector<std::string> ids;
        for (const auto& r : records)
            ids.push_back(r.m_deviceId);
        return ids;
    }
    std::vector<tagdatastruct> records;
    std::size_t batches = 0;       // WM_LIVE_RECORDS messages
    std::function<void()> onBatch; // runs while the view holds a batch
    std::vector<RelayResult> relayResults;
};

// The main window, configuration page and history view in one: records every message of the
// link, the download and the history view, in order.
class RecordingMainWindow : public plat::Window {
public:
    struct Message {
        unsigned msg;
        plat::WPARAM wParam;
        plat::LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    RecordingMainWindow() {
        for (unsigned msg :
             {WM_LIVE_CHECK, WM_PROGRESS_CLOSE, WM_LINK_STATE, WM_DOWNLOAD_PROGRESS, WM_HISTORY_COMMAND})
            OnMessage(msg, [this, msg](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
                messages.push_back({msg, w, l});
                if (onMessage)
                    onMessage(messages.back());
                return 0;
            });
        OnMessage(WM_DOWNLOAD_REPORT, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
            reports.push_back(*reinterpret_cast<const std::string*>(l));
            return 0;
        });
    }
    std::vector<Message> Of(unsigned msg) const {
        std::vector<Message> out;
        for (const auto& m : messages)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
    std::vector<Message> messages;
    std::vector<std::string> reports; // WM_DOWNLOAD_REPORT texts
    std::function<void(const Message&)> onMessage;
};

class LinkFixture : public ClientFixture {
protected:
    // Enters the logger in addressbook.xml (and in devicDataInfo.xml unless told otherwise).
    static void AddToBook(const loggersim::NetLogger& logger, uint16_t port, bool channelEntry = true) {
        ASSERT_TRUE(AddDeviceBookEntry(logger.deviceId, "Logger " + logger.deviceId, "WIFI",
                                       logger.setupPassword, logger.enquiryPassword, "127.0.0.1",
                                       port ? std::to_string(port) : ""));
        if (channelEntry) {
            ASSERT_TRUE(AddChannelBookEntry(logger.deviceId));
        }
    }
    static void AddIdsToBook(std::initializer_list<std::string> ids);
};

// A logger with two analog channels, two inputs and four relays, sending when asked.
inline loggersim::NetLogger MakeLogger(const std::string& id) {
    loggersim::NetLogger logger;
    logger.deviceId = id;
    logger.reading.analog = {"21.5", "3.20"};
    logger.reading.digital = "10";
    logger.reading.relays = "0000";
    logger.uploadIntervalMs = 0;
    logger.slowMs = 100;
    logger.splitGapMs = 50;
    return logger;
}

inline void LinkFixture::AddIdsToBook(std::initializer_list<std::string> ids) {
    for (const std::string& id : ids)
        AddToBook(MakeLogger(id), 0);
}
