// "Import" (template 548): the path of a .log file, typed or chosen with "Brower". After IDOK
// m_path holds the edit's text and m_fileName the file's name, also for a typed path.
#pragma once

#include "platform/ui/Window.h"

#include <string>

class CImportDialog : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 548, IDC_BROWSE = 1001, IDC_PATH = 1048, IDC_PATH_LABEL = 1000 };

    explicit CImportDialog(QWidget* parent = nullptr);

    void OnBrowse();
    void OnOK() override;

    std::string m_path;
    std::string m_fileName;

private:
    QRect Dlu(int x, int y, int w, int h) const;
};
