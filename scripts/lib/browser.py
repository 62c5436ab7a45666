"""Headless Chromium driven over the DevTools protocol, for the checks in scripts/.

Installs Debian's chromium and python3-websocket when they are missing (only these checks need
them), starts a private browser that is removed afterwards, and evaluates JavaScript in a page.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

PACKAGES = {"chromium": "/usr/bin/chromium", "python3-websocket": None}


def install_missing():
    missing = []
    for package in PACKAGES:
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                                capture_output=True, text=True).stdout
        if status != "install ok installed":
            missing.append(package)
    if not missing:
        return
    print("check: installing " + " ".join(missing), file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + missing,
                   check=True, env=env)


class Browser:
    """One headless Chromium with one page; use it in a `with` block."""

    def __init__(self, window_size=(1400, 1000)):
        self._window_size = window_size

    def __enter__(self):
        install_missing()
        import websocket  # Debian's python3-websocket, installed above

        self._profile = tempfile.mkdtemp(prefix="orlet-chromium-")
        # No connections of its own: this machine may have no network, and Chromium's own
        # requests would be refused, many at a time.
        arguments = ["chromium", "--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--remote-debugging-port=0",
                     "--user-data-dir=" + self._profile,
                     "--window-size=%d,%d" % self._window_size, "about:blank"]
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")  # Chromium refuses to run as root otherwise
        self._process = subprocess.Popen(arguments, stderr=subprocess.PIPE, text=True)
        port = None
        for line in self._process.stderr:
            found = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if found:
                port = found.group(1)
                break
        if port is None:
            raise RuntimeError("chromium did not start")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            page = next(t for t in json.load(reply) if t["type"] == "page")
        self._socket = websocket.create_connection(page["webSocketDebuggerUrl"],
                                                   suppress_origin=True)
        self._next = 0
        return self

    def __exit__(self, *_):
        self._socket.close()
        self._process.terminate()
        self._process.wait()
        shutil.rmtree(self._profile, ignore_errors=True)

    def send(self, method, **params):
        self._next += 1
        self._socket.send(json.dumps({"id": self._next, "method": method, "params": params}))
        while True:
            message = json.loads(self._socket.recv())
            if message.get("id") == self._next:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]

    def open(self, url):
        self.send("Page.navigate", url=url)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if self.evaluate(expression):
                    return
            except RuntimeError:
                pass  # the page is still loading
            time.sleep(0.1)
        raise RuntimeError("timed out waiting for " + expression)

    def drag(self, points):
        """Drags the mouse through page points, its left button held, as a hand does."""
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=points[0][0], y=points[0][1])
        self.send("Input.dispatchMouseEvent", type="mousePressed", x=points[0][0],
                  y=points[0][1], button="left", buttons=1, clickCount=1)
        for x, y in points[1:]:
            self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left",
                      buttons=1)
        self.send("Input.dispatchMouseEvent", type="mouseReleased", x=points[-1][0],
                  y=points[-1][1], button="left", buttons=0, clickCount=1)

    def click_at(self, x, y):
        """Clicks a page point as a mouse does."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def click(self, selector):
        """Clicks the middle of the element as a mouse does."""
        box = self.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, "
                            "r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)
