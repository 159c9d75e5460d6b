"""Reads a Windows shell link (.lnk) file: target path, working folder, arguments, icon."""

import struct

_HAS_ID_LIST, _HAS_LINK_INFO, _HAS_NAME, _HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
_HAS_WORKING_DIR, _HAS_ARGUMENTS, _HAS_ICON_LOCATION, _IS_UNICODE = 0x10, 0x20, 0x40, 0x80
_LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def _c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    end = data.index(b"\0", offset)
    return data[offset:end].decode("latin-1")


def _link_info_path(info):
    header_size, flags = struct.unpack_from("<II", info, 4)
    if not flags & 0x1:  # no local base path
        return ""
    base_offset, _, suffix_offset = struct.unpack_from("<III", info, 16)
    if header_size >= 0x24:
        wide_base, wide_suffix = struct.unpack_from("<II", info, 28)
        if wide_base:
            return _c_string(info, wide_base, True) + (_c_string(info, wide_suffix, True) if wide_suffix else "")
    return _c_string(info, base_offset, False) + (_c_string(info, suffix_offset, False) if suffix_offset else "")


def read_shell_link(path):
    """{"target", "workingFolder", "arguments", "iconLocation", "relativePath", "name"} of a link."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 76 or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != _LINK_CLSID:
        raise ValueError("%s is not a shell link" % path)
    flags = struct.unpack_from("<I", data, 20)[0]
    pos, link = 76, {"target": "", "name": "", "relativePath": "", "workingFolder": "", "arguments": "",
                     "iconLocation": ""}
    if flags & _HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if flags & _HAS_LINK_INFO:
        size = struct.unpack_from("<I", data, pos)[0]
        link["target"] = _link_info_path(data[pos:pos + size])
        pos += size
    wide = bool(flags & _IS_UNICODE)
    for flag, key in ((_HAS_NAME, "name"), (_HAS_RELATIVE_PATH, "relativePath"),
                      (_HAS_WORKING_DIR, "workingFolder"), (_HAS_ARGUMENTS, "arguments"),
                      (_HAS_ICON_LOCATION, "iconLocation")):
        if flags & flag:
            count = struct.unpack_from("<H", data, pos)[0]
            size = count * (2 if wide else 1)
            raw = data[pos + 2:pos + 2 + size]
            # Wine counts the terminator in; Windows does not.
            link[key] = (raw.decode("utf-16-le") if wide else raw.decode("latin-1")).rstrip("\0")
            pos += 2 + size
    return link
