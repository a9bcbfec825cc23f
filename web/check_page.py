#!/usr/bin/python3
"""Plays the page in headless Chromium and holds it against the desktop program.

check_page.py PAGE_DIR RELEASE_DIR OUT_DIR [SECONDS]: serves PAGE_DIR on 127.0.0.1 with python3 -m http.server,
opens it in headless Chromium (800 x 600, so canvas pixels are frame pixels), clicks, and saves
start.png, intro.png, (after Escape) magazine.png, (after F2 and Page Down) carbon.png and (after
the Quit button) again.png in OUT_DIR. RELEASE_DIR holds the desktop's vqm-session, which plays the same
steps, and the magazine's text area must match its frames pixel for pixel but for the rainbow
rules, whose colours follow the clock; the intro, whose timing differs, is checked by its
landmarks; in it the SID stream must refill (the page has no threads: the audio callback does
it). The console must show the audio running and no error. Before Quit the magazine plays its
music for SECONDS (60) while the audio device's callbacks are counted; the player's own count of
blocks that came late (asked for after the sound before them had run out) must not grow. The
place the reader left (Carbon, a page down) must be in the browser's local storage after Quit,
and the next run (read again) must open on it: kept.png, whose text area must match the
desktop's Carbon frame too. Last, BM_MagazineFrame runs in the page (index.html?bench) and may
cost at most twice the native one (RELEASE_DIR/vqm_bench). Exits 0 when all holds, 1 with
the reasons otherwise.
"""
import base64
import io
import json
import re
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket  # Debian's python3-websocket
from PIL import Image

W, H = 800, 600
# The page's text area, inside the frame: the chapter's lines and rules on the skin.
TEXT_AREA = (20, 193, 770, 569)
# The intro's lettering: the title, the issue and date lines, and the keys line, each with the
# least share of its bright pixels that the page and the desktop must have in common (the raster
# bars and the stars behind them move with time; the middle lines cross a bar).
INTRO_LETTERING = [((30, 90, 770, 180), 0.85), ((160, 220, 640, 325), 0.5), ((120, 350, 680, 395), 0.85)]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(url, seconds):
    end = time.time() + seconds
    while time.time() < end:
        try:
            return urllib.request.urlopen(url, timeout=2).read()
        except OSError:
            time.sleep(0.2)
    raise RuntimeError("no answer from " + url)


class Page:
    """One tab over the DevTools protocol: commands, and the console as it comes."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=30)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self.note(msg)

    def note(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
            self.console.append((msg["params"]["type"], text))
        elif method == "Runtime.exceptionThrown":
            self.console.append(("error", msg["params"]["exceptionDetails"].get("text", "exception")))

    def idle(self, seconds):
        """Lets the page run, collecting its console."""
        end = time.time() + seconds
        while time.time() < end:
            self.ws.settimeout(max(0.05, end - time.time()))
            try:
                self.note(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
        self.ws.settimeout(30)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png", clip={"x": 0, "y": 0, "width": W, "height": H,
                                                                       "scale": 1})["data"]
        image = Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")
        image.save(path)
        return image

    def click(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)  # as a hand would, first
        self.idle(0.1)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
            self.idle(0.05)

    def key(self, name, code):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=name, code=name, windowsVirtualKeyCode=code,
                      nativeVirtualKeyCode=code)
            self.idle(0.05)


# Counts the audio device's callbacks from now on.
COUNT_CALLBACKS = """(function () {
  const node = Module.SDL2.audio.scriptProcessorNode, fill = node.onaudioprocess;
  window.vqmBlocks = 0;
  node.onaudioprocess = function (e) {
    window.vqmBlocks++;
    return fill.call(this, e);
  };
})()"""


def audio_report(page):
    """The players' counts of late blocks, module and SID, and the SID stream's refills, as the
    page reports them."""
    evaluate(page, "Module._VqmReportAudio()")
    page.idle(0.2)
    reports = [re.search(r"late blocks: module (\d+), SID (\d+); SID refills (\d+)", t) for _, t in page.console]
    last = [m for m in reports if m][-1]
    return int(last.group(1)), int(last.group(2)), int(last.group(3))


PLACE_KEY = "varnholtquillmere.state"


def native_frame_ms(bench):
    """The native BM_MagazineFrame's wall time per frame in the fastest of fifteen repetitions, as
    the page measures its own."""
    out = subprocess.run([bench, "--benchmark_filter=BM_MagazineFrame$", "--benchmark_format=json",
                          "--benchmark_repetitions=15"], check=True, capture_output=True, text=True).stdout
    runs = [r for r in json.loads(out)["benchmarks"] if r.get("run_type") == "iteration"]
    return min(r["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[r["time_unit"]] for r in runs)


def evaluate(page, expression):
    return page.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")


def desktop_frames(session, out_dir):
    """The desktop's frames for the same steps: a click ends the intro, then the magazine."""
    script = os.path.join(out_dir, "desktop.txt")
    with open(script, "w") as f:
        f.write("4 save intro\n5 click\n9 save magazine\n10 key tap F2\n11 key tap PageDown\n14 save carbon\n"
                "15 end\n")
    subprocess.run([session, "--script", script, "--out", out_dir], check=True, stdout=subprocess.DEVNULL)
    return {n: Image.open(os.path.join(out_dir, n + ".png")).convert("RGB") for n in ("intro", "magazine", "carbon")}


def rainbow_row(image, y, box):
    """A row of a rainbow rule: hundreds of colours across the text area."""
    return len(set(image.crop((box[0], y, box[2], y + 1)).getdata())) > 100


def text_mismatch(a, b, box):
    """Pixels of the text area that differ, outside rows where both frames show a rainbow rule."""
    wrong = 0
    for y in range(box[1], box[3]):
        ra, rb = a.crop((box[0], y, box[2], y + 1)).tobytes(), b.crop((box[0], y, box[2], y + 1)).tobytes()
        if ra == rb or (rainbow_row(a, y, box) and rainbow_row(b, y, box)):
            continue
        wrong += sum(1 for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])
    return wrong


def one_line_on_black(image):
    return 0 < band_ink(image, 290, 310) < 0.2 and band_ink(image, 0, 290) == 0 and band_ink(image, 310, H) == 0


def bright_overlap(a, b, box):
    """Of the pixels bright in either frame inside box, the share bright in both."""
    ma = [sum(p) > 200 for p in a.crop(box).getdata()]
    mb = [sum(p) > 200 for p in b.crop(box).getdata()]
    either = sum(x or y for x, y in zip(ma, mb))
    return sum(x and y for x, y in zip(ma, mb)) / either if either else 0


def band_ink(image, top, bottom):
    """The share of pixels in rows top..bottom - 1 that are not black."""
    px = image.crop((0, top, W, bottom)).tobytes()
    return sum(1 for i in range(0, len(px), 3) if px[i:i + 3] != b"\0\0\0") / (W * (bottom - top))


def main():
    page_dir, release_dir, out_dir = sys.argv[1:4]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 60
    os.makedirs(out_dir, exist_ok=True)
    desktop = desktop_frames(os.path.join(release_dir, "vqm-session"), tempfile.mkdtemp(prefix="vqm-desktop-"))
    http_port, debug_port = free_port(), free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(http_port), "--bind", "127.0.0.1",
                               "--directory", page_dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    profile = tempfile.mkdtemp(prefix="vqm-chromium-")
    browser = subprocess.Popen(["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                f"--user-data-dir={profile}", f"--remote-debugging-port={debug_port}",
                                f"--window-size={W},{H}", "--hide-scrollbars", "about:blank"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        wait_for(f"http://127.0.0.1:{http_port}/index.html", 20)
        targets = json.loads(wait_for(f"http://127.0.0.1:{debug_port}/json/list", 30))
        tab = next(t for t in targets if t["type"] == "page")
        page = Page(tab["webSocketDebuggerUrl"])
        page.call("Runtime.enable")
        page.call("Page.enable")
        page.call("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=False)
        page.call("Page.navigate", url=f"http://127.0.0.1:{http_port}/index.html")
        page.idle(3)
        start = page.screenshot(os.path.join(out_dir, "start.png"))
        refills_before = audio_report(page)[2]
        page.click(400, 300)
        page.idle(4)
        intro = page.screenshot(os.path.join(out_dir, "intro.png"))
        refills = audio_report(page)[2] - refills_before
        # Buffers of 0.16 s, from the end of the colour bands (about 1.8 s in) to 4 s.
        if refills < 8:
            failures.append(f"the SID stream refilled {refills} times in 4 s of the intro")
        page.key("Escape", 27)
        page.idle(4)
        magazine = page.screenshot(os.path.join(out_dir, "magazine.png"))
        page.key("F2", 113)
        page.idle(1)
        page.key("PageDown", 34)
        page.idle(3)
        carbon = page.screenshot(os.path.join(out_dir, "carbon.png"))
        before = audio_report(page)
        evaluate(page, COUNT_CALLBACKS)
        page.idle(seconds)
        blocks = evaluate(page, "window.vqmBlocks")
        late = audio_report(page)[0] - before[0]
        print(f"{seconds:g} s of music: {blocks} audio callbacks, {late} late")
        if not blocks or late:
            failures.append(f"{late} of {blocks} audio callbacks came late")
        page.click(62, 57)  # Quit
        page.idle(2)
        again = page.screenshot(os.path.join(out_dir, "again.png"))
        place = evaluate(page, f"localStorage.getItem({json.dumps(PLACE_KEY)})") or ""
        if "chapter=11\n" not in place or "skin=2\n" not in place or "line=0\n" in place:
            failures.append(f"the place in local storage is not chapter 11 on Carbon a page down: {place!r}")
        page.click(400, 300)  # read again: the intro, then the kept place
        page.idle(3)
        page.key("Escape", 27)
        page.call("Input.dispatchMouseEvent", type="mouseMoved", x=0, y=0)  # the pointer where the desktop's is
        page.idle(4)
        kept = page.screenshot(os.path.join(out_dir, "kept.png"))

        if not one_line_on_black(start):
            failures.append("the start screen is not one line on black")
        if not one_line_on_black(again) or band_ink(again, 290, 310) <= band_ink(start, 290, 310):
            failures.append("quit does not lead to the longer line of the read-again screen")
        for box, least in INTRO_LETTERING:
            share = bright_overlap(intro, desktop["intro"], box)
            if share < least:
                failures.append(f"intro lettering in {box}: {share:.0%} in common with the desktop's, "
                                f"not {least:.0%}")
        for name, image, want in (("magazine", magazine, "magazine"), ("carbon", carbon, "carbon"),
                                  ("kept", kept, "carbon")):
            wrong = text_mismatch(image, desktop[want], TEXT_AREA)
            if wrong:
                failures.append(f"{name}: {wrong} pixels of the text area differ from the desktop's frame")
        log = page.console

        page.call("Page.navigate", url=f"http://127.0.0.1:{http_port}/index.html?bench")
        found = None
        for _ in range(120):
            page.idle(0.5)
            found = next((m for m in (re.search(r"BM_MagazineFrame in the page: ([0-9.]+) ms", t)
                                      for _, t in page.console) if m), None)
            if found:
                break
        native = native_frame_ms(os.path.join(release_dir, "vqm_bench"))
        if found:
            web = float(found.group(1))
            print(f"BM_MagazineFrame: page {web:.3f} ms, native {native:.3f} ms, ratio {web / native:.2f} (limit 2)")
            if web > 2 * native:
                failures.append("the magazine frame costs more than twice the native one in the page")
        else:
            failures.append("the page's benchmark gave no result")
    finally:
        browser.terminate()
        server.terminate()
        browser.wait()
        server.wait()
    with open(os.path.join(out_dir, "console.txt"), "w") as f:
        f.writelines(f"{kind}: {text}\n" for kind, text in log)
    if not any(text == "vqm: audio running" for _, text in log):
        failures.append("the console never shows the audio running")
    errors = [text for kind, text in log if kind in ("error", "assert")]
    if errors:
        failures.append("console errors: " + "; ".join(errors[:5]))
    late = [text for _, text in log if text.startswith("vqm: audio late blocks")]
    print(late[-1] if late else "no audio report")
    for f in failures:
        print("check_page: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
