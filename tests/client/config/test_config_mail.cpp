// The e-mail area of the configuration page: the account checks in their order, Save, the
// recipient enables, the three Test buttons on their thread, and the alarm e-mail thread
// draining AlarmMailQueue (a fake sender where no mail server is needed; the loopback SMTP
// server of the mail tests where one is).
#include "ConfigTestSupport.h"

#include "client/mail/CMailSender.h"
#include "platform/mail/SmtpTestServer.h"
#include "platform/net/TcpListener.h"
#include "support/RefusedPort.h"
#include "support/Wait.h"

#include <QComboBox>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using configtest::ConfigPageTest;
using P = CCDirectModeConfigDlg;

class MailPage : public ConfigPageTest {
protected:
    // The defaults pass every account check, so a test overrides just the part it is about. Typing
    // changes the controls only; nothing reaches g_MailSettings or the file until Save is clicked.
    void FillAccount(const std::string& address = "alarm@plant.test", const std::string& server = "127.0.0.1",
                     const std::string& port = "25", const std::string& password = "s3cret pass",
                     int method = 1) {
        Type(P::IDC_SENDER_ADDRESS, address);
        Type(P::IDC_MAIL_SERVER, server);
        Type(P::IDC_MAIL_PORT, port);
        Type(P::IDC_MAIL_PASSWORD, password);
        Page().ItemAs<QComboBox>(P::IDC_MAIL_METHOD)->setCurrentIndex(method);
    }
    std::string Result() { return Text(P::IDC_MAIL_RESULT); }
    // Returns a copy, so the caller can compare fields after With() has ended while the page goes
    // on using the shared settings.
    MailSettings Stored() {
        return g_MailSettings.With([](const MailSettings& s) { return s; });
    }
    // Reads as empty when nothing has been saved, which the failing account cases rely on.
    std::string MailFile() { return configtest::ReadFile(m_folder.File("EmailPara.ini")); }
    // Tests and the page's alarm thread work on the same queue, so both helpers reach it through
    // With(). Being static, they can also be called from writer threads that hold no fixture.
    static void Queue(const std::string& text) {
        AlarmMailQueue.With([&](std::deque<std::string>& q) { q.push_back(text); });
    }
    static std::size_t Queued() {
        return AlarmMailQueue.With([](std::deque<std::string>& q) { return q.size(); });
    }
    // Writes a complete account with recipient 1 enabled straight into the shared settings,
    // bypassing the page, its checks and the file. It sets the enable flag to 1 each time, so a
    // test that wants it off must clear it afterwards.
    static void EnableAlarmAccount(const std::string& port = "25") {
        g_MailSettings.With([&](MailSettings& s) {
            s.Address = "sender@mail.test";
            s.Server = "127.0.0.1";
            s.Port = port;
            s.PW = "s3cret pass";
            s.AUTH = "Authentication Login";
            s.Adress1 = "one@mail.test";
            s.Adress1Enable = 1;
        });
    }
};

// ---------------------------------------------------------------- account checks

struct AccountCase {
    const char* label;
    const char* address;
    const char* server;
    const char* port;
    const char* password;
    int method; // -1: none chosen
    // Text expected in the result box; empty marks the case where all checks pass, and the test
    // picks its branch by that.
    const char* result;
};

class AccountChecks : public MailPage, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountChecks, SaveShowsTheFirstFailingCheck) {
    const AccountCase& c = GetParam();
    Page();
    FillAccount(c.address, c.server, c.port, c.password, c.method);
    Click(P::IDC_MAIL_SAVE);
    EXPECT_EQ(Result(), c.result);
    const MailSettings stored = Stored();
    if (*c.result == '\0') {
        EXPECT_EQ(stored.Address, c.address);
        EXPECT_EQ(stored.PW, c.password);
        EXPECT_EQ(stored.AUTH, "Authentication Login");
        const std::string file = MailFile();
        EXPECT_NE(file.find(std::string("Address=") + c.address), std::string::npos) << file;
        // Sealed in the file: the value opens to what was typed, and the typed text is nowhere
        // else. The sealed text is random, so the password is looked for outside it only.
        const std::size_t pw = file.find("\r\nPW=");
        ASSERT_NE(pw, std::string::npos) << file;
        // The search string "\r\nPW=" is 5 characters long: two for the line break, three for the
        // key and its equals sign. The value starts right after it and runs to the next line
        // break. Searching with the line break included ties the match to the start of a line.
        const std::size_t valueAt = pw + 5;
        const std::string sealed = file.substr(valueAt, file.find("\r\n", valueAt) - valueAt);
        EXPECT_TRUE(plat::IsSealed(sealed)) << sealed;
        std::string opened;
        EXPECT_TRUE(plat::UnsealSecret(sealed, opened));
        EXPECT_EQ(opened, c.password);
        // The sealed value is cut from a copy of the file, so a short password such as "pw" that
        // happens to occur within the random text cannot fail the search.
        std::string rest = file;
        rest.erase(valueAt, sealed.size());
        EXPECT_EQ(rest.find(c.password), std::string::npos) << "the password is sealed in the file";
    } else {
        // A failing check must leave no trace: neither the shared settings nor the file may
        // change.
        EXPECT_EQ(stored.Address, "");
        EXPECT_TRUE(MailFile().empty());
    }
}

// Each row fills in what the earlier checks want and leaves the later fields empty, which pins the
// order. DotBeforeAt shows how loose the address check is: "a.b@c" has an '@' and a '.', their
// order is not looked at, so the first complaint is about the server. The messages are compared
// exactly, including the double space in the method text.
INSTANTIATE_TEST_SUITE_P(
    Order, AccountChecks,
    ::testing::Values(
        AccountCase{"EmptyAddress", "", "", "", "", -1, "Email Address is empty ."},
        AccountCase{"NoAt", "alarm.plant.test", "", "", "", -1, "Email Address Format is error ."},
        AccountCase{"NoDot", "alarm@planttest", "", "", "", -1, "Email Address Format is error ."},
        AccountCase{"DotBeforeAt", "a.b@c", "", "", "", -1, "Email Server is empty ."},
        AccountCase{"EmptyPort", "a@b.c", "mail", "", "", -1, "Email Server Port is empty ."},
        AccountCase{"EmptyPassword", "a@b.c", "mail", "25", "", -1, "Email Password is empty ."},
        AccountCase{"NoMethod", "a@b.c", "mail", "25", "pw", -1, "Smtp Method  is empty ."},
        AccountCase{"Complete", "a@b.c", "mail", "25", "pw", 1, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MailPage, FieldsShowTheStoredAccount) {
    // The settings are stored before Page() creates the page, since the fields are filled from
    // them at that point.
    g_MailSettings.With([](MailSettings& s) {
        s.Address = "x@y.z";
        s.AUTH = "Plain Login";
        s.Adress2 = "two@y.z";
        s.Adress2Enable = 1;
    });
    Page();
    EXPECT_EQ(Text(P::IDC_SENDER_ADDRESS), "x@y.z");
    EXPECT_EQ(Text(P::IDC_MAIL_METHOD), "Plain Login");
    EXPECT_EQ(Text(P::IDC_RECIPIENT2), "two@y.z");
    // Recipient 1 was never enabled, so the two boxes together show that each follows its own
    // flag.
    EXPECT_FALSE(Page().IsChecked(P::IDC_RECIPIENT1_ENABLE));
    EXPECT_TRUE(Page().IsChecked(P::IDC_RECIPIENT2_ENABLE));
}

TEST_F(MailPage, RecipientEnableIsStoredAtOnce) {
    Page();
    // The box is ticked first and the click then makes the page store that state as the number 1.
    // Save is not clicked, so the file line below comes from the check box alone.
    Page().SetChecked(P::IDC_RECIPIENT3_ENABLE, true);
    Click(P::IDC_RECIPIENT3_ENABLE);
    EXPECT_EQ(Stored().Adress3Enable, 1);
    EXPECT_NE(MailFile().find("Adress3Enable=1"), std::string::npos);
}

// ---------------------------------------------------------------- Test buttons

struct RecipientCase {
    const char* label;
    int button;
    // The edit field must belong to the same recipient as the button, because the messages carry
    // that recipient's number.
    int edit;
    const char* text;
    const char* result;
};

class RecipientChecks : public MailPage, public ::testing::WithParamInterface<RecipientCase> {};

// The account is typed but never saved, and still the complaint is about the recipient. So the
// recipient is checked before the stored account, and a refused test starts no thread.
TEST_P(RecipientChecks, TestNeedsAWellFormedRecipient) {
    const RecipientCase& c = GetParam();
    Page();
    FillAccount();
    Type(c.edit, c.text);
    Click(c.button);
    EXPECT_EQ(Result(), c.result);
    EXPECT_FALSE(Page().TestMailBusy());
}

INSTANTIATE_TEST_SUITE_P(Recipients, RecipientChecks,
                         ::testing::Values(RecipientCase{"OneEmpty", P::IDC_MAIL_TEST1, P::IDC_RECIPIENT1, "",
                                                         "Email Address 1 is empty ."},
                                           RecipientCase{"OneNoAt", P::IDC_MAIL_TEST1, P::IDC_RECIPIENT1,
                                                         "ops.plant", "Email Address 1 Format is error ."},
                                           RecipientCase{"TwoEmpty", P::IDC_MAIL_TEST2, P::IDC_RECIPIENT2, "",
                                                         "Email Address 2 is empty ."},
                                           RecipientCase{"ThreeNoDot", P::IDC_MAIL_TEST3, P::IDC_RECIPIENT3,
                                                         "ops@plant", "Email Address 3 Format is error ."}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MailPage, TestRunsOnTheLastAccountThatPassedASave) {
    Page();
    // With a valid recipient the next check is reached, and it looks at the stored account, which
    // is still empty.
    Type(P::IDC_RECIPIENT1, "ops@plant.test");
    Click(P::IDC_MAIL_TEST1);
    EXPECT_EQ(Result(), "Email Address is empty ."); // nothing stored yet

    // A loopback port that refuses: the test fails quickly, with the sender's own text.
    RefusedPort closed;
    ASSERT_NE(closed.Port(), 0);
    FillAccount("alarm@plant.test", "127.0.0.1", std::to_string(closed.Port()));
    Click(P::IDC_MAIL_SAVE);
    // This address is typed but not saved. The next test still starts, which shows that it uses
    // the account from the last Save and ignores what the field holds now.
    Type(P::IDC_SENDER_ADDRESS, "broken-address");
    Click(P::IDC_MAIL_TEST1);
    // The click returns while the mail is still being tried on its own thread, so the progress
    // text is seen here and the outcome only after WaitTestMail().
    EXPECT_EQ(Result(), "E-mail is testting ,please wait...");
    // Starting a test also stores the recipient, without a Save.
    EXPECT_EQ(Stored().Adress1, "ops@plant.test");
    ASSERT_TRUE(Page().WaitTestMail(20000));
    // Searching backwards from position 0 succeeds only for a match at the very start, so this is
    // a prefix test. The rest of the text depends on the system's error.
    EXPECT_EQ(Result().rfind("Can't link with mailbox!", 0), 0u) << Result();
    EXPECT_EQ(Stored().Address, "alarm@plant.test");
}

TEST_F(MailPage, ASecondTestWhileOneRunsIsRefused) {
    // A server that takes the connection and never greets keeps the first test busy.
    plat::TcpListener silent;
    ASSERT_EQ(silent.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
    // Set before the click so the running test uses the short timeouts. They must stay long enough
    // for the second click to find the first test busy, and well below the 30000 given to
    // WaitTestMail().
    Page().TestMailSender().SetTimeoutsForTest(3000, 3000);
    FillAccount("alarm@plant.test", "127.0.0.1", std::to_string(silent.LocalPort()));
    Type(P::IDC_RECIPIENT2, "two@plant.test");
    Click(P::IDC_MAIL_TEST2);
    EXPECT_EQ(Result(), "E-mail is testting ,please wait...");
    // An assertion that ends the test, because the second click means nothing if the first test is
    // already over.
    ASSERT_TRUE(Page().TestMailBusy());
    Click(P::IDC_MAIL_TEST2);
    EXPECT_EQ(Result(), "E-mail is testting ,Thread running...");
    ASSERT_TRUE(Page().WaitTestMail(30000));
    EXPECT_FALSE(Page().TestMailBusy());
    EXPECT_EQ(Result().rfind("Can't link with mailbox!", 0), 0u) << Result();
}

TEST_F(MailPage, TestMailReachesALoopbackServer) {
    // The real server needs a Python module that may be absent; the skip leaves the test at once
    // and counts as neither pass nor failure.
    if (!mailtest::HaveAiosmtpd())
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    mailtest::SmtpServer server;
    std::string error;
    ASSERT_TRUE(server.Start({}, error)) << error;
    Page().TestMailSender().SetTimeoutsForTest(5000, 5000);
    FillAccount("sender@mail.test", "127.0.0.1", std::to_string(server.Port()), "s3cret pass", 1);
    Type(P::IDC_RECIPIENT3, "three@mail.test");
    Click(P::IDC_MAIL_TEST3);
    ASSERT_TRUE(Page().WaitTestMail(20000));
    EXPECT_EQ(Result(), "E-mail test successful.");
    const auto messages = server.Messages();
    // The size is asserted before the first message is read, and it also proves that one click
    // sends one mail.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(mailtest::Header(messages[0], "Subject"), "Corvane Test Email");
}

// ---------------------------------------------------------------- alarm e-mail thread

struct RecipientsCase {
    const char* label;
    const char* a1;
    int e1;
    const char* a2;
    int e2;
    const char* a3;
    int e3;
    // Expected recipients, joined with ';' in the order 1, 2, 3; empty when nobody is to be
    // mailed.
    const char* list;
};

class AlarmRecipientList : public ::testing::TestWithParam<RecipientsCase> {};

// AlarmRecipients() works on the settings passed in alone, so this suite needs neither a page nor
// the shared settings.
TEST_P(AlarmRecipientList, EnabledNonEmptyInOrder) {
    const RecipientsCase& c = GetParam();
    MailSettings s;
    s.Adress1 = c.a1;
    s.Adress1Enable = c.e1;
    s.Adress2 = c.a2;
    s.Adress2Enable = c.e2;
    s.Adress3 = c.a3;
    s.Adress3Enable = c.e3;
    EXPECT_EQ(P::AlarmRecipients(s), c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AlarmRecipientList,
    ::testing::Values(RecipientsCase{"OneAlone", "a@x.y", 1, "", 1, "c@x.y", 0, "a@x.y"},
                      RecipientsCase{"OneAndThree", "a@x.y", 1, "b@x.y", 0, "c@x.y", 1, "a@x.y;c@x.y"},
                      RecipientsCase{"ThreeAlone", "", 1, "", 1, "c@x.y", 1, "c@x.y"},
                      RecipientsCase{"AllThree", "a@x.y", 1, "b@x.y", 1, "c@x.y", 1, "a@x.y;b@x.y;c@x.y"},
                      RecipientsCase{"None", "a@x.y", 0, "b@x.y", 0, "", 1, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Records what would have been mailed; fails the first `failures` calls.
struct FakeSender {
    // Guards both vectors, which the page's alarm thread fills while the test reads them.
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::vector<std::string> recipients;
    std::atomic<int> calls{0};
    // A plain int read on the alarm thread, so a test sets it before handing Send() to the page.
    int failures = 0;
    P::AlarmMailSend Send() {
        return
            [this](const MailSettings&, const std::string& to, const std::string& body, std::string& result) {
                // The incremented value is taken in one atomic step and numbers this call. With
                // failures = 1, call 1 fails and call 2 is the first to be recorded.
                const int call = ++calls;
                if (call <= failures) {
                    result = "Can't link with mailbox! Error:111.CString: refused.";
                    // A failed call returns before the vectors are touched, so Sent() counts
                    // successes while calls counts attempts.
                    return false;
                }
                std::lock_guard lock(mutex);
                bodies.push_back(body);
                recipients.push_back(to);
                result = "E-mail sent.";
                return true;
            };
    }
    // Takes the mutex itself, and std::mutex is not recursive. A test must therefore finish its
    // waiting on Sent() before it locks the mutex to look at the bodies.
    std::size_t Sent() {
        std::lock_guard lock(mutex);
        return bodies.size();
    }
};

TEST_F(MailPage, AlarmThreadDrainsTheQueueAgainstConcurrentAppends) {
    EnableAlarmAccount();
    FakeSender fake;
    Page().SetAlarmMailSend(fake.Send());
    // The default pause of one second would be too long here: 300 texts at one per round would
    // take about five minutes, far beyond the limit of the wait below.
    Page().SetAlarmIntervalForTest(1);
    constexpr int kPerWriter = 150;
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([w] {
            for (int i = 0; i < kPerWriter; ++i)
                Queue("Device ID: " + std::to_string(w) + ";\r\nSeq: " + std::to_string(i) + ";\r\n");
        });
    // All texts are queued once both writers are joined; the wait that follows covers only what
    // the alarm thread still has to send.
    for (auto& t : writers)
        t.join();
    ASSERT_TRUE(WaitUntil([&] { return fake.Sent() == 2 * kPerWriter; }, 60000)) << fake.Sent();
    // Nothing may be left behind, so the 300 sent texts are also the whole content of the queue.
    EXPECT_EQ(Queued(), 0u);
    // Each writer's texts left once each, oldest first.
    std::lock_guard lock(fake.mutex);
    // Next sequence number expected from each writer. The two writers may interleave freely, but
    // each one's own texts must arrive in order and without gaps or repeats.
    int next[2] = {0, 0};
    for (const auto& body : fake.bodies) {
        // "Device ID: " has 11 characters, so index 11 is the writer's digit. This holds only
        // while writer numbers have one digit.
        const int w = body[11] - '0';
        // Checked before the value is used as an index into next.
        ASSERT_TRUE(w == 0 || w == 1) << body;
        EXPECT_EQ(body, "Device ID: " + std::to_string(w) + ";\r\nSeq: " + std::to_string(next[w]) + ";\r\n");
        ++next[w];
    }
    EXPECT_EQ(fake.recipients.front(), "one@mail.test");
}

// A failed alarm e-mail waits behind the texts queued after it: the next alarm goes out on the
// next round, and the failed one is tried again afterwards.
TEST_F(MailPage, AFailedAlarmMailDoesNotHoldUpTheNextAndIsTriedAgain) {
    EnableAlarmAccount();
    FakeSender fake;
    fake.failures = 1;
    Page().SetAlarmMailSend(fake.Send());
    // Both texts go in with one With() call, so the second is already waiting when the first one
    // fails.
    AlarmMailQueue.With([](std::deque<std::string>& q) {
        q.push_back("Date/Time: 01-02-2024 10:00:00;\r\nDevice ID: 000012;\r\nA01 High;\r\n");
        q.push_back("second");
    });
    std::vector<std::string> shown;
    Page().SetAlarmIntervalForTest(20);
    // The result box shows only the latest text, so every new non-empty one is collected while
    // polling. Otherwise the failure notice could be gone by the time both mails are out.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string r = Result();
        if (!r.empty() && (shown.empty() || shown.back() != r))
            shown.push_back(r);
        return fake.Sent() == 2;
    }));
    std::lock_guard lock(fake.mutex);
    // Traced through: call 1 tries the dated text and fails, call 2 sends "second", call 3 sends
    // the dated text. The recorded order is therefore the reverse of the queued one.
    EXPECT_EQ(fake.bodies[0], "second") << "the next alarm was not held up";
    EXPECT_EQ(fake.bodies[1].rfind("Date/Time: 01-02-2024 10:00:00;", 0), 0u);
    ASSERT_GE(shown.size(), 1u);
    EXPECT_NE(shown.front().find("try 1 of 3"), std::string::npos) << shown.front();
    EXPECT_EQ(Page().AlarmMailsWaiting(), 0u);
}

TEST_F(MailPage, AnAlarmMailFailingThreeTimesIsDroppedWithItsTextShown) {
    EnableAlarmAccount();
    FakeSender fake;
    // Equal to the number of tries a text gets, so calls 1 to 3 use them all up and call 4, made
    // for a later text, succeeds.
    fake.failures = 3;
    Page().SetAlarmMailSend(fake.Send());
    Queue("Device ID: 000099;\r\nA03 Low;\r\n");
    Page().SetAlarmIntervalForTest(20);
    ASSERT_TRUE(WaitUntil([&] { return Result().find("dropped after 3 tries") != std::string::npos; }));
    // Exactly three, so the text was given up after its last try and not put back.
    EXPECT_EQ(fake.calls.load(), 3);
    // The text was queued with "\r\n" but reads back from the result box with "\n" alone, hence
    // the different line ends here.
    EXPECT_NE(Result().find("Device ID: 000099;\nA03 Low;"), std::string::npos) << Result();
    // A new text after the drop shows that the thread goes on working and that the tries of the
    // lost text are not held against the next one.
    Queue("next alarm");
    ASSERT_TRUE(WaitUntil([&] { return fake.Sent() == 1; }));
    std::lock_guard lock(fake.mutex);
    EXPECT_EQ(fake.bodies[0], "next alarm");
    EXPECT_EQ(Queued(), 0u);
}

// The texts waiting are bounded: beyond the bound the oldest go, and the result box says so.
TEST_F(MailPage, BeyondTheBoundTheOldestAlarmTextsAreDroppedAndTheDropIsShown) {
    EnableAlarmAccount();
    FakeSender fake;
    Page().SetAlarmMailSend(fake.Send());
    constexpr std::size_t kOver = 5;
    // The queue is filled beyond its bound within one With() call, so the alarm thread meets the
    // whole surplus at once.
    AlarmMailQueue.With([](std::deque<std::string>& q) {
        for (std::size_t i = 0; i < P::kAlarmQueueBound + kOver; ++i)
            q.push_back("alarm " + std::to_string(i));
    });
    Page().SetAlarmIntervalForTest(1);
    // The count must be exactly the bound: the surplus of 5 is never sent.
    ASSERT_TRUE(WaitUntil([&] { return fake.Sent() == P::kAlarmQueueBound; }, 60000)) << fake.Sent();
    std::lock_guard lock(fake.mutex);
    // Numbering starts at 0, so with 5 too many "alarm 0" to "alarm 4" are dropped and "alarm 5"
    // is the first to go out. The newest text, numbered bound + 5 - 1, must survive.
    EXPECT_EQ(fake.bodies.front(), "alarm " + std::to_string(kOver));
    EXPECT_EQ(fake.bodies.back(), "alarm " + std::to_string(P::kAlarmQueueBound + kOver - 1));
    EXPECT_NE(Result().find("5 alarm e-mail(s) dropped, the oldest first"), std::string::npos) << Result();
}

// EmailPara.ini sealed for another user: the password is not shown, not used to log in, kept
// in the file through every save until a new one is typed, and the page says why.
TEST_F(MailPage, AStoredPasswordThisUserCannotOpenIsKeptAndMustBeTypedAgain) {
    // Two key files play the two users. The settings are sealed and written under the first key,
    // then the key is switched and the file read back, so the password in it cannot be opened. The
    // page must not be created before this is done, because its first state is what gets checked.
    plat::SetSealKeyFileForTest(m_folder.File("other/seal.key"));
    EnableAlarmAccount();
    WriteMailSettings(m_folder.Path());
    plat::SetSealKeyFileForTest(m_folder.File("key/seal.key"));
    ReadMailSettings(m_folder.Path());
    const std::string before = MailFile();
    // Cuts out the text from the key up to the line break before AUTH, so it depends on AUTH being
    // the next line. Sealed text is random, so an unchanged line means the old value was kept and
    // not sealed anew.
    auto pwLine = [](const std::string& file) {
        return file.substr(file.find("PW="), file.find("\r\nAUTH") - file.find("PW="));
    };

    EXPECT_EQ(Text(P::IDC_MAIL_PASSWORD), "");
    EXPECT_EQ(Result(), P::kUnopenedMailPassword);
    // A check-box click writes the settings file, which is where a password that could not be
    // opened might be replaced by an empty one.
    Click(P::IDC_RECIPIENT2_ENABLE);
    EXPECT_EQ(pwLine(MailFile()), pwLine(before)) << "a check-box click keeps the stored password";

    Type(P::IDC_RECIPIENT1, "one@mail.test");
    // The recipient is valid, so the refusal comes from the unopened password, and no test thread
    // is started.
    Click(P::IDC_MAIL_TEST1);
    EXPECT_EQ(Result(), P::kUnopenedMailPassword);
    EXPECT_FALSE(Page().TestMailBusy());

    FakeSender fake;
    Page().SetAlarmMailSend(fake.Send());
    Queue("alarm while the password is not opened");
    Page().SetAlarmIntervalForTest(20);
    ASSERT_TRUE(WaitUntil([&] { return Result().find("not sent") != std::string::npos; })) << Result();
    // Address, server, port and recipient are all in place, so only the password can have held the
    // sender back.
    EXPECT_EQ(fake.calls.load(), 0) << "no login with a password that did not open";
    EXPECT_EQ(pwLine(MailFile()), pwLine(before));

    // Typed again: stored sealed for this user.
    FillAccount("sender@mail.test", "127.0.0.1", "25", "new pass");
    Click(P::IDC_MAIL_SAVE);
    EXPECT_EQ(Stored().PW, "new pass");
    // The line must change now, because a newly typed password replaces the value that was kept
    // until here.
    EXPECT_NE(pwLine(MailFile()), pwLine(before));
}

TEST_F(MailPage, WithoutRecipientsOrAccountQueuedTextsAreDiscarded) {
    FakeSender fake;
    Page().SetAlarmMailSend(fake.Send());
    g_MailSettings.With([](MailSettings& s) {
        s.Adress1 = "one@mail.test";
        s.Adress1Enable = 0;
    });
    EnableAlarmAccount();
    // Has to follow EnableAlarmAccount(), which sets this flag to 1. The account is now complete
    // but has nobody to send to.
    g_MailSettings.With([](MailSettings& s) { s.Adress1Enable = 0; });
    for (int i = 0; i < 5; ++i)
        Queue("alarm " + std::to_string(i));
    Page().SetAlarmIntervalForTest(5);
    // The queue runs empty although nothing is sent: texts without a recipient are thrown away and
    // do not pile up until one is enabled.
    ASSERT_TRUE(WaitUntil([] { return Queued() == 0; }));
    EXPECT_EQ(fake.calls.load(), 0);

    // The opposite case: a recipient is enabled again, but the account lacks its password. The
    // flag and the password change within one With() call.
    g_MailSettings.With([](MailSettings& s) {
        s.Adress1Enable = 1;
        s.PW.clear();
    });
    Queue("no password");
    ASSERT_TRUE(WaitUntil([] { return Queued() == 0; }));
    EXPECT_EQ(fake.calls.load(), 0);
}

TEST_F(MailPage, DestroyingThePageStopsTheAlarmThread) {
    Page();
    // Creating the page is enough to start the thread; no test has to do it.
    EXPECT_TRUE(Page().AlarmThreadRunning());
    // The default pause is one second; the stop wakes it at once.
    Page().StopAlarmThread();
    EXPECT_FALSE(Page().AlarmThreadRunning());
    // With a complete account and a waiting text, a thread that still ran would have work to do.
    // The text left in the queue at the end shows that none did.
    EnableAlarmAccount();
    Queue("after the stop");
    // The page is destroyed after its thread was already stopped, so its destructor must cope with
    // having nothing left to stop.
    m_page.reset();
    EXPECT_EQ(Queued(), 1u);
}

TEST_F(MailPage, AlarmMailReachesALoopbackServerWithTheTextInTheBodyOnly) {
    if (!mailtest::HaveAiosmtpd())
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    mailtest::SmtpServer server;
    std::string error;
    ASSERT_TRUE(server.Start({}, error)) << error;
    // No sender is replaced in this test, so the mail takes the real path and the account must
    // point to the port the server was given.
    EnableAlarmAccount(std::to_string(server.Port()));
    g_MailSettings.With([](MailSettings& s) {
        s.Adress3 = "three@mail.test";
        s.Adress3Enable = 1;
    });
    Page().SetAlarmIntervalForTest(20);
    Queue("Date/Time: 01-02-2024 10:00:00;\r\nDevice ID: 000012;\r\nDevice Name: Boiler;\r\nA01 High;\r\n");
    // Both conditions are needed: the text leaves the queue before its mail has arrived, so an
    // empty queue alone does not mean that the server has it.
    ASSERT_TRUE(WaitUntil([&] { return Queued() == 0 && !server.Messages().empty(); }, 30000));
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(mailtest::Header(messages[0], "Subject"), "Corvane Alarm Email");
    // One mail goes to both enabled recipients, not one mail each. Recipient 2 is not enabled, so
    // the list holds the first and third address in that order.
    const QJsonArray to = messages[0].value("rcpt_tos").toArray();
    ASSERT_EQ(to.size(), 2);
    EXPECT_EQ(to.at(0).toString().toStdString(), "one@mail.test");
    EXPECT_EQ(to.at(1).toString().toStdString(), "three@mail.test");
    // The data of all parts is joined before searching, so the check does not depend on which part
    // carries the alarm text.
    std::string bodies;
    for (const auto& part : messages[0].value("parts").toArray())
        bodies += mailtest::Bytes(part.toObject().value("data"));
    EXPECT_NE(bodies.find("Device Name: Boiler;"), std::string::npos) << bodies;
    // The alarm text is in the body, nowhere in the headers.
    for (const auto& entry : messages[0].value("headers").toArray())
        EXPECT_EQ(entry.toArray().at(1).toString().indexOf(QStringLiteral("000012")), -1);
    // A sent alarm mail leaves the result box empty, unlike a Test button, which reports its
    // success there.
    EXPECT_EQ(Result(), "");
}

} // namespace
