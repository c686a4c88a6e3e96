// One service for every message box, modal run, file and folder chooser and colour chooser.
// The default shows Qt dialogs; tests install a scripted one (ScriptedPrompts) that records
// each text and answers as told.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>

namespace plat {

class Dialog;

// Message box styles, as the programs pass them.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

class PromptService {
public:
    virtual ~PromptService() = default;
    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                           unsigned style) = 0;
    virtual int RunModal(Dialog& dialog) = 0;
    // filter as Qt takes it ("Log files (*.log);;All files (*)"). nullopt when cancelled.
    virtual std::optional<std::string> OpenFile(QWidget* owner, const std::string& title,
                                                const std::string& folder, const std::string& filter) = 0;
    virtual std::optional<std::string> SaveFile(QWidget* owner, const std::string& title,
                                                const std::string& suggested, const std::string& filter) = 0;
    virtual std::optional<std::string> BrowseFolder(QWidget* owner, const std::string& title,
                                                    const std::string& start) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) = 0;
};

// The service in use (the Qt one unless a test installed another). Not owned.
PromptService& Prompts();
void SetPrompts(PromptService* service); // nullptr restores the Qt one

// The program's name, used as the default caption ("Corvane", "Tollmere", ...).
void SetAppName(const std::string& name);
const std::string& AppName();

// A message box from any thread. From a worker it runs on the UI thread and the worker waits
// for the answer (released with IDCANCEL when the application quits).
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption = std::string(),
               unsigned style = MB_OK);
// A message box that the caller does not wait for: queued to the UI thread.
void MessageBoxAsync(const std::string& text, const std::string& caption = std::string(),
                     unsigned style = MB_OK);

} // namespace plat
