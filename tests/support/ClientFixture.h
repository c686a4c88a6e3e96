// A program folder of its own for each test, with empty address-book files and the client's
// shared flags and tables as at start; the folder and the globals are put back afterwards.
#pragma once

#include "client/book/AddressBook.h"
#include "client/records/ClientGlobals.h"
#include "client/records/TextTriple.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/System.h"
#include "platform/ui/Window.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<ProgramFolder>();
        m_folder = m_program->Path();
        ASSERT_FALSE(m_folder.empty());
        // The configuration page sets the same paths when it opens; loggers may be entered before.
        TextTriple triple;
        SetDeviceBookFile(triple.First, "addressbook.xml");
        SetChannelBookFile(triple.First, "devicDataInfo.xml");
        LoadDeviceBook();
        LoadChannelBook();
        ResetGlobals();
    }
    void TearDown() override {
        ResetGlobals();
        m_program.reset();
        LoadDeviceBook();
        LoadChannelBook();
    }
    static void ResetGlobals() {
        g_Settings = SystemSettings();
        g_LinkStopped = true;
        g_PassiveLinkRunning = false;
        g_ActiveLinkRunning = false;
        g_LiveCheckRunning = false;
        g_RelaySenderIdle = true;
        HistoryDownloadIdle = true;
        LiveFramesBlocked = false;
        g_CentreLoggedIn = false;
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        HistoryQueryKind = 0;
        CurrentHistoryProfile = 0;
        RelayCommandMap.With([](auto& m) { m.clear(); });
        g_PollBusy.With([](auto& m) { m.clear(); });
        g_AnsweredDevices.With([](auto& s) { s.clear(); });
        g_HistoryQueryDevices.clear();
        g_LiveCheckDevices.clear();
        for (auto& list : g_RecvMsgLists)
            list.clear();
        ProfileDisplayModes.fill(0);
        ProfileModeCounts.fill(0);
        plat::g_LayoutScaleX = 1.0;
        plat::g_LayoutScaleY = 1.0;
    }

    std::unique_ptr<ProgramFolder> m_program;
    std::string m_folder;
};
