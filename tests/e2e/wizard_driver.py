"""Drives the real installer window as a person would: finds it by its title, tells its pages
apart by what is drawn on the screen, and clicks its buttons where the layouts put them.

Pages are recognised by skins that only they show (correlation of shapes, skin_match.py):
  1 modules   the two ticks "check_read_info" and "check_first_boot"
  2 folder    the back arrow "btn_back" and the folder button "select_bizhidir_button"
  3 install   the minimise button in the close button's corner (the caption during the install;
              its screenshot waits for the progress rail to stand in its place, as the
              install can end before the page has finished sliding in)
  4 complete  the big button "btn_finished" with none of the above
  0 start     none of these
A page counts when two pictures in a row show it (the kit slides pages in over 10 steps).
Message boxes are the windows titled "mesagebox"; notice and question are told apart by
their buttons.
"""

import os
import time

from layout_geometry import Layout, Rect, SkinTable
from png_image import Image, write_png
from skin_match import best_state, similarity

MAIN_TITLE = "Nivora安装"
BOX_TITLE = "mesagebox"
PAGE_NAMES = {0: "start", 1: "modules", 2: "folder", 3: "install", 4: "complete"}
MATCH = 0.75          # correlation from which a skin counts as shown
BUTTON_ENDS = [(0, 24), (136, 160)]  # the rounded ends of a 160-pixel button, without its caption
ITEM_HEIGHT, ITEM_MARGIN = 70, 2     # the module list's item template


class WizardError(AssertionError):
    """The wizard did not show what the run expected; the message says what and where."""


def _offset(rect, x, y):
    return Rect(rect.left + x, rect.top + y, rect.right + x, rect.bottom + y)


class MessageBox:
    def __init__(self, window, x, y, kind):
        self.window, self.x, self.y, self.kind = window, x, y, kind


class WizardDriver:
    def __init__(self, display, source_dir, shots_dir=None, log=print):
        res = os.path.join(source_dir, "ui", "res")
        self.display = display
        self.main = Layout(res, "xml_mainwnd")
        self.box = Layout(res, "xml_messagebox")
        self.skins = SkinTable(res)
        self.shots_dir = shots_dir
        self.log = log
        self.window = None
        self.origin = (0, 0)
        self.shots = []
        self._shot_count = 0

    # --- windows -------------------------------------------------------------------------

    def wait_main_window(self, timeout=120, process=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.display.windows_named(MAIN_TITLE)
            if windows:
                self.window = windows[0]
                x, y, width, height = self.display.window_geometry(self.window)
                if (width, height) != (self.main.width, self.main.height):
                    raise WizardError("the wizard window is %dx%d, the layout says %dx%d"
                                      % (width, height, self.main.width, self.main.height))
                self.origin = (x, y)
                self.log("wizard window %#x at %d,%d" % (self.window, x, y))
                return self.window
            if process is not None and process.poll() is not None:
                raise WizardError("the installer ended (code %s) before its window appeared" % process.returncode)
            time.sleep(0.5)
        raise WizardError("no window titled %r within %d s" % (MAIN_TITLE, timeout))

    def main_window_open(self):
        return bool(self.display.windows_named(MAIN_TITLE))

    def wait_main_window_closed(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.main_window_open():
                return
            time.sleep(0.5)
        raise WizardError("the wizard window is still open after %d s" % timeout)

    # --- pictures ------------------------------------------------------------------------

    def capture(self):
        return self.display.capture()

    def save_window_shot(self, shot, label):
        """Saves the window's part of the screen as NN-label.png in the screenshot folder."""
        if not self.shots_dir:
            return None
        os.makedirs(self.shots_dir, exist_ok=True)
        self._shot_count += 1
        path = os.path.join(self.shots_dir, "%02d-%s.png" % (self._shot_count, label))
        x, y = self.origin
        write_png(path, shot.crop(x, y, self.main.width, self.main.height))
        self.shots.append(path)
        return path

    def save_box_shot(self, shot, box, label):
        if not self.shots_dir:
            return None
        os.makedirs(self.shots_dir, exist_ok=True)
        self._shot_count += 1
        path = os.path.join(self.shots_dir, "%02d-%s.png" % (self._shot_count, label))
        write_png(path, shot.crop(box.x, box.y, self.box.width, self.box.height))
        self.shots.append(path)
        return path

    def save_screen(self, label):
        """The whole screen, for a failure report."""
        if not self.shots_dir:
            return None
        os.makedirs(self.shots_dir, exist_ok=True)
        path = os.path.join(self.shots_dir, "screen-%s.png" % label)
        write_png(path, self.capture())
        return path

    # --- what is on the screen -----------------------------------------------------------

    def _rect(self, name, layout=None, origin=None):
        layout = layout or self.main
        x, y = origin or self.origin
        return _offset(layout.element(name).rect, x, y)

    def _skin_score(self, shot, name, skin=None, size=None, states=None, columns=None):
        """How well the element's skin (or another skin at its place) matches the screen."""
        element = self.main.element(name)
        rect = self._rect(name)
        if size:
            rect = Rect(rect.left, rect.top, rect.left + size[0], rect.top + size[1])
        pictures = self.skins.states(skin or element.skin)
        if states is not None:
            pictures = [pictures[i] for i in states]
        return best_state(shot, rect, pictures, columns)

    def _tick_score(self, shot, name):
        return self._skin_score(shot, name, size=(15, 15))[1]

    def button_enabled(self, shot, name):
        """A big button in one of its enabled looks (normal, hover, pressed)."""
        return self._skin_score(shot, name, states=[0, 1, 2], columns=BUTTON_ENDS)[1] >= MATCH

    def page_of(self, shot):
        """The page the window shows in this picture (see the module's description)."""
        if min(self._tick_score(shot, "check_read_info"), self._tick_score(shot, "check_first_boot")) >= MATCH:
            return 1
        if min(self._skin_score(shot, "btn_back")[1], self._skin_score(shot, "select_bizhidir_button")[1]) >= MATCH:
            return 2
        min_in_corner = self._skin_score(shot, "btn_close", skin="png_btn_min_png")[1]
        close_in_corner = self._skin_score(shot, "btn_close")[1]
        if min_in_corner >= MATCH and min_in_corner > close_in_corner:
            return 3
        if close_in_corner >= MATCH and self.button_enabled(shot, "btn_finished"):
            return 4
        return 0

    def _rail_score(self, shot):
        """How clearly the progress rail is drawn where the layout puts it: a bright line
        with defined ends in its surroundings (the rail's skin is one flat colour)."""
        rail = self._rect("progress")
        rect = Rect(rail.left - 4, rail.top - 4, rail.right + 4, rail.bottom + 4)
        return similarity(shot, rect, self._line_pattern(rect.width, rect.height))

    @staticmethod
    def _line_pattern(width, height):
        pixels = bytearray(width * height * 4)
        for y in range(4, height - 4):
            for x in range(4, width - 4):
                pixels[(y * width + x) * 4:(y * width + x) * 4 + 4] = b"\xff\xff\xff\xff"
        for i in range(3, len(pixels), 4):
            pixels[i] = 255
        return Image(width, height, pixels)

    def _settled_install_shot(self, shot, process, timeout=15):
        """The best picture of the install page within timeout: the first with the rail in place,
        else the last one before the page changed."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self._rail_score(shot) < MATCH:
            if process is not None and process.poll() is not None:
                break
            if self.display.windows_named(BOX_TITLE):
                break
            time.sleep(0.3)
            later = self.capture()
            if self.page_of(later) != 3:
                break
            shot = later
        return shot

    def wait_page(self, page, timeout=120, process=None, label=None):
        """Waits until the window shows the page (in two pictures in a row); saves a screenshot."""
        deadline = time.monotonic() + timeout
        streak, seen = 0, None
        while time.monotonic() < deadline:
            if process is not None and process.poll() is not None:
                raise WizardError("the installer ended (code %s) while page %d (%s) was awaited"
                                  % (process.returncode, page, PAGE_NAMES[page]))
            if self.display.windows_named(BOX_TITLE):
                raise WizardError("a message box appeared while page %d (%s) was awaited (screen: %s)"
                                  % (page, PAGE_NAMES[page], self.save_screen("unexpected-box")))
            shot = self.capture()
            seen = self.page_of(shot)
            streak = streak + 1 if seen == page else 0
            if streak >= 2:
                self.log("page %d (%s) is shown" % (page, PAGE_NAMES[page]))
                if page == 3:
                    shot = self._settled_install_shot(shot, process)
                self.save_window_shot(shot, label or "page%d-%s" % (page, PAGE_NAMES[page]))
                return shot
            time.sleep(0.3)
        raise WizardError("page %d (%s) not shown within %d s; the screen shows page %s (screen: %s)"
                          % (page, PAGE_NAMES[page], timeout, seen, self.save_screen("page%d" % page)))

    def tick_state(self, shot, rect, skin="png_check_24_png"):
        """True when the check box in rect shows a tick (the second half of its eight states)."""
        index, score = best_state(shot, rect, self.skins.states(skin))
        if score < MATCH:
            raise WizardError("no check box at %s (best match %.2f)" % (rect, score))
        return index >= 4

    def record_pages(self, process, poll=1.0):
        """While someone else clicks: saves a screenshot of every page (and message box) the
        wizard shows, until the installer ends. Returns the pages seen, in order."""
        seen, last, streak, boxes = [], None, 0, set()
        while process.poll() is None:
            try:
                for window in self.display.windows_named(BOX_TITLE):
                    if window not in boxes:
                        boxes.add(window)
                        x, y, _, _ = self.display.window_geometry(window)
                        time.sleep(0.5)
                        shot = self.capture()
                        self.save_box_shot(shot, MessageBox(window, x, y, None), "box")
                if not self.main_window_open():
                    time.sleep(poll)
                    continue
                x, y, _, _ = self.display.window_geometry(self.display.windows_named(MAIN_TITLE)[0])
                self.origin = (x, y)  # the user may drag the window
                shot = self.capture()
                page = self.page_of(shot)
                streak = streak + 1 if page == last else 0
                last = page
                if streak == 1 and (not seen or seen[-1] != page):
                    seen.append(page)
                    self.log("page %d (%s) is shown" % (page, PAGE_NAMES[page]))
                    self.save_window_shot(shot, "page%d-%s" % (page, PAGE_NAMES[page]))
            except RuntimeError:  # a window went away between two questions
                pass
            time.sleep(poll)
        return seen

    # --- clicks --------------------------------------------------------------------------

    def click(self, name):
        x, y = self._rect(name).centre()
        self.log("click %s at %d,%d" % (name, x, y))
        self.display.click(x, y)

    def click_at(self, x, y, what):
        self.log("click %s at %d,%d" % (what, self.origin[0] + x, self.origin[1] + y))
        self.display.click(self.origin[0] + x, self.origin[1] + y)

    def rest_pointer(self):
        """Moves the pointer off the window, so that no button is drawn hovered."""
        self.display.move_pointer(self.display.width - 2, self.display.height - 2)

    def module_item_rect(self, index):
        """Rectangle (window coordinates) of item index of "download_listview": 70-pixel items
        one pixel apart, their content inset by the template's margins of 2."""
        listview = self.main.element("download_listview").rect
        top = listview.top + index * (ITEM_HEIGHT + 1)
        return Rect(listview.left, top, listview.right, top + ITEM_HEIGHT)

    def module_tick_rect(self, index):
        item = self.module_item_rect(index)
        x, y = self.origin[0] + item.left + ITEM_MARGIN + 5, self.origin[1] + item.top + ITEM_MARGIN + 23
        return Rect(x, y, x + 24, y + 24)

    def click_module(self, index):
        item = self.module_item_rect(index)
        # The middle of the item's texts: the item takes the click, not its (disabled) tick.
        self.click_at(item.left + 200, item.top + 35, "module item %d" % index)

    # --- the system's folder picker -------------------------------------------------------

    def pick_desktop_folder(self, name, timeout=60):
        """In the folder picker that the last click opened, selects the desktop's subfolder
        name by typing it (the tree's type-ahead) and confirms with Enter."""
        known = set(self.display.windows_named(MAIN_TITLE))
        deadline = time.monotonic() + timeout
        picker = None
        while picker is None and time.monotonic() < deadline:
            for window in self.display.visible_windows():
                x, y, width, height = self.display.window_geometry(window)
                if window not in known and (width, height) != (self.display.width, self.display.height):
                    picker = window
            time.sleep(0.5)
        if picker is None:
            raise WizardError("no folder picker appeared (screen: %s)" % self.save_screen("no-picker"))
        time.sleep(1)  # its tree is filled
        self.log("folder picker %#x: choose %s" % (picker, name))
        self.display.type_text(name)
        time.sleep(1)
        self.save_screen("picker")
        self.display.key("Return")
        while picker in self.display.visible_windows():
            if time.monotonic() > deadline:
                raise WizardError("the folder picker stayed open")
            time.sleep(0.3)

    # --- message boxes -------------------------------------------------------------------

    def wait_message_box(self, timeout=60, process=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.display.windows_named(BOX_TITLE)
            if windows:
                x, y, _, _ = self.display.window_geometry(windows[0])
                time.sleep(0.5)  # its first paint
                shot = self.capture()
                box = MessageBox(windows[0], x, y, self._box_kind(shot, x, y))
                self.log("message box (%s) at %d,%d" % (box.kind, x, y))
                self.save_box_shot(shot, box, "box-%s" % box.kind)
                return box
            if process is not None and process.poll() is not None:
                raise WizardError("the installer ended (code %s) while a message box was awaited"
                                  % process.returncode)
            time.sleep(0.3)
        raise WizardError("no message box within %d s (screen: %s)" % (timeout, self.save_screen("no-box")))

    def _box_button_score(self, shot, x, y, name):
        element = self.box.element(name)
        rect = _offset(element.rect, x, y)
        return max(similarity(shot, rect, picture) for picture in self.skins.states(element.skin))

    def _box_kind(self, shot, x, y):
        notice = self._box_button_score(shot, x, y, "page_ok_btn_ok")
        question = min(self._box_button_score(shot, x, y, "page_okcancle_btn_ok"),
                       self._box_button_score(shot, x, y, "page_okcancle_btn_cancle"))
        return "question" if question > notice else "notice"

    def answer(self, box, button):
        """Clicks "continue" (继续安装), "exit" (退出) or "ok" (确定) and waits until the box is gone."""
        name = {"continue": "page_okcancle_btn_ok", "exit": "page_okcancle_btn_cancle",
                "ok": "page_ok_btn_ok"}[button]
        x, y = _offset(self.box.element(name).rect, box.x, box.y).centre()
        self.log("answer %s: click %s at %d,%d" % (button, name, x, y))
        self.display.click(x, y)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if box.window not in self.display.windows_named(BOX_TITLE):
                return
            time.sleep(0.3)
        raise WizardError("the message box stayed open after %s" % button)
