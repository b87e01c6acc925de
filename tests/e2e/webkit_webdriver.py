"""Debian's WebKitGTK: its MiniBrowser driven by WebKitWebDriver
(webkit2gtk-driver), which speaks W3C WebDriver over HTTP, on an Xvfb of its
own, each started here and stopped by its pid. Nothing here downloads
anything."""

import base64
import glob
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

import png_pixels
import viewer_harness
import webdriver_input

DRIVER = "/usr/bin/WebKitWebDriver"


def mini_browser():
    """Where Debian puts MiniBrowser, whichever API version it is built for."""
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser") +
                   glob.glob("/usr/lib/*/webkitgtk-6.*/MiniBrowser"))
    return found[-1] if found else None


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


class Browser:
    """One MiniBrowser under WebKitWebDriver, its window WIDTH x HEIGHT."""

    name = "webkit"

    def __init__(self, timeout=30):
        self.timeout = timeout
        self.server = viewer_harness.XServer()
        self.port = free_port()
        env = dict(viewer_harness.without_display(), DISPLAY=self.server.display)
        self.proc = subprocess.Popen([DRIVER, "--port=%d" % self.port], env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.call("GET", "/status")
                break
            except (OSError, AssertionError):
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    self.close()
                    raise AssertionError("WebKitWebDriver did not start")
                time.sleep(0.05)
        self.session = None

    def call(self, method, path, body=None):
        request = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (self.port, path), method=method,
            data=json.dumps(body).encode() if body is not None else None,
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError("%s %s: %s" % (method, path, error.read()[:500])) from None

    def close(self):
        if self.session:
            try:
                self.call("DELETE", "/session/%s" % self.session)
            except (OSError, AssertionError):
                pass
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.server.stop()

    def new_page(self, width, height, scale=1, mobile=False):
        """The one window of the session, its view about width x height. A
        session has one, so a new page ends the one before."""
        del mobile
        if scale != 1:
            raise AssertionError("WebKitGTK under Xvfb shows pages at scale 1 only")
        if self.session:
            self.call("DELETE", "/session/%s" % self.session)
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": mini_browser(), "args": ["--automation"]}}}}
        )["sessionId"]
        page = Page(self, "/session/%s" % self.session)
        # The window's frame and toolbar take their share of its height.
        page.call("POST", "/window/rect", {"width": width, "height": height})
        inner = page.evaluate("[innerWidth, innerHeight]")
        page.call("POST", "/window/rect", {"width": 2 * width - inner[0],
                                           "height": 2 * height - inner[1]})
        return page


class Page(webdriver_input.Input):
    # WebKitWebDriver sends a key held down once: no auto-repeat.
    repeats_keys = False

    def __init__(self, browser, base):
        self.browser, self.base = browser, base
        # The driver's scripts run from here, and set timers of their own.
        self.drivers_own_code = "evaluateJavaScriptFunction"
        # Its keys reach the page only: F5 reloads nothing.
        self.keys_reach_the_browser = False

    def call(self, method, path, body=None):
        return self.browser.call(method, self.base + path, body)

    def navigate(self, url):
        self.call("POST", "/url", {"url": url})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, by JSON; a promise
        is awaited. The driver's asynchronous scripts set a timer in the page,
        which would be taken for the program's: only a promise needs one."""
        text = self.call("POST", "/execute/sync", {"script": """
            const value = (%s);
            if (value === null || typeof value !== 'object' || typeof value.then !== 'function')
                return JSON.stringify(value);
            window.stripsPending = value;
            return 'pending';""" % expression, "args": []})
        if text == "pending":
            text = self.call("POST", "/execute/async", {"script": """
                const done = arguments[arguments.length - 1];
                window.stripsPending.then(value => done(JSON.stringify(value)),
                    error => done(JSON.stringify({strips_error: String(error)})));""",
                "args": []})
        value = json.loads(text) if text is not None else None
        if isinstance(value, dict) and "strips_error" in value:
            raise AssertionError("%s: %s" % (expression, value["strips_error"]))
        return value

    def perform(self, sources, release):
        self.call("POST", "/actions", {"actions": sources})
        if release:
            self.call("DELETE", "/actions")

    def screenshot(self, x, y, width, height):
        """(width, height, RGB pixels) of what the view shows in that
        rectangle, cut out of the whole view's, which is all WebDriver gives."""
        whole = png_pixels.png_rgb(base64.b64decode(self.call("GET", "/screenshot")))
        x, y, width, height = (round(v) for v in (x, y, width, height))
        return width, height, png_pixels.cut(whole, x, y, width, height)

    def close(self):
        pass
