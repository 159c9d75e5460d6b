"""Registry files in the format of `reg export` / `reg import` (version 5, UTF-16 text)."""

import codecs

_HEADER = "Windows Registry Editor Version 5.00"


def _quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def format_reg(keys):
    """Text of a registry file. keys: {key path: {value name: text}}; REG_SZ values only."""
    lines = [_HEADER, ""]
    for key, values in keys.items():
        lines.append("[%s]" % key)
        for name, text in values.items():
            lines.append("%s=%s" % ("@" if name == "" else _quote(name), _quote(text)))
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def write_reg(path, keys):
    with open(path, "wb") as f:
        f.write(codecs.BOM_UTF16_LE + format_reg(keys).encode("utf-16-le"))


def _unquote(text):
    """The string between the quotes at the start of text, and what follows it."""
    if not text.startswith('"'):
        raise ValueError("expected a quoted text: %r" % text)
    out, i = [], 1
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(text[i + 1])
            i += 2
        elif c == '"':
            return "".join(out), text[i + 1:]
        else:
            out.append(c)
            i += 1
    raise ValueError("unterminated text: %r" % text)


def _joined_lines(text):
    """Logical lines: a trailing backslash continues a hex value on the next line."""
    pending = ""
    for line in text.splitlines():
        line = line.strip()
        if pending:
            line = pending + line
            pending = ""
        if line.endswith("\\") and "=hex" in line:
            pending = line[:-1]
            continue
        yield line


def _value(data):
    """(type, value) of the text after "=": strings as text, dwords as int, the rest as bytes."""
    if data.startswith('"'):
        return "REG_SZ", _unquote(data)[0]
    if data.startswith("dword:"):
        return "REG_DWORD", int(data[6:], 16)
    kind, _, hex_text = data.partition(":")
    raw = bytes(int(b, 16) for b in hex_text.replace(" ", "").split(",") if b)
    names = {"hex": "REG_BINARY", "hex(2)": "REG_EXPAND_SZ", "hex(7)": "REG_MULTI_SZ",
             "hex(b)": "REG_QWORD", "hex(0)": "REG_NONE", "hex(1)": "REG_SZ"}
    return names.get(kind, kind), raw


def parse_reg(text):
    """{key path: {value name: (type, value)}} of an exported registry file."""
    keys, current = {}, None
    for line in _joined_lines(text.lstrip("\ufeff")):
        if not line or line == _HEADER or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
            continue
        if current is None:
            continue
        if line.startswith("@="):
            name, rest = "", line[2:]
        else:
            name, rest = _unquote(line)
            rest = rest[1:]  # the "="
        current[name] = _value(rest)
    return keys


def read_reg(path):
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-16") if raw[:2] in (codecs.BOM_UTF16_LE, codecs.BOM_UTF16_BE) else raw.decode("utf-8")
    return parse_reg(text)
