#!/usr/bin/env python3
"""Writes a copy of the dataset with one change, to see the chart generator refuse it.

    plant_world.py IN OUT STATEMENT

STATEMENT is Python run with the dataset as `w` and a helper `prod(title)` that finds a production.
"""
import json
import sys


def main():
    src, dst, statement = sys.argv[1:4]
    with open(src, encoding="utf-8") as fh:
        w = json.load(fh)

    def prod(title):
        return next(p for p in w["productions"] if p["title"] == title)

    exec(statement, {"w": w, "prod": prod})
    with open(dst, "w", encoding="utf-8") as fh:
        json.dump(w, fh, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
