// A workbook read back by openpyxl (tests/support/read_workbook.py), a reader that shares no code
// with the programs' own, so a test sees what a spreadsheet program would: sheets by name and
// each cell's kind and text.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <string>
#include <vector>

struct OpenpyxlCell {
    std::string kind; // "s" text, "n" number, "b" true/false, "f" formula; "" for an empty cell
    std::string text;
    bool operator==(const OpenpyxlCell&) const = default;
};

struct OpenpyxlSheet {
    std::string name;
    std::vector<std::vector<OpenpyxlCell>> rows;
};

// False with `error` when python3 or openpyxl cannot read the file.
inline bool ReadWorkbookWithOpenpyxl(const std::string& path, std::vector<OpenpyxlSheet>& sheets,
                                     std::string& error) {
    sheets.clear();
    // The system interpreter: it is the one that carries python3-openpyxl.
    const std::string command = "/usr/bin/python3 '" + std::string(CORVANE_SOURCE_DIR) +
                                "/tests/support/read_workbook.py' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        error = "cannot start python3";
        return false;
    }
    QByteArray out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, static_cast<qsizetype>(n));
    if (pclose(pipe) != 0) {
        error = out.toStdString();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    if (!doc.isObject()) {
        error = "not JSON: " + out.toStdString();
        return false;
    }
    for (const QJsonValue& s : doc.object().value("sheets").toArray()) {
        OpenpyxlSheet sheet;
        sheet.name = s.toObject().value("name").toString().toStdString();
        for (const QJsonValue& r : s.toObject().value("rows").toArray()) {
            std::vector<OpenpyxlCell> row;
            for (const QJsonValue& c : r.toArray())
                row.push_back(
                    {c.toArray().at(0).toString().toStdString(), c.toArray().at(1).toString().toStdString()});
            sheet.rows.push_back(row);
        }
        sheets.push_back(sheet);
    }
    return true;
}
