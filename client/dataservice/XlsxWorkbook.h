// A whole .xlsx workbook in memory: its sheets in order, each a grid of cells that keep their
// kind (text, number, true/false, formula with its last result). Loaded with libzip and an XML
// reader, saved with libxlsxwriter beside the target and renamed over it, so a save that fails
// leaves the old file as it was. Cell formats are not kept.
#pragma once

#include <string>
#include <vector>

class XlsxWorkbook {
public:
    struct Cell {
        enum class Kind { Text, Number, Boolean, FormulaText, FormulaNumber };
        Kind kind = Kind::Text;
        std::string value;   // the text, or the number / 0 / 1 as the file wrote it
        std::string formula; // formula kinds only, without the leading "="
    };
    struct Sheet {
        std::string name;
        std::vector<std::vector<Cell>> rows; // row 0 is the sheet's first row
    };

    // False with `error` when the file is not a workbook this reader understands.
    bool Load(const std::string& path, std::string& error);
    bool Save(const std::string& path, std::string& error) const;

    std::vector<Sheet>& Sheets() { return m_sheets; }
    const std::vector<Sheet>& Sheets() const { return m_sheets; }
    // Null when there is no sheet of that name (compared without case, as spreadsheets do).
    Sheet* Find(const std::string& name);

    // Texts are byte strings; a workbook holds UTF-8. Bytes that are not UTF-8 are taken as
    // ISO-8859-1.
    static std::string ToUtf8(const std::string& bytes);
    static bool IsValidSheetName(const std::string& name);

private:
    std::vector<Sheet> m_sheets;
};
