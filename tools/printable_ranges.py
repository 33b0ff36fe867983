#!/usr/bin/python3
"""Writes shell/printable_ranges.cpp: the code-point ranges that the window
shell inserts as typed text (letters, marks, numbers, punctuation, symbols and
the ASCII space), from the Unicode character database of Python's
unicodedata. Run it again to follow a newer Unicode version."""

import sys
import unicodedata

ranges = []
for cp in range(0x110000):
    category = unicodedata.category(chr(cp))
    if cp == 0x20 or category[0] in "LMNPS":
        if ranges and ranges[-1][1] == cp - 1:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])

out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w", encoding="utf-8")
out.write("// printable_ranges.cpp - made by tools/printable_ranges.py from Unicode %s;\n"
          "// do not edit.\n" % unicodedata.unidata_version)
out.write('#include "shell/printable.h"\n\nnamespace kd::shell {\n\n')
out.write("const std::span<const codePointRange> printableRanges() {\n")
out.write("  static constexpr codePointRange ranges[] = {\n")
for first, last in ranges:
    out.write("      {0x%X, 0x%X},\n" % (first, last))
out.write("  };\n  return ranges;\n}\n\n}  // namespace kd::shell\n")
