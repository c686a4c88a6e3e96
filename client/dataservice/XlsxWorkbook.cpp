/*
 * Loads a workbook's cells into memory and writes them out as a new workbook. Load opens the zip
 * archive, finds each sheet's part through the relationship list, and reads the shared texts
 * before the sheets because cells refer to them by index. Save builds the workbook in a temporary
 * file beside the target, reads it back and replaces the target in one step. Both report failure
 * by returning false with a message in `error`.
 */
#include "client/dataservice/XlsxWorkbook.h"

#include "platform/system/System.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// zip_discard closes the archive without writing anything back, which suits one opened for
// reading.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Entry names are matched without regard to case. On failure `out` may hold the part read so far,
// so callers must go by the result.
bool ReadEntry(zip_t* archive, const std::string& name, std::string& out) {
    out.clear();
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return false;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return false;
    char buffer[16384];
    zip_int64_t got;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(got));
    // zip_fread returns 0 at the end of the entry and a negative number on an error, so this tells
    // a complete read from a broken one.
    const bool ok = got == 0;
    zip_fclose(file);
    return ok;
}

std::string Utf8(QStringView text) {
    return text.toString().toStdString();
}

// The attribute of that local name, whatever its prefix.
std::string Attribute(const QXmlStreamReader& xml, const char* localName) {
    // Comparing local names lets Load ask for "id" and find the sheet's "r:id", whichever prefix
    // the workbook binds to that namespace.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == QLatin1String(localName))
            return Utf8(a.value());
    return {};
}

// Texts in a workbook carry control characters as "_xHHHH_".
std::string DecodeEscapes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned code = 0;
        // The escape is seven characters long, so the last one, at i + 6, must still lie inside
        // the text.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const char* first = text.data() + i + 2;
            auto [end, ec] = std::from_chars(first, first + 4, code, 16);
            // All four characters must be hex digits, and only codes below 0x20 are decoded:
            // "_x000A_" becomes a line feed, while "_x0041_" stays as written. Skipping 6 here and
            // 1 in the loop header passes the whole escape.
            if (ec == std::errc() && end == first + 4 && code < 0x20) {
                out += static_cast<char>(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// "BC12" -> column 54 (0-based), row 11; false for a reference without letters or digits.
bool ParseReference(const std::string& ref, int& column, int& row) {
    std::size_t i = 0;
    column = 0;
    // The letters count in base 26 with A as 1, not 0: "BC" is 2 * 26 + 3 = 55, and the
    // subtraction below makes it 54.
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z')
        column = column * 26 + (ref[i++] - 'A' + 1);
    if (i == 0 || i == ref.size() || column > LXW_COL_MAX)
        return false;
    int number = 0;
    auto [end, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), number);
    // Trailing characters make the reference invalid, so "B7x" is refused and not read as row 7.
    if (ec != std::errc() || end != ref.data() + ref.size() || number < 1 || number > LXW_ROW_MAX)
        return false;
    column -= 1;
    row = number - 1;
    return true;
}

// Returns the texts in file order, since a cell refers to its text by position. An entry may be
// split into several formatted runs, whose "t" parts are joined into one text. Parts inside "rPh"
// are pronunciation hints and are left out, otherwise they would be mixed into the visible text.
std::vector<std::string> ReadSharedStrings(const std::string& bytes) {
    std::vector<std::string> strings;
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    std::string current;
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                current += Utf8(xml.readElementText());
        } else if (token == QXmlStreamReader::EndElement) {
            // An entry without text is pushed as well; leaving it out would shift every later
            // index by one.
            if (xml.name() == QLatin1String("si"))
                strings.push_back(DecodeEscapes(current));
            else if (xml.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return strings;
}

// Walks the sheet as a stream: "row" and "c" set the position, "f" and "v" or "t" fill `cell`, and
// the end of "c" stores it. Rows and columns are 0-based here, while the file counts rows from 1.
bool ReadSheet(const std::string& bytes, const std::vector<std::string>& shared, XlsxWorkbook::Sheet& sheet,
               std::string& error) {
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    int row = -1;
    int column = -1;
    XlsxWorkbook::Cell cell;
    std::string type;
    bool inCell = false;
    // Grows the sheet just far enough for the cell. If C5 is the only cell, the sheet gets five
    // rows, of which the first four are empty and the fifth holds three cells, two of them default
    // ones.
    auto store = [&] {
        if (row < 0 || column < 0)
            return;
        if (static_cast<int>(sheet.rows.size()) <= row)
            sheet.rows.resize(static_cast<std::size_t>(row) + 1);
        auto& cells = sheet.rows[static_cast<std::size_t>(row)];
        if (static_cast<int>(cells.size()) <= column)
            cells.resize(static_cast<std::size_t>(column) + 1);
        cells[static_cast<std::size_t>(column)] = cell;
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == QLatin1String("row")) {
                // The row number is optional in the format; a row without one follows the row
                // before it, and the start value of -1 makes the first such row 0.
                const std::string r = Attribute(xml, "r");
                int number = 0;
                if (!r.empty() && std::from_chars(r.data(), r.data() + r.size(), number).ec == std::errc() &&
                    number >= 1)
                    row = number - 1;
                else
                    ++row;
                column = -1;
            } else if (name == QLatin1String("c")) {
                inCell = true;
                cell = XlsxWorkbook::Cell();
                type = Attribute(xml, "t");
                int r = row;
                if (!ParseReference(Attribute(xml, "r"), column, r))
                    ++column;
                else
                    row = r;
                // A cell without a type is a number. Types other than "n" and "b", error values
                // among them, are held as text.
                cell.kind = type == "n" || type.empty() ? XlsxWorkbook::Cell::Kind::Number
                            : type == "b"               ? XlsxWorkbook::Cell::Kind::Boolean
                                                        : XlsxWorkbook::Cell::Kind::Text;
            } else if (inCell && name == QLatin1String("f")) {
                cell.formula = Utf8(xml.readElementText());
                // Replaces the kind chosen from the type alone, so that Save writes the formula
                // along with its last result. A boolean result goes with the numbers and is held
                // as 1 or 0.
                cell.kind = type == "str" || type == "s" || type == "inlineStr" || type == "e"
                                ? XlsxWorkbook::Cell::Kind::FormulaText
                                : XlsxWorkbook::Cell::Kind::FormulaNumber;
            } else if (inCell && name == QLatin1String("v")) {
                const std::string v = Utf8(xml.readElementText());
                if (type == "s") {
                    std::size_t index = 0;
                    // For type "s" the value is an index into the shared texts. A bad index stops
                    // the load, because going on would lose the cell's text at the next save.
                    if (std::from_chars(v.data(), v.data() + v.size(), index).ec != std::errc() ||
                        index >= shared.size()) {
                        error = "A cell names a text the workbook does not hold.";
                        return false;
                    }
                    cell.value = shared[index];
                } else {
                    // Numbers stay as the characters of the file; Save converts them when it
                    // writes.
                    cell.value = type == "str" ? DecodeEscapes(v) : v;
                }
            } else if (inCell && name == QLatin1String("t")) {
                // Appends, because an inline text can also be split into several runs.
                cell.value += DecodeEscapes(Utf8(xml.readElementText())); // inline text
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            inCell = false;
            // A formula whose result is a number but was written without one reads as 0.
            if (cell.kind == XlsxWorkbook::Cell::Kind::FormulaNumber && cell.value.empty())
                cell.value = "0";
            // Cells with neither value nor formula, such as those that carry only a format, do not
            // enlarge the sheet.
            if (!(cell.value.empty() && cell.formula.empty()))
                store();
        }
    }
    // The reader also reports its end after a parse error, so the loop above stops in both cases
    // and this test tells them apart.
    if (xml.hasError()) {
        error = "The sheet \"" + sheet.name + "\" does not read: " + xml.errorString().toStdString();
        return false;
    }
    return true;
}

// "a/b.xlsx" gives "a", "b.xlsx" gives "." and "/b.xlsx" gives "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

} // namespace

// Bytes that are valid UTF-8 are returned unchanged; otherwise the whole text is taken as Latin-1.
// The lone byte E9 is not valid UTF-8 and becomes the two bytes C3 A9.
std::string XlsxWorkbook::ToUtf8(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has its answer only after
    // this line, although `text` itself is not used.
    const QString text = decoder.decode(raw);
    if (!decoder.hasError())
        return bytes;
    return QString::fromLatin1(raw).toStdString();
}

// The length limit applies to UTF-16 units, not to bytes, so accented letters count once. Whether
// another sheet already has the name is not tested here.
bool XlsxWorkbook::IsValidSheetName(const std::string& name) {
    if (name.empty() || QString::fromStdString(ToUtf8(name)).size() > LXW_SHEETNAME_MAX)
        return false;
    if (name.front() == '\'' || name.back() == '\'')
        return false;
    return name.find_first_of("[]:*?/\\") == std::string::npos;
}

// Names are compared without regard to case, as a workbook cannot hold two sheets that differ only
// in case. The pointer leads into m_sheets, so it must not be used after another Load.
XlsxWorkbook::Sheet* XlsxWorkbook::Find(const std::string& name) {
    const QString wanted = QString::fromStdString(ToUtf8(name));
    for (Sheet& sheet : m_sheets)
        if (QString::fromStdString(sheet.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

// Replaces the sheets held so far. When a later sheet fails, the ones before it remain in
// m_sheets, so the content counts only if the result is true.
bool XlsxWorkbook::Load(const std::string& path, std::string& error) {
    m_sheets.clear();
    int code = 0;
    ZipPtr archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        error = "The file is not a workbook.";
        return false;
    }
    std::string workbook, rels, sharedBytes;
    if (!ReadEntry(archive.get(), "xl/workbook.xml", workbook) ||
        !ReadEntry(archive.get(), "xl/_rels/workbook.xml.rels", rels)) {
        error = "The file is not a workbook.";
        return false;
    }
    std::map<std::string, std::string> targets;
    {
        QXmlStreamReader xml(QByteArray::fromStdString(rels));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship"))
                targets[Attribute(xml, "Id")] = Attribute(xml, "Target");
    }
    std::vector<std::string> shared;
    // This part is optional: a workbook without shared texts may lack it. A cell that refers to a
    // shared text then fails in ReadSheet.
    if (ReadEntry(archive.get(), "xl/sharedStrings.xml", sharedBytes))
        shared = ReadSharedStrings(sharedBytes);

    QXmlStreamReader xml(QByteArray::fromStdString(workbook));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
            continue;
        Sheet sheet;
        sheet.name = Attribute(xml, "name");
        // An unknown id yields an empty target from the map, which the next test reports.
        std::string target = targets[Attribute(xml, "id")];
        if (target.empty()) {
            error = "The sheet \"" + sheet.name + "\" has no part in the workbook.";
            return false;
        }
        // Targets are relative to "xl/" unless they start with a slash: "worksheets/sheet1.xml"
        // becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet1.xml" only loses its
        // slash, as zip entry names have none in front.
        target = target.front() == '/' ? target.substr(1) : "xl/" + target;
        std::string bytes;
        if (!ReadEntry(archive.get(), target, bytes)) {
            error = "The sheet \"" + sheet.name + "\" cannot be read.";
            return false;
        }
        if (!ReadSheet(bytes, shared, sheet, error))
            return false;
        m_sheets.push_back(std::move(sheet));
    }
    if (xml.hasError()) {
        error = "The workbook does not read: " + xml.errorString().toStdString();
        return false;
    }
    return true;
}

bool XlsxWorkbook::Save(const std::string& path, std::string& error) const {
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(path);
    // The process id and the counter keep two saves of the same path, in one process or in two,
    // from sharing a temporary file.
    const std::string part =
        path + ".~" + std::to_string(getpid()) + "." + std::to_string(counter++) + ".part";
    lxw_workbook_options options{};
    std::string tmpdir = folder;
    // The library keeps its own temporary files in the target's folder too. Its option takes a
    // non-const char pointer, hence the copy, which has to live until the workbook is closed.
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(part.c_str(), &options);
    if (!book) {
        error = "The workbook cannot be created.";
        return false;
    }
    lxw_error failure = LXW_NO_ERROR;
    for (const Sheet& sheet : m_sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, ToUtf8(sheet.name).c_str());
        if (!ws) {
            error = "The sheet name \"" + sheet.name + "\" cannot be used.";
            failure = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        for (std::size_t r = 0; r < sheet.rows.size() && failure == LXW_NO_ERROR; ++r) {
            const auto& cells = sheet.rows[r];
            for (std::size_t c = 0; c < cells.size() && failure == LXW_NO_ERROR; ++c) {
                const Cell& cell = cells[c];
                // Checked before the casts below, since the library's column type is narrower than
                // std::size_t and a large index would wrap to a wrong cell.
                if (r >= LXW_ROW_MAX || c >= LXW_COL_MAX) {
                    failure = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
                    break;
                }
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                double number = 0;
                // The result code is not looked at: from_chars leaves `number` at 0 when the value
                // does not begin with a number, as with text cells.
                std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), number);
                const std::string formula = "=" + ToUtf8(cell.formula);
                switch (cell.kind) {
                case Cell::Kind::Text:
                    // Empty text cells, such as gaps between filled ones, are not written.
                    if (!cell.value.empty())
                        failure = worksheet_write_string(ws, row, col, ToUtf8(cell.value).c_str(), nullptr);
                    break;
                case Cell::Kind::Number:
                    failure = worksheet_write_number(ws, row, col, number, nullptr);
                    break;
                case Cell::Kind::Boolean:
                    failure = worksheet_write_boolean(ws, row, col, cell.value == "1", nullptr);
                    break;
                case Cell::Kind::FormulaText:
                    failure = worksheet_write_formula_str(ws, row, col, formula.c_str(), nullptr,
                                                          ToUtf8(cell.value).c_str());
                    break;
                case Cell::Kind::FormulaNumber:
                    failure = worksheet_write_formula_num(ws, row, col, formula.c_str(), nullptr, number);
                    break;
                }
            }
        }
        if (failure != LXW_NO_ERROR) {
            if (error.empty())
                error = std::string("The workbook cannot be written: ") + lxw_strerror(failure);
            break;
        }
    }
    // Closing is what assembles the file, and it also frees the book, so it runs after a failure
    // as well. An earlier failure keeps its own message.
    const lxw_error closed = workbook_close(book);
    if (failure == LXW_NO_ERROR && closed != LXW_NO_ERROR) {
        failure = closed;
        error = std::string("The workbook cannot be written: ") + lxw_strerror(closed);
    }
    std::string bytes;
    const bool read = failure == LXW_NO_ERROR && plat::ReadFile(part, bytes);
    // The temporary file is removed on success and failure alike, before any of the returns below.
    std::remove(part.c_str());
    if (failure != LXW_NO_ERROR)
        return false;
    // The target is first touched here, so a failure up to this point leaves the old workbook in
    // place.
    if (!read || !plat::WriteFileAtomic(path, bytes)) {
        error = "The workbook cannot be written to " + path + ".";
        return false;
    }
    return true;
}
