/*
 * Lets the user swap the chart's drawing style by pressing one of three picture buttons. The
 * caller sets m_kind and m_currentStyle before the dialog runs, because OnInitDialog picks
 * captions and pictures from them. A press goes through Choose, which turns the button's ID into a
 * style for that kind, stores it in m_currentStyle and ends the dialog.
 */
#include "client/charts/CChangeChartDlg.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>

namespace {

constexpr int ButtonWidth = 150;
constexpr int ButtonHeight = 44;

struct Pictures {
    int style;
    std::array<int, 3> images; // buttons 1, 1001, 1002
};
// A row is picked by the style in use, and the button that stands for that style gets a picture of
// its own. With style 2 the middle button shows 504, while rows 0 and 1 give it 499.
constexpr Pictures PictureTable[] = {{0, {502, 499, 501}},   {1, {503, 499, 500}},   {2, {503, 504, 501}},
                                     {101, {514, 505, 501}}, {102, {513, 505, 500}}, {103, {513, 506, 501}}};

constexpr std::array<int, 3> ButtonIds = {plat::IDOK, CChangeChartDlg::IDC_MIDDLE,
                                          CChangeChartDlg::IDC_BOTTOM};

} // namespace

CChangeChartDlg::CChangeChartDlg(QWidget* parent) : plat::Dialog(parent) {
    setWindowTitle(QString());
    for (std::size_t i = 0; i < ButtonIds.size(); ++i) {
        const int id = ButtonIds[i];
        AddControl(id, new plat::ImageButton,
                   QRect(4, 4 + static_cast<int>(i) * (ButtonHeight + 4), ButtonWidth, ButtonHeight));
        OnCommand(id, [this, id] { Choose(id); });
    }
    resize(ButtonWidth + 8, 3 * (ButtonHeight + 4) + 4);
}

// An ID other than the middle or bottom one counts as the top button.
int CChangeChartDlg::ResultOf(int id) const {
    const bool chart = m_kind == 2;
    if (id == IDC_MIDDLE)
        return chart ? 2 : 103;
    if (id == IDC_BOTTOM)
        return chart ? 1 : 102;
    return chart ? 0 : 101;
}

int CChangeChartDlg::ShownImage(int id) const {
    auto it = m_shown.find(id);
    return it == m_shown.end() ? 0 : it->second;
}

bool CChangeChartDlg::OnInitDialog() {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect screen = plat::OwnerScreenRect(this);
    move(screen.left() + screen.width() - 255, screen.top() + 80);
    // A style without pictures leaves the buttons with their names.
    const char* const chartNames[] = {"Line", "Curve", "Bar"};
    const char* const paneNames[] = {"Dots and Line", "Area", "Bars"};
    const Pictures* pictures = nullptr;
    for (const Pictures& entry : PictureTable)
        if (entry.style == m_currentStyle)
            pictures = &entry;
    m_shown.clear();
    for (std::size_t i = 0; i < ButtonIds.size(); ++i) {
        SetItemText(ButtonIds[i], m_kind == 2 ? chartNames[i] : paneNames[i]);
        const int image = pictures ? pictures->images[i] : 0;
        // Only real pictures are recorded, so ShownImage answers 0 for a button left with its
        // caption.
        if (image)
            m_shown[ButtonIds[i]] = image;
        if (auto* b = ItemAs<plat::ImageButton>(ButtonIds[i]))
            b->SetImages(image ? plat::LoadBitmapResource(image) : QImage(), QImage(), Qt::white);
    }
    return true;
}

void CChangeChartDlg::Choose(int id) {
    m_currentStyle = ResultOf(id);
    EndDialog(plat::IDOK);
}
