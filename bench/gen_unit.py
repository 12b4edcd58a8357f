#!/usr/bin/python3
"""Prints a generated WyxPascal unit of about LINES lines: routines of 8 lines each, and a
main block that calls the first and the last of them. Used by run.sh to time compiling."""
import sys

lines = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
count = max(1, lines // 8)
out = []
for n in range(count):
    out.append(f"function R{n}(a, b);\n"
               "var t;\n"
               "begin\n"
               "  t := a + b * 2; // a comment\n"
               "  if t > 10 then t := t - 1 else t := t + 1;\n"
               "  Result := t;\n"
               "end;\n"
               "\n")
out.append(f"begin\n  Result := R0(1, 2) + R{count - 1}(3, 4);\nend.\n")
sys.stdout.write("".join(out))
