#!/usr/bin/python3
"""The live preview in a real browser: `brindlemark-build --serve` on the
example site, its index page open in headless Chromium (driven over the
DevTools protocol on 127.0.0.1), an article saved by renaming a new file
over it with a new title, a template broken and mended; the open page
follows each change by itself, and a tab open on the retitled article's page
ends on the page's new address. The index page links a stylesheet and shows
a picture, both in folders of the input folder that the run copies to the
site: when they are saved, the open page takes them in place, without a
reload (a mark left on the page's window stays).

Usage: live_preview_chromium.py BRINDLEMARK_BUILD EXAMPLES_DIR
Every wait has a time limit; the script ends the command and the browser
whatever happens.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import struct
import urllib.request
import zlib

import websocket  # Debian's python3-websocket

STEP_SECONDS = 30


def wait_for(what, check, seconds=STEP_SECONDS):
    """Returns check()'s first true value, polling every 100 ms."""
    end = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def rename_save(path, text):
    """Saves as editors do: a new file written beside it, renamed over it."""
    with open(path + ".tmp", "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.rename(path + ".tmp", path)


def png(width, height):
    """A PNG picture of one colour, `width` by `height` pixels."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    rows = b"".join(b"\x00" + b"\x80\x40\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def rename_save_bytes(path, data):
    """As rename_save, for a file that is not text."""
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.rename(path + ".tmp", path)


STYLE = "html body { background-color: %s; }\n"


class DevTools:
    """One page of the browser, over its DevTools web socket."""

    def __init__(self, port):
        targets = wait_for("the browser's page", lambda: [
            t for t in json.load(urllib.request.urlopen(
                "http://127.0.0.1:%d/json/list" % port, timeout=5))
            if t.get("type") == "page"])
        self.socket = websocket.create_connection(
            targets[0]["webSocketDebuggerUrl"], timeout=STEP_SECONDS, suppress_origin=True)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise AssertionError(method + ": " + json.dumps(message["error"]))
                return message.get("result", {})

    def text(self):
        """What the page shows now."""
        result = self.call("Runtime.evaluate",
                           expression="document.body ? document.body.innerText : ''",
                           returnByValue=True)
        return result.get("result", {}).get("value", "")

    def shows(self, what, text):
        return wait_for("the page to show " + what, lambda: text in self.text())

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    def address(self):
        """The address the page is at now."""
        return self.evaluate("location.href")


def main():
    command, examples = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="brindlemark-browser-")
    server = browser = None
    try:
        app = os.path.join(work, "app")
        for folder in ("Input", "ArticleTemplates", "IndexTemplates"):
            shutil.copytree(os.path.join(examples, folder), os.path.join(app, folder))
        os.makedirs(os.path.join(app, "Output"))
        # A stylesheet and a picture of the site, in folders of their own in
        # the input folder; the index page links the one and shows the other.
        os.makedirs(os.path.join(app, "Input", "css"))
        os.makedirs(os.path.join(app, "Input", "img", "photos"))
        with open(os.path.join(app, "Input", "css", "site.css"), "w", encoding="utf-8") as f:
            f.write(STYLE % "rgb(250, 240, 230)")
        with open(os.path.join(app, "Input", "img", "photos", "cup.png"), "wb") as f:
            f.write(png(4, 3))
        index_template = os.path.join(app, "IndexTemplates", "classic-index.html")
        with open(index_template, encoding="utf-8", newline="") as f:
            text = f.read()
        text = text.replace("</head>", '<link rel="stylesheet" href="css/site.css">\n</head>', 1)
        text = text.replace("<body>", '<body>\n<img id="cup" src="img/photos/cup.png" alt="">', 1)
        with open(index_template, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        os.makedirs(os.path.join(app, "Projects"))
        project = os.path.join(app, "Projects", "example.bkx")
        with open(project, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join([
                " 0 ", " 0 ", os.path.join(app, "Input"), os.path.join(app, "Output"), " 0 ",
                "html", " 16777215 ", "http://", "False", "True",
                "Hyphenated (sample-keyword.html)", "300 Characters", ""]))

        # Build records go to the test's own folder, not the user's cache.
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        server = subprocess.Popen([command, "--serve", "--app-folder", app, project],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  env=environment)
        address = None
        end = time.monotonic() + STEP_SECONDS
        while address is None:
            if time.monotonic() > end:
                raise AssertionError("the command never said where it serves")
            line = server.stdout.readline()
            if not line:
                raise AssertionError("the command ended: %s" % server.wait(5))
            print(line, end="")
            if "serving the site at " in line:
                address = line.split("serving the site at ")[1].split()[0]
        assert address.startswith("http://127.0.0.1:"), address

        profile = os.path.join(work, "profile")
        browser = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
             "--disable-dev-shm-usage", "--no-first-run", "--no-default-browser-check",
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        devtools_port = int(wait_for("the browser's DevTools port", lambda: os.path.exists(
            port_file) and open(port_file).read().split("\n")[0]))
        page = DevTools(devtools_port)
        page.call("Page.enable")
        page.call("Page.navigate", url=address)
        page.shows("the index page", "Notes on Brewing Tea")
        print("index page open")

        # The stylesheet saved: the page takes it in place. The mark left on
        # its window shows it was not loaded again.
        background = "getComputedStyle(document.body).backgroundColor"
        wait_for("the stylesheet to apply",
                 lambda: page.evaluate(background) == "rgb(250, 240, 230)")
        page.evaluate("window.__marker = 1")
        rename_save(os.path.join(app, "Input", "css", "site.css"), STYLE % "rgb(10, 20, 30)")
        wait_for("the new stylesheet to apply",
                 lambda: page.evaluate(background) == "rgb(10, 20, 30)")
        assert page.evaluate("window.__marker") == 1, "the page was loaded again"
        # The old link goes once the new one has loaded: one link is left.
        links = ("[...document.querySelectorAll('link[rel=stylesheet]')]"
                 ".filter(l => new URL(l.href).pathname == '/css/site.css').length")
        wait_for("the old stylesheet link to go", lambda: page.evaluate(links) == 1)
        print("the stylesheet taken in place")

        # The picture saved, larger: the page shows the new one, in place.
        width = "document.getElementById('cup').naturalWidth"
        assert page.evaluate(width) == 4, page.evaluate(width)
        rename_save_bytes(os.path.join(app, "Input", "img", "photos", "cup.png"), png(9, 5))
        wait_for("the new picture", lambda: page.evaluate(width) == 9)
        assert page.evaluate("window.__marker") == 1, "the page was loaded again"
        assert page.evaluate(background) == "rgb(10, 20, 30)"
        print("the picture taken in place")

        # The article's own page open in the tab, by the index's link to it.
        old_address = page.evaluate(
            "[...document.links].find(a => a.textContent.trim() == 'Notes on Brewing Tea').href")
        assert old_address and old_address.startswith(address), old_address
        page.call("Page.navigate", url=old_address)
        page.shows("the article's page", "knowing when to stop")
        print("the article's page open at", old_address)

        # The article saved with a new title, so its page has a new name: the
        # reload takes the tab to the old address, where a redirect page now
        # stands, and on to the new page.
        tea = os.path.join(app, "Input", "tea.txt")
        with open(tea, encoding="utf-8", newline="") as f:
            lines = f.read().split("\n", 1)
        rename_save(tea, "Notes on Steeping Tea Freshly Saved\n" + lines[1])
        new_address = wait_for("the tab to leave the old address", lambda: (
            lambda at: at if at and at != old_address else None)(page.address()))
        assert new_address.startswith(address), new_address
        page.shows("the new title", "Notes on Steeping Tea Freshly Saved")
        assert page.evaluate("document.title") == "Notes on Steeping Tea Freshly Saved", \
            page.evaluate("document.title")
        assert page.address() == new_address, page.address()
        print("the tab moved on to", new_address)

        # The index shows the new title by itself too.
        page.call("Page.navigate", url=address)
        page.shows("the new title in the index", "Notes on Steeping Tea Freshly Saved")
        assert "Notes on Brewing Tea" not in page.text()
        print("the saved article shown")

        # The index template renamed away: the run stops, the page says why.
        template = os.path.join(app, "IndexTemplates", "classic-index.html")
        os.rename(template, template + ".away")
        page.shows("the error page", "The site could not be built")
        print("the error page shown")

        # Mended: the site again.
        os.rename(template + ".away", template)
        page.shows("the site again", "Notes on Steeping Tea Freshly Saved")
        print("the site shown again")

        server.send_signal(signal.SIGINT)
        status = server.wait(STEP_SECONDS)
        print(server.stdout.read(), end="")
        assert status == 0, "exit status %d after Ctrl+C" % status
        server = None
        print("passed")
    finally:
        for process in (server, browser):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
