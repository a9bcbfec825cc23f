#!/usr/bin/env python3
"""Turns the 6502 single-step vectors (one JSON file per opcode) into the compact text the CPU test reads.

usage: convert.py JSON_DIR OUT_DIR

One output file per opcode, XX.txt, one case per line, all numbers in hex:
    NAME;PC S A X Y P;ADDR:VALUE ...;PC S A X Y P;ADDR:VALUE ...
the name, then the state before the instruction and its memory bytes, then the state after it.
The bus cycles are dropped: the CPU has no cycle counting to check them against.
"""
import json
import pathlib
import sys

REGISTERS = ("PC", "S", "A", "X", "Y", "P")


def state(s):
    regs = " ".join(f"{s[r]:x}" for r in REGISTERS)
    ram = " ".join(f"{a:x}:{v:x}" for a, v in s["RAM"])
    return f"{regs};{ram}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    files = sorted(src.glob("*.json"))
    if not files:
        sys.exit(f"no vector files in {src}")
    for f in files:
        lines = []
        for case in json.loads(f.read_text()):
            if ";" in case["Name"] or "\n" in case["Name"]:
                sys.exit(f"{f}: case name {case['Name']!r} cannot be written")
            lines.append(f"{case['Name']};{state(case['Initial'])};{state(case['Final'])}\n")
        (out / (f.stem + ".txt")).write_text("".join(lines))
    print(f"{len(files)} opcodes written to {out}")


if __name__ == "__main__":
    main()
