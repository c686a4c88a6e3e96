// The five steps of FenwitTool walked through against the simulated logger.
#include "FenwitFixture.h"

#include "platform/ui/AboutBox.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/fenwit/CEthernetSetting.h"
#include "setup/fenwit/CKelvaro_SetupApp.h"

#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include <unistd.h>

using Wizard = FenwitFixture;

// The handlers run against a fresh program folder, so the values read back further down can only
// come from the setting file the window wrote when it was made.
TEST_F(Wizard, StartsOnTheConnectionStepAndWritesItsSettingFile) {
    CKelvaro_SetupDlg& w = Window();
    EXPECT_EQ(w.windowTitle().toStdString(), "FenwitTool");
    EXPECT_EQ(g_WizardStep, 0);
    EXPECT_TRUE(CommPage().isVisible());
    EXPECT_TRUE(CommPage().IsChecked(IDC_COMM_USB));
    // The network choice exists but is hidden, so a test that needs it has to call its handler
    // directly.
    EXPECT_FALSE(CommPage().IsItemVisible(IDC_COMM_ETHERNET));
    EXPECT_TRUE(CommPage().HasPicture());
    EXPECT_FALSE(w.IsItemVisible(IDC_PROGRESS));
    EXPECT_FALSE(w.IsItemVisible(IDC_STOP));
    EXPECT_EQ(w.GetItemText(IDC_NEXT), "Next >>");
    EXPECT_EQ(w.StatusText(), "");
    const std::string ini = Folder() + "/FenwitTool.ini";
    // The default passed to the read is empty, so a missing file or key fails the comparison
    // instead of passing unnoticed.
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Factory_Enquiry_PWD", "", ini), "471302");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Factory_Setup_PWD", "", ini), "520617");
    EXPECT_EQ(plat::GetPrivateProfileString("Access", "Module_Key", "", ini), "323739353830");
}

TEST_F(Wizard, NextWithoutAPortOrWithAPortThatDoesNotOpenSaysSo) {
    Window();
    // No port is chosen yet, so this click stops at the first check. The prompts add up over the
    // test, and the list below therefore also proves the order and that each click gives one
    // message.
    ClickNext();
    ChoosePort("COM9"); // nothing behind it
    ClickNext();
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Please select usb port!", "USB Port Don't Open!"}));
    EXPECT_EQ(g_WizardStep, 0);
    EXPECT_FALSE(g_Batch.Running());
}

TEST_F(Wizard, AMalformedIdentityReplyIsADataErrorAndBooksNoLogger) {
    StartLogger();
    // 60 KB, and no "," after "PS:": no passwords can be read from it. (Past the reply bound,
    // 64 KiB, a reply is dropped unread and the command times out.)
    m_logger.ReplaceNextAnswer("#CHEACK1#", "#STC1:654321,001;DC:0;PS:" + std::string(60000, '7') + ";#");
    Window();
    ChoosePort();
    ClickNext();
    // The link answer is untouched and already moves the wizard to step 1. The replaced identity
    // answer is handled after that, so the error shows on step 1 and not on step 0.
    ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 1; })) << Window().StatusText();
    ASSERT_TRUE(ProcessUntil([&] { return !g_Batch.Running() && Window().StatusText() == "Data Error"; }))
        << Window().StatusText();
    // The reply does carry a readable id, 654321, ahead of its bad part. Nothing of it may be
    // kept: a logger is booked whole or not at all.
    EXPECT_TRUE(g_CurrentDevice.deviceId.empty()) << g_CurrentDevice.deviceId;
    EXPECT_TRUE(g_CurrentDevice.setupPassword.empty());
    EXPECT_EQ(g_CurrentProfile, ProfileInvalid);
    EXPECT_NE(m_prompts.Texts().back().find("malformed"), std::string::npos);
    // In a good connection CHEACK3 follows CHEACK1, so its absence shows that the batch was ended
    // and did not go on to its next command.
    const std::vector<std::string> received = m_logger.Received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "HKLNVE#CHEACK3#"), 0)
        << "the connection ends there";
}

TEST_F(Wizard, TheLoggersAnswerToTheLinkShowsTheAddressBookWithItsRow) {
    ReachAddressBook();
    EXPECT_TRUE(Book().isVisible());
    EXPECT_FALSE(CommPage().isVisible());
    const std::vector<std::string> received = m_logger.Received();
    // Stops the test before the indexing below could run past the end. More commands may follow
    // these three, so the size is only a lower bound.
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0], "#TORTU#");
    EXPECT_EQ(received[1], "HKLNVE#CHEACK1#");
    EXPECT_EQ(received[2], "HKLNVE#CHEACK3#");
    CListCtrl* list = Book().List();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), "COM3");
    EXPECT_EQ(list->GetItemText(0, 2), "654321");
    // The shown name counts from one while the profile number counts from zero: this logger has
    // profile 0.
    EXPECT_EQ(list->GetItemText(0, 3), "Profile 1");
    EXPECT_EQ(g_CurrentDevice.deviceId, "654321");
    EXPECT_EQ(g_CurrentDevice.setupPassword, "520617");
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_TRUE(Window().ResultShowsSuccess());
    EXPECT_FALSE(Window().IsItemVisible(IDC_PROGRESS));
}

TEST_F(Wizard, ALinkThatIsNotConfirmedLeavesTheStepAndSaysWhy) {
    StartLogger();
    Window();
    ChoosePort();
    // The values are positional and follow the member order of Faults; a member added or moved
    // there changes what this line means. The last one limits the fault to a single answer.
    m_logger.SetFaults({0, 1, 0, true, "OK:1", false, 1}); // a wrong answer to "#TORTU#"
    ClickNext();
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(g_WizardStep, 0);
    EXPECT_EQ(Window().StatusText(), "Command Fail");
    EXPECT_FALSE(Window().ResultShowsSuccess());

    Silence();
    ClickNext();
    // The ticks below must not start before the command is out and waiting for its answer, or they
    // would not count against it.
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    // Sixty timer calls by hand stand for a minute, so the time-out is reached without waiting for
    // it.
    for (int second = 0; second < 60; ++second)
        Window().OnTimer(IDT_BATCH_TIMEOUT);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Time Out");
    EXPECT_EQ(g_WizardStep, 0);
}

// A logger that answers the link with bytes that never end: the read stops at the reply bound,
// nothing of it is judged or logged but a note, and the batch ends by its time-out as for no
// answer at all.
TEST_F(Wizard, AnEndlessAnswerToTheLinkIsDroppedAtTheBound) {
    StartLogger();
    Window();
    ChoosePort();
    loggersim::SerialLogger::Faults flood;
    flood.garbage = true;
    // The start looks like the beginning of a link answer, so a reader that judged the first bytes
    // would take it for one. The rest is 16 times the bound, 16 x 64 KiB = 1 MiB, far more than
    // one reply may hold.
    flood.garbageBytes = "OK:0" + std::string(16 * MaxSerialReplyBytes, 'x');
    flood.count = 1;
    m_logger.SetFaults(flood);
    ClickNext();
    ASSERT_TRUE(ProcessUntil([&] { return RecvLog().find(ReplyTooLongText) != std::string::npos; }, 20000))
        << RecvLog();
    EXPECT_EQ(Window().RepliesDispatched(), 0);
    EXPECT_EQ(RecvLog().find("xxxxxxxx"), std::string::npos);
    // Dropping the flood does not end the command: it still waits, and only the ticks below finish
    // it.
    ASSERT_TRUE(g_Batch.HeadWaiting());
    Silence();
    for (int second = 0; second < 60; ++second)
        Window().OnTimer(IDT_BATCH_TIMEOUT);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Time Out");
    EXPECT_EQ(g_WizardStep, 0);
}

TEST_F(Wizard, ProfileStepShowsTheLoggersProfileAndResetsTheRequest) {
    ReachAddressBook();
    ClickNext();
    ASSERT_EQ(g_WizardStep, 2);
    EXPECT_EQ(ModelPage().CheckedProfile(), 0);
    // Showing the step checks the logger's own profile but requests nothing, which is a state of
    // its own beside the profile numbers.
    EXPECT_EQ(g_RequestedProfile, ProfileKeep);
    // The radio button ids run on from IDC_PROFILE_1, so the offset is the zero-based profile
    // number.
    ModelPage().ItemAs<QRadioButton>(IDC_PROFILE_1 + 3)->click();
    EXPECT_EQ(g_RequestedProfile, 3);
    ModelPage().ItemAs<QRadioButton>(IDC_PROFILE_1 + 0)->click(); // back to the logger's own
    EXPECT_EQ(g_CurrentProfile, 0);
    EXPECT_EQ(g_RequestedProfile, 0) << "programmed once more, not kept";
    ClickBack();
    ClickNext();
    EXPECT_EQ(g_RequestedProfile, ProfileKeep) << "each showing resets the request";
    EXPECT_EQ(ModelPage().CheckedProfile(), 0);
}

TEST_F(Wizard, ANewProfileIsProgrammedAndThenTheModuleIsRead) {
    ReachAddressBook();
    ClickNext();
    ModelPage().ItemAs<QRadioButton>(IDC_PROFILE_1 + 2)->click();
    // Forgets the commands of the connection, so that index 0 below is the first command of the
    // programming.
    m_logger.ClearReceived();
    ClickNext();
    // The step changes before the batch is over, so the end of the batch needs a wait of its own
    // before the received commands are complete.
    ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 3; }, 60000)) << Window().StatusText();
    ASSERT_TRUE(WaitBatchEnd(60000));
    EXPECT_EQ(m_logger.Profile(), 2);
    const std::vector<std::string> received = m_logger.Received();
    ASSERT_GE(received.size(), 9u);
    EXPECT_EQ(received[0], "QWBTRF#AD01:01,0,20.00,0.000,0002,10.00,5.000#");
    EXPECT_EQ(received[1], "QWBTRF#AD02:04,0,20.00,0.000,0002,10.00,5.000#");
    EXPECT_EQ(received[2], "QWBTRF#AD03:05,0,20.00,0.000,0002,10.00,5.000#");
    EXPECT_EQ(received[3], "QWBTRF#AD04:03,0,20.00,0.000,0002,10.00,5.000#");
    // The settings take indexes 0 to 7, and the switch to the module comes only after the last of
    // them. What follows the switch is AT commands, ending with the time-out query.
    EXPECT_EQ(received[7], "QWBTRF#DI04:0#");
    EXPECT_EQ(received[8], "#TOWIF#");
    EXPECT_EQ(received.back(), "AT+TCPTO\r\n");
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_TRUE(Window().NetworkPage()->isVisible());
}

TEST_F(Wizard, TheWholeWayToTheDevicePagesAndBack) {
    ReachDevicePages();
    EXPECT_TRUE(Pages().isVisible());
    EXPECT_EQ(Window().GetItemText(IDC_NEXT), "Finish");
    // The step before had switched the link to the module; the pages talk to the logger, so the
    // link must be back by now.
    EXPECT_EQ(m_logger.CurrentLink(), loggersim::SerialLogger::Link::Logger);
    // Entering the pages queries the first tab.
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.Id() == BATCH_QUERY_SETUP && !g_Batch.Running(); }));

    ClickBack();
    // Going back to the module step runs a batch too, hence the long wait for both the step and
    // the end of the batch.
    ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 3 && !g_Batch.Running(); }, 60000));
    EXPECT_EQ(Window().GetItemText(IDC_NEXT), "Next >>");
    EXPECT_FALSE(Pages().isVisible());
    EXPECT_TRUE(Window().NetworkPage()->isVisible());
    ClickBack();
    ASSERT_TRUE(ProcessUntil([] { return g_WizardStep == 2 && !g_Batch.Running(); }));
    EXPECT_TRUE(ModelPage().isVisible());
    EXPECT_EQ(m_logger.CurrentLink(), loggersim::SerialLogger::Link::Logger);
}

TEST_F(Wizard, FinishClosesThePortAndStartsOver) {
    ReachDevicePages();
    ASSERT_TRUE(WaitBatchEnd());
    // The query of the first tab starts only after the pages show, so the wait before this one can
    // end too early. A click during that query would be refused.
    ProcessUntil([] { return g_Batch.Id() == BATCH_QUERY_SETUP && !g_Batch.Running(); });
    ClickNext();
    EXPECT_EQ(g_WizardStep, 0);
    EXPECT_FALSE(Window().Comm().PortOpen());
    EXPECT_TRUE(CommPage().isVisible());
    EXPECT_EQ(Window().GetItemText(IDC_NEXT), "Next >>");
    EXPECT_TRUE(g_SelectedPort.empty());
    EXPECT_TRUE(g_CurrentDevice.deviceId.empty());
    // The chosen port was forgotten with the rest, so "Next" asks for one again instead of
    // connecting.
    ClickNext();
    EXPECT_EQ(m_prompts.Texts().back(), "Please select usb port!");
}

TEST_F(Wizard, TheButtonsWaitWhileABatchRunsAndTheCloseBoxOnlyWorksOnTheFirstStep) {
    ReachAddressBook();
    // Cleared before the first close, so the list of exactly three messages below also proves that
    // closing on a later step is refused without a word.
    m_prompts.Clear();
    Window().close(); // not on the first step
    EXPECT_TRUE(Window().IsRunning());
    // Holds back the link's answer of the next connection, so that the two clicks and the close
    // below fall into a running batch.
    SlowNextAnswer(400);
    ClickBack();
    ASSERT_EQ(g_WizardStep, 0);
    ChoosePort();
    ClickNext();
    ASSERT_TRUE(g_Batch.Running());
    ClickNext();
    ClickBack();
    Window().close();
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>(3, "Command Running...")));
    EXPECT_TRUE(Window().IsRunning());
    ASSERT_TRUE(WaitBatchEnd());
    ASSERT_EQ(g_WizardStep, 1);
    ClickBack();
    Window().close();
    EXPECT_FALSE(Window().IsRunning());
}

TEST_F(Wizard, EscapeDoesNotEndTheProgramDuringABatch) {
    ReachAddressBook();
    QTest::keyClick(&Window(), Qt::Key_Escape);
    EXPECT_TRUE(Window().IsRunning());
    // The page is a window of its own inside the main one; a key that closed it would leave the
    // wizard with an empty step.
    QTest::keyClick(&Book(), Qt::Key_Escape); // a page swallows it
    QTest::keyClick(&Book(), Qt::Key_Return);
    EXPECT_TRUE(Window().IsRunning());
    EXPECT_TRUE(Book().isVisible());
}

TEST_F(Wizard, TheNetworkConnectionTypeHasNoWayThroughTheWizard) {
    Window();
    // Called directly because the button is hidden on this page. With this type even a chosen port
    // leads nowhere: no step, no message and no batch.
    CommPage().OnBnClickedEthernet();
    ChoosePort();
    ClickNext();
    ClickBack();
    EXPECT_EQ(g_WizardStep, 0);
    EXPECT_TRUE(m_prompts.Texts().empty());
    EXPECT_FALSE(g_Batch.Running());
}

TEST_F(Wizard, OneInstanceOnlyAndTheAboutBox) {
    {
        // The lock lives until the end of this block, so it is held while the second start is
        // tried and free again afterwards.
        plat::InstanceLock other("FenwitTool"); // in the test's own lock folder
        ASSERT_FALSE(other.AlreadyRunning());
        CKelvaro_SetupApp app;
        EXPECT_FALSE(app.InitInstance());
    }
    // The text names the running copy: its process and its program folder.
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"FenwitTool is running\n\nThe running copy is process " +
                                       std::to_string(getpid()) + ", program folder " + Folder() + "."});

    std::string version;
    // The script has to be queued before the box opens, because the call that opens it returns
    // only when the box is closed. The version is read in here while the box still exists.
    m_prompts.modalScripts.push_back([&](plat::Dialog& about) {
        version = about.GetItemText(plat::AboutBox::IDC_VERSION_TEXT);
        about.Fire(plat::IDOK);
    });
    Window().OnSysCommand(IDM_ABOUTBOX);
    EXPECT_EQ(version, "FenwitTool Version 1.0.2");
}
