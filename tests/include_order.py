#!/usr/bin/env python3
"""Fails when a source includes against the layer order.

    platform  <-  core, config  <-  host, desk, monitors  <-  app

A unit may include its own folder and the layers below it, never one beside
it or above it. Tests (*_test.cpp and the headers only they include) sit above
every layer, so they are not checked: a feature's command is tested through
the wiring's dispatch. Usage: include_order.py SOURCE_ROOT
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "core": 1, "config": 1, "host": 2, "desk": 2, "monitors": 2, "app": 3}
TEST_ONLY_HEADERS = {"app/test_services.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"')


def violations(root):
    for layer in RANK:
        for path in sorted((root / layer).rglob("*")):
            rel = path.relative_to(root).as_posix()
            if path.suffix not in (".h", ".cpp") or path.name.endswith("_test.cpp") or rel in TEST_ONLY_HEADERS:
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or m.group(1) not in RANK or m.group(1) == layer:
                    continue
                if RANK[m.group(1)] >= RANK[layer]:
                    yield f"{rel}:{number}: {layer}/ includes {m.group(1)}/ ({line.strip()})"


def main():
    found = list(violations(pathlib.Path(sys.argv[1])))
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) against the order platform <- core, config <- host, desk, monitors <- app")
        return 1
    print("includes follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
