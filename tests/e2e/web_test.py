"""The web site (scripts/web.sh) in Debian's headless Chromium, served from
127.0.0.1: the viewers' pictures pixel for pixel, on the canvas and on the
screen at 1:1, a page per key and none for a modifier alone, the listers'
listings as the page's text, each page saying when its program has ended,
no timer set while a program waits, and no error but the program's own exit."""

import base64
import json
import os
import sys
import time
import unittest
import zlib

import browser
import expected_listings
import waiting
from viewer_harness import STRIPBOOK_PAGES, STRIPVIEW_PICTURE, describe_difference

SITE = None
SECONDS = 5  # for a page to show its next picture, or to end

# Run in every document before the page's own scripts: counts what would set a
# timer, and notes when each key press reaches the document.
INSTRUMENT = """
window.stripsTimers = 0;
for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
  const original = window[name];
  window[name] = function (...args) { window.stripsTimers++; return original.apply(this, args); };
}
window.stripsKeys = [];
document.addEventListener('keydown', event => window.stripsKeys.push(event.timeStamp), true);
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

# (key, code, key code) as a keyboard sends them.
LETTER = ("a", "KeyA", 65)
LONE_MODIFIERS = [("Shift", "ShiftLeft", 16), ("Control", "ControlLeft", 17),
                  ("Alt", "AltLeft", 18), ("Meta", "MetaLeft", 91),
                  ("CapsLock", "CapsLock", 20), ("CapsLock", "CapsLock", 20)]


def png_rgb(data):
    """The RGB pixels of an 8-bit RGB or RGBA PNG, any filters."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = int.from_bytes(data[pos:pos + 4], "big"), data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
            assert body[8] == 8 and body[9] in (2, 6), "not 8-bit RGB(A)"
            channels = 3 if body[9] == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    if channels == 3:
        return b"".join(rows)
    return b"".join(bytes(row[i] for i in range(len(row)) if i % 4 != 3) for row in rows)


class WebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(SITE)
        cls.browser = browser.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def open(self, name):
        page = self.browser.new_page(INSTRUMENT)
        self.addCleanup(page.send, "Page.close")
        page.navigate(self.server.url + name)
        return page

    def wait_for_shown(self, page, count):
        """Waits until the program has shown its count-th picture (or its listing) and waits."""
        end = time.monotonic() + SECONDS
        while True:
            reached = page.evaluate(PAUSES)
            if reached >= count:
                self.assertEqual(reached, count, "more pictures than keys")
                return
            problems = self.problems(page)
            if problems or page.evaluate(ENDED) or time.monotonic() > end:
                self.fail("picture %d not shown (%d were): %s; the page says %r" % (
                    count, reached, problems or "no error", page.evaluate(ENDED) or
                    page.evaluate("document.getElementById('messages').textContent")))
            time.sleep(0.02)

    def wait_for_end(self, page, program):
        end = time.monotonic() + SECONDS
        while page.evaluate(ENDED) == "":
            self.assertLess(time.monotonic(), end, "%s did not end" % program)
            time.sleep(0.02)
        self.assertEqual(page.evaluate(ENDED), "%s has ended" % program)
        time.sleep(0.1)  # for an error that would come after
        self.assertEqual(self.problems(page), [])
        self.assertEqual(len(page.exceptions()), 1, "the program's exit, once")

    def problems(self, page):
        """The page's uncaught errors, but for the program's own exit."""
        return [text for text in page.exceptions() if not (text or "").startswith("ExitStatus")]

    def canvas(self, page):
        return base64.b64decode(page.evaluate(CANVAS_RGB))

    def assert_picture(self, page, expected, what):
        problem = describe_difference(self.canvas(page), expected)
        self.assertFalse(problem, "%s: %s" % (what, problem))

    def press_lone_modifiers_and_see_the_pause_hold(self, page, pauses):
        timers = page.evaluate("window.stripsTimers")
        for key in LONE_MODIFIERS:
            page.press(*key)
        time.sleep(0.3)
        self.assertEqual(page.evaluate(PAUSES), pauses, "a modifier alone ended a pause")
        self.assertEqual(page.evaluate(ENDED), "")
        self.assertEqual(page.evaluate("window.stripsTimers"), timers,
                         "a timer was set while the program waits")


class Viewers(WebTest):
    def test_stripview_shows_its_picture_at_1_to_1_and_ends_on_a_key(self):
        page = self.open("stripview.html")
        self.wait_for_shown(page, 1)
        self.assert_picture(page, STRIPVIEW_PICTURE, "the canvas")
        box = page.evaluate("JSON.stringify((r => [r.x, r.y, r.width, r.height])("
                            "document.getElementById('canvas').getBoundingClientRect()))")
        x, y, width, height = [round(v) for v in json.loads(box)]
        self.assertEqual((width, height), (800, 600), "not one canvas pixel per CSS pixel")
        self.assertLessEqual((x + width, y + height), (browser.WIDTH, browser.HEIGHT))
        self.assertEqual(page.evaluate("[document.documentElement.scrollWidth <= innerWidth, "
                                       "document.documentElement.scrollHeight <= innerHeight]"),
                         [True, True], "the page scrolls in a 1024 x 768 view")
        shown = png_rgb(page.screenshot(x, y, 800, 600))
        problem = describe_difference(shown, STRIPVIEW_PICTURE)
        self.assertFalse(problem, "on the screen: %s" % problem)

        self.press_lone_modifiers_and_see_the_pause_hold(page, 1)
        page.press(*LETTER)
        self.wait_for_end(page, "stripview")

    def test_stripbook_turns_a_page_per_key_and_ends_after_the_ninth(self):
        page = self.open("stripbook.html")
        for number, expected in enumerate(STRIPBOOK_PAGES, 1):
            self.wait_for_shown(page, number)
            self.assert_picture(page, expected, "page %d" % number)
            self.assertEqual(page.evaluate(ENDED), "", "ended before its last pause")
            if number == 1:
                self.press_lone_modifiers_and_see_the_pause_hold(page, 1)
            page.press(*LETTER)
        self.wait_for_end(page, "stripbook")
        shown = self.canvas(page)
        page.press(*LETTER)
        time.sleep(0.2)
        self.assertEqual(page.evaluate(PAUSES), len(STRIPBOOK_PAGES))
        self.assertEqual(self.canvas(page), shown, "a key after the end changed the picture")


class Listers(WebTest):
    def test_listing_is_the_pages_text_and_one_key_ends_it(self):
        for program, expected in (("striplist", expected_listings.striplist()),
                                  ("patternlist", expected_listings.patternlist())):
            with self.subTest(program):
                page = self.open(program + ".html")
                self.wait_for_shown(page, 1)
                text = page.evaluate("document.getElementById('listing').textContent")
                self.assertEqual(text.encode("latin-1"), expected)
                self.press_lone_modifiers_and_see_the_pause_hold(page, 1)
                page.press(*LETTER)
                self.wait_for_end(page, program)


class Index(WebTest):
    def test_index_links_every_program_page(self):
        page = self.open("index.html")
        end = time.monotonic() + SECONDS
        while page.evaluate("document.readyState") != "complete":
            self.assertLess(time.monotonic(), end)
            time.sleep(0.02)
        links = page.evaluate("Array.from(document.links, a => a.getAttribute('href'))")
        programs = ["striplist", "patternlist", "stripview", "stripbook"]
        self.assertEqual(sorted(links), sorted(p + ".html" for p in programs))
        for program in programs:
            self.assertTrue(os.path.isfile(os.path.join(SITE, program + ".wasm")), program)


if __name__ == "__main__":
    SITE = sys.argv[1]
    waiting.main()
