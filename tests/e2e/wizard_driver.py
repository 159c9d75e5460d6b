"""Drives the real installer window as a person would: finds it by its title ("Nivora安装"),
clicks its buttons where the layouts put them, waits for the pages that wizard_screen.py
recognises, answers the message boxes (windows titled "mesagebox") and the system's folder
picker, and keeps a screenshot of every page it reached.

A page counts when two pictures in a row show it: the kit slides pages in over 10 steps,
and a button only matches its skin once it stands in its place.
"""

import os
import time

from png_image import write_png
from wizard_screen import PAGE_NAMES, WizardScreen

MAIN_TITLE = "Nivora安装"
BOX_TITLE = "mesagebox"


class WizardError(AssertionError):
    """The wizard did not show what the run expected; the message says what and where."""


class MessageBox:
    def __init__(self, window, x, y, kind):
        self.window, self.x, self.y, self.kind = window, x, y, kind


class WizardDriver:
    def __init__(self, display, source_dir, shots_dir=None, log=print):
        self.display = display
        self.screen = WizardScreen(source_dir)
        self.shots_dir = shots_dir
        self.log = log
        self.window = None
        self.origin = (0, 0)
        self.shots = []

    # --- windows -------------------------------------------------------------------------

    def wait_main_window(self, timeout=120, process=None):
        deadline = time.monotonic() + timeout
        layout = self.screen.main
        while time.monotonic() < deadline:
            windows = self.display.windows_named(MAIN_TITLE)
            if windows:
                self.window = windows[0]
                x, y, width, height = self.display.window_geometry(self.window)
                if (width, height) != (layout.width, layout.height):
                    raise WizardError("the wizard window is %dx%d, the layout says %dx%d"
                                      % (width, height, layout.width, layout.height))
                self.origin = (x, y)
                self.log("wizard window %#x at %d,%d" % (self.window, x, y))
                return self.window
            self._check_running(process, "its window")
            time.sleep(0.5)
        raise WizardError("no window titled %r within %d s" % (MAIN_TITLE, timeout))

    def main_window_open(self):
        return bool(self.display.windows_named(MAIN_TITLE))

    @staticmethod
    def _check_running(process, awaited):
        if process is not None and process.poll() is not None:
            raise WizardError("the installer ended (code %s) while %s was awaited" % (process.returncode, awaited))

    # --- pictures ------------------------------------------------------------------------

    def capture(self):
        return self.display.capture()

    def _save(self, image, label):
        if not self.shots_dir:
            return None
        os.makedirs(self.shots_dir, exist_ok=True)
        path = os.path.join(self.shots_dir, "%02d-%s.png" % (len(self.shots) + 1, label))
        write_png(path, image)
        self.shots.append(path)
        return path

    def save_window_shot(self, shot, label):
        """Saves the window's part of the screen as NN-label.png in the screenshot folder."""
        layout = self.screen.main
        return self._save(shot.crop(self.origin[0], self.origin[1], layout.width, layout.height), label)

    def save_box_shot(self, shot, box, label):
        return self._save(shot.crop(box.x, box.y, self.screen.box.width, self.screen.box.height), label)

    def save_screen(self, label):
        """The whole screen, for a failure report."""
        return self._save(self.capture(), "screen-" + label)

    # --- pages ---------------------------------------------------------------------------

    def page_of(self, shot):
        return self.screen.page_of(shot, self.origin)

    def button_enabled(self, shot, name):
        return self.screen.button_enabled(shot, self.origin, name)

    def element_shown(self, shot, name):
        return self.screen.element_shown(shot, self.origin, name)

    def check_box_ticked(self, shot, name):
        ticked = self.screen.check_box_ticked(shot, self.origin, name)
        if ticked is None:
            raise WizardError("no check box %s on the screen (%s)" % (name, self.save_screen(name)))
        return ticked

    def module_ticks(self, shot, count=3):
        """Tick of each of the first count items of the module list."""
        ticks = [self.screen.tick_state(shot, self.screen.module_tick_rect(i, self.origin)) for i in range(count)]
        if None in ticks:
            raise WizardError("module list items without a check box: %s (%s)" % (ticks, self.save_screen("ticks")))
        return ticks

    def watch(self, look, until, timeout=15):
        """look(picture) on new pictures until until(value) holds or timeout passes; the last
        value either way (a click needs a moment to show)."""
        deadline = time.monotonic() + timeout
        while True:
            value = look(self.capture())
            if until(value) or time.monotonic() > deadline:
                return value
            time.sleep(0.3)

    def _settled_install_shot(self, shot, process, timeout=15):
        """A picture of the install page once the rail stands in its place (the install can
        end before the page has finished sliding in: then the last picture of it)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not self.screen.rail_in_place(shot, self.origin):
            if (process is not None and process.poll() is not None) or self.display.windows_named(BOX_TITLE):
                break
            time.sleep(0.3)
            later = self.capture()
            if self.page_of(later) != 3:
                break
            shot = later
        return shot

    def wait_page(self, page, timeout=120, process=None, label=None):
        """Waits until the window shows the page (in two pictures in a row); saves a screenshot."""
        return self.wait_pages((page,), timeout, process, label)[1]

    def wait_pages(self, pages, timeout=120, process=None, label=None):
        """Waits until the window shows one of the pages (a fast install passes its page before
        two pictures are taken); returns (page, picture) and saves the picture."""
        names = " or ".join("%d (%s)" % (page, PAGE_NAMES[page]) for page in pages)
        deadline = time.monotonic() + timeout
        streak, seen = 0, None
        while time.monotonic() < deadline:
            self._check_running(process, "page " + names)
            if self.display.windows_named(BOX_TITLE):
                raise WizardError("a message box appeared while page %s was awaited (%s)"
                                  % (names, self.save_screen("unexpected-box")))
            shot = self.capture()
            page = self.page_of(shot)
            streak = streak + 1 if page == seen and page in pages else 0
            seen = page
            if streak >= 1:
                self.log("page %d (%s) is shown" % (page, PAGE_NAMES[page]))
                if page == 3:
                    shot = self._settled_install_shot(shot, process)
                self.save_window_shot(shot, label or "page%d-%s" % (page, PAGE_NAMES[page]))
                return page, shot
            time.sleep(0.3)
        raise WizardError("page %s not shown within %d s; the screen shows page %s (%s)"
                          % (names, timeout, seen, self.save_screen("page-" + "-".join(map(str, pages)))))

    def record_pages(self, process, shown=(), poll=1.0):
        """While someone else clicks: saves a screenshot of every page (and message box) the
        wizard shows after the pages already shown, until the installer ends. Returns the
        pages seen, in order."""
        seen, last, streak, boxes = list(shown), None, 0, set()
        while process.poll() is None:
            try:
                for window in self.display.windows_named(BOX_TITLE):
                    if window not in boxes:
                        boxes.add(window)
                        x, y, _, _ = self.display.window_geometry(window)
                        shot = self.capture()
                        for _ in range(50):  # until its first paint, if the box stays that long
                            if self.screen.box_painted(shot, (x, y)):
                                break
                            time.sleep(0.1)
                            shot = self.capture()
                        self.save_box_shot(shot, MessageBox(window, x, y, None), "box")
                windows = self.display.windows_named(MAIN_TITLE)
                if windows:
                    self.origin = self.display.window_geometry(windows[0])[:2]  # it may have been dragged
                    shot = self.capture()
                    page = self.page_of(shot)
                    streak = streak + 1 if page == last else 0
                    last = page
                    if streak == 1 and (not seen or seen[-1] != page):
                        seen.append(page)
                        self.log("page %d (%s) is shown" % (page, PAGE_NAMES[page]))
                        self.save_window_shot(shot, "page%d-%s" % (page, PAGE_NAMES[page]))
            except RuntimeError:  # a window went away between two questions to the X server
                pass
            time.sleep(poll)
        return seen

    # --- clicks --------------------------------------------------------------------------

    def click(self, name):
        x, y = self.screen.rect(name, self.origin).centre()
        self.log("click %s at %d,%d" % (name, x, y))
        self.display.click(x, y)

    def click_module(self, index):
        item = self.screen.module_item_rect(index)
        # The middle of the item's texts: the item takes the click, not its (disabled) tick.
        x, y = self.origin[0] + item.left + 200, self.origin[1] + item.top + 35
        self.log("click module item %d at %d,%d" % (index, x, y))
        self.display.click(x, y)

    # --- the system's folder picker ------------------------------------------------------

    def pick_desktop_folder(self, name, timeout=60):
        """In the folder picker that the last click opened, selects the desktop's subfolder
        name by typing it (the tree's type-ahead) and confirms with Enter."""
        known = set(self.display.windows_named(MAIN_TITLE))
        deadline = time.monotonic() + timeout
        picker = None
        while picker is None and time.monotonic() < deadline:
            for window in self.display.visible_windows():
                _, _, width, height = self.display.window_geometry(window)
                if window not in known and (width, height) != (self.display.width, self.display.height):
                    picker = window
            time.sleep(0.5)
        if picker is None:
            raise WizardError("no folder picker appeared (%s)" % self.save_screen("no-picker"))
        # The picker fills its tree before it is shown; once its picture has settled it
        # takes keys. The type-ahead's selection then shows as a change of that picture.
        area = self.display.window_geometry(picker)
        try:
            before = self.display.wait_settled(area, deadline)
            self.log("folder picker %#x: choose %s" % (picker, name))
            self.display.type_text(name)
            while self.display.wait_settled(area, deadline).pixels == before.pixels:
                if time.monotonic() > deadline:
                    raise RuntimeError("typing %r selected nothing" % name)
                time.sleep(0.1)
        except RuntimeError as error:
            raise WizardError("folder picker: %s (%s)" % (error, self.save_screen("picker")))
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
                shot = self.capture()
                if not self.screen.box_painted(shot, (x, y)):  # not painted yet
                    time.sleep(0.1)
                    continue
                box = MessageBox(windows[0], x, y, self.screen.box_kind(shot, (x, y)))
                self.log("message box (%s) at %d,%d" % (box.kind, x, y))
                self.save_box_shot(shot, box, "box-%s" % box.kind)
                return box
            self._check_running(process, "a message box")
            time.sleep(0.3)
        raise WizardError("no message box within %d s (%s)" % (timeout, self.save_screen("no-box")))

    def answer(self, box, button):
        """Clicks "continue" (继续安装), "exit" (退出) or "ok" (确定) and waits until the box is gone."""
        name = {"continue": "page_okcancle_btn_ok", "exit": "page_okcancle_btn_cancle",
                "ok": "page_ok_btn_ok"}[button]
        x, y = self.screen.box_rect(name, (box.x, box.y)).centre()
        self.log("answer %s: click %s at %d,%d" % (button, name, x, y))
        self.display.click(x, y)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if box.window not in self.display.windows_named(BOX_TITLE):
                return
            time.sleep(0.3)
        raise WizardError("the message box stayed open after %s" % button)
