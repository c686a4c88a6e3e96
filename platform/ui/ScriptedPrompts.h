// The test double of the prompt service: records every message box (text, caption, style) and
// every chooser, answers from queues the test fills, and runs modal dialogs through a script.
#pragma once

#include "platform/ui/Prompt.h"
#include "platform/ui/Window.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace plat {

class ScriptedPrompts : public PromptService {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned style;
    };
    ScriptedPrompts();           // installs itself
    ~ScriptedPrompts() override; // restores the Qt service

    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   unsigned style) override;
    int RunModal(Dialog& dialog) override;
    std::optional<std::string> OpenFile(QWidget*, const std::string&, const std::string&,
                                        const std::string&) override;
    std::optional<std::string> SaveFile(QWidget*, const std::string&, const std::string&,
                                        const std::string&) override;
    std::optional<std::string> BrowseFolder(QWidget*, const std::string&, const std::string&) override;
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override;

    // Answers, used in order; when a queue is empty a box answers IDOK (IDYES for MB_YESNO)
    // and a chooser is cancelled.
    std::deque<int> boxAnswers;
    std::deque<std::optional<std::string>> fileAnswers; // OpenFile, SaveFile, BrowseFolder
    std::deque<std::optional<QColor>> colourAnswers;
    // Runs while a modal dialog is up (after its OnInitDialog); it clicks as a person would.
    // When it does not end the dialog, the run ends with `unendedResult`. Scripts are used in
    // order; without one the dialog ends at once with `unendedResult`.
    std::deque<std::function<void(Dialog&)>> modalScripts;
    // Runs for every modal dialog once it is up, before its script (checks that hold for all).
    std::function<void(Dialog&)> everyModal;
    int unendedResult = IDCANCEL;

    std::vector<Box> Boxes() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> modalRuns; // class names (typeid) of dialogs run modally
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
};

} // namespace plat
