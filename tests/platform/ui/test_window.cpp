/*
 * Exercises the window layer from the outside: messages between threads, timers, dialogs, controls
 * looked up by id, and message boxes. The test body runs on the UI thread, so nothing queued for
 * that thread is handled until the test runs events through ProcessUntil, WaitPumping or
 * processEvents. Worker threads stand for background code, and atomics carry their results back.
 * Where a person would have to answer, a ScriptedPrompts object supplies the answer or drives the
 * dialog. It is created before the dialog or box that needs it.
 */
#include "platform/ui/MessagePort.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace plat;

namespace {
constexpr unsigned WM_TEST = WM_USER + 7;

// Returns silently when the time is up, so the expectations after the call have to notice that the
// condition was not met. Each pass handles pending events for at most about 5 ms before the
// condition is looked at again.
void ProcessUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

TEST(Messages, SendFromWorkerRunsOnUiThreadAndWaits) {
    Window w;
    std::thread::id handlerThread;
    w.OnMessage(WM_TEST, [&](WPARAM wp, LPARAM lp) -> LRESULT {
        handlerThread = std::this_thread::get_id();
        return static_cast<LRESULT>(wp + lp);
    });
    // -1 means "not answered yet"; the handler's answer is 40 + 2 = 42, so the two cannot be
    // confused.
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = w.SendMessage(WM_TEST, 40, 2); });
    // Events must run before the join: the worker waits inside SendMessage for this thread, and
    // joining first would leave each waiting for the other.
    ProcessUntil([&] { return result != -1; });
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(Messages, SendOnUiThreadRunsAtOnce) {
    Window w;
    int calls = 0;
    w.OnMessage(WM_TEST, [&](WPARAM, LPARAM) -> LRESULT { return ++calls; });
    // No events are run here, so the handler has to be called inside SendMessage itself; its
    // answer is the count after the first call, 1.
    EXPECT_EQ(w.SendMessage(WM_TEST), 1);
    EXPECT_EQ(calls, 1);
}

TEST(Messages, ClosingTheWindowReleasesABlockedSender) {
    auto* w = new Window;
    bool handled = false;
    w->OnMessage(WM_TEST, [&](WPARAM, LPARAM) -> LRESULT {
        handled = true;
        return 5;
    });
    // The worker is given the port and not the window. Its shared ownership keeps the port usable
    // after the window is deleted.
    std::shared_ptr<MessagePort> port = w->Port();
    std::atomic<bool> started{false}, finished{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] {
        started = true;
        result = port->Send(WM_TEST, 0, 0);
        finished = true;
    });
    while (!started)
        std::this_thread::yield();
    // The flag is set just before Send, so seeing it does not prove that the worker is waiting
    // yet; the pause gives it time to get there. Should it come later still, the port of a dead
    // window also answers 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    delete w; // before the UI thread ever ran the request
    worker.join();
    EXPECT_TRUE(finished);
    // 0 is the answer of a released request; 5 would mean that the handler had run.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(handled);
    // Later calls on the dead window's port return at once.
    EXPECT_EQ(port->Send(WM_TEST, 0, 0), 0);
    EXPECT_FALSE(port->Post(WM_TEST, 0, 0));
}

TEST(Messages, WaitPumpingLetsAJoinedWorkerFinishItsSend) {
    Window w;
    w.OnMessage(WM_TEST, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        w.SendMessage(WM_TEST);
        done = true;
    });
    // No event loop runs here: only the pump can serve the worker.
    EXPECT_TRUE(WaitPumping([&] { return done.load(); }, 5000));
    // The flag is set only after SendMessage has returned, so the join has nothing left to wait
    // for.
    worker.join();
}

TEST(Messages, PostQueuesInOrder) {
    Window w;
    std::vector<int> seen;
    w.OnMessage(WM_TEST, [&](WPARAM wp, LPARAM) -> LRESULT {
        seen.push_back(static_cast<int>(wp));
        return 0;
    });
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            w.PostMessage(WM_TEST, i, 0);
    });
    // Joining before any event has run works only because PostMessage does not wait. The empty
    // list then shows that no handler ran on the worker's thread.
    worker.join();
    EXPECT_TRUE(seen.empty());
    ProcessUntil([&] { return seen.size() == 3; });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

class TimerWindow : public Window {
public:
    std::vector<unsigned> ticks;
    // Stops the timer from inside its own third tick, so exactly three entries are expected even
    // though the waiting loop would accept more.
    void OnTimer(unsigned id) override {
        ticks.push_back(id);
        if (ticks.size() == 3)
            KillTimer(id);
    }
};

TEST(Timers, TickByIdUntilKilled) {
    TimerWindow w;
    w.SetTimer(8, 5);
    EXPECT_TRUE(w.HasTimer(8));
    ProcessUntil([&] { return w.ticks.size() >= 3; });
    EXPECT_EQ(w.ticks, (std::vector<unsigned>{8, 8, 8}));
    EXPECT_FALSE(w.HasTimer(8));
}

class SampleDialog : public Dialog {
public:
    int inits = 0;
    SampleDialog() {
        AddControl(1, new QPushButton("OK"));
        AddControl(2, new QPushButton("Cancel"));
        AddControl(1045, new QCheckBox("Auto Run"));
        AddControl(1001, new QLineEdit);
        OnCommand(1, [this] { OnOK(); });
        OnCommand(2, [this] { OnCancel(); });
    }
    // Runs at the start of each DoModal, before the script, so a text typed in an earlier run is
    // replaced by "initial".
    bool OnInitDialog() override {
        ++inits;
        SetItemText(1001, "initial");
        return true;
    }
};

TEST(Dialogs, ModalRunIsScriptedThroughThePromptService) {
    ScriptedPrompts prompts;
    SampleDialog dlg;
    // The script runs inside DoModal. Firing command 1 calls OnOK, which ends the run with IDOK.
    // Only one script is queued, so the second DoModal below finds none.
    prompts.modalScripts.push_back([](Dialog& d) {
        EXPECT_EQ(d.GetItemText(1001), "initial");
        d.SetItemText(1001, "typed");
        QTest::mouseClick(d.ItemAs<QCheckBox>(1045), Qt::LeftButton);
        d.Fire(1);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.IsChecked(1045));
    EXPECT_EQ(dlg.GetItemText(1001), "typed");
    // Each run initialises again; an unended run ends with the default result.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.inits, 2);
}

TEST(Dialogs, EnterIsOkAndEscapeIsCancel) {
    struct Case {
        Qt::Key key;
        int expected;
    };
    for (Case c : {Case{Qt::Key_Return, IDOK}, Case{Qt::Key_Escape, IDCANCEL}}) {
        ScriptedPrompts prompts;
        SampleDialog dlg;
        // The default for an unended run is IDCANCEL, which would let Escape pass even if it did
        // nothing; -1 tells the two apart.
        prompts.unendedResult = -1;
        prompts.modalScripts.push_back([&](Dialog& d) { QTest::keyClick(&d, c.key); });
        EXPECT_EQ(dlg.DoModal(), c.expected);
    }
}

TEST(Dialogs, CloseMessageCancels) {
    ScriptedPrompts prompts;
    SampleDialog dlg;
    prompts.unendedResult = -1;
    prompts.modalScripts.push_back([](Dialog& d) {
        d.PostMessage(WM_CLOSE);
        // PostMessage only queues the close, so events have to run while the script still holds
        // the dialog open.
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(Controls, TextsAndNumbersById) {
    Window w;
    w.AddControl(10, new QLineEdit);
    struct Case {
        const char* text;
        bool ok;
        // The whole text must be a number: "12x" gives 0 and not 12, and 99999999999 is refused
        // because it exceeds an int.
        int value;
    } cases[] = {{"123", true, 123}, {"-7", true, -7}, {"abc", false, 0},
                 {"12x", false, 0},  {"", false, 0},   {"99999999999", false, 0}};
    for (const auto& c : cases) {
        w.SetItemText(10, c.text);
        // Starts as the opposite of the expected flag, so GetItemInt has to write it on success
        // and on failure alike.
        bool ok = !c.ok;
        EXPECT_EQ(w.GetItemInt(10, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    w.SetItemText(10, "Grüße");
    EXPECT_EQ(w.GetItemText(10), "Grüße");
    EXPECT_EQ(w.GetItemText(999), "");
}

TEST(Prompts, WorkerMessageBoxRunsOnUiThreadAndRecords) {
    ScriptedPrompts prompts;
    prompts.boxAnswers.push_back(IDNO);
    std::atomic<int> answer{-1};
    // The empty caption is recorded as the application's name.
    std::thread worker([&] { answer = MessageBox(nullptr, "Port occupied!", "", MB_YESNO); });
    ProcessUntil([&] { return answer != -1; });
    worker.join();
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Port occupied!");
    EXPECT_EQ(prompts.Boxes()[0].caption, AppName());
}

TEST(Prompts, RepeatedAsyncBoxesAreNotStacked) {
    ScriptedPrompts prompts;
    std::thread worker([] {
        for (int i = 0; i < 50; ++i)
            MessageBoxAsync("Password is error!");
        MessageBoxAsync("CHEACKFAIL");
    });
    worker.join();
    ProcessUntil([&] { return prompts.Boxes().size() >= 2; }, 2000);
    // One more pass gives a surplus box the chance to appear before the exact list is compared: 51
    // requests, two boxes.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Password is error!", "CHEACKFAIL"}));
    // Once closed, the same words may come up again.
    MessageBoxAsync("Password is error!");
    ProcessUntil([&] { return prompts.Boxes().size() >= 3; }, 2000);
    EXPECT_EQ(prompts.Boxes().size(), 3u);
}
