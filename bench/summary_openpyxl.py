#!/usr/bin/python3
"""The peer of the summary benchmark: openpyxl writing the same cells, formats,
widths and names as Tolvane's summary of the network in NETWORK.json.
The cells are worked out by the read-back checker of the tests (not timed);
the timed part is handing them to openpyxl and saving the file.
Prints the seconds taken. Usage: summary_openpyxl.py CHECKER_FOLDER NETWORK.json OUT.xlsx
"""
import json
import sys
import time

sys.path.insert(0, sys.argv[1])
import check_summary  # noqa: E402
import openpyxl  # noqa: E402
from openpyxl.styles import Alignment, Font  # noqa: E402
from openpyxl.workbook.defined_name import DefinedName  # noqa: E402

with open(sys.argv[2]) as f:
    network = json.load(f)
book = check_summary.expected_book(network)

start = time.perf_counter()
wb = openpyxl.Workbook()
blank = wb.active
blank.title = "Sheet1"
fonts = {True: Font(bold=True), False: Font()}
alignments = {a: Alignment(horizontal=a) for a in (None, "center", "right")}
for index, title in enumerate(reversed(check_summary.CREATION_ORDER)):
    ws = wb.create_sheet(title, index)
    for (row, column), (value, bold, align, fmt) in book.sheets[title].cells.items():
        cell = ws.cell(row=row, column=column, value=value)
        if bold:
            cell.font = fonts[True]
        if align:
            cell.alignment = alignments[align]
        if fmt != "General":
            cell.number_format = fmt
info = wb["General Information"]
info.column_dimensions["A"].width = 50
info.column_dimensions["B"].width = 20
wb.active = 0
for name, (sheet, first, last) in book.names.items():
    wb.defined_names.append(DefinedName(name, attr_text="'%s'!%s:%s" % (
        sheet, check_summary.a1(first), check_summary.a1(last))))
wb.save(sys.argv[3])
print("%.6f" % (time.perf_counter() - start))
