/*
 * Builds the import dialog's controls and keeps the path edit and the two result members in step.
 * The constructor wires the buttons to OnBrowse, OnOK and OnCancel. Browsing fills the edit and
 * both members at once, while OK reads the edit again, so the text left in the edit decides the
 * result.
 */
#include "client/history/CImportDialog.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Cuts after the last slash or backslash, whichever comes later: "logs/old\a.log" gives "a.log",
// and a path that ends in a separator gives an empty name.
std::string NameOfPath(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

CImportDialog::CImportDialog(QWidget* parent) : plat::Dialog(parent) {
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    // Dlu measures with font(), so the font must be set before the first size or position is
    // worked out.
    setFont(font);
    setWindowTitle(QStringLiteral("Import"));
    setFixedSize(Dlu(0, 0, 262, 58).size());
    AddControl(IDC_PATH_LABEL, new QLabel(QStringLiteral("File Location :")), Dlu(7, 12, 52, 10));
    AddControl(IDC_PATH, new QLineEdit, Dlu(60, 9, 150, 14));
    AddControl(IDC_BROWSE, new QPushButton(QStringLiteral("Brower")), Dlu(215, 8, 40, 16));
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")), Dlu(146, 34, 50, 16));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")), Dlu(205, 34, 50, 16));
    OnCommand(IDC_BROWSE, [this] { OnBrowse(); });
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

QRect CImportDialog::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

void CImportDialog::OnBrowse() {
    const auto chosen =
        plat::Prompts().OpenFile(this, "Import File", "./logs.log", "Log Files(*.log);;All Files(*.*)");
    if (!chosen)
        return;
    m_path = *chosen;
    m_fileName = NameOfPath(*chosen);
    SetItemText(IDC_PATH, m_path);
}

void CImportDialog::OnOK() {
    m_path = GetItemText(IDC_PATH);
    // A typed path names its file as a chosen one does.
    m_fileName = NameOfPath(m_path);
    EndDialog(plat::IDOK);
}
