"""The content of the large component: 2.5 GiB, holes except a few blocks of known bytes on
both sides of the 2 GiB and 4 GiB-minus marks, so that an offset cut to 31 or 32 bits puts
a block in the wrong place. The host packs it, the guest writes the same file to compare."""

import hashlib
import os
import sys

SIZE = 5 * 2 ** 29  # 2.5 GiB
BLOCK = 4096
OFFSETS = (0, 2 ** 31 - BLOCK, 2 ** 31, 2 ** 31 + 12345, SIZE - BLOCK)


def block(index):
    """BLOCK bytes that differ from block to block."""
    out = b""
    seed = b"nivora large component %d" % index
    while len(out) < BLOCK:
        seed = hashlib.sha256(seed).digest()
        out += seed
    return out[:BLOCK]


def write_large(path):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.truncate(SIZE)
        for index, offset in enumerate(OFFSETS):
            f.seek(offset)
            f.write(block(index))


if __name__ == "__main__":
    write_large(sys.argv[1])
