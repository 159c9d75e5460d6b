#!/usr/bin/env python3
"""Reads a resource from a Windows executable (PE32 or PE32+) without Windows.

    pe_resource.py <exe> [--type 10] [--id 114] [--out FILE] [--equals FILE]

Finds the resource of the numeric type and id (any language; RT_RCDATA 114 by default)
and prints its size; --out writes its bytes, --equals exits 1 unless they equal the file.
"""

import argparse
import struct
import sys

RT_RCDATA = 10


class PeError(Exception):
    pass


def _unpack(fmt, data, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise PeError("truncated file")
    return struct.unpack_from(fmt, data, offset)


def _sections(data):
    (pe_offset,) = _unpack("<I", data, 0x3C)
    if data[:2] != b"MZ" or data[pe_offset:pe_offset + 4] != b"PE\0\0":
        raise PeError("not a PE file")
    coff = pe_offset + 4
    _, section_count, _, _, _, optional_size, _ = _unpack("<HHIIIHH", data, coff)
    optional = coff + 20
    (magic,) = _unpack("<H", data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise PeError("unknown optional header 0x%x" % magic)
    resource_rva, resource_size = _unpack("<II", data, directories + 2 * 8)
    sections = []
    table = optional + optional_size
    for i in range(section_count):
        _, virtual_size, rva, raw_size, raw_offset = _unpack("<8sIIII", data, table + 40 * i)
        sections.append((rva, max(virtual_size, raw_size), raw_offset))
    return resource_rva, resource_size, sections


def _file_offset(rva, sections):
    for start, size, raw in sections:
        if start <= rva < start + size:
            return raw + rva - start
    raise PeError("address 0x%x outside every section" % rva)


def _entries(data, base, directory):
    """(id or None for named entries, is_directory, offset below base) of a directory."""
    named, numbered = _unpack("<HH", data, base + directory + 12)
    for i in range(named + numbered):
        name, target = _unpack("<II", data, base + directory + 16 + 8 * i)
        yield (None if name & 0x80000000 else name), bool(target & 0x80000000), target & 0x7FFFFFFF


def _find(data, base, directory, wanted, missing):
    for ident, is_directory, offset in _entries(data, base, directory):
        if wanted is None or ident == wanted:
            return is_directory, offset
    raise PeError(missing)


def read_resource(data, resource_type, resource_id):
    resource_rva, resource_size, sections = _sections(data)
    if not resource_rva or not resource_size:
        raise PeError("no resources")
    base = _file_offset(resource_rva, sections)
    is_directory, offset = _find(data, base, 0, resource_type,
                                 "no resource of type %d" % resource_type)
    if is_directory:
        is_directory, offset = _find(data, base, offset, resource_id,
                                     "no resource %d of type %d" % (resource_id, resource_type))
    if is_directory:  # the first language
        is_directory, offset = _find(data, base, offset, None, "resource without a language")
    if is_directory:
        raise PeError("resource tree deeper than type, id, language")
    rva, size, _, _ = _unpack("<IIII", data, base + offset)
    start = _file_offset(rva, sections)
    if start + size > len(data):
        raise PeError("resource data beyond the end of the file")
    return data[start:start + size]


def main(argv):
    parser = argparse.ArgumentParser(description="Reads a resource from a PE file")
    parser.add_argument("exe")
    parser.add_argument("--type", type=int, default=RT_RCDATA)
    parser.add_argument("--id", type=int, default=114)
    parser.add_argument("--out")
    parser.add_argument("--equals")
    args = parser.parse_args(argv)
    try:
        with open(args.exe, "rb") as f:
            resource = read_resource(f.read(), args.type, args.id)
    except (PeError, OSError) as error:
        print("pe_resource.py: %s: %s" % (args.exe, error), file=sys.stderr)
        return 1
    print("%s: resource %d/%d, %d bytes" % (args.exe, args.type, args.id, len(resource)))
    if args.out:
        with open(args.out, "wb") as f:
            f.write(resource)
    if args.equals:
        with open(args.equals, "rb") as f:
            if f.read() != resource:
                print("pe_resource.py: the resource differs from %s" % args.equals, file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
