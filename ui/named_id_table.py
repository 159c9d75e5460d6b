#!/usr/bin/env python3
"""Builds the named-ID table header from the layout documents.

Every named element keeps the number of its "id" attribute; every other name gets
the next number from 65536 upward, in the order in which names first appear when
the layouts are read in the order given on the command line. The host element's
own name and style classes are not element names. The table starts with
"_name_start" 65535 and is sorted by name in UTF-16 code units, as the kit expects.

    named_id_table.py OUTPUT.h LAYOUT.xml...
"""

import sys
import xml.etree.ElementTree as ET

FIRST_ID = 65536
START_ENTRY = ("_name_start", 65535)
MAX_NAME = 51  # characters, the longest name the kit's table takes


class LayoutError(Exception):
    pass


def named_elements(path):
    """(name, id or None) of the layout's named elements in document order."""
    root = ET.parse(path).getroot()
    found = []
    def walk(node):
        for child in node:
            if child.tag == "style":
                continue
            name = child.get("name")
            if name:
                found.append((name, child.get("id")))
            walk(child)
    walk(root)
    return found


def build_table(layout_paths):
    ids = {}
    next_id = FIRST_ID
    for path in layout_paths:
        for name, id_text in named_elements(path):
            if len(name) > MAX_NAME:
                raise LayoutError("%s: name longer than %d characters: %s" % (path, MAX_NAME, name))
            explicit = None if id_text is None else (
                int(id_text, 16) if id_text.lower().startswith("0x") else int(id_text))
            if name in ids:
                if explicit is not None and explicit != ids[name]:
                    raise LayoutError("%s: %s has id %d here but %d before" % (path, name, explicit, ids[name]))
                continue
            if explicit is None:
                explicit, next_id = next_id, next_id + 1
            ids[name] = explicit
    entries = [START_ENTRY] + list(ids.items())
    return sorted(entries, key=lambda e: e[0].encode("utf-16-be"))


def header_text(entries):
    lines = [
        "// Generated at build time by ui/named_id_table.py from the layouts; do not edit.",
        "#ifndef NIVORA_UI_NAMED_ID_TABLE_H",
        "#define NIVORA_UI_NAMED_ID_TABLE_H",
        "",
        '#include "kit/application.h"',
        "",
        "namespace nivora {",
        "",
        "// Element names of the layouts and their IDs, sorted by name; registered with",
        "// SApplication::InitXmlNamedID at start-up.",
        "inline constexpr int kNamedIdCount = %d;" % len(entries),
        "inline const SOUI::SNamedValue kNamedIds[kNamedIdCount] = {",
    ]
    lines += ['    {L"%s", %d},' % (name, value) for name, value in entries]
    lines += ["};", "", "}  // namespace nivora", "", "#endif", ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    try:
        text = header_text(build_table(argv[2:]))
    except (LayoutError, ET.ParseError, ValueError) as e:
        sys.exit("named_id_table.py: %s" % e)
    with open(argv[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
