#!/usr/bin/env python3
"""Fails when a program calls through an import slot that holds nothing in the file.

    check-import-slots.py <triple> <program.exe>...

Every `call *slot` / `jmp *slot` into .idata must find a value there before the loader
runs: the hint/name entry of a plain import, or the address of its loading stub for a
delay-loaded one. A delay-load stub the link dropped leaves a zero, and the program jumps
to address 0 on its first call of that function (this happened to the i686 build's
WSAStartup, the first call curl makes). Uses the triple's objdump only.
"""

import re
import struct
import subprocess
import sys

SLOT = re.compile(r"\s(?:call|jmp)\s+\*(?:0x([0-9a-f]+)$|0x[0-9a-f]+\(%rip\)\s+# 0x([0-9a-f]+))")


def sections(objdump, exe):
    out = subprocess.run([objdump, "-h", exe], stdout=subprocess.PIPE, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 6 and parts[0].isdigit():
            found.append((parts[1], int(parts[3], 16), int(parts[2], 16), int(parts[5], 16)))
    return found  # (name, address, size, file offset)


def empty_slots(triple, exe):
    objdump = triple + "-objdump"
    width = 8 if triple.startswith("x86_64") else 4
    idata = [s for s in sections(objdump, exe) if s[0] == ".idata"]
    if not idata:
        return []
    _, start, size, offset = idata[0]
    data = open(exe, "rb").read()
    disassembly = subprocess.run([objdump, "-d", exe], stdout=subprocess.PIPE, text=True, check=True).stdout
    empty = {}
    for line in disassembly.splitlines():
        match = SLOT.search(line)
        if not match:
            continue
        slot = int(match.group(1) or match.group(2), 16)
        if not start <= slot < start + size:
            continue
        at = offset + slot - start
        value = struct.unpack("<Q" if width == 8 else "<I", data[at:at + width])[0]
        if value == 0:
            empty.setdefault(slot, line.split(":")[0].strip())
    return sorted(empty.items())


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    triple, failed = argv[0], False
    for exe in argv[1:]:
        slots = empty_slots(triple, exe)
        for slot, caller in slots:
            print("%s: the call at %s goes through the empty import slot %#x" % (exe, caller, slot))
        if slots:
            failed = True
            print("%s: %d import slots hold nothing: their delay-load stubs were dropped by the link"
                  % (exe, len(slots)))
        else:
            print("%s: every import slot it calls through is filled" % exe)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
