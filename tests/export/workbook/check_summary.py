#!/usr/bin/python3
"""Reads a summary workbook back with openpyxl and checks it against the rules,
worked out here from the network the test wrote as JSON: sheet order and the
active sheet, every cell (value, type, bold, alignment, number format), the
column widths and the workbook-wide names. Prints each difference; exit 1 if any.

Numbers are compared to 16 significant digits, as the writer stores them: the
16-digit rounding, except where that passes the largest double and would read
back as an infinity; such a value is stored rounded toward zero instead.
Usage: check_summary.py WORKBOOK NETWORK.json
"""
import datetime
import decimal
import json
import math
import sys

import openpyxl
from openpyxl.utils import get_column_letter

CREATION_ORDER = ["Inputs", "Desired Outputs", "SSE Data", "Wiretaps Of Hidden Units",
                  "Output Unit Weights", "Hidden Unit Weights", "Errors", "Network Responses",
                  "General Information"]


class Expected:
    """The cells of one sheet: (row, column) -> [value, bold, alignment, number format]."""

    def __init__(self):
        self.cells = {}

    def cell(self, row, column):
        return self.cells.setdefault((row, column), [None, False, None, "General"])

    def put(self, row, column, value):
        self.cell(row, column)[0] = value

    def style(self, first, last, bold=None, align=None, fmt=None):
        for row in range(first[0], last[0] + 1):
            for column in range(first[1], last[1] + 1):
                cell = self.cell(row, column)
                if bold is not None:
                    cell[1] = bold
                if align is not None:
                    cell[2] = align
                if fmt is not None:
                    cell[3] = fmt


def label(prefix, i):
    return prefix + " " + str(i)


class Book:
    def __init__(self):
        self.sheets = {}
        self.names = {}
        self.active = None

    def add(self, name):
        self.active = name
        self.sheets[name] = Expected()
        return self.sheets[name]

    def name(self, name, first, last):
        self.names[name] = (self.active, first, last)

    def run(self, name, first, last, fixed, prefix, count):
        """A label run: named, fixed labels then numbered ones, bold and centred."""
        sheet = self.sheets[self.active]
        self.name(name, first, last)
        cells = [(r, c) for r in range(first[0], last[0] + 1) for c in range(first[1], last[1] + 1)]
        texts = list(fixed) + [label(prefix, i) for i in range(1, count + 1)]
        for (row, column), text in zip(cells, texts):
            sheet.put(row, column, text)
        sheet.style(first, last, bold=True, align="center")


def expected_book(n):
    P, I, H, O = n["NumPatterns"], n["NumInputs"], n["NumHidden"], n["NumOutputs"]
    book = Book()

    def pattern_sheet(title, labels, prefix, units, data_name, value):
        sheet = book.add(title)
        book.run(labels, (1, 1), (1, units + 1), ["Pattern"], prefix, units)
        book.run("PatLabels", (2, 1), (P + 1, 1), [], "PAT ", P)
        book.name(data_name, (2, 2), (P + 2, units + 2))
        for p in range(1, P + 1):
            for u in range(1, units + 1):
                sheet.put(p + 1, u + 1, value(p, u))
        sheet.style((2, 2), (P + 2, units + 2), align="center", fmt="###0.00")

    def weight_sheet(title, R, S, rprefix, sprefix, units, weights, direct=None):
        sheet = book.add(title)
        book.run("OutLabels", (1, 1), (1, R + 1), ["Pattern"], rprefix, R)
        book.run("InLabels", (2, 1), (S + 3, 1), ["Type", " Bias"], sprefix, S)
        if direct is not None:
            book.run("InLabels2", (H + 4, 1), (H + I + 4, 1), [], "IN ", I)
        book.name("Kind", (2, 2), (2, R + 2))
        book.name("Biases", (3, 2), (3, R + 2))
        book.name("Weights", (4, 2), (S + 4, R + 2))
        for r in range(1, R + 1):
            sheet.put(2, r + 1, units[r - 1][0])
            sheet.put(3, r + 1, units[r - 1][1])
        for s in range(1, S + 1):
            for r in range(1, R + 1):
                sheet.put(s + 3, r + 1, weights[s - 1][r - 1])
        if direct is not None:
            for i in range(1, I + 1):
                for r in range(1, R + 1):
                    sheet.put(H + 3 + i, r + 1, direct[i - 1][r - 1])
        sheet.style((2, 2), (2, R + 2), align="center")
        sheet.style((3, 2), (3, R + 2), align="center", fmt="###0.00")
        sheet.style((4, 2), (S + 4, R + 2), align="center", fmt="###0.00")

    pattern_sheet("Inputs", "InLabels", "IN ", I, "Inputs", lambda p, u: n["InputPatterns"][p - 1][u - 1])
    pattern_sheet("Desired Outputs", "OutLabels", "OUT ", O, "Outputs",
                  lambda p, u: n["DesiredOutputs"][p - 1][u - 1])
    sse = book.add("SSE Data")
    history = n["SSEHistory"]
    book.name("SSEData", (2, 1), (len(history) + 2, 2))
    sse.put(1, 1, "Sweep")
    sse.put(1, 2, "SSE")
    sse.style((1, 1), (1, 2), bold=True, align="center")
    for r, (epoch, total) in enumerate(history, start=1):
        sse.put(r + 1, 1, epoch)
        sse.put(r + 1, 2, total)
    pattern_sheet("Wiretaps Of Hidden Units", "OutLabels", "HID ", H, "Wiretaps",
                  lambda p, u: n["HiddenResponses"][p - 1][u - 1])
    weight_sheet("Output Unit Weights", O, H, "OUT ", "HID ", n["OutputUnits"], n["HiddenOutputWeights"],
                 n["InputOutputWeights"] if n["DirectConnections"] else None)
    weight_sheet("Hidden Unit Weights", H, I, "HID ", "IN ", n["HiddenUnits"], n["InputHiddenWeights"])
    pattern_sheet("Errors", "OutLabels", "ERR ", O, "Error",
                  lambda p, u: n["DesiredOutputs"][p - 1][u - 1] - n["OutputResponses"][p - 1][u - 1])
    pattern_sheet("Network Responses", "OutLabels", "ACT ", O, "Actual",
                  lambda p, u: n["OutputResponses"][p - 1][u - 1])

    info = book.add("General Information")
    book.name("TextStuff", (1, 1), (18, 2))
    y, mo, d, h, mi, s = n["Moment"]
    rows = [("Multilayer PROGRAM", None), ("Results Of Training With File:", n["PatternFileName"]),
            ("Date of Analysis:", datetime.datetime(y, mo, d)), ("Time of Analysis:", datetime.time(h, mi, s)),
            ("Type Of Network:", n["NetworkType"]), ("Learning Rate:", n["LearningRate"]),
            ("Sweeps Of Training:", n["EpochCount"]), ("Hits:", n["HitCount"]),
            ("Misses:", n["NumTargets"] - n["HitCount"]),
            ("Minimum Squared Error Defining A Hit:", n["HitCriterion"]), ("Weight Start Settings", None),
            ("Maximum:", n["MaxStartWeight"]), ("Minimum:", n["MinStartWeight"]),
            ("Sign Option:", n["WeightSign"]), ("Bias Start Settings", None),
            ("Maximum:", n["MaxStartBias"]), ("Minimum:", n["MinStartBias"]), ("Sign Option:", n["BiasSign"])]
    for row, (text, value) in enumerate(rows, start=1):
        info.put(row, 1, text)
        if value is not None:
            info.put(row, 2, value)
    info.style((3, 2), (3, 2), fmt="yyyy-mm-dd")
    info.style((4, 2), (4, 2), fmt="hh:mm:ss")
    info.style((1, 1), (18, 2), bold=True)
    info.style((1, 1), (18, 1), align="right")
    info.style((1, 2), (18, 2), align="center")
    return book


def stored_number(value):
    """The number the file holds for value: its 16-digit text as read back."""
    text = "%.15e" % value
    if math.isinf(float(text)):
        text = str(decimal.Context(prec=16, rounding=decimal.ROUND_DOWN).plus(decimal.Decimal(value)))
    return float(text)


def same_value(expected, actual):
    if isinstance(expected, bool) or expected is None or isinstance(expected, str):
        return expected == actual
    if isinstance(expected, (datetime.datetime, datetime.time)):
        return expected == actual
    if isinstance(actual, bool) or not isinstance(actual, (int, float)):
        return False
    return math.isfinite(actual) and "%.16g" % stored_number(expected) == "%.16g" % actual


def a1(cell, sheet=None):
    text = "$%s$%d" % (get_column_letter(cell[1]), cell[0])
    return text


def check(path, network):
    problems = []
    book = expected_book(network)
    wb = openpyxl.load_workbook(path)
    order = list(reversed(CREATION_ORDER)) + ["Sheet1"]
    if wb.sheetnames != order:
        problems.append("sheet order %r, expected %r" % (wb.sheetnames, order))
    if wb.active.title != "General Information":
        problems.append("active sheet %r" % wb.active.title)
    if wb["Sheet1"]._cells:
        problems.append("the blank sheet holds cells")

    for title, expected in book.sheets.items():
        ws = wb[title]
        actual_cells = {key for key, cell in ws._cells.items()
                        if cell.value is not None or cell.has_style}
        for key in sorted(actual_cells - set(expected.cells)):
            problems.append("%s %s: unexpected cell %r" % (title, key, ws.cell(*key).value))
        for key, (value, bold, align, fmt) in sorted(expected.cells.items()):
            cell = ws.cell(*key)
            if not same_value(value, cell.value):
                problems.append("%s %s: value %r, expected %r" % (title, key, cell.value, value))
            if isinstance(value, str) and cell.data_type != "s":
                problems.append("%s %s: type %r, expected text" % (title, key, cell.data_type))
            if isinstance(value, (int, float)) and not isinstance(value, bool) and cell.data_type != "n":
                problems.append("%s %s: type %r, expected a number" % (title, key, cell.data_type))
            if bool(cell.font.b) != bold:
                problems.append("%s %s: bold %r, expected %r" % (title, key, cell.font.b, bold))
            if cell.alignment.horizontal != align:
                problems.append("%s %s: alignment %r, expected %r" % (title, key, cell.alignment.horizontal, align))
            if cell.number_format != fmt:
                problems.append("%s %s: format %r, expected %r" % (title, key, cell.number_format, fmt))

    # A width of w characters is stored as w plus the padding of 5 pixels of 7-pixel digits.
    info = wb["General Information"]
    for letter, width in (("A", 50), ("B", 20)):
        stored = info.column_dimensions[letter].width
        if abs(stored - (width * 7 + 5) / 7.0) > 0.01:
            problems.append("column %s width %r, expected %r characters" % (letter, stored, width))
    for title in book.sheets:
        if title != "General Information":
            for letter, dim in wb[title].column_dimensions.items():
                if dim.customWidth:
                    problems.append("%s column %s has a width %r" % (title, letter, dim.width))

    actual_names = {d.name: d.attr_text for d in wb.defined_names.definedName}
    expected_names = {name: "'%s'!%s:%s" % (sheet, a1(first), a1(last))
                      for name, (sheet, first, last) in book.names.items()}
    if actual_names != expected_names:
        for name in sorted(set(actual_names) | set(expected_names)):
            if actual_names.get(name) != expected_names.get(name):
                problems.append("name %s: %r, expected %r" % (name, actual_names.get(name), expected_names.get(name)))
    return problems


def main():
    with open(sys.argv[2]) as f:
        network = json.load(f)
    problems = check(sys.argv[1], network)
    for problem in problems[:60]:
        print(problem)
    if len(problems) > 60:
        print("... and %d more" % (len(problems) - 60))
    if not problems:
        print("summary as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
