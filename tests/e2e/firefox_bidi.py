"""Debian's Firefox ESR, headless, driven through WebDriver BiDi on its
--remote-debugging-port: JSON commands and events over a WebSocket, which
this module speaks itself (a client's frames, masked; no Origin header, which
Firefox refuses from a client that is no page). Nothing here downloads
anything, and the profile keeps Firefox from the network."""

import base64
import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import time

import png_pixels
import webdriver_input

FIREFOX = "/usr/bin/firefox-esr"
# Quiet and offline: no updates, reports, studies or first-run pages.
PREFERENCES = {
    "app.update.disabledForTesting": True, "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore", "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False, "app.normandy.enabled": False,
    "browser.safebrowsing.update.enabled": False, "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False, "messaging-system.rsexperimentloader.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/", "network.captive-portal-service.enabled": False,
    "browser.aboutwelcome.enabled": False, "remote.prefs.recommended": True,
}


class WebSocket:
    """The client's side of one WebSocket connection, text messages only."""

    def __init__(self, host, port, path, timeout):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise AssertionError("Firefox closed the WebSocket while it opened")
            head += chunk
        head, self.received = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise AssertionError("Firefox refused the WebSocket: %r" % head[:200])

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])  # a whole text frame
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, count, deadline):
        while len(self.received) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                raise AssertionError("Firefox did not answer")
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise AssertionError("Firefox has ended")
            self.received += chunk
        data, self.received = self.received[:count], self.received[count:]
        return data

    def receive(self, deadline):
        """The next text message, its fragments joined."""
        message = b""
        while True:
            first, second = self._read(2, deadline)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2, deadline))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8, deadline))[0]
            payload = self._read(length, deadline)  # a server's frames are not masked
            opcode = first & 0x0F
            if opcode == 0x8:
                raise AssertionError("Firefox closed the WebSocket")
            if opcode == 0x9:  # ping
                continue
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


class Browser:
    """One headless Firefox ESR and its BiDi session."""

    name = "firefox"

    def __init__(self, timeout=30):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="strips-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for name, value in PREFERENCES.items():
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        env = dict(os.environ, MOZ_HEADLESS="1")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        port = self._port()
        self.socket = WebSocket("127.0.0.1", port, "/session", timeout)
        self.next_id = 0
        self.events = []
        self.send("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": False}}})
        self.send("session.subscribe", {"events": ["browsingContext.load"]})

    def _port(self):
        """The port that Firefox says it listens on, on its standard error."""
        said, deadline = b"", time.monotonic() + self.timeout
        while True:
            found = re.search(rb"WebDriver BiDi listening on ws://127\.0\.0\.1:(\d+)", said)
            if found:
                return int(found.group(1))
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stderr], [], [], left)[0]:
                self.proc.kill()
                raise AssertionError("Firefox did not start its WebDriver BiDi server")
            chunk = os.read(self.proc.stderr.fileno(), 65536)
            if not chunk:
                raise AssertionError("Firefox ended at start: %r" % said[-500:])
            said += chunk

    def send(self, method, params=None):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + self.timeout
        while True:
            message = json.loads(self.socket.receive(deadline))
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise AssertionError("%s: %s: %s" % (method, message.get("error"),
                                                         message.get("message")))
                return message["result"]
            if message.get("type") == "event":
                self.events.append(message)

    def close(self):
        try:
            self.send("session.end")
        except (AssertionError, OSError):
            pass
        self.socket.close()
        self.proc.kill()
        self.proc.wait()
        self.proc.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def new_page(self, width, height, scale=1, mobile=False):
        del mobile  # a desktop browser has no phone's layout
        context = self.send("browsingContext.create", {"type": "tab"})["context"]
        self.send("browsingContext.setViewport", {
            "context": context, "viewport": {"width": width, "height": height},
            "devicePixelRatio": scale})
        return Page(self, context)


class Page(webdriver_input.Input):
    def __init__(self, browser, context):
        self.browser, self.context = browser, context
        # The driver runs nothing of its own in the page that sets a timer.
        self.drivers_own_code = None
        # Its keys reach the page only: F5 reloads nothing.
        self.keys_reach_the_browser = False

    def navigate(self, url):
        self.browser.send("browsingContext.navigate",
                          {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, awaited, by JSON."""
        result = self.browser.send("script.evaluate", {
            "expression": "(async () => JSON.stringify(await (%s)))()" % expression,
            "target": {"context": self.context}, "awaitPromise": True})
        if result["type"] != "success":
            raise AssertionError("%s: %s" % (expression, result.get("exceptionDetails")))
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def perform(self, sources, release):
        self.browser.send("input.performActions", {"context": self.context, "actions": sources})
        if release:
            self.browser.send("input.releaseActions", {"context": self.context})

    def screenshot(self, x, y, width, height):
        """(width, height, RGB pixels) of what the view shows in that
        rectangle of CSS pixels, in device pixels."""
        shot = self.browser.send("browsingContext.captureScreenshot", {
            "context": self.context, "origin": "viewport",
            "clip": {"type": "box", "x": x, "y": y, "width": width, "height": height}})
        return png_pixels.png_rgb(base64.b64decode(shot["data"]))

    def close(self):
        self.browser.send("browsingContext.close", {"context": self.context})
