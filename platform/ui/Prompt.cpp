#include "platform/ui/Prompt.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

namespace plat {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
std::string S(const QString& s) {
    return s.toUtf8().toStdString();
}

// A text that would make the box taller than half its owner's screen shows its first lines
// only, the whole of it behind "Show Details...", where it scrolls: the buttons stay on the
// screen.
void FitText(QMessageBox& box, const QString& text, const QWidget* owner) {
    const QScreen* screen = OwnerScreen(owner);
    if (!screen)
        return;
    const int room = screen->availableGeometry().height() / 2;
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype shown = lines.size();
    while (shown > 1 && box.sizeHint().height() > room) {
        shown = shown * 2 / 3;
        box.setText(lines.mid(0, shown).join(QLatin1Char('\n')) + QStringLiteral("\n..."));
    }
    if (shown < lines.size())
        box.setDetailedText(text);
}

// Places the box's frame centred on `anchor` (or the screen), inside that window's screen. Qt centres it
// itself only where a window manager tells the frame; without one it guesses a title bar and
// lands the box off the middle.
void CentreBoxOn(QMessageBox& box, const QWidget* anchor) {
    const QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = anchor && anchor->isVisible() ? anchor->frameGeometry() : screen->availableGeometry();
    const QSize border = box.frameGeometry().size() - box.size();
    QRect frame(QPoint(), (box.isVisible() ? box.size() : box.sizeHint().expandedTo(box.size())) + border);
    frame.moveCenter(area.center());
    const QRect bounds = screen->availableGeometry();
    frame.moveRight(std::min(frame.right(), bounds.right()));
    frame.moveBottom(std::min(frame.bottom(), bounds.bottom()));
    frame.moveLeft(std::max(frame.left(), bounds.left()));
    frame.moveTop(std::max(frame.top(), bounds.top()));
    box.move(frame.topLeft());
}

class QtPrompts : public PromptService {
public:
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   unsigned style) override {
        QMessageBox box(owner);
        box.setWindowTitle(Q(caption));
        box.setText(Q(text));
        switch (style & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        switch (style & 0xF) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        FitText(box, Q(text), owner);
        // Placed before it shows, and again whenever its size changes (it takes its final size
        // once shown).
        // Without an owner it is centred on the window in front as it comes up: the modal one (the
        // program's main window or its dialog), else the active one.
        QWidget* front = QApplication::activeModalWidget();
        const QPointer<QWidget> anchor(owner   ? owner->window()
                                       : front ? front
                                               : QApplication::activeWindow());
        const auto centre = [&box, anchor] { CentreBoxOn(box, anchor.data()); };
        centre();
        box.winId();
        if (QWindow* window = box.windowHandle()) {
            QObject::connect(window, &QWindow::widthChanged, &box, centre);
            QObject::connect(window, &QWindow::heightChanged, &box, centre);
        }
        switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
        }
    }
    int RunModal(Dialog& dialog) override { return dialog.RunModalLoop(); }
    std::optional<std::string> OpenFile(QWidget* owner, const std::string& title, const std::string& folder,
                                        const std::string& filter) override {
        QString name = QFileDialog::getOpenFileName(owner, Q(title), Q(folder), Q(filter));
        if (name.isEmpty())
            return std::nullopt;
        return S(name);
    }
    std::optional<std::string> SaveFile(QWidget* owner, const std::string& title,
                                        const std::string& suggested, const std::string& filter) override {
        QString name = QFileDialog::getSaveFileName(owner, Q(title), Q(suggested), Q(filter));
        if (name.isEmpty())
            return std::nullopt;
        return S(name);
    }
    std::optional<std::string> BrowseFolder(QWidget* owner, const std::string& title,
                                            const std::string& start) override {
        QString name = QFileDialog::getExistingDirectory(owner, Q(title), Q(start));
        if (name.isEmpty())
            return std::nullopt;
        return S(name);
    }
    std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override {
        QColor colour = QColorDialog::getColor(initial, owner);
        if (!colour.isValid())
            return std::nullopt;
        return colour;
    }
};

QtPrompts g_QtPrompts;
PromptService* g_Prompts = nullptr;
std::string g_AppName = "Corvane";

// Message boxes that workers wait on, run by the UI thread.
struct WorkerBox {
    std::string text, caption;
    unsigned style;
    int answer = IDCANCEL;
    bool done = false;
};
std::mutex g_boxMutex;
std::condition_variable g_boxCv;
std::deque<WorkerBox*> g_boxes;
bool g_quitting = false;

void ReleaseWorkerBoxes() {
    std::lock_guard lock(g_boxMutex);
    g_quitting = true;
    for (WorkerBox* box : g_boxes)
        box->done = true;
    g_boxes.clear();
    g_boxCv.notify_all();
}

} // namespace

void PumpWorkerPrompts() {
    for (;;) {
        WorkerBox* box;
        {
            std::lock_guard lock(g_boxMutex);
            if (g_boxes.empty())
                return;
            box = g_boxes.front();
            g_boxes.pop_front();
        }
        int answer = Prompts().MessageBox(nullptr, box->text, box->caption, box->style);
        {
            std::lock_guard lock(g_boxMutex);
            box->answer = answer;
            box->done = true;
        }
        g_boxCv.notify_all();
    }
}

PromptService& Prompts() {
    return g_Prompts ? *g_Prompts : g_QtPrompts;
}
void SetPrompts(PromptService* service) {
    g_Prompts = service;
}

void SetAppName(const std::string& name) {
    g_AppName = name;
}
const std::string& AppName() {
    return g_AppName;
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style) {
    const std::string& title = caption.empty() ? g_AppName : caption;
    if (IsUiThread())
        return Prompts().MessageBox(owner, text, title, style);
    auto* app = QCoreApplication::instance();
    if (!app)
        return IDCANCEL;
    static std::once_flag hooked;
    std::call_once(hooked, [app] {
        QMetaObject::invokeMethod(
            app, [app] { QObject::connect(app, &QCoreApplication::aboutToQuit, ReleaseWorkerBoxes); },
            Qt::QueuedConnection);
    });
    WorkerBox box{text, title, style};
    std::unique_lock lock(g_boxMutex);
    if (g_quitting)
        return IDCANCEL;
    g_boxes.push_back(&box);
    lock.unlock();
    QMetaObject::invokeMethod(
        app, [] { PumpWorkerPrompts(); }, Qt::QueuedConnection);
    lock.lock();
    g_boxCv.wait(lock, [&] { return box.done; });
    return box.answer;
}

void MessageBoxAsync(const std::string& text, const std::string& caption, unsigned style) {
    std::string title = caption.empty() ? g_AppName : caption;
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    // A box already up or queued with the same words is not stacked again: a peer repeating a
    // reply must not pile up boxes (each runs a nested loop) faster than a person closes them.
    static std::mutex shownMutex;
    static std::set<std::string> shown;
    std::string key = title + '\n' + text;
    {
        std::lock_guard lock(shownMutex);
        if (!shown.insert(key).second)
            return;
    }
    QMetaObject::invokeMethod(
        app,
        [text, title, style, key] {
            Prompts().MessageBox(nullptr, text, title, style);
            std::lock_guard lock(shownMutex);
            shown.erase(key);
        },
        Qt::QueuedConnection);
}

} // namespace plat
