// The window core: child controls addressed by numeric id, application messages with two
// parameters, timers by id, and the dialog life cycle (OnInitDialog, OnOK, OnCancel, modal and
// modeless runs).
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/TextCodec.h"

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QTimer;
class QEventLoop;
class QScreen;

namespace plat {

// The two layout factors: the main window's width / 942 and height / 609 as created. Pages and
// dialogs multiply their built-in positions and sizes by them.
extern double g_LayoutScaleX;
extern double g_LayoutScaleY;

// The desktop's scale on a screen, across and down: 1.0 at 96 logical dots per inch. A window
// made from a template is this much larger than the template's numbers.
std::pair<double, double> DesktopScale(const QScreen* screen);

// The screen a dialog of `widget` opens on: its owner's, else its own, else the primary one.
// Positions "on the screen" are taken inside its geometry, which need not start at (0, 0).
QScreen* OwnerScreen(const QWidget* widget);
QRect OwnerScreenRect(const QWidget* widget);
// What the frame adds to the inside of the top-level `window`, as far as the window system
// tells it: its native window is made for that, where the window is.
QSize FrameBorder(QWidget& window);
// The frame an X window manager has put round the shown top-level `window`, as the manager
// tells it (_NET_FRAME_EXTENTS): none before it frames it, on another platform or without one.
QMargins ManagerFrame(QWidget& window);
// The window with its frame, and a move that puts the frame's top left corner at `topLeft`:
// both with the manager's frame where it tells one, which Qt may not have taken in yet.
QRect FrameGeometry(QWidget& window);
void MoveFrame(QWidget& window, const QPoint& topLeft);

// What a control reports to its window.
enum class Notify { Clicked, DoubleClicked, SelChange, EditChange, KillFocus, SetFocus };

class MessagePort;

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // ---- child controls by id
    // Takes ownership (parents the control to this window) and registers it under `id`.
    template <class T> T* AddControl(int id, T* control, const QRect& rect = QRect()) {
        RegisterControl(id, control, rect);
        return control;
    }
    QWidget* Item(int id) const;
    template <class T> T* ItemAs(int id) const { return qobject_cast<T*>(Item(id)); }
    bool HasItem(int id) const { return Item(id) != nullptr; }
    int IdOf(const QWidget* control) const; // -1 when not a registered control

    // Texts are byte strings, shown by the control's encoding (UTF-8 where the bytes are valid
    // UTF-8 unless SetItemEncoding says otherwise; TextCodec.h): a text left as shown gives back
    // its bytes exactly, and a typed character the encoding cannot hold is refused. Work on
    // buttons, labels, edits, combo boxes (the edit or the selected item), group boxes and check
    // boxes.
    std::string GetItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    // The encoding of the file the control's text comes from and goes to.
    void SetItemEncoding(int id, TextEncoding encoding);
    // Parses the text as a signed decimal number (C locale); ok false when it is not one.
    int GetItemInt(int id, bool* ok = nullptr) const;
    void SetItemInt(int id, int value);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    void MoveItem(int id, const QRect& rect);
    QRect ItemRect(int id) const;

    // Binds what a control reports. Buttons, check boxes and radio buttons report Clicked;
    // combo and list boxes SelChange and DoubleClicked; edits EditChange, SetFocus, KillFocus.
    void OnNotify(int id, Notify code, std::function<void()> handler);
    void OnCommand(int id, std::function<void()> handler) {
        OnNotify(id, Notify::Clicked, std::move(handler));
    }
    // Runs what the control's report would run, as a click, selection or edit by a person does.
    void Fire(int id, Notify code = Notify::Clicked);

    // ---- application messages
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
    void OnMessage(unsigned msg, Handler handler);
    // Runs the handler at once on this window's thread. Called from another thread it blocks
    // until the UI thread has run it; when the window closes first the call returns 0.
    LRESULT SendMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message; false when the window is gone. Safe from any thread.
    bool PostMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Shared handle that outlives the window: workers keep it to send or post safely.
    std::shared_ptr<MessagePort> Port() const { return m_port; }

    // ---- timers by id
    void SetTimer(unsigned id, unsigned milliseconds);
    void KillTimer(unsigned id);
    bool HasTimer(unsigned id) const;
    virtual void OnTimer(unsigned id) { (void)id; }

    // ---- layout
    // A rectangle of the built-in layout, multiplied by the two layout factors.
    static QRect Scaled(int x, int y, int w, int h);
    // Fills the background with one colour (pages of the client are RGB(40, 40, 40)).
    void SetBackground(const QColor& colour);

protected:
    // Painting and messages that reach the window outside the id scheme.
    void paintEvent(QPaintEvent* event) override;
    virtual void OnPaint(QPainter& painter) { (void)painter; }
    // WM_CLOSE through SendMessage/PostMessage or the window's close box.
    virtual void OnClose();
    void closeEvent(QCloseEvent* event) override;
    // A new run of a dialog gets a new port; senders holding the old one get 0.
    void ReopenPort();
    // Derived destructors that join workers call this first, so a worker blocked in
    // SendMessage to this window is released before the join.
    void ClosePort();

private:
    friend class MessagePort;
    void RegisterControl(int id, QWidget* control, const QRect& rect);
    void Connect(int id, QWidget* control);
    LRESULT Dispatch(unsigned msg, WPARAM wParam, LPARAM lParam);

    std::map<int, QWidget*> m_controls;
    std::map<std::pair<int, int>, std::function<void()>> m_notify;
    std::map<unsigned, Handler> m_handlers;
    std::map<unsigned, QTimer*> m_timers;
    std::shared_ptr<MessagePort> m_port;
    bool m_inClose = false;
};

// A dialog: OnInitDialog runs at each modal run and at a modeless Create; Enter runs OnOK and
// Escape OnCancel, as the dialog manager does.
class Dialog : public Window {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);

    // Runs the dialog modally through the prompt service; returns what EndDialog was given.
    int DoModal();
    // Shows it as a modeless child page of `parent` (or as a window of its own).
    bool Create(QWidget* parent = nullptr);
    void EndDialog(int result);
    bool IsRunning() const { return m_running; }
    int Result() const { return m_result; }

    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // The modal run as the default prompt service performs it (a nested event loop until
    // EndDialog). Scripted prompt services call BeginRun/FinishRun around their own script.
    int RunModalLoop();
    void BeginRun();
    int FinishRun();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnClose() override;

protected:
    // The window's frame, known now, runs off `area` (its screen's available part): by default
    // the window moves, and shrinks where it may, to lie inside it with its frame.
    virtual void OnFrameOffScreen(const QRect& area);

private:
    // A dialog window opens centred on its owner's window (on the screen without one).
    void CentreOnOwner();
    // A window manager adds its frame only once the window is shown: a window placed at its
    // screen's edge would have its title bar or bottom edge off the screen. True when the frame
    // lay inside the screen already.
    bool KeepFrameOnScreen();
    // A window manager frames a window some time after it shows, and may place it again after,
    // seconds later on a loaded machine: the window looks every kFrameLookMs and keeps its
    // frame on the screen until it has been framed and inside the screen at kRestingLooks looks
    // in a row (for 30 s at the most: without a window manager no frame comes).
    void WatchForFrame(int looksLeft, int restingLooks = 0);
    static constexpr int kFrameLookMs = 100;
    static constexpr int kFrameLooks = 300;
    static constexpr int kRestingLooks = 5;
    bool m_running = false;
    bool m_modal = false;
    int m_result = IDCANCEL;
    QEventLoop* m_loop = nullptr;
};

// Dialog units to pixels for a dialog font, as dialog templates place their controls: a
// horizontal unit is a quarter of the font's average character width, a vertical one an eighth
// of its height.
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int w, int h);

// True on the thread that runs the application's windows.
bool IsUiThread();

// Runs, on the UI thread, the SendMessage calls and message boxes that workers are waiting on,
// until `done` answers true or `timeoutMs` passes (negative: no limit). A UI thread that waits
// for a worker must wait this way, so the worker can finish its own SendMessage. True when done.
bool WaitPumping(const std::function<bool()>& done, int timeoutMs = -1);
// Runs what workers are waiting on now, once.
void PumpSentMessages();

} // namespace plat
