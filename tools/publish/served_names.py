"""The names a release serves. Each goes into a URL as it is, and the installer binds a
signature to the last segment of its URL: a served name keeps to characters that need no
encoding, and no last segment may stand for another served file, the manifest or a signature."""

import re

MANIFEST_NAME = "widgets_config.nivo"
SIGNATURE_SUFFIX = ".minisig"
SEGMENT = re.compile(r"[A-Za-z0-9._-]+\Z")


def segments_of(relative):
    return relative.split("/") if isinstance(relative, str) else [""]


def name_fault(relative):
    """Why relative (a path below the base URL) cannot be served, or None."""
    segments = segments_of(relative)
    if not relative or relative.startswith("/") or any(s in ("", ".", "..") for s in segments):
        return "not a plain relative path"
    if not all(SEGMENT.match(s) for s in segments):
        return "served names use only the letters A-Z a-z, the digits 0-9 and . _ -"
    last = segments[-1]
    if last == MANIFEST_NAME:
        return "clashes with the manifest %s (signatures are bound to the last name)" % MANIFEST_NAME
    if last.endswith(SIGNATURE_SUFFIX):
        return "clashes with the signatures (F%s is F's signature)" % SIGNATURE_SUFFIX
    return None


def shared_last_names(relatives):
    """Pairs of served paths with one last name: one could stand in for the other."""
    seen, pairs = {}, []
    for relative in sorted(relatives):
        name = segments_of(relative)[-1]
        if name in seen:
            pairs.append((seen[name], relative))
        else:
            seen[name] = relative
    return pairs
