/*
 * Shows remembered setting commands as ticked table rows and feeds them to a batch run, an export
 * or a summary. Fill creates the rows from a map, keeping the raw command and id in hidden columns
 * beside their readable, masked form. The table is the only store: ticks, ids, commands and
 * statuses are read back from its cells, so a command renewed for a run is also the one exported
 * later. SetupColumns has to come before Fill so that the columns exist.
 */
#include "setup/common/CBatchList.h"

#include "setup/common/BatchCommandText.h"
#include "setup/common/CSetupPage.h"

#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}
} // namespace

CBatchList::CBatchList(QWidget* parent) : CListCtrl(parent) {}

CBatchList* CBatchList::CreatePageControls(CSetupPage& page, const std::string& autoIdCaption) {
    auto* list = page.AddControl(IDC_BATCH_LIST, new CBatchList, page.Dlu(5, 4, 550, 205));
    const std::pair<int, const char*> buttons[] = {
        {IDC_BATCH_IMPORT, "Import File"},    {IDC_BATCH_EXPORT, "Export File"},
        {IDC_BATCH_SELECT_ALL, "Select All"}, {IDC_BATCH_DESELECT_ALL, "Deselect All"},
        {IDC_BATCH_CLEAR, "Buffer Clear"},    {IDC_BATCH_RUN, "Batch Setup"}};
    int x = 5;
    // The buttons are 60 units wide and 66 apart, starting at 5, 71, 137, 203, 269 and 335. The
    // loop leaves x at 401, which puts the check box at 405.
    for (const auto& [id, caption] : buttons) {
        page.AddControl(id, new QPushButton(QString::fromLatin1(caption)), page.Dlu(x, 216, 60, 16));
        x += 66;
    }
    page.AddControl(IDC_BATCH_AUTO_ID, new QCheckBox(QString::fromStdString(autoIdCaption)),
                    page.Dlu(x + 4, 218, 80, 12));
    return list;
}

void CBatchList::SetupColumns(double scale) {
    // A second call does nothing, so the columns are not inserted twice.
    if (GetHeaderItemCount() > 0)
        return;
    const int widths[] = {100, 150, 0, 0, 160};
    const char* heads[] = {"No.", "Status", "", "", "Object"};
    // Columns must be added in the order of the Column enum, because cells are addressed by those
    // values.
    for (int c = 0; c < 5; ++c)
        InsertColumn(c, heads[c], static_cast<int>(widths[c] * scale));
    // The other widths add up to 410, and 460 leaves 50 to spare. At scale 1 an 800 pixel viewport
    // gives this column 340, and it is not made narrower than 100.
    InsertColumn(ColParameters, "Parameters",
                 std::max(100, viewport()->width() - static_cast<int>(460 * scale)));
    // The command text is never shown: a person could widen a zero-wide column.
    setColumnHidden(ColCommand, true);
    setColumnHidden(ColId, true);
}

void CBatchList::Fill(const std::map<int, std::string>& commands, const std::string& stationLabel) {
    DeleteAllItems();
    int number = 0;
    for (const auto& [id, text] : commands) {
        // Skipped before the counter moves, so the visible numbers run on without gaps.
        if (text.empty())
            continue;
        char no[16];
        std::snprintf(no, sizeof no, "%02d", ++number);
        const int row = InsertItem(GetItemCount(), no);
        SetItemText(row, ColCommand, text);
        SetItemText(row, ColId, std::to_string(id));
        // The first six characters are the access code, which is kept out of the description. A
        // text of six characters or fewer has an empty body.
        const std::string body = text.size() > 6 ? text.substr(6) : std::string();
        const CommandDescription description = DescribeCommand(body, stationLabel);
        SetItemText(row, ColObject, description.object);
        // Takes the same body that was described, since masking is decided by the command and not
        // by the readable text.
        SetItemText(row, ColParameters, MaskedParameters(body, description));
        SetTicked(row, true);
    }
}

std::string CBatchList::Status(int row) const {
    return GetItemText(row, ColStatus);
}

void CBatchList::SetStatus(int row, const std::string& status) {
    SetItemText(row, ColStatus, status);
    // Null when the cell has no item, in which case there is nothing to colour.
    if (QTableWidgetItem* cell = item(row, ColStatus))
        cell->setForeground(StatusColour(status));
}

void CBatchList::MarkUnsentRows() {
    // Unticked rows keep their status, and ticked rows with another status already have their
    // result.
    for (int row = 0; row < GetItemCount(); ++row)
        if (Ticked(row) && Status(row) == "Ready")
            SetStatus(row, "Not Sent");
}

bool CBatchList::Ticked(int row) const {
    const QTableWidgetItem* cell = item(row, ColNumber);
    return cell && cell->checkState() == Qt::Checked;
}

void CBatchList::SetTicked(int row, bool ticked) {
    if (QTableWidgetItem* cell = item(row, ColNumber))
        cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CBatchList::TickAll(bool ticked) {
    for (int row = 0; row < GetItemCount(); ++row)
        SetTicked(row, ticked);
}

int CBatchList::Id(int row) const {
    // An empty or non-numeric cell gives 0.
    return std::atoi(GetItemText(row, ColId).c_str());
}

std::string CBatchList::Command(int row) const {
    return GetItemText(row, ColCommand);
}

// Each false return comes before a cell is written, so a row that is not renewed stays exactly as
// it was.
bool CBatchList::RenewForRun(int row, bool countStationUp, const std::string& now) {
    const int id = Id(row);
    std::string command = Command(row);
    std::string value;
    if (id == BatchStationId && countStationUp) {
        const std::size_t st = command.find("ST:");
        if (st == std::string::npos)
            return false;
        // Reads at most six digits after "ST:" as decimal, leading zeros included: "000041" gives
        // 41 and is written back as "000042", while 999999 wraps to "000000".
        const int n = std::atoi(command.substr(st + 3, 6).c_str());
        char next[16];
        std::snprintf(next, sizeof next, "%06d", n >= 999999 ? 0 : n + 1);
        value = next;
        // What precedes "ST:" is kept, access code included, and everything after it is replaced
        // by the new value and a closing '#'.
        command = command.substr(0, st) + "ST:" + value + "#";
    } else if (id == BatchClock) {
        const std::size_t tm = command.find("TM:");
        if (tm == std::string::npos)
            return false;
        value = now;
        command = command.substr(0, tm) + "TM:" + value + "#";
    } else {
        return false;
    }
    SetItemText(row, ColCommand, command);
    // The value alone is already the readable form, so the row is not described again.
    SetItemText(row, ColParameters, value);
    return true;
}

std::vector<BatchCfgRow> CBatchList::TickedRows() const {
    std::vector<BatchCfgRow> rows;
    for (int row = 0; row < GetItemCount(); ++row)
        if (Ticked(row))
            rows.push_back({Id(row), Command(row)});
    return rows;
}

std::string CBatchList::TickedSummary() const {
    std::string summary;
    // Built from the displayed columns and not from the command, which is what keeps passwords
    // masked here.
    for (int row = 0; row < GetItemCount(); ++row)
        if (Ticked(row))
            summary += GetItemText(row, ColNumber) + "  " + GetItemText(row, ColObject) + ": " +
                       GetItemText(row, ColParameters) + "\n";
    return summary;
}

void CBatchList::ExportTicked(QWidget* owner, const std::string& defaultName, std::time_t when) const {
    const std::optional<std::string> chosen =
        plat::Prompts().SaveFile(owner, "Export File", defaultName, "cfg Files (*.cfg)");
    if (!chosen || chosen->empty())
        return;
    std::string path = *chosen;
    if (path.find(".cfg") == std::string::npos)
        path += ".cfg";
    if (!WriteBatchCfg(path, TickedRows(), when))
        plat::MessageBox(owner, "The file " + path + " could not be written.", std::string(),
                         plat::MB_OK | plat::MB_ICONERROR);
}

std::optional<BatchCfgContents> CBatchList::ImportChosen(QWidget* owner, std::string* path) {
    const std::optional<std::string> chosen =
        plat::Prompts().OpenFile(owner, "Import File", "", "cfg Files (*.cfg)");
    if (!chosen || chosen->empty())
        return std::nullopt;
    BatchCfgContents contents;
    // Only a refusal has a message to show. A file that does not load or has another root ends
    // here silently, with the same empty result as a cancelled dialog.
    if (!ReadBatchCfg(*chosen, contents)) {
        if (!contents.refusal.empty())
            plat::MessageBox(owner, contents.refusal, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return std::nullopt;
    }
    if (contents.sealedUnreadable > 0)
        plat::MessageBox(
            owner, std::to_string(contents.sealedUnreadable) +
                       " password setting(s) of the file are sealed for another user and were left out.");
    // Set only after a successful read, so a caller's path is untouched when nothing was imported.
    if (path)
        *path = *chosen;
    return contents;
}

QColor CBatchList::StatusColour(const std::string& status) {
    if (Contains(status, "Command Success"))
        return QColor(0, 128, 0);
    // Tested before the plain "Time Out" below, so a failure that also mentions a time out is blue
    // and another failure is red. A text with both "Error" and "Time Out" is red, as "Error" is
    // tested first.
    if (Contains(status, "Fail"))
        return Contains(status, "Time Out") ? QColor(0, 0, 255) : QColor(255, 0, 0);
    if (Contains(status, "Error"))
        return QColor(255, 0, 0);
    if (Contains(status, "Time Out"))
        return QColor(0, 0, 255);
    return Qt::black;
}
