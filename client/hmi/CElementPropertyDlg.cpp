/*
 * Builds and runs the controls shared by the element property dialogs: choice lists, colour
 * buttons, limit rows and the OK, Cancel and Delete buttons. A list widget is paired by control id
 * with its lines in m_lines, and a row number indexes both, so SetChoices replaces them together.
 * Limits are kept as text with a slider beside the edit, and m_movingSlider separates moves by
 * code from moves by the user. Controls must be added before the calls that fill, colour or
 * picture them, as those find them by id.
 */
#include "client/hmi/CElementPropertyDlg.h"

#include "client/hmi/ColourButton.h"
#include "client/hmi/ElementText.h"
#include "client/hmi/HmiPictures.h"
#include "client/settings/Settings.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

CElementPropertyDlg::CElementPropertyDlg(QWidget* parent) : plat::Dialog(parent) {
    // Dlu measures with this font, so it has to be set before controls are placed.
    QFont dialogFont(QStringLiteral("Calibri"));
    dialogFont.setPointSize(10);
    setFont(dialogFont);
    setWindowTitle(QStringLiteral("Corvane"));
}

QRect CElementPropertyDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

const std::vector<ChoiceLine>& CElementPropertyDlg::Lines(int listId) const {
    // Static, so the returned reference stays valid for a list that was never added.
    static const std::vector<ChoiceLine> none;
    auto it = m_lines.find(listId);
    return it == m_lines.end() ? none : it->second;
}

void CElementPropertyDlg::AddChoiceList(int id, const QRect& rect) {
    auto* list = AddControl(id, new QListWidget, rect);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines[id];
}

void CElementPropertyDlg::AddDeviceAndChannelLists(int deviceHeading, const char* deviceText, int deviceList,
                                                   int channelHeading, const char* channelText,
                                                   int channelList) {
    AddHeading(deviceHeading, deviceText, Dlu(7, 4, 129, 16));
    AddChoiceList(deviceList, Dlu(7, 20, 129, 114));
    AddHeading(channelHeading, channelText, Dlu(7, 135, 129, 16));
    AddChoiceList(channelList, Dlu(7, 151, 129, 97));
}

int CElementPropertyDlg::SetChoices(int listId, std::vector<ChoiceLine> lines,
                                    const std::string& selectCode) {
    auto* list = ItemAs<QListWidget>(listId);
    if (!list)
        return -1;
    list->clear();
    for (const ChoiceLine& line : lines)
        list->addItem(QString::fromUtf8(line.Text().c_str()));
    // Must run before the move below empties lines. An empty code skips the search and gives -1,
    // which clears the current row.
    const int selected = selectCode.empty() ? -1 : FindChoice(lines, selectCode);
    // Stored ahead of setCurrentRow, so code that reacts to the row change already reads the new
    // lines.
    m_lines[listId] = std::move(lines);
    list->setCurrentRow(selected);
    return selected;
}

std::string CElementPropertyDlg::FillDeviceList(int listId, const std::string& deviceId,
                                                const std::string& keepName) {
    const int selected = SetChoices(listId, DeviceChoices(g_Settings.RunMode), deviceId);
    return selected < 0 ? keepName : Lines(listId)[static_cast<std::size_t>(selected)].name;
}

bool CElementPropertyDlg::TakeChosen(int listId, std::string& code, std::string& name) const {
    // code and name stay untouched when no row is chosen.
    const ChoiceLine* line = ChosenLine(listId);
    if (!line)
        return false;
    code = line->code;
    name = line->name;
    return true;
}

bool CElementPropertyDlg::CheckBound(std::initializer_list<const std::string*> texts, bool nullPrefix) {
    for (const std::string* text : texts) {
        // rfind from position 0 tests the start alone: "NULL1" counts as unbound with nullPrefix,
        // but as bound without it.
        const bool isNull = nullPrefix ? text->rfind("NULL", 0) == 0 : *text == "NULL";
        if (text->empty() || isNull) {
            Notice("Please fill in ID/CH.");
            return false;
        }
    }
    return true;
}

const ChoiceLine* CElementPropertyDlg::ChosenLine(int listId) const {
    auto* list = ItemAs<QListWidget>(listId);
    auto it = m_lines.find(listId);
    if (!list || it == m_lines.end())
        return nullptr;
    const int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(it->second.size()))
        return nullptr;
    // Points into m_lines, so it is good only until the next SetChoices for this list.
    return &it->second[static_cast<std::size_t>(row)];
}

void CElementPropertyDlg::AddHeading(int id, const char* text, const QRect& rect) {
    AddControl(id, new QPushButton(QString::fromUtf8(text)), rect);
}

void CElementPropertyDlg::AddLabel(int id, const char* text, const QRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text));
    // A negative id bypasses AddControl; the dialog, as Qt parent, still deletes the label.
    if (id >= 0) {
        AddControl(id, label, rect);
        return;
    }
    // A label without an id of its own.
    label->setParent(this);
    label->setGeometry(rect);
}

void CElementPropertyDlg::AddKitButton(int id, const char* text, const QRect& rect) {
    AddControl(id, new plat::ImageButton(QString::fromUtf8(text)), rect);
}

void CElementPropertyDlg::SetKitImages(int id, int normalPicture, int hoverPicture,
                                       const QColor& transparent) {
    if (auto* button = ItemAs<plat::ImageButton>(id))
        button->SetImages(plat::LoadBitmapResource(normalPicture),
                          hoverPicture ? plat::LoadBitmapResource(hoverPicture) : QImage(), transparent);
}

// Keeps the caller's pointer, so the colour must outlive the dialog's use of it. A pick is written
// through it at once, not on OK.
void CElementPropertyDlg::AddColourButton(int id, const QRect& rect, plat::COLORREF* colour) {
    AddControl(id, new ColourButton(QStringLiteral("Click  to  setup  color ")), rect);
    m_colours[id] = colour;
    OnCommand(id, [this, id] {
        plat::COLORREF* target = m_colours[id];
        auto chosen = plat::Prompts().ChooseColor(this, plat::ToQColor(*target));
        if (!chosen)
            return;
        *target = plat::ToColorRef(*chosen);
        ShowColours();
    });
}

// AddColourButton gives a new button no colour, so this has to run once after the buttons are
// added.
void CElementPropertyDlg::ShowColours() {
    for (const auto& [id, colour] : m_colours)
        if (auto* button = dynamic_cast<ColourButton*>(Item(id)))
            button->SetColour(*colour);
}

void CElementPropertyDlg::AddColourRows(std::initializer_list<ColourRow> rows, int y, int step) {
    for (const ColourRow& row : rows) {
        AddLabel(-1, row.label, Dlu(156, y + 3, 80, 10));
        AddColourButton(row.id, Dlu(240, y, 158, 15), row.colour);
        y += step;
    }
}

// Buttons 41 units wide start 45 apart, so the row takes 131 units from x. OK and Cancel go to the
// dialog's own handlers; what Delete does is the caller's choice.
void CElementPropertyDlg::AddDialogButtons(int cancelId, int deleteId, int x, int y,
                                           std::function<void()> onDelete) {
    AddKitButton(plat::IDOK, "OK", Dlu(x, y, 41, 16));
    AddKitButton(cancelId, "Cancel", Dlu(x + 45, y, 41, 16));
    AddKitButton(deleteId, "Delete", Dlu(x + 90, y, 41, 16));
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(cancelId, [this] { OnCancel(); });
    OnCommand(deleteId, std::move(onDelete));
}

// Finds the buttons by id, so it has no effect before AddDialogButtons.
void CElementPropertyDlg::SetDialogButtonImages(int cancelId, int deleteId) {
    const QColor green(0, 255, 0);
    SetKitImages(plat::IDOK, hmipic::OkNormal, hmipic::OkHover, green);
    SetKitImages(cancelId, hmipic::CancelNormal, hmipic::CancelHover, green);
    SetKitImages(deleteId, hmipic::DeleteNormal, hmipic::DeleteHover, green);
}

// The ids are captured by value because row ends with the loop; one handler serves all rows and
// tells them apart by the id it gets. A sliderWidth of 90 puts the slider at 278 to 368 and the
// plus button at 370.
void CElementPropertyDlg::AddLimitRows(std::initializer_list<LimitRow> rows, int sliderWidth,
                                       std::function<void(int)> onStep, std::function<void(int)> onTrackbar) {
    for (const LimitRow& row : rows) {
        AddLabel(-1, row.label, Dlu(156, row.y + 2, 68, 10));
        AddLimitRow(row.minus, row.slider, row.plus, row.edit, Dlu(264, row.y, 12, 12),
                    Dlu(278, row.y, sliderWidth, 14), Dlu(280 + sliderWidth, row.y, 12, 12),
                    Dlu(226, row.y, 34, 12));
        OnCommand(row.minus, [onStep, id = row.minus] { onStep(id); });
        OnCommand(row.plus, [onStep, id = row.plus] { onStep(id); });
        OnSliderMoved(row.slider, [onTrackbar, id = row.slider] { onTrackbar(id); });
    }
}

void CElementPropertyDlg::AddBuzzerCombo(int id, const QRect& rect) {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    for (int i = 0; i < 100; ++i)
        combo->addItem(QString::number(i));
    AddControl(id, combo, rect);
}

bool CElementPropertyDlg::CheckBuzzer(int comboId, int& seconds) {
    const std::string text = GetItemText(comboId);
    if (text.empty()) {
        Notice("Please fill in Buzzer Timer.");
        return false;
    }
    const int value = ElementInt(text);
    if (value < 0 || value > 99) {
        Notice("Buzzer Timer should be within 0 and 99 seconds.");
        return false;
    }
    // Written only after both tests pass: 99 is taken, while 100 leaves the old value in place.
    seconds = value;
    return true;
}

void CElementPropertyDlg::Notice(const std::string& text) {
    plat::MessageBox(this, text, plat::AppName(), plat::MB_OK);
}

void CElementPropertyDlg::ErrorNotice(const std::string& text) {
    plat::MessageBox(this, text, "Corvane", plat::MB_OK | plat::MB_ICONERROR);
}

void CElementPropertyDlg::AddLimitRow(int minusId, int sliderId, int plusId, int editId,
                                      const QRect& minusRect, const QRect& sliderRect, const QRect& plusRect,
                                      const QRect& editRect) {
    AddKitButton(minusId, "-", minusRect);
    SetKitImages(minusId, hmipic::StepMinus, 0, QColor(255, 0, 0));
    auto* slider = AddControl(sliderId, new QSlider(Qt::Horizontal), sliderRect);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setPageStep(1);
    // valueChanged also fires when code moves the slider. The flag lets only the user's moves
    // through; otherwise StepLimit would set off the slider's handler in the middle of its own
    // update.
    connect(slider, &QSlider::valueChanged, this, [this, sliderId] {
        if (!m_movingSlider)
            Fire(sliderId, plat::Notify::Clicked);
    });
    AddKitButton(plusId, "+", plusRect);
    SetKitImages(plusId, hmipic::StepPlus, 0, QColor(255, 0, 0));
    auto* edit = AddControl(editId, new QLineEdit, editRect);
    edit->setMaxLength(5);
}

void CElementPropertyDlg::SetSliderRange(int sliderId, int low, int high) {
    if (auto* slider = ItemAs<QSlider>(sliderId)) {
        m_movingSlider = true;
        // A new range can clamp the value and emit valueChanged, hence the flag here too.
        slider->setRange(low, high);
        m_movingSlider = false;
    }
}

int CElementPropertyDlg::SliderPos(int sliderId) const {
    auto* slider = ItemAs<QSlider>(sliderId);
    return slider ? slider->value() : 0;
}

void CElementPropertyDlg::SetSliderPos(int sliderId, int pos) {
    if (auto* slider = ItemAs<QSlider>(sliderId)) {
        m_movingSlider = true;
        slider->setValue(pos);
        m_movingSlider = false;
    }
}

void CElementPropertyDlg::OnSliderMoved(int sliderId, std::function<void()> handler) {
    OnCommand(sliderId, std::move(handler));
}

void CElementPropertyDlg::StoreSliderPosition(int sliderId, int editId, std::string& text,
                                              std::string (*format)(double)) {
    // Slider positions are whole numbers, so a fraction typed earlier is lost once this stores the
    // position.
    text = format(SliderPos(sliderId));
    SetItemText(editId, text);
}

// Reads the position back instead of storing target, because QSlider clamps it: with a range of 0
// to 120, a target of 121 stores 120.
void CElementPropertyDlg::StepLimit(int sliderId, int editId, std::string& text, int target,
                                    std::string (*format)(double)) {
    SetSliderPos(sliderId, target);
    StoreSliderPosition(sliderId, editId, text, format);
}

void CElementPropertyDlg::NoteShownLimits(std::initializer_list<int> editIds) {
    // Drops the earlier snapshot, so pass all limit edits in one call, after they are filled.
    m_shownLimits.clear();
    for (int id : editIds)
        m_shownLimits[id] = GetItemText(id);
}

// Returns the given text while the edit still shows what was noted, since the edit holds 5
// characters at most: for 100.25 it shows 100.2, and reading that back would lose the last digit.
// A changed or never noted edit gives its own text.
std::string CElementPropertyDlg::LimitEditText(int editId, const std::string& given) const {
    const std::string shown = GetItemText(editId);
    auto it = m_shownLimits.find(editId);
    return it != m_shownLimits.end() && it->second == shown ? given : shown;
}
