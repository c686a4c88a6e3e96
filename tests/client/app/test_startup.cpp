/*
 * Runs the login dialog under scripted prompts to check the images it highlights, the choices it
 * stores and what ends it, then checks with a forked process that the application does not start
 * while another process holds the instance lock. A dialog test sets the fields, queues a script in
 * modalScripts and calls DoModal, so expectations in the script see the running dialog and those
 * after DoModal see its outcome. The fields are therefore both the input and the output of a run.
 * The startup test puts a counter in place of the main window to tell whether InitInstance got
 * that far.
 */
#include "client/app/CDatalogClientApp.h"
#include "client/app/CLoginDlg.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ProgramFolder.h"

#include <QCheckBox>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using plat::IDCANCEL;
using plat::IDOK;

namespace {

// The two fields set before DoModal, then the image number expected on each of the five controls.
// In the table a chosen profile shows its plain number plus 3: profile 0 gives 376, 374, 375 and
// profile 1 gives 373, 377, 375.
struct ImageCase {
    int linkMode, pageProfile;
    int active, passive, p1, p2, p3;
};

class LoginImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(LoginImages, HighlightFollowsTheChoicesPassedIn) {
    const ImageCase c = GetParam();
    plat::ScriptedPrompts prompts;
    CLoginDlg dlg;
    dlg.LinkMode = c.linkMode;
    dlg.PageProfile = c.pageProfile;
    // The images are read in the script, while the dialog runs. The lambda holds references to dlg
    // and c, so both must outlive DoModal.
    prompts.modalScripts.push_back([&](plat::Dialog&) {
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_ACTIVE_MODE), c.active);
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_PASSIVE_MODE), c.passive);
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_PROFILE_1), c.p1);
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_PROFILE_2), c.p2);
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_PROFILE_3), c.p3);
    });
    dlg.DoModal();
}

INSTANTIATE_TEST_SUITE_P(Table, LoginImages,
                         ::testing::Values(ImageCase{0, 2, 379, 382, 373, 374, 378},
                                           ImageCase{1, 0, 380, 381, 376, 374, 375},
                                           ImageCase{1, 1, 380, 381, 373, 377, 375},
                                           // Out of range: nothing is highlighted (0 = never set).
                                           ImageCase{7, 5, 0, 0, 0, 0, 0}));

TEST(LoginDialog, ChoicesAreStoredInTheFieldsOnOk) {
    plat::ScriptedPrompts prompts;
    CLoginDlg dlg;
    dlg.LinkMode = 0;
    dlg.PageProfile = 2;
    // No click below touches RunMode, so the 1 must come back unchanged after OK.
    dlg.RunMode = 1;
    prompts.modalScripts.push_back([&](plat::Dialog& d) {
        // This click must turn LinkMode from 0 into 1, which swaps the image on this control from
        // 379 to 380.
        QTest::mouseClick(d.Item(CLoginDlg::IDC_ACTIVE_MODE), Qt::LeftButton);
        // The profile stays highlighted when the link mode changes.
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_ACTIVE_MODE), 380);
        EXPECT_EQ(dlg.ShownImage(CLoginDlg::IDC_PROFILE_3), 378);
        QTest::mouseClick(d.Item(CLoginDlg::IDC_PROFILE_2), Qt::LeftButton);
        QTest::mouseClick(d.Item(CLoginDlg::IDC_AUTO_RUN), Qt::LeftButton);
        QTest::mouseClick(d.Item(IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.LinkMode, 1);
    // Profiles count from zero: the click on IDC_PROFILE_2 replaces the 2 set above with 1.
    EXPECT_EQ(dlg.PageProfile, 1);
    EXPECT_EQ(dlg.AutoLogin, 1);
    EXPECT_EQ(dlg.RunMode, 1);
}

TEST(LoginDialog, AnOutOfRangeProfileComesBackUnchanged) {
    plat::ScriptedPrompts prompts;
    CLoginDlg dlg;
    dlg.PageProfile = 5;
    // OK is fired without a click on a profile, so nothing in the run gives the dialog a valid
    // choice to store over the 5.
    prompts.modalScripts.push_back([](plat::Dialog& d) { d.Fire(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.PageProfile, 5);
}

TEST(LoginDialog, TitleButtonClosesOnlyWhenReleasedOverIt) {
    plat::ScriptedPrompts prompts;
    // This value is neither IDOK nor IDCANCEL, so a run that ends with it cannot pass for a
    // cancelled one.
    prompts.unendedResult = -1;
    CLoginDlg dlg;
    prompts.modalScripts.push_back([&](plat::Dialog& d) {
        QPoint on = dlg.TitleButton().Rect(d.width()).center();
        QPoint off(20, dlg.CaptionHeight() + 40);
        QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, on);
        QTest::mouseMove(&d, off);
        QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, off);
        // A close that was only queued gets its turn here. Without this the dialog could still
        // count as running merely because the check came too early.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.IsRunning());
        QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, on);
        QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, on);
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(LoginDialog, EscapeCancels) {
    plat::ScriptedPrompts prompts;
    prompts.unendedResult = -1;
    CLoginDlg dlg;
    prompts.modalScripts.push_back([](plat::Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The dialog object is reused for every run: each run starts as a new window would, whatever
// the last one left behind.
TEST(LoginDialog, ARerunStartsAsANewWindow) {
    plat::ScriptedPrompts prompts;
    prompts.unendedResult = -1;
    CLoginDlg dlg;
    dlg.LinkMode = 0;
    dlg.PageProfile = 1;
    prompts.modalScripts.push_back([&](plat::Dialog& d) {
        ASSERT_EQ(dlg.ShownImage(CLoginDlg::IDC_PROFILE_2), 377);
        // Left with the title button held down.
        QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, dlg.TitleButton().Rect(d.width()).center());
        ASSERT_TRUE(dlg.TitleButton().Pressed());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    // Released between the runs, so that IsCreated being true in the second script shows that the
    // new run made the button again.
    dlg.ReleaseTitleButton();
    EXPECT_FALSE(dlg.TitleButton().IsCreated());

    // Both values are out of range, so the second run has nothing to highlight, and an image such
    // as 377 could only be left over from the first.
    dlg.LinkMode = 7;
    dlg.PageProfile = 5;
    prompts.modalScripts.push_back([&](plat::Dialog& d) {
        for (int id : {CLoginDlg::IDC_ACTIVE_MODE, CLoginDlg::IDC_PASSIVE_MODE, CLoginDlg::IDC_PROFILE_1,
                       CLoginDlg::IDC_PROFILE_2, CLoginDlg::IDC_PROFILE_3})
            EXPECT_EQ(dlg.ShownImage(id), 0) << id;
        EXPECT_TRUE(dlg.TitleButton().IsCreated());
        EXPECT_EQ(dlg.TitleButton().State(), 0);
        EXPECT_FALSE(dlg.TitleButton().Pressed());
        // A release over the button without a press of this run closes nothing.
        QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, dlg.TitleButton().Rect(d.width()).center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.IsRunning());
        d.Fire(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.PageProfile, 5);
}

// The single-instance rule across real processes: a child holds the lock, then dies by SIGKILL.
TEST(Startup, SecondInstanceIsRefusedUntilTheFirstDies) {
    ProgramFolder program; // the lock lives in it, so a running Corvane does not matter
    // The child reports through this pipe whether it got the lock: 'y' if it did, 'n' if another
    // holder was found.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        plat::InstanceLock lock("Corvane");
        char c = lock.AlreadyRunning() ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        // The child keeps the lock object alive by sleeping here. It must not return into the test
        // runner it inherited from the parent, hence _exit after the pause.
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried for the lock, so InitInstance below cannot get there first.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    plat::ScriptedPrompts prompts;
    int mainRuns = 0;
    CDatalogClientApp app;
    app.runMainWindow = [&] { return ++mainRuns; };
    // InitInstance returns 0 for a refused start as well as for a normal one, so only the counter
    // and the message tell the two apart.
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(mainRuns, 0);
    // The message names the running copy, so the person knows which one to look for.
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Corvane is running\n\nThe running copy is process " +
                                       std::to_string(child) + ", program folder " + program.Path() + "."});

    // SIGKILL cannot be caught, so no destructor in the child gets to release the lock.
    kill(child, SIGKILL);
    // Waits until the child is really gone. Otherwise the second InitInstance could still meet its
    // lock.
    waitpid(child, nullptr, 0);
    prompts.Clear();
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(mainRuns, 1);
    EXPECT_TRUE(prompts.Texts().empty());
}

} // namespace

namespace {
// Renders the dialog to a PNG under the build folder, for a person to look at.
TEST(LoginDialog, Screenshot) {
    plat::ScriptedPrompts prompts;
    CLoginDlg dlg;
    dlg.LinkMode = 0;
    dlg.PageProfile = 1;
    dlg.AutoLogin = 1;
    prompts.modalScripts.push_back([&](plat::Dialog& d) {
        // The picture is taken inside the script, while the dialog is running with the choices set
        // above.
        QImage shot = d.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QString::fromUtf8(CORVANE_BIN_DIR) + "/../screenshots-login.png");
    });
    dlg.DoModal();
}
} // namespace
