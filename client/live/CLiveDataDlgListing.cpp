// The live view's data listing: the table of records of the chosen loggers (newest on top, at
// most 501 rows), the device list with its check boxes and the selection file ListingID%d.ini.
#include "client/live/CLiveDataDlg.h"

#include "client/book/AddressBook.h"
#include "client/live/ListingRowsModel.h"
#include "client/live/RecordReadings.h"
#include "client/records/ChannelBook.h"
#include "client/records/ViewState.h"
#include "client/settings/Settings.h"
#include "client/widgets/ListingColumns.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>

#include <algorithm>

#include <cstdio>

namespace {

// Puts incoming records of the ticked devices into the listing table and keeps that choice of
// devices in three places at once. The check boxes, the map ListingSelection from row number to
// device ID, and the DEVICE_ID section of the profile's ini file have to agree, so a click goes
// through SelectListingDevice or DeselectListingDevice, which change map and file together.
// AddListingRow decides by the map alone. Columns have to be set before rows are added, and the
// device list has to be filled before LoadListingSelection can tick anything in it.
constexpr const char* kSection = "DEVICE_ID";
// Tested before the insert, not after it. With 501 rows the last one has index 500, so removing
// index 500 drops the oldest row and the new one brings the count back to 501.
constexpr int kRowLimit = 500;

// Names are matched letter for letter, so a column with another spelling falls back to the width
// of 60. The scaled result is cut, not rounded: at a scale of 1.25 "Device ID" gives 70 * 1.25 =
// 87.5, hence 87.
int ColumnWidth(const std::string& name) {
    int base = 60;
    if (name == "Client Code")
        base = 110;
    else if (name == "Device Name")
        base = 100;
    else if (name == "Device ID")
        base = 70;
    else if (name == "Device Type")
        base = 80;
    else if (name == "Upload Time" || name == "Arrival Time")
        base = 130;
    return static_cast<int>(base * plat::g_LayoutScaleX);
}

QTableWidgetItem* Cell(const std::string& text) {
    return new QTableWidgetItem(QString::fromStdString(text));
}

void ListStyle(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(true);
    table->horizontalHeader()->setSectionsMovable(true);
}

void SetColumns(QTableWidget* table, const std::vector<std::string>& names, const std::vector<int>& widths) {
    ListStyle(table);
    // The count has to come first, because Qt ignores a header item for a column that does not
    // exist yet.
    table->setColumnCount(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* header = Cell(names[i]);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setHorizontalHeaderItem(static_cast<int>(i), header);
        table->setColumnWidth(static_cast<int>(i), widths[i]);
    }
}

// The listing table's columns, and the one empty row its set-up inserts.
void SetListingColumns(QTableView* table, ListingRowsModel& rows, const std::vector<std::string>& names) {
    ListStyle(table);
    rows.SetColumns(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        table->setColumnWidth(static_cast<int>(i), ColumnWidth(names[i]));
    // Each call adds such a row, so RebuildProfiles has to clear the old rows before this set-up
    // and not after it.
    rows.InsertFirst(std::vector<std::string>(names.size()));
}

} // namespace

std::string CLiveDataDlg::ListingFile() const {
    return plat::JoinPath(ProfileFolder(), "ListingID" + std::to_string(CurrentLiveProfile) + ".ini");
}

void CLiveDataDlg::ShowListingControls(bool show) {
    for (int id :
         {IDC_LISTING_TABLE, IDC_LISTING_DEVICES, IDC_LISTING_SELECTED, IDC_SELECT_ALL, IDC_CLEAR_LIST})
        ShowItem(id, show);
}

void CLiveDataDlg::InitListingColumns() {
    if (g_Settings.RunMode != 0)
        InitDirectListingColumns();
    else
        InitServerListingColumns();
    InitListingDeviceColumns();
}

void CLiveDataDlg::InitDirectListingColumns() {
    SetListingColumns(m_listingTable, *m_listingRows, DirectListingColumns());
}

void CLiveDataDlg::InitServerListingColumns() {
    SetListingColumns(m_listingTable, *m_listingRows, ServerListingColumns());
}

void CLiveDataDlg::InitListingDeviceColumns() {
    const double sx = plat::g_LayoutScaleX;
    SetColumns(m_listingDevices, {"No.", "Device ID", "Device Name"},
               {static_cast<int>(60 * sx), static_cast<int>(80 * sx), static_cast<int>(120 * sx)});
}

void CLiveDataDlg::FillListingDeviceList() {
    // Setting items and check states makes the table emit itemChanged just as a click does. The
    // flag marks these changes as made by the code, so it has to be lowered again at the end.
    m_fillingDevices = true;
    m_listingDevices->setRowCount(0);
    const DeviceBook book = CopyDeviceBook();
    char number[16];
    for (std::size_t i = 0; i < book.Count(); ++i) {
        // The row number is the index in the device book and later the key in ListingSelection.
        // After a refill from a changed book a row can stand for another device, so the selection
        // has to be loaded anew.
        const int row = static_cast<int>(i);
        m_listingDevices->insertRow(row);
        std::snprintf(number, sizeof number, "%02d", row + 1);
        auto* first = Cell(number);
        first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
        first->setCheckState(Qt::Unchecked);
        m_listingDevices->setItem(row, 0, first);
        m_listingDevices->setItem(row, 1, Cell(book.Id[i]));
        m_listingDevices->setItem(row, 2, Cell(book.Name[i]));
    }
    m_fillingDevices = false;
}

void CLiveDataDlg::AddListingRow(const tagdatastruct& record) {
    bool chosen = false;
    for (const auto& [row, id] : ListingSelection)
        if (SameId(id, record.m_deviceId)) {
            chosen = true;
            break;
        }
    if (!chosen)
        return;
    if (m_listingRows->RowCount() >= kRowLimit)
        m_listingRows->RemoveRow(kRowLimit);
    std::vector<std::string> row;
    // The 5 leading cells and the 11 + 8 + 11 + 4 values make 39. Cells meet their columns by
    // position alone, so a cell added or moved here needs the same change in the column lists.
    row.reserve(39);
    auto put = [&row](const std::string& text) { row.push_back(text.empty() ? "NULL" : text); };
    put(record.m_header);
    put(record.m_clientCode);
    put(record.m_deviceId);
    // The name column is empty, not "NULL", for a logger missing from the address book.
    row.push_back(GetDeviceBookName(record.m_deviceId));
    put(record.m_uploadDate + " " + record.m_uploadTime);
    for (int n = 1; n <= 11; ++n)
        put(record.m_A[static_cast<std::size_t>(n)]);
    for (int n = 1; n <= 8; ++n)
        put(record.m_P[static_cast<std::size_t>(n)]);
    for (int n = 1; n <= 11; ++n)
        put(record.m_K[static_cast<std::size_t>(n)]);
    for (int n = 1; n <= 4; ++n)
        put(record.m_O[static_cast<std::size_t>(n)]);
    m_listingRows->InsertFirst(std::move(row));
}

bool CLiveDataDlg::DeviceRowChecked(int row) const {
    const QTableWidgetItem* item = m_listingDevices->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

void CLiveDataDlg::CheckDeviceRow(int row, bool checked) {
    if (QTableWidgetItem* item = m_listingDevices->item(row, 0)) {
        m_fillingDevices = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_fillingDevices = false;
    }
}

// Walks the whole list, not just the clicked row, because Select All depends on the number of
// ticked rows. With three devices, ticking the last open one gives 3 and ticks Select All;
// unticking one gives 2 and clears it. Selecting a chosen row again adds no duplicate, since map
// and file are both written by key.
void CLiveDataDlg::OnListingDeviceToggled(int clicked) {
    const int rows = m_listingDevices->rowCount();
    int count = 0;
    for (int i = 0; i < rows; ++i) {
        const bool checked = DeviceRowChecked(i);
        if (i == clicked && !checked) {
            DeselectListingDevice(i);
        } else if (checked) {
            const QTableWidgetItem* id = m_listingDevices->item(i, 1);
            SelectListingDevice(i, id ? id->text().toStdString() : std::string());
            ++count;
        }
    }
    SetChecked(IDC_SELECT_ALL, count == rows);
    RefreshListingSelectedBox();
}

void CLiveDataDlg::OnSelectAllDevices() {
    const int rows = m_listingDevices->rowCount();
    if (IsChecked(IDC_SELECT_ALL)) {
        for (int i = 0; i < rows; ++i) {
            CheckDeviceRow(i, true);
            const QTableWidgetItem* id = m_listingDevices->item(i, 1);
            SelectListingDevice(i, id ? id->text().toStdString() : std::string());
        }
    } else {
        // With the map emptied first, DeselectListingDevice below finds no entry and deletes no
        // single key; ClearListingIds has already removed the whole section in one step.
        ListingSelection.clear();
        if (auto* box = ItemAs<QListWidget>(IDC_LISTING_SELECTED))
            box->clear();
        ClearListingIds();
        for (int i = 0; i < rows; ++i) {
            CheckDeviceRow(i, false);
            DeselectListingDevice(i);
        }
    }
    RefreshListingSelectedBox();
}

void CLiveDataDlg::SelectListingDevice(int row, const std::string& deviceId) {
    ListingSelection[row] = deviceId;
    AddListingId(deviceId);
}

// The ID comes from the map, not from the table, so a row that is not selected leaves it empty and
// RemoveListingId then deletes nothing. It is copied out before erase, which destroys the entry.
void CLiveDataDlg::DeselectListingDevice(int row) {
    std::string id;
    auto it = ListingSelection.find(row);
    if (it != ListingSelection.end()) {
        id = it->second;
        ListingSelection.erase(it);
    }
    RemoveListingId(id);
}

void CLiveDataDlg::RefreshListingSelectedBox() {
    auto* box = ItemAs<QListWidget>(IDC_LISTING_SELECTED);
    if (!box)
        return;
    box->clear();
    for (const auto& [row, id] : ListingSelection)
        box->addItem(QString::fromStdString("  " + id));
}

void CLiveDataDlg::AddListingId(const std::string& deviceId) {
    m_iniFile.SetPath(ListingFile());
    // The ID is both key and value, so adding a device twice overwrites one entry, and
    // LoadListingSelection can work from the values alone.
    m_iniFile.WriteString(kSection, deviceId, deviceId);
}

void CLiveDataDlg::RemoveListingId(const std::string& deviceId) {
    m_iniFile.SetPath(ListingFile());
    if (!deviceId.empty())
        plat::DeletePrivateProfileKey(kSection, deviceId, m_iniFile.GetPath());
}

void CLiveDataDlg::ClearListingIds() {
    m_iniFile.SetPath(ListingFile());
    m_iniFile.DeleteSection(kSection);
}

void CLiveDataDlg::LoadListingSelection(int profile) {
    // Built from the argument and not by ListingFile, because RebuildProfiles loads the listing
    // profiles without moving CurrentLiveProfile to them.
    m_iniFile.SetPath(plat::JoinPath(ProfileFolder(), "ListingID" + std::to_string(profile) + ".ini"));
    std::vector<std::string> keys, values;
    m_iniFile.GetSection(kSection, keys, values);
    std::vector<std::string> stored;
    for (const std::string& value : values)
        if (!value.empty())
            stored.push_back(value);
    if (stored.empty())
        return;
    const ChannelBook names = CopyChannelBook();
    std::vector<std::string> kept;
    if (!names.read) {
        // Nothing is known of the loggers' names: the choice is shown and kept as stored.
        kept = stored;
        plat::MessageBox(this, "The channel-name file devicDataInfo.xml cannot be read. The device choice of "
                               "profile " +
                                   std::to_string(profile + 1) + "'s data listing is kept as stored.");
    } else {
        for (const std::string& id : stored)
            if (std::find(names.Id.begin(), names.Id.end(), id) != names.Id.end())
                kept.push_back(id);
    }
    ListingSelection.clear();
    if (auto* box = ItemAs<QListWidget>(IDC_LISTING_SELECTED))
        box->clear();
    // The file keeps only the devices that the channel-name book knows.
    if (names.read && kept.size() != stored.size()) {
        // The kept IDs are filtered from the stored ones, so equal sizes mean equal contents and
        // no rewrite. With five stored and four kept, the section is deleted first, as writing
        // alone would leave the fifth key behind.
        m_iniFile.DeleteSection(kSection);
        for (const std::string& id : kept)
            m_iniFile.WriteString(kSection, id, id);
    }
    const int rows = m_listingDevices->rowCount();
    for (const std::string& id : kept) {
        for (int i = 0; i < rows; ++i) {
            const QTableWidgetItem* item = m_listingDevices->item(i, 1);
            if (item && item->text().toStdString() == id) {
                CheckDeviceRow(i, true);
                // Writes the map directly: the ID is already in the file, and SelectListingDevice
                // would write it to the current profile's file, which may be another one. An ID
                // without a row in the device list stays in the file but is not selected.
                ListingSelection[i] = id;
                break;
            }
        }
    }
    bool all = true;
    for (int i = 0; i < rows; ++i)
        all = all && DeviceRowChecked(i);
    SetChecked(IDC_SELECT_ALL, all);
    RefreshListingSelectedBox();
}

void CLiveDataDlg::ClearListingRows() {
    m_listingRows->ClearRows();
}

// ---------------------------------------------------------------- listing clearing

void CLiveDataDlg::DeselectAllListingDevices() {
    // Unlike ResetListingSelection, this also deletes each selected ID from the current profile's
    // file, so the next load does not bring it back.
    const int rows = m_listingDevices->rowCount();
    for (int i = 0; i < rows; ++i) {
        CheckDeviceRow(i, false);
        DeselectListingDevice(i);
    }
    RefreshListingSelectedBox();
}

// Clears the boxes and the map but leaves the file alone, so LoadListingSelection can restore the
// choice, as it does when RebuildProfiles runs.
void CLiveDataDlg::ResetListingSelection() {
    const int rows = m_listingDevices->rowCount();
    for (int i = 0; i < rows; ++i)
        CheckDeviceRow(i, false);
    ListingSelection.clear();
    RefreshListingSelectedBox();
}

// The check boxes go with their column, so InitListingColumns and FillListingDeviceList have to
// run before the device list is used again.
void CLiveDataDlg::RemoveListingColumns() {
    m_listingRows->ClearColumns();
    m_listingDevices->setColumnCount(0);
    SetChecked(IDC_SELECT_ALL, false);
}
