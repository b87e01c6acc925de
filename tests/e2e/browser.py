"""Debian's Chromium, headless, driven through the DevTools protocol over its
pipe (--remote-debugging-pipe: commands on its descriptor 3, answers and
events on 4, each a JSON text ended by a NUL). Nothing here downloads
anything."""

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

import png_pixels

CHROMIUM = "/usr/bin/chromium"
WIDTH, HEIGHT = 1024, 768  # the view a page must fit in


class Browser:
    """One headless Chromium."""

    name = "chromium"

    def __init__(self, timeout=30):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="strips-chromium-")
        commands_read, self.commands = os.pipe()
        self.answers, answers_write = os.pipe()
        flags = ["--headless", "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
                 "--window-size=%d,%d" % (WIDTH, HEIGHT), "--force-device-scale-factor=1",
                 "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-default-apps", "--mute-audio", "--hide-scrollbars",
                 "--disable-gpu"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root

        def onto_3_and_4():
            # Copies first: either end may itself be 3 or 4.
            read_end, write_end = os.dup(commands_read), os.dup(answers_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        # The descriptors kept are the child's 3 and 4, once moved there.
        self.proc = subprocess.Popen([CHROMIUM] + flags + ["about:blank"],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, pass_fds=(3, 4),
                                     preexec_fn=onto_3_and_4)
        os.close(commands_read)
        os.close(answers_write)
        self.next_id = 0
        self.received = b""
        self.events = []  # (session, method, params) not yet looked at

    def close(self):
        try:
            self.send("Browser.close")
        except (AssertionError, OSError):
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.commands)
        os.close(self.answers)
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None, session=None):
        """The result of one command, or an AssertionError with its error."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        while True:
            answer = self.read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise AssertionError("%s: %s" % (method, answer["error"]))
                return answer["result"]

    def read_message(self, deadline=None):
        """The next message; events are kept in self.events on the way."""
        deadline = deadline or time.monotonic() + self.timeout
        while b"\0" not in self.received:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.answers], [], [], left)[0]:
                raise AssertionError("Chromium did not answer")
            chunk = os.read(self.answers, 1 << 20)
            if not chunk:
                raise AssertionError("Chromium has ended")
            self.received += chunk
        text, self.received = self.received.split(b"\0", 1)
        message = json.loads(text)
        if "method" in message:
            self.events.append((message.get("sessionId"), message["method"],
                                message.get("params", {})))
        return message

    def new_page(self, width=WIDTH, height=HEIGHT, scale=1, mobile=False):
        """A new tab, as a Page, its view width x height at that device scale;
        mobile, as a phone: its layout and touch."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.send("Runtime.enable")
        page.send("Page.enable")
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": mobile})
        if mobile:
            page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        return page


# (key, code, key code, text) as a keyboard sends them, and the modifier's bit.
KEYS = {"Shift": ("Shift", "ShiftLeft", 16, "", 8), "Control": ("Control", "ControlLeft", 17, "", 2),
        "Alt": ("Alt", "AltLeft", 18, "", 1), "Meta": ("Meta", "MetaLeft", 91, "", 4),
        "CapsLock": ("CapsLock", "CapsLock", 20, "", 0), "Tab": ("Tab", "Tab", 9, "", 0),
        "Enter": ("Enter", "Enter", 13, "\r", 0), "F1": ("F1", "F1", 112, "", 0),
        "F5": ("F5", "F5", 116, "", 0), "F12": ("F12", "F12", 123, "", 0)}


def key_of(name):
    if name in KEYS:
        return KEYS[name]
    return (name, "Key" + name.upper(), ord(name.upper()), name, 0)


class Page:
    def __init__(self, browser, session):
        self.browser, self.session = browser, session
        self.repeats_keys = True
        # The driver runs nothing of its own in the page that sets a timer.
        self.drivers_own_code = None
        # Its keys reach the browser's own shortcuts too: F5 reloads.
        self.keys_reach_the_browser = True

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def navigate(self, url):
        """Opens url, and returns once its document and scripts have loaded: a
        browser's first start on a fresh machine may take seconds to get there."""
        loaded = self.count("Page.loadEventFired")
        opened = self.send("Page.navigate", {"url": url})
        if opened.get("errorText"):
            raise AssertionError("%s: %s" % (url, opened["errorText"]))
        deadline = time.monotonic() + self.browser.timeout
        while self.count("Page.loadEventFired") == loaded:
            if time.monotonic() > deadline:
                raise AssertionError("%s did not load in %d s" % (url, self.browser.timeout))
            self.browser.read_message(deadline)

    def count(self, method):
        """How many events of this kind the page has had so far."""
        return sum(1 for session, name, _ in self.browser.events
                   if session == self.session and name == method)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited if a promise)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise AssertionError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def exceptions(self):
        """The texts of the errors the page did not catch, so far."""
        self.drain()
        return [params["exceptionDetails"].get("exception", {}).get("description") or
                params["exceptionDetails"].get("text")
                for session, method, params in self.browser.events
                if session == self.session and method == "Runtime.exceptionThrown"]

    def drain(self):
        """Takes in the events that have come so far."""
        while select.select([self.browser.answers], [], [], 0)[0] or \
                b"\0" in self.browser.received:
            self.browser.read_message()

    def chord(self, keys, repeats=0):
        """The keys pressed in order, as a keyboard would, and released in
        reverse; the last one held through repeats auto-repeats first. A key
        held with Ctrl, Alt or Meta types no text."""
        modifiers = 0
        for number, name in enumerate(keys):
            key, code, key_code, text, bit = key_of(name)
            last = number == len(keys) - 1
            for repeat in range(1 + (repeats if last else 0)):
                params = {"type": "keyDown" if text and not modifiers & 7 else "rawKeyDown",
                          "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                          "nativeVirtualKeyCode": key_code, "modifiers": modifiers | bit,
                          "autoRepeat": repeat > 0}
                if text and not modifiers & 7:
                    params["text"] = text
                self.send("Input.dispatchKeyEvent", params)
            modifiers |= bit
        for name in reversed(keys):
            key, code, key_code, _, bit = key_of(name)
            modifiers &= ~bit
            self.send("Input.dispatchKeyEvent", {
                "type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                "nativeVirtualKeyCode": key_code, "modifiers": modifiers})

    def down(self, name):
        """A key pressed and held, until up."""
        key, code, key_code, text, bit = key_of(name)
        params = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                  "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code,
                  "modifiers": bit}
        if text:
            params["text"] = text
        self.send("Input.dispatchKeyEvent", params)

    def up(self, name):
        key, code, key_code, _, _ = key_of(name)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code,
                                             "nativeVirtualKeyCode": key_code})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1})

    def tap(self, x, y):
        """A finger put down and lifted, as a touch screen sends it; the
        browser makes the tap of it."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart",
                                               "touchPoints": [{"x": x, "y": y}]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, x, y, width, height):
        """(width, height, RGB pixels) of what the view shows in that
        rectangle of CSS pixels, in device pixels."""
        shot = self.send("Page.captureScreenshot", {
            "format": "png", "clip": {"x": x, "y": y, "width": width, "height": height,
                                      "scale": 1}})
        return png_pixels.png_rgb(base64.b64decode(shot["data"]))

    def close(self):
        self.send("Page.close")
