// The About box of a program's window menu (template 100): its caption, one line of text (the
// program's name and version) and OK.
#pragma once

#include "platform/ui/Window.h"

#include <string>

namespace plat {

class AboutBox : public Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 100, IDC_VERSION_TEXT = 1267 };

    AboutBox(const std::string& caption, const std::string& text, QWidget* parent = nullptr);
    bool OnInitDialog() override;

private:
    std::string m_caption;
};

// The window menu's one entry of the program's own, offered at `at` (a right click in the
// window: the title bar's menu belongs to the window manager); true when it was chosen.
bool WindowMenuEntryChosen(QWidget* owner, const QPoint& at, const std::string& entry);

} // namespace plat
