#!/usr/bin/env python3
"""Reads an .xlsx workbook with openpyxl, a reader independent of the programs' own, and prints
it as JSON: {"sheets": [{"name": ..., "rows": [[[kind, text], ...], ...]}, ...]}. kind is
openpyxl's data type of the cell ("s" text, "n" number, "b" true/false, "f" formula, ...); an
empty cell is ["", ""]. Exits 1 with the reason on stderr when the file does not open."""
import json
import sys
import warnings

import openpyxl


def text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def main():
    # Its warnings (a workbook without styles, ...) are no fault of the file.
    warnings.simplefilter("ignore")
    try:
        book = openpyxl.load_workbook(sys.argv[1], data_only=False)
    except Exception as e:  # any fault of the file is the answer
        print(f"{sys.argv[1]}: {e}", file=sys.stderr)
        return 1
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            rows.append([["" if c.value is None else c.data_type, text(c.value)] for c in row])
        sheets.append({"name": sheet.title, "rows": rows})
    json.dump({"sheets": sheets}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
