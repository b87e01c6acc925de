"""What each page of the web site (scripts/web.sh) costs to fetch and to show,
in Debian's headless Chromium against a server on 127.0.0.1:

- bytes of its program's .js and .wasm, as served and gzipped (-9);
- the time from the start of the navigation to the first picture, checked
  exact, or to the whole listing, shown and waiting for its key (the page's
  'strips-shown' mark);
- for stripbook, the page-turn time: from a key press reaching the document
  to the next page shown, over its eight turns.

Each time is the median of the runs (every turn of every run for the page
turn, with the largest beside it). Usage: measure_web.py [SITE [RUNS]]"""

import base64
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import browser  # noqa: E402
import expected_listings  # noqa: E402
import site_server  # noqa: E402
import web_test  # noqa: E402
from viewer_harness import STRIPBOOK_PAGES, STRIPVIEW_PICTURE  # noqa: E402

site = sys.argv[1] if len(sys.argv) > 1 else "build/web"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
SHOWN = "performance.getEntriesByName('strips-shown').map(mark => mark.startTime)"


def wait_for_shown(page, count):
    end = time.monotonic() + 10
    while len(page.evaluate(SHOWN)) < count:
        if time.monotonic() > end:
            sys.exit("measure_web: nothing shown")
        time.sleep(0.005)
    return page.evaluate(SHOWN)


def first_shown(page, program):
    shown = wait_for_shown(page, 1)[0]
    if program in ("stripview", "stripbook"):
        expected = STRIPVIEW_PICTURE if program == "stripview" else STRIPBOOK_PAGES[0]
        seen = base64.b64decode(page.evaluate(web_test.CANVAS_RGB))
        assert seen == expected, "%s: the first picture is wrong" % program
    else:
        text = page.evaluate("document.getElementById('listing').textContent").encode("latin-1")
        assert text == getattr(expected_listings, program)(), "%s: wrong listing" % program
    return shown


def page_turns(page):
    turns = []
    for number in range(2, len(STRIPBOOK_PAGES)):
        page.chord(["a"])
        shown = wait_for_shown(page, number)
        keys = page.evaluate("window.stripsKeys.map(event => event.timeStamp)")
        turns.append(shown[number - 1] - keys[number - 2])
    return turns


def main():
    server = site_server.Server(site, web_test.INSTRUMENT)
    chromium = browser.Browser()
    print("| page | .js bytes | .wasm bytes | both gzipped | first picture or listing ms "
          "| page turn ms (median, max) |")
    print("|---|---|---|---|---|---|")
    try:
        for program in ("striplist", "patternlist", "stripview", "stripbook"):
            sizes = []
            for suffix in (".js", ".wasm"):
                with open(os.path.join(site, program + suffix), "rb") as code:
                    data = code.read()
                sizes.append((len(data), len(gzip.compress(data, 9, mtime=0))))
            firsts, turns = [], []
            for _ in range(runs):
                page = chromium.new_page()
                page.navigate(server.url + program + ".html")
                firsts.append(first_shown(page, program))
                if program == "stripbook":
                    turns += page_turns(page)
                page.close()
            turn = "%.1f, %.1f" % (statistics.median(turns), max(turns)) if turns else "–"
            print("| %s | %d | %d | %d | %.0f | %s |" % (
                program, sizes[0][0], sizes[1][0], sizes[0][1] + sizes[1][1],
                statistics.median(firsts), turn))
    finally:
        chromium.close()
        server.stop()


main()
