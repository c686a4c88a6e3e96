// The spreadsheet writer: the workbook written and read back (old rows kept, other sheets kept,
// the backup sheet), its row rules and error texts, the text form with its separators, and a
// commit that fails leaving the old file whole; and the workbook read back by openpyxl.
#include "client/dataservice/CWorksheetFile.h"
#include "client/dataservice/XlsxWorkbook.h"
#include "platform/system/System.h"
#include "support/OpenpyxlWorkbook.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using Row = std::vector<std::string>;

// Returns the raw bytes, so comparisons see line ends and quotes exactly as stored; the result of
// ReadFile itself is not checked here.
std::string Read(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

// The sheet's values as the reader gives them back.
std::vector<Row> SheetValues(const std::string& path, const std::string& sheet) {
    // Loads a fresh copy from disk, so the result shows what was committed and not what a
    // CWorksheetFile still holds in memory. Only the values are returned; tests that care about a
    // cell's kind or formula load the workbook themselves.
    XlsxWorkbook book;
    std::string error;
    EXPECT_TRUE(book.Load(path, error)) << error;
    std::vector<Row> rows;
    // A sheet that is not found gives an empty list without a failure of its own, so the caller's
    // comparison has to catch it.
    if (const XlsxWorkbook::Sheet* s = book.Find(sheet))
        for (const auto& cells : s->rows) {
            Row row;
            for (const auto& cell : cells)
                row.push_back(cell.value);
            rows.push_back(row);
        }
    return rows;
}

// GoogleTest builds a new fixture object for each test, so each one works in its own temporary
// folder and the same file name can be used in several tests.
class Worksheet : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.File(name); }

    // Writes header + rows the way both callers do.
    bool Export(const std::string& path, const std::string& sheet, const Row& header,
                const std::vector<Row>& rows, std::string* error = nullptr) {
        // The last argument asks for a backup of the rows already in the sheet. With deferred
        // commit set before the first row, the file is written once, by Commit. AddHeaders is
        // expected to succeed, so this helper suits only sheets that do not have these fields yet;
        // a second export has to be spelled out in the test.
        CWorksheetFile file(path, sheet, true);
        file.SetDeferredCommit(true);
        EXPECT_TRUE(file.AddHeaders(header));
        for (const Row& r : rows)
            EXPECT_TRUE(file.AddRow(r));
        const bool ok = file.Commit();
        if (error)
            *error = file.GetErrorText();
        return ok;
    }

    // Someone adds a sheet of their own with a number, a formula and a true/false cell.
    static void AddNotesSheet(const std::string& path) {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        XlsxWorkbook book;
        std::string error;
        ASSERT_TRUE(book.Load(path, error)) << error;
        using K = XlsxWorkbook::Cell::Kind;
        // Each cell is given as kind, value, formula. The formula cell carries its result beside
        // it: B1 holds 42.5, so B1*2 is stored with the value 85.
        book.Sheets().push_back({"Notes",
                                 {{{K::Text, "total", {}}, {K::Number, "42.5", {}}},
                                  {{K::FormulaNumber, "85", "B1*2"}, {K::Boolean, "1", {}}}}});
        ASSERT_TRUE(book.Save(path, error)) << error;
    }

    TempFolder m_dir;
};

// The ending is matched without regard to case and needs its dot: "xls" alone is not a workbook
// path. Any path that does not match is handled as separated text.
TEST(WorksheetMode, ChosenByTheEndOfThePath) {
    EXPECT_TRUE(CWorksheetFile::IsWorkbookPath("/data/a.xls"));
    EXPECT_TRUE(CWorksheetFile::IsWorkbookPath("/data/A.XLS"));
    EXPECT_TRUE(CWorksheetFile::IsWorkbookPath("/data/a.XlsX"));
    EXPECT_FALSE(CWorksheetFile::IsWorkbookPath("/data/a.csv"));
    EXPECT_FALSE(CWorksheetFile::IsWorkbookPath("xls"));
    EXPECT_FALSE(CWorksheetFile::IsWorkbookPath(""));
}

TEST_F(Worksheet, ANewWorkbookIsCreatedWithoutBackupAndReadsBack) {
    const std::string path = Path("new.xlsx");
    const Row header = {"Header", "Device ID", "A00"};
    ASSERT_TRUE(Export(path, "TimingData", header, {{"STA", "000123", "12.5"}, {"STH", "000124", ""}}));

    const auto rows = SheetValues(path, "TimingData");
    // The header counts as a row: one header and two records make three.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], header);
    EXPECT_EQ(rows[1], (Row{"STA", "000123", "12.5"}));
    EXPECT_EQ(rows[2], (Row{"STH", "000124"})); // an empty value leaves an empty cell
    XlsxWorkbook book;
    std::string error;
    ASSERT_TRUE(book.Load(path, error));
    EXPECT_EQ(book.Sheets().size(), 1u) << "no backup sheet for a new workbook";
    // Texts stay texts: "000123" is not turned into the number 123.
    EXPECT_EQ(book.Find("TimingData")->rows[1][1].kind, XlsxWorkbook::Cell::Kind::Text);
}

TEST_F(Worksheet, ASecondExportKeepsTheOldRowsBacksThemUpAndKeepsOtherSheets) {
    const std::string path = Path("records.xlsx");
    const Row header = {"Header", "Device ID"};
    ASSERT_TRUE(Export(path, "TimingData", header, {{"STA", "1"}, {"STA", "2"}}));
    ASSERT_NO_FATAL_FAILURE(AddNotesSheet(path));

    // Opening the file reads the existing rows, so what is added next goes after them. The steps
    // of Export are repeated by hand because AddHeaders must return false here.
    CWorksheetFile second(path, "TimingData", true);
    EXPECT_TRUE(second.Exists());
    EXPECT_TRUE(second.BackupFlag());
    EXPECT_EQ(second.TotalRows(), 3);
    second.SetDeferredCommit(true);
    // The refused header does no harm: the fields from the file stay in force and the following
    // AddRow and Commit still succeed.
    ASSERT_TRUE(second.AddHeaders(header) == false) << "the same fields again are duplicates";
    EXPECT_EQ(second.GetErrorText(), "Duplicate header row field:Header\n");
    ASSERT_TRUE(second.AddRow({"STB", "3"}));
    ASSERT_TRUE(second.Commit());

    EXPECT_EQ(SheetValues(path, "TimingData"),
              (std::vector<Row>{header, {"STA", "1"}, {"STA", "2"}, {"STB", "3"}}));
    // The backup holds the sheet as it was before this export, so the STB row is missing from it.
    EXPECT_EQ(SheetValues(path, "SheetBackup"), (std::vector<Row>{header, {"STA", "1"}, {"STA", "2"}}));
    XlsxWorkbook book;
    std::string error;
    ASSERT_TRUE(book.Load(path, error));
    const XlsxWorkbook::Sheet* notes = book.Find("Notes");
    ASSERT_NE(notes, nullptr);
    // Loading and saving the workbook for the export must keep the kind and formula of cells in
    // sheets it does not touch, not just their visible text.
    EXPECT_EQ(notes->rows[0][1].kind, XlsxWorkbook::Cell::Kind::Number);
    EXPECT_EQ(notes->rows[0][1].value, "42.5");
    EXPECT_EQ(notes->rows[1][0].formula, "B1*2");
    EXPECT_EQ(notes->rows[1][1].kind, XlsxWorkbook::Cell::Kind::Boolean);

    // A third export finds the backup sheet taken: only the backup flag is cleared, and the
    // first backup stays as it was.
    CWorksheetFile third(path, "TimingData", true);
    EXPECT_FALSE(third.BackupFlag());
    EXPECT_EQ(SheetValues(path, "SheetBackup").size(), 3u);
    third.SetDeferredCommit(true);
    ASSERT_TRUE(third.AddRow({"STG", "4"}));
    ASSERT_TRUE(third.Commit());
    // Four rows from the second export plus the STG row; the cleared backup flag does not stop the
    // commit.
    EXPECT_EQ(SheetValues(path, "TimingData").size(), 5u);
}

TEST_F(Worksheet, ValuesAreWrittenIntact) {
    const std::string path = Path("values.xls");
    // The fifth value is given with its length of 5 bytes and is not valid UTF-8, because the byte
    // E9 is followed by a plain n. The others are valid UTF-8 and must come back byte for byte,
    // including the control character, which XML 1.0 does not allow as it stands.
    const Row values = {"it's",      "\"quoted\"", "a\",;.?\"b", "Ünïcode °C", std::string("lat\xe9n", 5),
                        "tab\there", "ctl\x01x"};
    Row header;
    // The names C0 to C6 are distinct because duplicate fields are refused, and there is one for
    // each value because a row may not be wider than the header.
    for (std::size_t i = 0; i < values.size(); ++i)
        header.push_back("C" + std::to_string(i));
    ASSERT_TRUE(Export(path, "S", header, {values}));
    CWorksheetFile back(path, "S", false);
    Row read;
    // Rows are numbered from 1 with the header as row 1, so the first record is row 2.
    ASSERT_TRUE(back.ReadRow(2, read));
    Row expected = values;
    expected[4] = "lat\xc3\xa9n"; // ISO-8859-1 bytes are stored as the character they are
    EXPECT_EQ(read, expected);
}

TEST_F(Worksheet, RowRulesAndTheirErrorTexts) {
    CWorksheetFile file(Path("rules.xlsx"), "S", false);
    file.SetDeferredCommit(true);
    EXPECT_FALSE(file.AddRow({"a"}));
    EXPECT_EQ(file.GetErrorText(), "No header row. Add header row first\n");
    // The repeat is found within the one call, and the whole call is refused: x and y are not
    // kept, otherwise the next AddHeaders would report them as duplicates.
    EXPECT_FALSE(file.AddHeaders({"x", "y", "x"}));
    EXPECT_EQ(file.GetErrorText(), "Duplicate header row field:x\n");
    ASSERT_TRUE(file.AddHeaders({"x", "y", "z"}));
    EXPECT_FALSE(file.AddRow({"1", "2", "3", "4"}));
    EXPECT_EQ(file.GetErrorText(),
              "Number of columns to be added cannot be greater than the number of fields\n");
    // Row 1 with the replace argument set means a new header. Two fields are fewer than the
    // present three, so it is refused.
    EXPECT_FALSE(file.AddRow({"p", "q"}, 1, true));
    EXPECT_EQ(file.GetErrorText(), "Number of columns in new header row cannot be less than the number of "
                                   "columns in previous header row");

    ASSERT_TRUE(file.AddRow({"r2"}));
    ASSERT_TRUE(file.AddRow({"r3"}));
    ASSERT_TRUE(file.AddRow({"r4"}));
    // The header and r2 to r4 fill rows 1 to 4. Writing to row 7 therefore creates rows 5 and 6 as
    // blanks, each with one space per header field.
    ASSERT_TRUE(file.AddRow({"seven"}, 7));
    EXPECT_EQ(file.TotalRows(), 7);
    Row row;
    ASSERT_TRUE(file.ReadRow(5, row));
    EXPECT_EQ(row, (Row{" ", " ", " "})) << "blank rows fill the gap";
    // Without the replace argument the row is inserted, which raises the total from 7 to 8. The
    // replacement at row 4 further down leaves the total alone.
    ASSERT_TRUE(file.AddRow({"before3"}, 3));
    ASSERT_TRUE(file.ReadRow(3, row));
    EXPECT_EQ(row, Row{"before3"});
    ASSERT_TRUE(file.AddRow({"over4"}, 4, true));
    ASSERT_TRUE(file.ReadRow(0, row)) << "0 reads at the cursor, which moved on to 4";
    EXPECT_EQ(row, Row{"over4"});
    EXPECT_EQ(file.TotalRows(), 8);
    EXPECT_FALSE(file.ReadRow(9, row));
    EXPECT_EQ(file.GetErrorText(), "Desired row is greater than total number of rows in spreadsheet\n");
    EXPECT_FALSE(plat::FileExists(Path("rules.xlsx"))) << "deferred: nothing written yet";
    ASSERT_TRUE(file.Commit());
    // A successful commit ends deferred mode, so it has to be set again before another batch; a
    // failed commit leaves it on.
    EXPECT_FALSE(file.DeferredCommit());
    EXPECT_EQ(SheetValues(Path("rules.xlsx"), "S").size(), 8u);
}

// Each successful call saves the file at once, so it can be read back between calls while the
// writer is still open.
TEST_F(Worksheet, WithoutDeferredCommitEveryRowIsWritten) {
    const std::string path = Path("each.xlsx");
    CWorksheetFile file(path, "S", false);
    ASSERT_TRUE(file.AddHeaders({"a"}));
    EXPECT_EQ(SheetValues(path, "S").size(), 1u);
    ASSERT_TRUE(file.AddRow({"1"}));
    EXPECT_EQ(SheetValues(path, "S").size(), 2u);
}

TEST_F(Worksheet, AFailedCommitLeavesTheOldWorkbookAndKeepsTheRows) {
    const std::string path = Path("keep.xlsx");
    ASSERT_TRUE(Export(path, "S", {"a"}, {{"old"}}));
    const std::string before = Read(path);

    CWorksheetFile file(path, "S", false);
    file.SetDeferredCommit(true);
    // AddRow accepts the value; the limit on cell length, 32767 characters in Excel's format, only
    // takes effect when the workbook is saved.
    ASSERT_TRUE(file.AddRow({std::string(40000, 'x')})); // longer than a cell may hold
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(file.GetErrorText().empty());
    EXPECT_EQ(Read(path), before);
    // The header, the old row and the row that could not be saved are all still in memory.
    EXPECT_EQ(file.TotalRows(), 3);
    EXPECT_TRUE(file.DeferredCommit());
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        EXPECT_EQ(entry.path().filename(), "keep.xlsx") << "no part file left behind";

    // The rows are still there for another try.
    ASSERT_TRUE(file.AddRow({"new"}, 3, true));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(SheetValues(path, "S"), (std::vector<Row>{{"a"}, {"old"}, {"new"}}));
}

TEST_F(Worksheet, AFileThatIsNoWorkbookIsNeverReplaced) {
    const std::string path = Path("old.xls");
    const std::string foreign = std::string("\xd0\xcf\x11\xe0 an old binary workbook", 27);
    ASSERT_TRUE(plat::WriteFileAtomic(path, foreign));
    CWorksheetFile file(path, "TimingData", true);
    // Exists reports false although there is a file at the path, because its content does not load
    // as a workbook. Rows are still accepted in memory, and the refusal comes at Commit, which
    // leaves the bytes alone.
    EXPECT_FALSE(file.Exists());
    file.SetDeferredCommit(true);
    ASSERT_TRUE(file.AddHeaders({"a"}));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(Read(path), foreign);
}

TEST_F(Worksheet, ASemicolonInThePathIsPartOfTheFileName) {
    const std::string path = Path("a;DBQ=other.xls");
    ASSERT_TRUE(Export(path, "S", {"a"}, {{"1"}}));
    EXPECT_TRUE(plat::FileExists(path));
    // Text after the semicolon must not be read as a setting that points to a different file.
    EXPECT_FALSE(plat::FileExists(Path("other.xls")));
    EXPECT_EQ(SheetValues(path, "S").size(), 2u);
}

TEST_F(Worksheet, TheTextFormKeepsItsSeparatorsAndOldLines) {
    const std::string path = Path("table.txt");
    ASSERT_TRUE(plat::WriteFileAtomic(path, "\"h1\"|\"h2\"\nplain|line\n"));
    // For a path that is not a workbook, the second argument is the separator instead of a sheet
    // name.
    CWorksheetFile file(path, "|", true);
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.TotalRows(), 2);
    // The backup is written on opening, before any commit, and its line ends are already CRLF
    // although the source had LF.
    EXPECT_EQ(Read(path + ".bak"), "\"h1\"|\"h2\"\r\nplain|line\r\n");
    Row row;
    ASSERT_TRUE(file.ReadRow(2, row));
    EXPECT_EQ(row, (Row{"plain", "line"}));
    file.SetDeferredCommit(true);
    // New fields extend the existing header from two to three. This has to come before the
    // three-value row, which would otherwise be wider than the header.
    ASSERT_TRUE(file.AddHeaders({"h3"}));
    ASSERT_TRUE(file.AddRow({"x", "y", "z"}));
    ASSERT_TRUE(file.Commit());
    // Old lines keep their own quoting and are not padded to the new width; only the added values
    // are put in quotes.
    EXPECT_EQ(Read(path), "\"h1\"|\"h2\"|\"h3\"\r\nplain|line\r\n\"x\"|\"y\"|\"z\"\r\n");

    // One value in quotes reads without them.
    ASSERT_TRUE(plat::WriteFileAtomic(Path("one.txt"), "\"single\"\r\n"));
    CWorksheetFile one(Path("one.txt"), ",", false);
    ASSERT_TRUE(one.ReadRow(1, row));
    EXPECT_EQ(row, Row{"single"});
}

TEST_F(Worksheet, ATextCommitThatCannotWriteReportsIt) {
    CWorksheetFile file(Path("missing-folder/t.csv"), ",", false);
    // The error is set on opening, but the object remains usable in memory. The failed commit
    // later replaces this text with its own.
    EXPECT_EQ(file.GetErrorText(), "Error in opening file\n");
    file.SetDeferredCommit(true);
    ASSERT_TRUE(file.AddRow({"a"}, 1, true));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetErrorText(), "Error writing file\n");
}

// A reader that shares nothing with ours (openpyxl) opens what is written: the sheets in order,
// texts kept as texts (a leading zero, a value like a number), an empty value an empty cell, the
// backup sheet of a second export, and a sheet someone added with a number, a formula and a
// true/false cell.
TEST_F(Worksheet, AnotherReaderOpensTheWorkbookCellByCell) {
    const std::string path = Path("open.xlsx");
    const Row header = {"Header", "Device ID", "A00", "Name"};
    ASSERT_TRUE(Export(path, "TimingData", header, {{"STA", "000123", "12.5", "Kessel \xc3\xa4"}}));
    ASSERT_NO_FATAL_FAILURE(AddNotesSheet(path));
    CWorksheetFile second(path, "TimingData", true);
    second.SetDeferredCommit(true);
    // No AddHeaders is needed here, since the header was read from the file on opening.
    ASSERT_TRUE(second.AddRow({"STH", "000124", ""}));
    ASSERT_TRUE(second.Commit()) << second.GetErrorText();

    std::vector<OpenpyxlSheet> sheets;
    std::string error;
    ASSERT_TRUE(ReadWorkbookWithOpenpyxl(path, sheets, error)) << error;
    std::vector<std::string> names;
    for (const OpenpyxlSheet& sheet : sheets)
        names.push_back(sheet.name);
    // The backup sheet is added at the end, after the sheet that was inserted between the two
    // exports.
    ASSERT_EQ(names, (std::vector<std::string>{"TimingData", "Notes", "SheetBackup"}));
    // Builds the expected cells from plain values: kind "s" for a text and an empty kind for an
    // empty value.
    auto texts = [](const Row& row) {
        std::vector<OpenpyxlCell> cells;
        for (const std::string& v : row)
            cells.push_back({v.empty() ? "" : "s", v});
        return cells;
    };
    // This reader returns rows of equal width, so the STH row has two empty cells at its end: the
    // empty value that was given and the fourth column that was not.
    const std::vector<std::vector<OpenpyxlCell>> timing = {
        texts(header), texts({"STA", "000123", "12.5", "Kessel \xc3\xa4"}), texts({"STH", "000124", "", ""})};
    EXPECT_EQ(sheets[0].rows, timing);
    EXPECT_EQ(sheets[2].rows, (std::vector<std::vector<OpenpyxlCell>>{timing[0], timing[1]}));
    // The formula comes back with a leading equals sign, although the workbook class holds it
    // without one, and it is the formula that is compared here, not the stored result 85.
    EXPECT_EQ(sheets[1].rows, (std::vector<std::vector<OpenpyxlCell>>{{{"s", "total"}, {"n", "42.5"}},
                                                                      {{"f", "=B1*2"}, {"b", "1"}}}));
}

} // namespace
