"""Where the wizard's named elements sit, read from its own layout files.

The layouts in ui/res/layout give every element's position relative to its parent; this module
resolves them to rectangles in window coordinates, so that a click or a picture check can be
aimed at "next1" or "page_okcancle_btn_ok" without a single hard-coded coordinate.
"""

import os
import xml.etree.ElementTree as ElementTree

from png_image import read_png


class Rect:
    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    def centre(self):
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2

    def __repr__(self):
        return "Rect(%d,%d,%d,%d)" % (self.left, self.top, self.right, self.bottom)


class Element:
    """A named layout element: its kind (tag), rectangle, skin and the tab pages it lies on."""

    def __init__(self, name, tag, rect, skin, pages):
        self.name, self.tag, self.rect, self.skin, self.pages = name, tag, rect, skin, pages


def _coordinate(text, start, end):
    """One value of a four-value position: "-N" counts back from the end edge."""
    text = text.strip()
    if text.startswith("-"):
        return end - int(text[1:] or 0)
    return start + int(text)


def _place(node, parent):
    """The element's rectangle inside parent, or None when its position is not absolute."""
    pos = node.get("pos")
    if pos is None:
        return Rect(parent.left, parent.top, parent.right, parent.bottom)
    if pos.startswith("[") or pos.startswith("]"):
        return None  # placed after its sibling: not needed for clicks
    parts = pos.split(",")
    if len(parts) == 4:
        left = _coordinate(parts[0], parent.left, parent.right)
        top = _coordinate(parts[1], parent.top, parent.bottom)
        right = (left + int(parts[2][1:]) if parts[2].startswith("@")
                 else _coordinate(parts[2], parent.left, parent.right))
        bottom = (top + int(parts[3][1:]) if parts[3].startswith("@")
                  else _coordinate(parts[3], parent.top, parent.bottom))
        return Rect(left, top, right, bottom)
    x, y = (int(v) for v in parts)
    width, height = (int(v) for v in node.get("size", "0,0").split(","))
    left = parent.right + x if parts[0].strip().startswith("-") else parent.left + x
    top = parent.bottom + y if parts[1].strip().startswith("-") else parent.top + y
    return Rect(left, top, left + max(width, 0), top + max(height, 0))


class Layout:
    """The resolved elements of one host window layout (with its included pages)."""

    def __init__(self, res_folder, name):
        self._res = res_folder
        root = self._parse(name)
        self.title = root.get("title", "")
        self.width, self.height = int(root.get("width")), int(root.get("height"))
        self.elements = {}
        self._walk(root, Rect(0, 0, self.width, self.height), ())

    def _parse(self, name):
        return ElementTree.parse(os.path.join(self._res, "layout", name + ".xml")).getroot()

    def _walk(self, node, rect, pages):
        for child in node:
            if not isinstance(child.tag, str) or child.tag == "style":
                continue
            if child.tag == "include":
                included = self._parse(child.get("src").split(":", 1)[1])
                self._walk(included, rect, pages)
                continue
            child_rect = _place(child, rect) if child.tag != "root" else rect
            if child_rect is None:
                continue
            child_pages = pages
            if child.tag == "page":
                tab = node.get("name", "")
                index = [c for c in node if c.tag == "page"].index(child)
                child_pages = pages + ((tab, index),)
            name = child.get("name")
            if name and name not in self.elements:
                self.elements[name] = Element(name, child.tag, child_rect, child.get("skin"), child_pages)
            self._walk(child, child_rect, child_pages)

    def element(self, name):
        try:
            return self.elements[name]
        except KeyError:
            raise KeyError("no element %r in the layout" % name) from None


class SkinTable:
    """The skin table: each skin's picture, split into its states."""

    def __init__(self, res_folder):
        self._res = res_folder
        table = ElementTree.parse(os.path.join(res_folder, "values", "skin.xml")).getroot()
        self._skins = {node.get("name"): node for node in table}
        self._cache = {}

    def states(self, skin):
        """The pictures of the skin's states, left to right (or top to bottom when vertical)."""
        if skin not in self._cache:
            node = self._skins[skin]
            picture = read_png(os.path.join(self._res, "image", node.get("src").split(":", 1)[1] + ".png"))
            count = int(node.get("states", "1"))
            if node.get("vertical") == "1":
                step = picture.height // count
                parts = [picture.crop(0, i * step, picture.width, step) for i in range(count)]
            else:
                step = picture.width // count
                parts = [picture.crop(i * step, 0, step, picture.height) for i in range(count)]
            self._cache[skin] = parts
        return self._cache[skin]
