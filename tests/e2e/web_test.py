"""The web site (scripts/web.sh) in one of Debian's browser engines (chromium,
firefox or webkit, the first argument), served from 127.0.0.1 and opened from
disk: the viewers' pictures pixel for pixel, on the canvas and on the screen
at 1:1, and on a phone whole and unsmoothed; a page per key press or tap,
none for a modifier alone, a held key or the browser's own keys, which it
never cancels; the listers' listings as the page's text; each page saying
when its program has ended, accessible, with no timer set while a program
waits and no error uncaught."""

import base64
import json
import os
import sys
import time
import unittest

import browser
import expected_listings
import firefox_bidi
import site_server
import waiting
import webkit_webdriver
from viewer_harness import STRIPBOOK_PAGES, STRIPVIEW_PICTURE, describe_difference

ENGINES = {"chromium": browser.Browser, "firefox": firefox_bidi.Browser,
           "webkit": webkit_webdriver.Browser}
ENGINE = SITE = AXE = None  # from the command line
SECONDS = 5  # for a page to show its next picture, or to end
DESKTOP = (1024, 768)  # the view a desktop page must fit in

# Run in every page before its own scripts: counts what would set a timer, and
# keeps each key press and each uncaught error, to be looked at once their
# handlers have run (whether one cancelled it, or took it as expected).
INSTRUMENT = """
window.stripsTimers = [];
for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
  const original = window[name];
  window[name] = function (...args) {
    window.stripsTimers.push(new Error().stack);
    return original.apply(this, args);
  };
}
window.stripsKeys = [];
window.addEventListener('keydown', event => window.stripsKeys.push(event), true);
window.stripsErrors = [];
window.addEventListener('error', event => window.stripsErrors.push(event));
window.addEventListener('unhandledrejection', event => window.stripsErrors.push(event));
"""

# The canvas's pixels, as RGB bytes in base 64.
CANVAS_RGB = """(() => {
  const canvas = document.getElementById('canvas');
  const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const rgb = new Uint8Array(rgba.length / 4 * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4) {
    rgb[j++] = rgba[i]; rgb[j++] = rgba[i + 1]; rgb[j++] = rgba[i + 2];
  }
  let text = '';
  for (let i = 0; i < rgb.length; i += 0x8000)
    text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return btoa(text);
})()"""

PAUSES = "performance.getEntriesByName('strips-shown').length"
ENDED = "document.getElementById('ended').textContent"
MESSAGES = "document.getElementById('messages').textContent"
ERRORS = ("window.stripsErrors.filter(event => !event.defaultPrevented).map(event => "
          "String(event.message || event.reason))")
CANCELLED = ("window.stripsKeys.slice(%d).filter(event => event.defaultPrevented).map(event => "
             "[event.key, event.ctrlKey, event.altKey, event.metaKey])")
KEYS_SEEN = "window.stripsKeys.length"
BOX = ("(r => [r.x, r.y, r.width, r.height])("
       "document.getElementById('canvas').getBoundingClientRect())")

# Shift, Ctrl, Alt and Meta alone, and CapsLock where the driver has it.
LONE_MODIFIERS = ["Shift", "Control", "Alt", "Meta"]
# The browser's and the desktop's keys (but Tab, which moves the focus, and
# F5 and Ctrl+R, which reload): selecting and copying, help, the developer
# tools, a window manager's Alt or Meta keys.
BROWSERS_KEYS = [["Meta", "r"], ["Control", "a"], ["Control", "c"], ["Alt", "x"], ["F1"],
                 ["F12"]]


def collapsed(width, rgb):
    """The picture with every run of equal rows and of equal columns made one:
    the same for a picture and that picture scaled up without smoothing, as
    long as no row or column of it was lost."""
    rows = [rgb[i:i + 3 * width] for i in range(0, len(rgb), 3 * width)]
    rows = [row for i, row in enumerate(rows) if i == 0 or row != rows[i - 1]]
    columns = [b"".join(row[3 * x:3 * x + 3] for row in rows) for x in range(width)]
    columns = [c for i, c in enumerate(columns) if i == 0 or c != columns[i - 1]]
    return len(columns), columns


class WebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = site_server.Server(SITE, INSTRUMENT)
        cls.browser = ENGINES[ENGINE]()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def open(self, name, view=DESKTOP, scale=1, mobile=False, url=None):
        page = self.browser.new_page(*view, scale=scale, mobile=mobile)
        self.addCleanup(page.close)
        page.navigate(url or self.server.url + name)
        return page

    def wait_for_shown(self, page, count):
        """Waits until the program has shown its count-th picture (or its listing) and waits."""
        end = time.monotonic() + SECONDS
        while True:
            reached = page.evaluate(PAUSES)
            if reached >= count:
                self.assertEqual(reached, count, "more pictures than inputs")
                return
            problems = self.problems(page)
            if problems or page.evaluate(ENDED) or time.monotonic() > end:
                self.fail("picture %d not shown (%d were): %s; the page says %r" % (
                    count, reached, problems or "no error",
                    page.evaluate(ENDED) or page.evaluate(MESSAGES)))
            time.sleep(0.02)

    def wait_for_end(self, page, program):
        end = time.monotonic() + SECONDS
        while page.evaluate(ENDED) == "":
            self.assertLess(time.monotonic(), end, "%s did not end" % program)
            time.sleep(0.02)
        self.assertEqual(page.evaluate(ENDED), "%s has ended" % program)
        time.sleep(0.1)  # for an error that would come after
        self.assertEqual(self.problems(page), [])
        self.assertEqual(page.evaluate(MESSAGES), "")

    def problems(self, page):
        """The page's uncaught errors, and the program's own messages."""
        if page.evaluate("typeof window.stripsErrors") == "undefined":
            return []  # opened from disk, with nothing of ours in it
        return page.evaluate(ERRORS)

    def canvas(self, page):
        return base64.b64decode(page.evaluate(CANVAS_RGB))

    def assert_picture(self, page, expected, what):
        problem = describe_difference(self.canvas(page), expected)
        self.assertFalse(problem, "%s: %s" % (what, problem))

    def assert_on_screen(self, page, expected, what):
        """The canvas's picture on the screen, 1:1 where the view is wide
        enough, and otherwise whole, without smoothing, each row and column of
        it on at least one device pixel."""
        x, y, width, height = page.evaluate(BOX)
        scale = page.evaluate("devicePixelRatio")
        shot_width, shot_height, shot = page.screenshot(x, y, width, height)
        if (width, height, scale) == (800, 600, 1):
            self.assertEqual((shot_width, shot_height), (800, 600))
            problem = describe_difference(shot, expected)
            self.assertFalse(problem, "%s on the screen: %s" % (what, problem))
            return
        self.assertGreaterEqual(min(shot_width, shot_height * 4 // 3), 800,
                                "%s on fewer device pixels than it has" % what)
        colours = {shot[i:i + 3] for i in range(0, len(shot), 3)}
        own = {expected[i:i + 3] for i in range(0, len(expected), 3)}
        self.assertLessEqual(colours, own, "%s smoothed on the screen" % what)
        self.assertEqual(collapsed(shot_width, shot), collapsed(800, expected),
                         "%s on the screen lost rows or columns" % what)

    def assert_none_cancelled_since(self, page, keys_seen):
        """None of the keys pressed since the first keys_seen was cancelled."""
        self.assertEqual(page.evaluate(CANCELLED % keys_seen), [], "keys were cancelled")

    def timers(self, page):
        """How many timers the page has set, but for its driver's own."""
        if page.drivers_own_code is None:
            return page.evaluate("window.stripsTimers.length")
        return page.evaluate("window.stripsTimers.filter(stack => !stack.includes(%s)).length"
                             % json.dumps(page.drivers_own_code))

    def press_lone_modifiers_and_see_the_pause_hold(self, page, pauses):
        timers = self.timers(page)
        for key in LONE_MODIFIERS + (["CapsLock", "CapsLock"] if ENGINE == "chromium" else []):
            page.chord([key])
        time.sleep(0.3)
        self.assertEqual(page.evaluate(PAUSES), pauses, "a modifier alone ended a pause")
        self.assertEqual(page.evaluate(ENDED), "")
        self.assertEqual(self.timers(page), timers, "a timer was set while the program waits")

    def hold(self, page, key, repeats):
        """A key held down through repeats auto-repeats; where the driver
        cannot hold one, the page is sent the repeats as the browser would."""
        if page.repeats_keys:
            page.chord([key], repeats)
            return
        page.down(key)
        page.evaluate("""(() => { for (let i = 0; i < %d; i++)
            document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: '%s',
                code: 'Key%s', repeat: true, bubbles: true, cancelable: true})); })()"""
                      % (repeats, key, key.upper()))
        page.up(key)


class Viewers(WebTest):
    def test_stripview_shows_its_picture_at_1_to_1_and_ends_on_a_key(self):
        page = self.open("stripview.html")
        self.wait_for_shown(page, 1)
        self.assert_picture(page, STRIPVIEW_PICTURE, "the canvas")
        x, y, width, height = (round(v) for v in page.evaluate(BOX))
        self.assertEqual((width, height), (800, 600), "not one canvas pixel per CSS pixel")
        self.assertLessEqual((x + width, y + height), DESKTOP)
        self.assertEqual(page.evaluate("[document.documentElement.scrollWidth <= innerWidth, "
                                       "document.documentElement.scrollHeight <= innerHeight]"),
                         [True, True], "the page scrolls in a 1024 x 768 view")
        self.assert_on_screen(page, STRIPVIEW_PICTURE, "the picture")
        self.press_lone_modifiers_and_see_the_pause_hold(page, 1)
        # The pause ends as the key goes down, not when it comes up.
        page.down("a")
        self.wait_for_end(page, "stripview")
        page.up("a")

    def test_stripbook_turns_a_page_per_key_on_the_screen_and_ends_after_the_ninth(self):
        page = self.open("stripbook.html")
        label = "document.getElementById('canvas').getAttribute('aria-label')"
        for number, expected in enumerate(STRIPBOOK_PAGES, 1):
            self.wait_for_shown(page, number)
            self.assert_picture(page, expected, "page %d" % number)
            self.assert_on_screen(page, expected, "page %d" % number)
            self.assertEqual(page.evaluate(ENDED), "", "ended before its last pause")
            self.assertRegex(page.evaluate(label), r"^stripbook: strips .*; page %d of %d$" % (
                number, len(STRIPBOOK_PAGES)))
            if number == 1:
                self.press_lone_modifiers_and_see_the_pause_hold(page, 1)
            page.chord(["a"])
        self.wait_for_end(page, "stripbook")
        shown = self.canvas(page)
        keys_seen = page.evaluate(KEYS_SEEN)
        page.chord(["a"])
        page.chord(["Enter"])
        time.sleep(0.2)
        self.assertEqual(page.evaluate(PAUSES), len(STRIPBOOK_PAGES))
        self.assertEqual(self.canvas(page), shown, "a key after the end changed the picture")
        self.assert_none_cancelled_since(page, keys_seen)

    def test_a_held_key_turns_one_page(self):
        page = self.open("stripbook.html")
        self.wait_for_shown(page, 1)
        self.hold(page, "a", 30)
        self.wait_for_shown(page, 2)
        time.sleep(0.3)
        self.assertEqual(page.evaluate(PAUSES), 2, "the key's repeats turned pages")
        page.chord(["b"])
        self.wait_for_shown(page, 3)

    def test_a_tap_or_a_click_on_the_picture_turns_one_page_and_elsewhere_none(self):
        page = self.open("stripbook.html")
        self.wait_for_shown(page, 1)
        self.assertEqual(page.evaluate("document.getElementById('hint').textContent"),
                         "Press a key or click the picture to go on.")
        x, y, width, height = page.evaluate(BOX)
        page.click(x + width / 2, y + height / 2)
        self.wait_for_shown(page, 2)
        page.tap(x + width / 3, y + height / 3)
        self.wait_for_shown(page, 3)
        # The text above the picture is no part of it.
        page.click(x + 5, y - 10)
        time.sleep(0.3)
        self.assertEqual(page.evaluate(PAUSES), 3, "a click beside the picture turned a page")
        self.assert_picture(page, STRIPBOOK_PAGES[2], "page 3")

    def test_the_browsers_keys_stay_the_browsers_and_turn_no_page(self):
        page = self.open("stripbook.html")
        self.wait_for_shown(page, 1)
        for keys in BROWSERS_KEYS:
            page.chord(keys)
        time.sleep(0.3)
        self.assertEqual(page.evaluate(PAUSES), 1, "the browser's keys turned a page")
        self.assert_none_cancelled_since(page, 0)
        # From the start of the page Tab reaches its link, the focus shown, and
        # Shift+Tab goes back (out of the page, where the browser has more).
        link = "document.activeElement.getAttribute('href')"
        page.chord(["Tab"])
        self.assertEqual(page.evaluate(link), "index.html")
        self.assertEqual(page.evaluate("getComputedStyle(document.activeElement)"
                                       ".outlineStyle"), "solid", "the focus is not shown")
        page.chord(["Shift", "Tab"])
        self.assertEqual(page.evaluate(PAUSES), 1, "moving the focus turned a page")
        self.assert_none_cancelled_since(page, 0)
        # Tab and Enter follow the link.
        page = self.open("stripbook.html")
        self.wait_for_shown(page, 1)
        page.chord(["Tab"])
        self.assertEqual(page.evaluate(link), "index.html")
        page.chord(["Enter"])
        end = time.monotonic() + SECONDS
        while not page.evaluate("location.pathname").endswith("/index.html"):
            self.assertLess(time.monotonic(), end, "Enter on the link did not follow it")
            time.sleep(0.05)

    def test_f5_and_ctrl_r_reload_the_page_during_a_pause(self):
        for keys in (["F5"], ["Control", "r"]):
            with self.subTest(keys="+".join(keys)):
                page = self.open("stripbook.html")
                self.wait_for_shown(page, 1)
                page.chord(["a"])
                self.wait_for_shown(page, 2)
                keys_seen = page.evaluate(KEYS_SEEN)
                page.evaluate("window.stripsBefore = true")
                page.chord(keys)
                if not page.keys_reach_the_browser:
                    time.sleep(0.3)
                    self.assert_none_cancelled_since(page, keys_seen)
                    self.assertEqual(page.evaluate(PAUSES), 2, "a reload key turned a page")
                    continue
                # Until the new document, ours in it, has its body.
                reloaded = ("window.stripsBefore !== true && typeof window.stripsKeys === 'object' "
                            "&& document.readyState === 'complete'")
                end = time.monotonic() + SECONDS
                while not page.evaluate(reloaded):
                    self.assertLess(time.monotonic(), end, "the page was not reloaded")
                    time.sleep(0.05)
                self.wait_for_shown(page, 1)  # the program anew, from its first page

    def test_at_device_scales_the_picture_is_whole_and_unsmoothed(self):
        if ENGINE == "webkit":
            self.skipTest("WebKitGTK under Xvfb shows pages at scale 1 only")
        for scale in (1.5, 2, 3):
            with self.subTest(scale=scale):
                page = self.open("stripview.html", scale=scale)
                self.wait_for_shown(page, 1)
                self.assert_picture(page, STRIPVIEW_PICTURE, "the canvas")
                self.assertEqual([round(v) for v in page.evaluate(BOX)[2:]], [800, 600])
                self.assert_on_screen(page, STRIPVIEW_PICTURE, "the picture")

    def test_on_a_phone_the_picture_fits_its_width_whole_and_a_tap_goes_on(self):
        if ENGINE != "chromium":
            self.skipTest("a phone is emulated in Chromium")
        page = self.open("stripbook.html", view=(390, 844), scale=3, mobile=True)
        self.wait_for_shown(page, 1)
        self.assertEqual(page.evaluate("[innerWidth, visualViewport.scale]"), [390, 1],
                         "not laid out at the phone's width")
        self.assertEqual(page.evaluate("document.documentElement.scrollWidth"), 390,
                         "the page scrolls sideways")
        self.assertEqual(page.evaluate("getComputedStyle(document.body).fontSize"), "16px")
        x, y, width, height = page.evaluate(BOX)
        self.assertLessEqual(x + width, 390)
        self.assert_on_screen(page, STRIPBOOK_PAGES[0], "page 1")
        self.assertEqual(page.evaluate("document.getElementById('hint').textContent"),
                         "Press a key or tap the picture to go on.")
        page.tap(x + width / 2, y + height / 2)
        self.wait_for_shown(page, 2)
        self.assert_on_screen(page, STRIPBOOK_PAGES[1], "page 2")


class Failures(WebTest):
    def test_a_viewer_that_cannot_draw_says_so_on_its_page(self):
        # A browser that gives the canvas no 2D context, as one with canvas
        # drawing disabled: Emscripten's SDL fails on it with an error of its
        # own, which the page shows, and nothing is taken for a picture.
        no_canvas = INSTRUMENT + "HTMLCanvasElement.prototype.getContext = () => null;"
        server = site_server.Server(SITE, no_canvas)
        self.addCleanup(server.stop)
        for program in ("stripview", "stripbook"):
            with self.subTest(program):
                page = self.open(program, url=server.url + program + ".html")
                end = time.monotonic() + SECONDS
                while page.evaluate(MESSAGES) == "":
                    self.assertLess(time.monotonic(), end, "%s said nothing" % program)
                    time.sleep(0.02)
                self.assertRegex(page.evaluate(MESSAGES), r"^%s could not start: .+\n$" % program)
                self.assertEqual(page.evaluate("document.getElementById('hint').textContent"), "")
                self.assertEqual(page.evaluate(PAUSES), 0)


class Listers(WebTest):
    def test_listing_is_the_pages_text_and_one_key_or_tap_ends_it(self):
        for program, expected, ending in (("striplist", expected_listings.striplist(), "key"),
                                          ("patternlist", expected_listings.patternlist(),
                                           "tap")):
            with self.subTest(program):
                page = self.open(program + ".html")
                self.wait_for_shown(page, 1)
                text = page.evaluate("document.getElementById('listing').textContent")
                self.assertEqual(text.encode("latin-1"), expected)
                self.press_lone_modifiers_and_see_the_pause_hold(page, 1)
                # Selecting the listing and copying it ends nothing.
                keys_seen = page.evaluate(KEYS_SEEN)
                page.chord(["Control", "a"])
                page.chord(["Control", "c"])
                time.sleep(0.2)
                self.assertEqual(page.evaluate(ENDED), "", "selecting the listing ended it")
                self.assertNotEqual(page.evaluate("String(document.getSelection())"), "")
                page.evaluate("document.getSelection().removeAllRanges()")
                self.assert_none_cancelled_since(page, keys_seen)
                if ending == "key":
                    page.down("a")
                    self.wait_for_end(page, program)
                    page.up("a")
                else:
                    box = page.evaluate("(r => [r.x, r.y])(document.getElementById('listing')"
                                        ".getBoundingClientRect())")
                    page.tap(box[0] + 20, box[1] + 8)
                    self.wait_for_end(page, program)
                # Once it has ended, nothing is cancelled. (Not F5, which
                # would reload the page where the driver's keys reach the browser.)
                keys_seen = page.evaluate(KEYS_SEEN)
                page.chord(["Control", "c"])
                page.chord(["b"])
                self.assert_none_cancelled_since(page, keys_seen)


class DownloadedCopy(WebTest):
    def test_every_page_opened_from_disk_runs_its_program(self):
        folder = "file://" + os.path.abspath(SITE) + "/"
        for program in ("striplist", "patternlist", "stripview", "stripbook"):
            with self.subTest(program):
                page = self.open(program, url=folder + program + ".html")
                self.wait_for_shown(page, 1)
                if program == "stripview":
                    self.assert_picture(page, STRIPVIEW_PICTURE, "from disk")
                elif program == "stripbook":
                    self.assert_picture(page, STRIPBOOK_PAGES[0], "from disk")
                else:
                    self.assertEqual(
                        page.evaluate("document.getElementById('listing').textContent")
                        .encode("latin-1"), getattr(expected_listings, program)())
                page.chord(["a"])
                if program == "stripbook":
                    self.wait_for_shown(page, 2)
                else:
                    self.wait_for_end(page, program)


class Accessible(WebTest):
    PAGES = ["index.html", "striplist.html", "patternlist.html", "stripview.html",
             "stripbook.html"]

    def test_each_page_has_its_landmark_heading_and_live_regions(self):
        for name in self.PAGES:
            with self.subTest(name):
                page = self.open(name)
                self.assertEqual(page.evaluate(
                    "[document.querySelectorAll('main').length, "
                    "document.querySelectorAll('h1').length, "
                    "!!document.querySelector('meta[name=viewport]')]"), [1, 1, True])
                if name == "index.html":
                    continue
                self.assertEqual(page.evaluate(
                    "[document.getElementById('ended').getAttribute('role'), "
                    "document.getElementById('messages').getAttribute('role'), "
                    "document.getElementById('canvas').getAttribute('role')]"),
                    ["status", "alert", "img"])
                self.assertRegex(page.evaluate(
                    "document.getElementById('canvas').getAttribute('aria-label')"),
                    r"^%s: " % name[:-5])

    def test_axe_core_finds_no_violation_on_any_page(self):
        if AXE is None:
            self.skipTest("no axe-core (scripts/axe-core.sh)")
        with open(AXE) as source:
            axe = source.read()
        for name in self.PAGES:
            with self.subTest(name):
                page = self.open(name)
                if name != "index.html":
                    self.wait_for_shown(page, 1)
                page.evaluate("(() => { %s; return 1; })()" % axe)
                violations = page.evaluate(
                    "axe.run(document, {resultTypes: ['violations']}).then(result => "
                    "result.violations.map(v => v.id + ' (' + v.impact + '): ' + "
                    "v.nodes.map(n => n.target.join(' ')).join(', ')))")
                self.assertEqual(violations, [])


class Index(WebTest):
    def test_index_links_every_program_page(self):
        page = self.open("index.html")
        links = page.evaluate("Array.from(document.links, a => a.getAttribute('href'))")
        programs = ["striplist", "patternlist", "stripview", "stripbook"]
        self.assertEqual(sorted(links), sorted(p + ".html" for p in programs))
        for program in programs:
            for suffix in (".js", ".wasm", ".wasm.js"):
                self.assertTrue(os.path.isfile(os.path.join(SITE, program + suffix)),
                                program + suffix)


if __name__ == "__main__":
    ENGINE, SITE = sys.argv[1:3]
    AXE = sys.argv[3] if len(sys.argv) > 3 else None
    waiting.main()
