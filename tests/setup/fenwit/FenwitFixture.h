// A temporary program folder, a simulated Fenwit logger on a pseudo-terminal mapped to COM3, and
// the main window of FenwitTool, driven as a person would.
#pragma once

#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/CAddressBook.h"
#include "setup/fenwit/CKelvaroSetup.h"
#include "setup/fenwit/CKelvaro_SetupDlg.h"
#include "setup/fenwit/CSelectCommDlg.h"
#include "setup/fenwit/CSelectModel.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/NetDevices.h"
#include "support/ProgramFolder.h"
#include "tools/loggersim/FenwitSerialLogger.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline void ResetFenwitGlobals() {
    g_WizardStep = 0;
    g_ConnectionType = ConnectionUsb;
    g_SelectedPort.clear();
    g_CurrentDevice = CurrentDevice{};
    g_CurrentProfile = ProfileBeingRead;
    g_RequestedProfile = ProfileKeep;
    g_AddressBook.clear();
    g_LastCommandMap.Clear();
    g_CurrentCommandId = 0;
    g_ActualHumidity.clear();
    g_NetDevices.Clear();
    g_Batch.ClearCommands();
    g_Batch.Finish();
}

class FenwitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = std::make_unique<ProgramFolder>();
        ASSERT_FALSE(Folder().empty());
        ResetFenwitGlobals();
    }
    void TearDown() override {
        m_dialog.reset();
        m_logger.Stop();
        ResetFenwitGlobals();
        m_program.reset();
    }

    std::string Folder() const { return m_program ? m_program->Path() : std::string(); }

    void StartLogger() {
        ASSERT_FALSE(m_logger.Start().empty());
        ASSERT_TRUE(m_logger.WritePortMapping(3, Folder()));
    }

    // The logger on COM3 and the window, with COM3 chosen as the first step would choose it.
    void StartWithPort() {
        StartLogger();
        Window();
        g_SelectedPort = "COM3";
    }
    // A logger that reads every command and answers none.
    void Silence() {
        loggersim::SerialLogger::Faults silent;
        silent.silent = true;
        m_logger.SetFaults(silent);
    }
    // The next answer comes late.
    void SlowNextAnswer(int ms = 300) {
        loggersim::SerialLogger::Faults slow;
        slow.replyDelayMs = ms;
        slow.count = 1;
        m_logger.SetFaults(slow);
    }

    CKelvaro_SetupDlg& Window() {
        if (!m_dialog) {
            m_dialog = std::make_unique<CKelvaro_SetupDlg>();
            m_dialog->Create();
        }
        return *m_dialog;
    }
    CSelectCommDlg& CommPage() { return *Window().SelectCommPage(); }
    CAddressBook& Book() { return *Window().AddressBookPage(); }
    CSelectModel& ModelPage() { return *Window().SelectModelPage(); }
    CKelvaroSetup& Pages() { return *Window().DevicePages(); }

    // Runs the event loop until `done`. A reply being read is read as soon as its bytes are
    // there, in place of the second the tool waits for them (the rounds still end on silence).
    bool ProcessUntil(const std::function<bool()>& done, int ms = 15000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (m_dialog && m_dialog->ReadingReply() && m_dialog->Comm().Port().InBufferCount() > 0)
                m_dialog->OnTimer(IDT_READ_REPLY);
        }
        return done();
    }
    void ProcessFor(int ms) {
        ProcessUntil([] { return false; }, ms);
    }
    bool WaitBatchEnd(int ms = 30000) {
        return ProcessUntil([] { return !g_Batch.Running(); }, ms);
    }

    void Click(plat::Window& window, int id) {
        auto* button = window.ItemAs<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void ClickNext() { Click(Window(), IDC_NEXT); }
    void ClickBack() { Click(Window(), IDC_BACK); }

    void ChoosePort(const std::string& port = "COM3") {
        auto* combo = CommPage().ItemAs<QComboBox>(IDC_COMM_PORT);
        combo->setCurrentIndex(combo->findText(QString::fromStdString(port)));
        CommPage().Fire(IDC_COMM_PORT, plat::Notify::SelChange);
    }

    // Step 0 to step 1: the port chosen, Next, the logger's "OK:0"; then the address book's scan.
    void ReachAddressBook() {
        StartLogger();
        Window();
        ChoosePort();
        ClickNext();
        ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 1; })) << Window().StatusText();
        // The step scans by itself half a second after it is shown.
        ASSERT_TRUE(ProcessUntil([] { return !g_Batch.Running() && g_CurrentProfile != ProfileBeingRead; }));
    }
    // On to step 4 with the device's own profile.
    void ReachDevicePages() {
        ReachAddressBook();
        ClickNext(); // to the profile step
        ClickNext(); // reads the module
        ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 3 && !g_Batch.Running(); }, 60000))
            << Window().StatusText();
        ClickNext(); // the link back and the module restart
        ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 4 && !g_Batch.Running(); }))
            << Window().StatusText();
    }

    std::string RecvLog() { return Pages().DataLog()->LogText(IDC_RECV_LOG); }
    std::string SentLog() { return Pages().DataLog()->LogText(IDC_SEND_LOG); }

    std::unique_ptr<ProgramFolder> m_program;
    loggersim::FenwitSerialLogger m_logger;
    plat::ScriptedPrompts m_prompts;
    std::unique_ptr<CKelvaro_SetupDlg> m_dialog;
};
