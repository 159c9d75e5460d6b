"""What the wizard shows in a screenshot, judged from its own layouts and skins.

Pages are recognised by skins that only they show (correlation of shapes, skin_match.py):
  1 modules   the two ticks "check_read_info" and "check_first_boot"
  2 folder    the back arrow "btn_back" and the folder button "select_bizhidir_button"
  3 install   the minimise button in the close button's corner (the caption during the install)
  4 complete  the big button "btn_finished", with the close button back in its corner
  0 start     none of these
Message boxes are told apart by their buttons: one 确定, or 退出 and 继续安装.
"""

import os

from layout_geometry import Layout, Rect, SkinTable
from png_image import Image
from skin_match import best_state, nearest_state_by_colour, similarity

PAGE_NAMES = {0: "start", 1: "modules", 2: "folder", 3: "install", 4: "complete"}
MATCH = 0.75                          # correlation from which a skin counts as shown
BUTTON_ENDS = [(0, 24), (136, 160)]   # the rounded ends of a 160-pixel button, without its caption
ITEM_HEIGHT, ITEM_MARGIN = 70, 2      # the module list's item template


def offset(rect, x, y):
    return Rect(rect.left + x, rect.top + y, rect.right + x, rect.bottom + y)


def _line_pattern(width, height, border):
    """A white line on black, border pixels in from every edge."""
    pixels = bytearray(b"\x00\x00\x00\xff" * (width * height))
    for y in range(border, height - border):
        for x in range(border, width - border):
            pixels[(y * width + x) * 4:(y * width + x) * 4 + 3] = b"\xff\xff\xff"
    return Image(width, height, pixels)


class WizardScreen:
    """Element rectangles and recognisers for the main window and the message box; origin
    is where the window's top left corner is on the screen."""

    def __init__(self, source_dir):
        res = os.path.join(source_dir, "ui", "res")
        self.main = Layout(res, "xml_mainwnd")
        self.box = Layout(res, "xml_messagebox")
        self.skins = SkinTable(res)

    def rect(self, name, origin):
        return offset(self.main.element(name).rect, *origin)

    def box_rect(self, name, origin):
        return offset(self.box.element(name).rect, *origin)

    def _skin_score(self, shot, origin, name, skin=None, size=None, states=None, columns=None):
        """How well the element's skin (or another skin at its place) matches the screen."""
        rect = self.rect(name, origin)
        if size:
            rect = Rect(rect.left, rect.top, rect.left + size[0], rect.top + size[1])
        pictures = self.skins.states(skin or self.main.element(name).skin)
        if states is not None:
            pictures = [pictures[i] for i in states]
        return best_state(shot, rect, pictures, columns)[1]

    def element_shown(self, shot, origin, name):
        """The element's skin stands at its place."""
        return self._skin_score(shot, origin, name) >= MATCH

    def button_enabled(self, shot, origin, name):
        """A big button in place, in one of its enabled looks (normal, hover, pressed) rather
        than the disabled one (the fourth state): the shape tells where, the colour which."""
        if self._skin_score(shot, origin, name, columns=BUTTON_ENDS) < MATCH:
            return False
        states = self.skins.states(self.main.element(name).skin)
        return nearest_state_by_colour(shot, self.rect(name, origin), states, BUTTON_ENDS) < 3

    def page_of(self, shot, origin):
        """The page the window shows in this picture (see the module's description)."""
        def shown(*scores):
            return min(scores) >= MATCH

        if shown(self._skin_score(shot, origin, "check_read_info", size=(15, 15)),
                 self._skin_score(shot, origin, "check_first_boot", size=(15, 15))):
            return 1
        if shown(self._skin_score(shot, origin, "btn_back"),
                 self._skin_score(shot, origin, "select_bizhidir_button")):
            return 2
        min_in_corner = self._skin_score(shot, origin, "btn_close", skin="png_btn_min_png")
        close_in_corner = self._skin_score(shot, origin, "btn_close")
        if shown(min_in_corner) and min_in_corner > close_in_corner:
            return 3
        if shown(close_in_corner) and self.button_enabled(shot, origin, "btn_finished"):
            return 4
        return 0

    def rail_in_place(self, shot, origin):
        """The progress rail drawn where the layout puts it: the install page has finished
        sliding in. The rail's skin is one flat colour, so the test looks for a line with
        defined ends in its surroundings."""
        rail = self.rect("progress", origin)
        rect = Rect(rail.left - 4, rail.top - 4, rail.right + 4, rail.bottom + 4)
        return similarity(shot, rect, _line_pattern(rect.width, rect.height, 4)) >= MATCH

    def tick_state(self, shot, rect, skin="png_check_24_png"):
        """True/False for a check box in rect with or without its tick (the second half of its
        eight states), None when no check box is seen there."""
        index, score = best_state(shot, rect, self.skins.states(skin))
        return None if score < MATCH else index >= 4

    def check_box_ticked(self, shot, origin, name):
        """The tick of a small check box of the layout ("check_read_info", "check_first_boot")."""
        rect = self.rect(name, origin)
        return self.tick_state(shot, Rect(rect.left, rect.top, rect.left + 15, rect.top + 15), "png_check_15_png")

    def module_item_rect(self, index):
        """Item index of "download_listview" in window coordinates: 70-pixel items one pixel
        apart, their content inset by the template's margins."""
        listview = self.main.element("download_listview").rect
        top = listview.top + index * (ITEM_HEIGHT + 1)
        return Rect(listview.left, top, listview.right, top + ITEM_HEIGHT)

    def module_tick_rect(self, index, origin):
        item = self.module_item_rect(index)
        x, y = origin[0] + item.left + ITEM_MARGIN + 5, origin[1] + item.top + ITEM_MARGIN + 23
        return Rect(x, y, x + 24, y + 24)

    def box_painted(self, shot, origin):
        """Whether the message box at origin shows the buttons of one of its kinds (a box
        that has just appeared may not have painted yet)."""
        def score(name):
            element = self.box.element(name)
            return max(similarity(shot, self.box_rect(name, origin), picture)
                       for picture in self.skins.states(element.skin))

        question = min(score("page_okcancle_btn_ok"), score("page_okcancle_btn_cancle"))
        return max(question, score("page_ok_btn_ok")) >= MATCH

    def box_kind(self, shot, origin):
        """"question" (退出 and 继续安装) or "notice" (确定) for a message box at origin."""
        def score(name):
            element = self.box.element(name)
            rect = self.box_rect(name, origin)
            return max(similarity(shot, rect, picture) for picture in self.skins.states(element.skin))

        question = min(score("page_okcancle_btn_ok"), score("page_okcancle_btn_cancle"))
        return "question" if question > score("page_ok_btn_ok") else "notice"
