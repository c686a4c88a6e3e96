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

} // namespace plat
