#include "platform/ui/Window.h"

#include "platform/ui/GroupBoxStyle.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TextCodec.h"
#include "platform/ui/TypingGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace plat {

std::pair<double, double> DesktopScale(const QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {1.0, 1.0};
    auto scale = [](double dpi) { return dpi > 0 ? dpi / 96.0 : 1.0; };
    return {scale(screen->logicalDotsPerInchX()), scale(screen->logicalDotsPerInchY())};
}

QScreen* OwnerScreen(const QWidget* widget) {
    const QWidget* owner = widget && widget->parentWidget() ? widget->parentWidget()->window() : widget;
    if (owner && owner->screen())
        return owner->screen();
    return QGuiApplication::primaryScreen();
}

QRect OwnerScreenRect(const QWidget* widget) {
    const QScreen* screen = OwnerScreen(widget);
    return screen ? screen->geometry() : QRect(0, 0, 942, 609);
}

QMargins ManagerFrame(QWidget& window) {
    // Only on X itself: the offscreen platform offers the interface without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow() ||
        !window.testAttribute(Qt::WA_WState_Created))
        return QMargins();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return QMargins();
    static const xcb_atom_t extents = [connection] {
        const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }();
    if (extents == XCB_ATOM_NONE)
        return QMargins();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()),
                                                extents, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr);
    QMargins frame;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        // Left, right, top, bottom.
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        frame = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                         static_cast<int>(v[3]));
    }
    std::free(reply);
    return frame;
}

QSize FrameBorder(QWidget& window) {
    // A native window made while the widget counts as never moved takes only its size, on the
    // primary screen; counted as moved, it takes its place and so its screen.
    const bool moved = window.testAttribute(Qt::WA_Moved);
    window.setAttribute(Qt::WA_Moved);
    window.winId();
    window.setAttribute(Qt::WA_Moved, moved);
    return FrameGeometry(window).size() - window.size();
}

QRect FrameGeometry(QWidget& window) {
    // Qt's own frame is not trusted once the manager tells one: Qt reads it only when the window
    // moves or resizes, and one read while the manager was still framing the window (its
    // frame window not yet sized, _NET_FRAME_EXTENTS not yet set) stays wrong until the next,
    // as a frame of 1 x 1 at the window's corner.
    const QMargins frame = ManagerFrame(window);
    return frame.isNull() ? window.frameGeometry() : window.geometry().marginsAdded(frame);
}

void MoveFrame(QWidget& window, const QPoint& topLeft) {
    const QMargins frame = ManagerFrame(window);
    if (frame.isNull())
        window.move(topLeft);
    else
        // Placed by its inside, which is where the manager's frame leaves it.
        window.setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), window.size()));
}

double g_LayoutScaleX = 1.0;
double g_LayoutScaleY = 1.0;

bool IsUiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void WaitForSentMessages(int milliseconds);

bool WaitPumping(const std::function<bool()>& done, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    const bool ui = IsUiThread();
    for (;;) {
        if (ui)
            PumpSentMessages();
        if (done())
            return true;
        if (timeoutMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
            return false;
        // Wakes early when a worker starts waiting on the UI thread; `done` has no signal of its
        // own, so it is looked at again after a short while in any case.
        if (ui)
            WaitForSentMessages(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int w, int h) {
    QFontMetrics fm(font);
    // Windows averages the widths of the 52 Latin letters.
    const double baseX =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    const double baseY = fm.height();
    auto px = [](double v) { return static_cast<int>(v + 0.5); };
    return QRect(px(x * baseX / 4), px(y * baseY / 8), px(w * baseX / 4), px(h * baseY / 8));
}

namespace {
// Watches focus changes of edits, which Qt reports as events rather than signals.
class FocusWatcher : public QObject {
public:
    FocusWatcher(Window* owner, int id) : QObject(owner), m_owner(owner), m_id(id) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            m_owner->Fire(m_id, Notify::KillFocus);
        else if (event->type() == QEvent::FocusIn)
            m_owner->Fire(m_id, Notify::SetFocus);
        return QObject::eventFilter(watched, event);
    }

private:
    Window* m_owner;
    int m_id;
};

TextEncoding DeclaredEncoding(const QObject& holder) {
    const QVariant declared = holder.property("plat_declared");
    return declared.isValid() ? static_cast<TextEncoding>(declared.toInt()) : TextEncoding::Utf8;
}
} // namespace

Window::Window(QWidget* parent) : QWidget(parent), m_port(std::make_shared<MessagePort>(this)) {}

Window::~Window() {
    m_port->Close();
}

void Window::ClosePort() {
    m_port->Close();
}

void Window::ReopenPort() {
    m_port = std::make_shared<MessagePort>(this);
}

void Window::RegisterControl(int id, QWidget* control, const QRect& rect) {
    control->setParent(this);
    // Inside a group box the window's own background shows, as the dialogs have it.
    if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setStyle(GroupBoxStyle::Instance());
    // Static texts and frames let the pointer through to what lies beneath them, as the
    // dialogs' statics do: one made after a button over it must not take the button's clicks.
    // A frame that holds controls of its own stays a target for them.
    if (qobject_cast<QLabel*>(control) ||
        (qobject_cast<QGroupBox*>(control) && control->findChildren<QWidget*>().isEmpty()))
        control->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!rect.isNull())
        control->setGeometry(rect);
    control->setProperty("plat_id", id);
    m_controls[id] = control;
    Connect(id, control);
    if (isVisible())
        control->show();
}

void Window::Connect(int id, QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { Fire(id, Notify::Clicked); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Only a person's choice reports a change, as the combo box notification does.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                [this, id] { Fire(id, Notify::SelChange); });
        if (combo->isEditable()) {
            TypingGuard::Install(*combo->lineEdit());
            connect(combo, &QComboBox::editTextChanged, this, [this, id] { Fire(id, Notify::EditChange); });
        }
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        connect(list, &QListWidget::itemClicked, this, [this, id] { Fire(id, Notify::SelChange); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { Fire(id, Notify::DoubleClicked); });
    } else if (auto* table = qobject_cast<QTableWidget*>(control)) {
        connect(table, &QTableWidget::cellClicked, this, [this, id] { Fire(id, Notify::Clicked); });
        connect(table, &QTableWidget::cellDoubleClicked, this,
                [this, id] { Fire(id, Notify::DoubleClicked); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        TypingGuard::Install(*edit);
        connect(edit, &QLineEdit::textEdited, this, [this, id] { Fire(id, Notify::EditChange); });
        edit->installEventFilter(new FocusWatcher(this, id));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        connect(text, &QPlainTextEdit::textChanged, this, [this, id] { Fire(id, Notify::EditChange); });
    }
}

QWidget* Window::Item(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

int Window::IdOf(const QWidget* control) const {
    for (const auto& [id, widget] : m_controls)
        if (widget == control)
            return id;
    return -1;
}

std::string Window::GetItemText(int id) const {
    QWidget* w = Item(id);
    if (!w)
        return {};
    if (auto* label = qobject_cast<QLabel*>(w))
        return HeldBytes(*label, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return HeldBytes(*button, button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return HeldBytes(*edit, edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int current = combo->currentIndex();
        if (!combo->isEditable())
            return ComboBytes(*combo, current);
        // A choice from the list gives that item's bytes; a typed text its own.
        if (current >= 0 && combo->itemText(current) == combo->currentText() &&
            combo->itemData(current).typeId() == QMetaType::QByteArray)
            return ComboBytes(*combo, current);
        return HeldBytes(*combo->lineEdit(), combo->currentText());
    }
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return HeldBytes(*group, group->title());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return HeldBytes(*plain, plain->toPlainText());
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return HeldBytes(*rich, rich->toPlainText());
    return HeldBytes(*w, w->windowTitle());
}

void Window::SetItemText(int id, const std::string& text) {
    QWidget* w = Item(id);
    if (!w)
        return;
    auto shown = [&](QObject& holder) { return HoldBytes(holder, text, DeclaredEncoding(holder)); };
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(shown(*label));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(shown(*button));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(shown(*edit));
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable()) {
            combo->setEditText(shown(*combo->lineEdit()));
        } else {
            int found = -1;
            for (int i = 0; i < combo->count() && found < 0; ++i)
                if (ComboBytes(*combo, i) == text)
                    found = i;
            combo->setCurrentIndex(found);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(shown(*group));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(shown(*plain));
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        rich->setPlainText(shown(*rich));
    else
        w->setWindowTitle(shown(*w));
}

void Window::SetItemEncoding(int id, TextEncoding encoding) {
    QWidget* w = Item(id);
    if (!w)
        return;
    auto* combo = qobject_cast<QComboBox*>(w);
    QObject& holder = combo && combo->isEditable() ? *combo->lineEdit() : static_cast<QObject&>(*w);
    // The text shown so far stays as it is; what it becomes from now on follows the encoding.
    const std::string bytes = GetItemText(id);
    SetDeclaredEncoding(holder, encoding);
    SetItemText(id, bytes);
}

int Window::GetItemInt(int id, bool* ok) const {
    std::string text = GetItemText(id);
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    long value = std::strtol(begin, &end, 10);
    bool good = end != begin && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
    if (ok)
        *ok = good;
    return good ? static_cast<int>(value) : 0;
}

void Window::SetItemInt(int id, int value) {
    SetItemText(id, std::to_string(value));
}

bool Window::IsChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Item(id));
    return button && button->isChecked();
}

void Window::SetChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Item(id))) {
        if (!button->isCheckable())
            button->setCheckable(true);
        button->setChecked(checked);
    }
}

void Window::EnableItem(int id, bool enable) {
    if (QWidget* w = Item(id))
        w->setEnabled(enable);
}

bool Window::IsItemEnabled(int id) const {
    QWidget* w = Item(id);
    return w && w->isEnabled();
}

void Window::ShowItem(int id, bool show) {
    if (QWidget* w = Item(id))
        w->setVisible(show);
}

bool Window::IsItemVisible(int id) const {
    QWidget* w = Item(id);
    return w && !w->isHidden();
}

void Window::MoveItem(int id, const QRect& rect) {
    if (QWidget* w = Item(id))
        w->setGeometry(rect);
}

QRect Window::ItemRect(int id) const {
    QWidget* w = Item(id);
    return w ? w->geometry() : QRect();
}

void Window::OnNotify(int id, Notify code, std::function<void()> handler) {
    m_notify[{id, static_cast<int>(code)}] = std::move(handler);
}

void Window::Fire(int id, Notify code) {
    auto it = m_notify.find({id, static_cast<int>(code)});
    if (it != m_notify.end() && it->second) {
        auto handler = it->second; // the handler may rebind itself
        handler();
    }
}

void Window::OnMessage(unsigned msg, Handler handler) {
    m_handlers[msg] = std::move(handler);
}

LRESULT Window::Dispatch(unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto it = m_handlers.find(msg);
    if (it != m_handlers.end() && it->second) {
        auto handler = it->second;
        return handler(wParam, lParam);
    }
    if (msg == WM_CLOSE)
        OnClose();
    return 0;
}

LRESULT Window::SendMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto port = m_port; // EndDialog may swap the port during the handler
    return port->Send(msg, wParam, lParam);
}

bool Window::PostMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto port = m_port;
    return port->Post(msg, wParam, lParam);
}

void Window::SetTimer(unsigned id, unsigned milliseconds) {
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(static_cast<int>(milliseconds));
}

void Window::KillTimer(unsigned id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end() && it->second)
        it->second->stop();
}

bool Window::HasTimer(unsigned id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second && it->second->isActive();
}

QRect Window::Scaled(int x, int y, int w, int h) {
    return QRect(static_cast<int>(x * g_LayoutScaleX), static_cast<int>(y * g_LayoutScaleY),
                 static_cast<int>(w * g_LayoutScaleX), static_cast<int>(h * g_LayoutScaleY));
}

void Window::SetBackground(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    setAutoFillBackground(true);
}

void Window::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    OnPaint(painter);
}

void Window::OnClose() {
    close();
}

void Window::closeEvent(QCloseEvent* event) {
    if (m_inClose) {
        event->accept();
        return;
    }
    // The window's close box is WM_CLOSE: the window decides.
    m_inClose = true;
    event->ignore();
    SendMessage(WM_CLOSE);
    m_inClose = false;
}

// ---------------------------------------------------------------- Dialog

Dialog::Dialog(QWidget* parent) : Window(parent) {
    if (parent)
        setWindowFlags(Qt::Dialog);
}

int Dialog::DoModal() {
    return Prompts().RunModal(*this);
}

void Dialog::BeginRun() {
    if (!Port()->IsOpen())
        ReopenPort();
    m_running = true;
    m_result = IDCANCEL;
    // What the dialog places itself in OnInitDialog is kept (the main window fills the screen);
    // any other is centred on its owner at every run.
    setAttribute(Qt::WA_Moved, false);
    if (!OnInitDialog()) {
        // OnInitDialog returning false only means it set the focus itself.
    }
    if (m_running) {
        const bool centre = isWindow() && !testAttribute(Qt::WA_Moved);
        // Placed before it shows, so that it shows there without a window manager too (a
        // window whose position was never set opens at the screen's corner), and again once
        // its frame is known.
        if (centre)
            CentreOnOwner();
        show();
        if (centre)
            CentreOnOwner();
        if (isWindow()) {
            KeepFrameOnScreen();
            WatchForFrame(kFrameLooks);
        }
    }
}

void Dialog::WatchForFrame(int looksLeft, int restingLooks) {
    // Only an X window manager adds a frame; the offscreen platform has none to wait for.
    if (looksLeft <= 0 || !isVisible() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QTimer::singleShot(kFrameLookMs, this, [this, looksLeft, restingLooks] {
        const bool framed = !ManagerFrame(*this).isNull();
        if (!KeepFrameOnScreen() || !framed) {
            WatchForFrame(looksLeft - 1, 0);
            return;
        }
        // Framed and on the screen: a few looks more, until the manager has placed it for good
        // (it may place it again after it framed it, late on a loaded machine).
        if (restingLooks + 1 < kRestingLooks)
            WatchForFrame(looksLeft - 1, restingLooks + 1);
    });
}

bool Dialog::KeepFrameOnScreen() {
    if (!isVisible() || !isWindow())
        return true;
    const QScreen* screen = OwnerScreen(this);
    if (!screen)
        return true;
    const QRect area = screen->availableGeometry();
    if (area.contains(FrameGeometry(*this)))
        return true;
    OnFrameOffScreen(area);
    return false;
}

void Dialog::OnFrameOffScreen(const QRect& area) {
    QRect frame = FrameGeometry(*this);
    const QSize border = frame.size() - size();
    const QSize inside = size().boundedTo(area.size() - border).expandedTo(minimumSize());
    if (inside != size()) {
        resize(inside);
        frame = FrameGeometry(*this);
    }
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    MoveFrame(*this, QPoint(x, y));
}

void Dialog::CentreOnOwner() {
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = OwnerScreen(this);
    QRect area;
    if (owner && owner->isVisible())
        area = FrameGeometry(*owner);
    else if (screen)
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame = FrameGeometry(*this);
    frame.moveCenter(area.center());
    // On the owner's screen whole, even where the owner reaches past its edges.
    if (screen) {
        const QRect bounds = screen->availableGeometry();
        frame.moveRight(std::min(frame.right(), bounds.right()));
        frame.moveBottom(std::min(frame.bottom(), bounds.bottom()));
        frame.moveLeft(std::max(frame.left(), bounds.left()));
        frame.moveTop(std::max(frame.top(), bounds.top()));
    }
    MoveFrame(*this, frame.topLeft());
}

int Dialog::FinishRun() {
    m_running = false;
    hide();
    // The run is over: senders waiting on this dialog are released, as for a destroyed window.
    Port()->Close();
    return m_result;
}

int Dialog::RunModalLoop() {
    m_modal = true;
    setWindowModality(Qt::ApplicationModal);
    BeginRun();
    if (m_running) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    m_modal = false;
    return FinishRun();
}

bool Dialog::Create(QWidget* parent) {
    if (parent && parent != parentWidget())
        setParent(parent, Qt::Widget);
    else if (parent)
        setWindowFlags(Qt::Widget);
    m_running = true;
    m_result = IDCANCEL;
    OnInitDialog();
    show();
    return true;
}

void Dialog::EndDialog(int result) {
    m_result = result;
    m_running = false;
    if (m_loop)
        m_loop->quit();
    if (!m_modal)
        hide();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        OnOK();
        return;
    }
    Window::keyPressEvent(event);
}

void Dialog::OnClose() {
    OnCancel();
}

} // namespace plat
