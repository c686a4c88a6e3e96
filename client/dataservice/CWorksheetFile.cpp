/*
 * Reads and writes one table, kept either as a sheet of a workbook or as a delimited text file;
 * the path's ending decides which. The constructor loads the table into m_rows and can write a
 * backup of it, after which ReadRow, AddHeaders and AddRow work on the rows in memory. AddRow
 * rewrites the whole file through Commit unless m_deferred is set. Rows count from 1, and 0 means
 * the next row when reading and the end when adding. Row 1 is the header, also held in
 * m_headerFields, which is what a workbook commit writes as its first row.
 */
#include "client/dataservice/CWorksheetFile.h"

#include "client/dataservice/XlsxWorkbook.h"
#include "platform/system/System.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Only the text is lowered, so the ending has to be given in lower case: ".XLSX" then matches
// ".xlsx". The size test keeps the start position inside the text, and the cast is there because
// tolower is undefined for negative char values.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char e, char t) { return std::tolower(static_cast<unsigned char>(t)) == e; });
}

// The first value that occurs twice, or nullptr.
const std::string* Duplicate(const std::vector<std::string>& values) {
    // The pointer returned leads into the caller's vector and is valid only as long as that is.
    // The comparison is case-sensitive.
    std::set<std::string> seen;
    for (const std::string& v : values)
        if (!seen.insert(v).second)
            return &v;
    return nullptr;
}

} // namespace

bool CWorksheetFile::IsWorkbookPath(const std::string& path) {
    return EndsWithNoCase(path, ".xls") || EndsWithNoCase(path, ".xlsx");
}

CWorksheetFile::CWorksheetFile(const std::string& path, const std::string& sheetOrSeparator, bool backup)
    : m_backup(backup), m_workbook(IsWorkbookPath(path)), m_path(path) {
    if (m_workbook) {
        m_sheetName = sheetOrSeparator;
        m_separator = ",;.?";
        if (Open() && m_backup && m_exists) {
            // The backup goes through the normal commit under another sheet name. With m_exists
            // false, CommitWorkbook refuses to replace a sheet of that name that already has rows;
            // the backup is then given up and m_backup cleared.
            const std::string sheet = m_sheetName;
            m_sheetName = BackupSheet;
            m_exists = false;
            if (!Commit())
                m_backup = false;
            // Restored by hand because a failed commit leaves it false, although the sheet itself
            // was read.
            m_exists = true;
            m_sheetName = sheet;
            m_currentRow = 1;
        }
    } else {
        m_separator = sheetOrSeparator;
        if (Open() && m_backup && m_exists) {
            // The path is swapped for the time of one commit, so the rows just read are written to
            // the ".bak" file, and is put back whether or not that worked.
            const std::string target = m_path;
            m_path = target + ".bak";
            if (!Commit())
                m_backup = false;
            m_path = target;
        }
    }
}

CWorksheetFile::~CWorksheetFile() = default;

CWorksheetFile::StoredRow CWorksheetFile::MakeRow(const std::vector<std::string>& values) const {
    StoredRow row;
    if (m_workbook) {
        row.values = values;
        return row;
    }
    // With the separator "," the values a and b become "a","b", each in its own quotes. No values
    // give an empty line.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            row.text += m_separator;
        row.text += "\"" + values[i] + "\"";
    }
    return row;
}

std::vector<std::string> CWorksheetFile::Values(const StoredRow& row) const {
    return m_workbook ? row.values : Split(row.text);
}

std::vector<std::string> CWorksheetFile::Split(const std::string& text) const {
    std::vector<std::string> values;
    // The rest after the last mark is added even when empty, so "a,b," gives three values, the
    // last one empty.
    auto splitAt = [&](const std::string& mark) {
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(mark, from)) != std::string::npos; from = at + mark.size())
            values.push_back(text.substr(from, at - from));
        values.push_back(text.substr(from));
    };
    const std::string quoted = "\"" + m_separator + "\"";
    // An empty separator is kept out of both splitting cases, since an empty mark would be found
    // again and again at the same place. In the quoted case, "a","b" is cut at "," including its
    // quotes, which leaves one quote at the very start and one at the very end to remove.
    if (!m_separator.empty() && text.find(quoted) != std::string::npos) {
        splitAt(quoted);
        if (!values.front().empty())
            values.front().erase(0, 1);
        if (!values.back().empty())
            values.back().pop_back();
    } else if (!m_separator.empty() && text.find(m_separator) != std::string::npos) {
        splitAt(m_separator);
    } else if (!text.empty() && text.front() == '"' && text.back() == '"') {
        // A line that is a single quote character has the same first and last character; the size
        // test turns it into an empty value.
        values.push_back(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
    } else {
        values.push_back(text);
    }
    return values;
}

bool CWorksheetFile::Open() {
    return m_workbook ? OpenWorkbook() : OpenText();
}

bool CWorksheetFile::OpenWorkbook() {
    // A workbook or sheet that is not there yet is the normal case of a new export.
    if (!plat::FileExists(m_path))
        return false;
    XlsxWorkbook book;
    std::string error;
    if (!book.Load(m_path, error)) {
        m_error = error;
        return false;
    }
    // A workbook without this sheet returns false and sets no error, like a missing file. A sheet
    // without cells returns true but leaves m_exists false, so the constructor makes no backup of
    // it.
    const XlsxWorkbook::Sheet* sheet = book.Find(m_sheetName);
    if (!sheet)
        return false;
    std::size_t columns = 0;
    for (const auto& cells : sheet->rows)
        columns = std::max(columns, cells.size());
    m_totalColumns = static_cast<int>(columns);
    if (columns > 0) {
        m_rows.clear();
        m_exists = true;
        for (const auto& cells : sheet->rows) {
            // Shorter rows are filled up with empty values to the widest one: beside a row of
            // three cells, a row of two gets an empty third.
            std::vector<std::string> values(columns);
            for (std::size_t c = 0; c < cells.size(); ++c)
                values[c] = cells[c].value;
            m_rows.push_back(MakeRow(values));
        }
        m_headerFields = m_rows.front().values;
    }
    m_currentRow = 1;
    return true;
}

bool CWorksheetFile::OpenText() {
    std::string bytes;
    if (!plat::ReadFile(m_path, bytes)) {
        m_error = "Error in opening file\n";
        return false;
    }
    m_rows.clear();
    std::size_t from = 0;
    // Takes lines ending in "\n" or "\r\n", and a last line without either. "a\r\nb\r\n" gives two
    // rows, as the final line end starts no new one, while an empty line in between is kept as a
    // row.
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        std::string line = bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        StoredRow row;
        row.text = std::move(line);
        m_rows.push_back(std::move(row));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    if (!m_rows.empty())
        m_headerFields = Split(m_rows.front().text);
    std::size_t columns = 0;
    for (const StoredRow& row : m_rows)
        columns = std::max(columns, Split(row.text).size());
    m_totalColumns = static_cast<int>(columns);
    if (m_totalColumns > 0)
        m_exists = true;
    m_currentRow = 1;
    return true;
}

bool CWorksheetFile::ReadRow(int row, std::vector<std::string>& values) {
    if (row > TotalRows()) {
        m_error = "Desired row is greater than total number of rows in spreadsheet\n";
        return false;
    }
    // Row 0 goes on from the last read: after ReadRow(3), ReadRow(0) gives row 4. Past the last
    // row it returns false without setting m_error, which lets a caller loop to the end of the
    // data.
    if (row == 0) {
        if (m_currentRow > TotalRows())
            return false;
    } else {
        m_currentRow = row;
    }
    if (m_currentRow < 1)
        return false;
    values = Values(m_rows[static_cast<std::size_t>(m_currentRow - 1)]);
    ++m_currentRow;
    return true;
}

bool CWorksheetFile::AddHeaders(const std::vector<std::string>& fields) {
    if (!m_exists) {
        // Set before AddRow, whose test against a narrower header then compares equal counts and
        // passes.
        m_totalColumns = static_cast<int>(fields.size());
        return AddRow(fields, 1, true);
    }
    std::vector<std::string> combined;
    if (!ReadRow(1, combined))
        return false;
    if (m_workbook) {
        for (const std::string& field : fields) {
            if (std::find(combined.begin(), combined.end(), field) != combined.end()) {
                m_error = "Duplicate header row field:" + field + "\n";
                return false;
            }
        }
    }
    // The new fields go behind the present ones: Id and Name with Date added give Id, Name, Date.
    // The combined row then replaces row 1, so the rows below stay where they are.
    combined.insert(combined.end(), fields.begin(), fields.end());
    if (!AddRow(combined, 1, true)) {
        m_error = "Problems with adding headers\n";
        return false;
    }
    m_totalColumns = std::max(m_totalColumns, static_cast<int>(combined.size()));
    return true;
}

bool CWorksheetFile::AddRow(const std::vector<std::string>& values, int row, bool replace) {
    if (row < 0)
        return false;
    const int count = static_cast<int>(values.size());
    if (row == 1) {
        if (m_workbook) {
            if (const std::string* twice = Duplicate(values)) {
                m_error = "Duplicate header row field:" + *twice + "\n";
                return false;
            }
            // A header narrower than the former one would leave data rows with more cells than
            // there are header fields.
            if (count < m_totalColumns) {
                m_error = "Number of columns in new header row cannot be less than the number of columns in "
                          "previous header row";
                return false;
            }
        }
        m_totalColumns = m_workbook ? count : std::max(m_totalColumns, count);
        m_headerFields = values;
    } else if (m_workbook) {
        if (m_totalColumns == 0) {
            m_error = "No header row. Add header row first\n";
            return false;
        }
        if (values.size() > m_headerFields.size()) {
            m_error = "Number of columns to be added cannot be greater than the number of fields\n";
            return false;
        }
    } else {
        m_totalColumns = std::max(m_totalColumns, count);
    }

    StoredRow stored = MakeRow(values);
    const int total = TotalRows();
    if (row == 0) {
        m_rows.push_back(std::move(stored));
    } else if (row <= total) {
        const auto at = m_rows.begin() + (row - 1);
        // Without replace the new row goes in before the one at that position, and the later rows
        // move down by one.
        if (replace)
            *at = std::move(stored);
        else
            m_rows.insert(at, std::move(stored));
    } else {
        // Fills the gap up to the wanted row: with 2 rows present and row 5 asked for, blank rows
        // 3 and 4 are added first.
        const std::vector<std::string> blank(static_cast<std::size_t>(m_totalColumns), m_workbook ? " " : "");
        for (int i = total; i < row - 1; ++i)
            m_rows.push_back(MakeRow(blank));
        m_rows.push_back(std::move(stored));
    }
    // With m_deferred set the rows gather in memory, so that many can be added for one write; a
    // successful Commit clears the flag again.
    if (!m_deferred)
        Commit();
    return true;
}

bool CWorksheetFile::Commit() {
    return m_workbook ? CommitWorkbook() : CommitText();
}

bool CWorksheetFile::CommitWorkbook() {
    if (m_headerFields.empty()) {
        m_error = "No header row. Add header row first\n";
        return false;
    }
    if (!XlsxWorkbook::IsValidSheetName(m_sheetName)) {
        m_error = "The sheet name \"" + m_sheetName + "\" cannot be used.\n";
        return false;
    }
    // The other sheets of the workbook as they are now: a file that exists but does not read
    // as a workbook is never replaced.
    XlsxWorkbook book;
    if (plat::FileExists(m_path) && !book.Load(m_path, m_error))
        return false;
    XlsxWorkbook::Sheet* sheet = book.Find(m_sheetName);
    // The sheet is in the file but was not loaded from it, so its rows are unknown here and are
    // not overwritten.
    if (sheet && !m_exists && !sheet->rows.empty()) {
        m_error = "The sheet \"" + m_sheetName + "\" already exists.\n";
        return false;
    }
    if (!sheet) {
        book.Sheets().push_back({m_sheetName, {}});
        // Taken after the push_back, which may move the sheets in memory.
        sheet = &book.Sheets().back();
    }
    sheet->rows.clear();
    // Each cell is written as text, whatever kind it had when it was loaded.
    auto addRow = [&](const std::vector<std::string>& values) {
        std::vector<XlsxWorkbook::Cell> cells;
        for (const std::string& v : values)
            cells.push_back({XlsxWorkbook::Cell::Kind::Text, v, {}});
        sheet->rows.push_back(std::move(cells));
    };
    addRow(m_headerFields);
    for (std::size_t n = 1; n < m_rows.size(); ++n)
        addRow(m_rows[n].values);
    if (!book.Save(m_path, m_error))
        return false;
    // From the first successful save on, the sheet counts as this object's own, so later commits
    // may replace its rows.
    if (!m_exists) {
        m_totalColumns = static_cast<int>(m_headerFields.size());
        m_exists = true;
    }
    m_deferred = false;
    return true;
}

bool CWorksheetFile::CommitText() {
    // Each row ends in "\r\n", the last one included; OpenText reads that back without an extra
    // row.
    std::string bytes;
    for (const StoredRow& row : m_rows)
        bytes += row.text + "\r\n";
    if (!plat::WriteFileAtomic(m_path, bytes)) {
        m_error = "Error writing file\n";
        return false;
    }
    m_deferred = false;
    return true;
}
