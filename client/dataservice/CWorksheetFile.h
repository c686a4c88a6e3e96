// One table (a header row and data rows of texts) written to a file whole: as a worksheet of an
// .xlsx workbook when the path ends in ".xls" or ".xlsx", as delimited text otherwise. It reads
// what the target holds first, so a commit writes the old rows and the new ones, and can copy
// the old content to a backup (the sheet "SheetBackup", or the file "<path>.bak") before
// anything is written. A commit writes beside the target and renames over it: one that fails
// leaves the file as it was, and the rows in memory stay for another try.
//
// The workbook's other sheets are kept by every commit (their values; not their formats).
#pragma once

#include <string>
#include <vector>

class CWorksheetFile {
public:
    // Workbook mode: `sheetOrSeparator` is the sheet name. Text mode: the separator.
    CWorksheetFile(const std::string& path, const std::string& sheetOrSeparator, bool backup);
    ~CWorksheetFile();
    CWorksheetFile(const CWorksheetFile&) = delete;
    CWorksheetFile& operator=(const CWorksheetFile&) = delete;

    // While on, adding a row does not commit; a successful commit turns it off.
    void SetDeferredCommit(bool on) { m_deferred = on; }
    // Sets the header row, or extends the existing one by these fields.
    bool AddHeaders(const std::vector<std::string>& fields);
    // row 0 appends; 1 sets the header row; n >= 2 inserts before row n, or with `replace`
    // overwrites it; beyond the last row, blank rows fill the gap.
    bool AddRow(const std::vector<std::string>& values, int row = 0, bool replace = false);
    // The values of row n (1 the header row); 0 reads the row at the cursor and moves it on.
    bool ReadRow(int row, std::vector<std::string>& values);
    bool Commit();
    // Reads the target into the rows; the constructor calls it.
    bool Open();

    const std::string& GetErrorText() const { return m_error; }
    bool Exists() const { return m_exists; }
    bool BackupFlag() const { return m_backup; }
    bool WorkbookMode() const { return m_workbook; }
    bool DeferredCommit() const { return m_deferred; }
    int TotalRows() const { return static_cast<int>(m_rows.size()); }
    int TotalColumns() const { return m_totalColumns; }
    const std::vector<std::string>& HeaderFields() const { return m_headerFields; }

    static bool IsWorkbookPath(const std::string& path);
    // The sheet the backup goes to.
    static constexpr const char* BackupSheet = "SheetBackup";

private:
    // Workbook rows are held as values; text rows as the line of the file, split when read.
    struct StoredRow {
        std::string text;
        std::vector<std::string> values;
    };
    StoredRow MakeRow(const std::vector<std::string>& values) const;
    std::vector<std::string> Values(const StoredRow& row) const;
    std::vector<std::string> Split(const std::string& text) const;
    bool OpenWorkbook();
    bool OpenText();
    bool CommitWorkbook();
    bool CommitText();

    bool m_exists = false;
    bool m_backup = false;
    bool m_workbook = false;
    bool m_deferred = false;
    int m_currentRow = 1;
    int m_totalColumns = 0;
    std::string m_sheetName;
    std::string m_path;
    std::string m_separator;
    std::string m_error;
    std::vector<std::string> m_headerFields;
    std::vector<StoredRow> m_rows; // row 1 (the header row) first
};
