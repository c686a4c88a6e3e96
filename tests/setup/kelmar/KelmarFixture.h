// A temporary program folder, a simulated Kelmar logger on a pseudo-terminal mapped to COM3, and
// the main window of KelmarTool, driven as a person would.
#pragma once

#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/CAddressBook.h"
#include "setup/kelmar/CKelvaro_SetupDlg.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/pages/CEthernetSetting.h"
#include "setup/kelmar/pages/CKelvaroSetup.h"
#include "support/ProgramFolder.h"
#include "support/Wait.h"
#include "tools/loggersim/KelmarSerialLogger.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline void ResetKelmarGlobals() {
    g_AddressBook.clear();
    g_LastCommandMap.Clear();
    g_ChainedCommandCount = 0;
    g_BatchProgressShown = false;
    g_WifiReadQueue.clear();
    g_WifiReplyBuffer.clear();
    g_CurrentCommandId = 0;
    g_SelectedDeviceId.clear();
}

class KelmarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<ProgramFolder>();
        ASSERT_FALSE(Folder().empty());
        ResetKelmarGlobals();
    }
    void TearDown() override {
        m_dialog.reset();
        m_logger.Stop();
        ResetKelmarGlobals();
        m_program.reset();
    }

    std::string Folder() const { return m_program ? m_program->Path() : std::string(); }

    // Starts the logger on COM3 of the program folder.
    void StartLogger() {
        ASSERT_FALSE(m_logger.Start().empty());
        ASSERT_TRUE(m_logger.WritePortMapping(3, Folder()));
    }

    CKelvaro_SetupDlg& Window() {
        if (!m_dialog) {
            m_dialog = std::make_unique<CKelvaro_SetupDlg>();
            m_dialog->Create();
        }
        return *m_dialog;
    }
    CAddressBook& Book() { return *Window().AddressBookPage(); }

    // Chooses the port in the address book and clicks Connect.
    void ClickConnect(const std::string& port = "COM3") {
        auto* combo = Book().ItemAs<QComboBox>(IDC_BOOK_PORT);
        combo->setCurrentIndex(combo->findText(QString::fromStdString(port)));
        QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_CONNECT), Qt::LeftButton);
    }

    // Connects to the logger and waits for its first enquiry's answer.
    void Connect() {
        StartLogger();
        ClickConnect();
        ASSERT_TRUE(ProcessUntil([&] { return !Window().DeviceId().empty(); })) << Window().ResultLine();
    }

    // Sends one device command as a page does and waits until its reply was handled.
    void SendAndWait(int id, const std::string& text) {
        const int before = Window().RepliesDispatched();
        g_CurrentCommandId = id;
        Window().SendMessage(WM_SETUP_REQUEST, 4, reinterpret_cast<plat::LPARAM>(&text));
        ASSERT_TRUE(ProcessUntil([&] { return Window().RepliesDispatched() > before; }));
    }

    // Ticks the progress timer as a second passing would.
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            Window().OnTimer(IDT_COMMAND_PROGRESS);
    }

    std::string RecvLog() { return Window().DataLog()->LogText(IDC_RECV_LOG); }
    std::string SentLog() { return Window().DataLog()->LogText(IDC_SEND_LOG); }

    std::unique_ptr<ProgramFolder> m_program;
    loggersim::KelmarSerialLogger m_logger;
    plat::ScriptedPrompts m_prompts;
    std::unique_ptr<CKelvaro_SetupDlg> m_dialog;
};
