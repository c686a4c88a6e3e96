/*
 * Stands in for the dialogs while it lives: the constructor makes it the service behind Prompts()
 * and the destructor puts the Qt one back. Message boxes and choosers take the front of their
 * answer queue, and a modal dialog begins, is driven and finishes within one call, with no event
 * loop. The mutex guards the list of recorded boxes, which MessageBox shares with the readers.
 */
#include "platform/ui/ScriptedPrompts.h"

#include "platform/ui/Window.h"

#include <typeinfo>

namespace plat {

ScriptedPrompts::ScriptedPrompts() {
    SetPrompts(this);
}
ScriptedPrompts::~ScriptedPrompts() {
    SetPrompts(nullptr);
}

int ScriptedPrompts::MessageBox(QWidget*, const std::string& text, const std::string& caption,
                                unsigned style) {
    std::lock_guard lock(m_mutex);
    m_boxes.push_back({text, caption, style});
    if (!boxAnswers.empty()) {
        int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    // The low four bits hold the buttons and the icon lies above them: MB_YESNO with
    // MB_ICONQUESTION is 0x24, which leaves 4 and so answers IDYES.
    unsigned buttons = style & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

int ScriptedPrompts::RunModal(Dialog& dialog) {
    modalRuns.push_back(typeid(dialog).name());
    std::function<void(Dialog&)> script;
    if (!modalScripts.empty()) {
        // Taken off the queue before it runs, so a dialog opened from inside it gets the next
        // script.
        script = std::move(modalScripts.front());
        modalScripts.pop_front();
    }
    dialog.BeginRun();
    // OnInitDialog may already have ended the dialog; its own result then stands, and the script
    // is used up without being run.
    if (everyModal && dialog.IsRunning())
        everyModal(dialog);
    if (script && dialog.IsRunning())
        script(dialog);
    if (dialog.IsRunning())
        dialog.EndDialog(unendedResult);
    return dialog.FinishRun();
}

namespace {
// An entry may itself be nullopt, which cancels one chooser while later answers wait.
template <class Q, class T> std::optional<T> Take(Q& queue) {
    if (queue.empty())
        return std::nullopt;
    auto value = queue.front();
    queue.pop_front();
    return value;
}
} // namespace

std::optional<std::string> ScriptedPrompts::OpenFile(QWidget*, const std::string&, const std::string&,
                                                     const std::string&) {
    return Take<decltype(fileAnswers), std::string>(fileAnswers);
}
std::optional<std::string> ScriptedPrompts::SaveFile(QWidget*, const std::string&, const std::string&,
                                                     const std::string&) {
    return Take<decltype(fileAnswers), std::string>(fileAnswers);
}
std::optional<std::string> ScriptedPrompts::BrowseFolder(QWidget*, const std::string&, const std::string&) {
    return Take<decltype(fileAnswers), std::string>(fileAnswers);
}
std::optional<QColor> ScriptedPrompts::ChooseColor(QWidget*, const QColor&) {
    return Take<decltype(colourAnswers), QColor>(colourAnswers);
}

std::vector<ScriptedPrompts::Box> ScriptedPrompts::Boxes() const {
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

std::vector<std::string> ScriptedPrompts::Texts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& box : m_boxes)
        texts.push_back(box.text);
    return texts;
}

// Answers and scripts not yet used stay queued.
void ScriptedPrompts::Clear() {
    std::lock_guard lock(m_mutex);
    m_boxes.clear();
    modalRuns.clear();
}

} // namespace plat
