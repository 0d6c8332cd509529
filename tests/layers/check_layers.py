#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own.

The order is the README's: base/ and platform/, then online/ and novel/, then cloud/, then
controls/, then novelui/, then app/; a folder may include its own tier and the tiers below.
browser/ includes only base/ and itself (its plugin loads without the rest of the program),
uninstall/ only itself (it links none of the program's libraries) and tools/ only base/,
platform/ and itself. The folders
said to be QtCore only include no Gui or Widgets header.

    check_layers.py SOURCE_ROOT
"""

import os
import re
import sys

TIERS = {
    "base": 0,
    "platform": 0,
    "online": 1,
    "novel": 1,
    "browser": 1,
    "cloud": 1.5,
    "controls": 2,
    "novelui": 3,
    "app": 4,
}
# Folders that include only these, whatever their place.
ONLY = {
    "browser": {"base", "browser"},
    "uninstall": {"uninstall"},
    "tools": {"base", "platform", "tools"},
}
QTCORE_ONLY = {"base", "novel", "cloud"}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
# Gui and Widgets headers by module folder, and the widget classes a core file is most likely to
# reach for by mistake.
GUI_HEADER = re.compile(
    r"^(QtGui|QtWidgets|QtOpenGL\w*)/|^Q(Widget|Dialog|Label|LineEdit|PlainTextEdit|Menu|Validator"
    r"|Painter|Font|Color|Pixmap|Image|Icon|Application|GuiApplication)\b"
)


def allowed(own, included):
    if own in ONLY:
        return included in ONLY[own]
    if included in ONLY and included not in TIERS:
        return False
    return TIERS[included] <= TIERS[own]


def check_file(root, folder, path):
    problems = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            where = f"{os.path.relpath(path, root)}:{number}"
            match = PROJECT_INCLUDE.match(line)
            if match and "/" in match.group(1):
                included = match.group(1).split("/", 1)[0]
                if (included in TIERS or included in ONLY) and not allowed(folder, included):
                    problems.append(
                        f"{where}: {folder}/ includes {match.group(1)}, from a folder above it")
                continue
            match = SYSTEM_INCLUDE.match(line)
            if match and folder in QTCORE_ONLY and GUI_HEADER.match(match.group(1)):
                problems.append(
                    f"{where}: {folder}/ is QtCore only but includes <{match.group(1)}>")
    return problems


def check_tree(root):
    problems = []
    for folder in sorted(set(TIERS) | set(ONLY)):
        top = os.path.join(root, folder)
        for directory, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    problems += check_file(root, folder, os.path.join(directory, name))
    return problems


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check_tree(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers of README.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
