#!/usr/bin/env bash
# The web edition in a real browser: exports the issue, validates every page with tidy, opens the
# index and two chapters in headless Chromium, and checks that the text is in the document and
# that each line's colour lands on that line of the screenshot.
# Usage: tests/app/browser_check.sh PROGRAM [SHOTS_DIR]    (exit 77: a tool is missing)
set -euo pipefail
program=${1:?usage: browser_check.sh PROGRAM [SHOTS_DIR]}
shots=${2:-$(dirname "$program")/browser-check}
for tool in chromium tidy convert python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "browser check skipped: $tool is not installed"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$shots"
"$program" --export "$work/issue" >/dev/null

status=0
for page in "$work/issue/index.html" "$work"/issue/chapters/*.html; do
  if ! tidy -e -q "$page" >"$work/tidy.txt" 2>&1; then
    echo "tidy: ${page#"$work/"}"
    cat "$work/tidy.txt"
    status=1
  fi
done

browse() {  # browse WHAT FILE [HEIGHT]: --dump-dom into FILE.dom, a screenshot into FILE.png
  local url="file://$work/issue/$1" out=$2 height=${3:-1000}
  local flags=(--headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1
    --user-data-dir="$work/profile" --window-size=1000,"$height")
  chromium "${flags[@]}" --dump-dom "$url" >"$out.dom" 2>/dev/null
  chromium "${flags[@]}" --screenshot="$out.png" "$url" >/dev/null 2>&1
  convert "$out.png" "$out.ppm"
}
browse index.html "$shots/index"
browse chapters/01.html "$shots/chapter01" 1000
browse chapters/11.html "$shots/chapter11" 1400

python3 - "$work/issue" "$shots" <<'EOF' || status=1
import html.parser, re, sys
issue, shots = sys.argv[1], sys.argv[2]
failures = []

class Lines(html.parser.HTMLParser):
    """The page's lines in order: each .l element or rule, with its text per colour class."""
    def __init__(self):
        super().__init__()
        self.lines, self.text, self.stack, self.skip = [], [], [], 0
    def handle_starttag(self, tag, attrs):
        cls = (dict(attrs).get("class") or "").split()
        if tag == "table": self.skip += 1
        if self.skip: return
        if tag == "hr": self.lines.append({"rule": cls[0], "runs": []})
        elif "l" in cls: self.lines.append({"rule": next((c for c in cls if c.startswith("k")), None), "runs": []})
        if tag == "span": self.stack.append(next((c for c in cls if re.fullmatch(r"c\d+", c)), None))
    def handle_endtag(self, tag):
        if tag == "table": self.skip -= 1
        elif tag == "span" and self.stack and not self.skip: self.stack.pop()
    def handle_data(self, data):
        self.text.append(data)
        if self.skip or not self.lines or not self.stack: return
        self.lines[-1]["runs"].append((self.stack[-1], len(data.replace(" ", ""))))

def parse(path):
    p = Lines()
    p.feed(open(path, encoding="utf-8").read())
    return p

css = open(f"{issue}/style.css", encoding="utf-8").read()
colour = {m[0]: m[1] for m in re.findall(r"\.(c\d+)\{color:#([0-9A-F]{6})\}", css)}
rule_middle = {m[0]: m[1] for m in re.findall(r"\.(k\d)\{background:linear-gradient\((?:90deg,)?#([0-9A-F]{6})", css)}

def ppm(path):
    data = open(path, "rb").read()
    head = data.split(b"\n", 3)
    w, h = map(int, head[1].split())
    pix = head[3]
    return w, h, lambda x, y: pix[3 * (y * w + x):3 * (y * w + x) + 3].hex().upper()

# The text of every line is in the document the browser built.
for name, chapter in (("chapter01", "01"), ("chapter11", "11")):
    text = "".join(parse(f"{shots}/{name}.dom").text)
    for n, line in enumerate(open(f"{issue}/text/{chapter}.txt", encoding="utf-8").read().split("\n")[:-1]):
        if line.strip() and line.rstrip() not in text:
            failures.append(f"{name}: line {n} is not in the document: {line.strip()[:40]}")
index = "".join(parse(f"{shots}/index.dom").text)
for label in re.findall(r'<a href="chapters/\d\d\.html">([^<]+)</a>', open(f"{issue}/index.html", encoding="utf-8").read()):
    if html.unescape(label) not in index:
        failures.append(f"index: {label} is not in the document")

# Colours: the first rule of the page finds its row; from there every line is 1.2 em further
# down, and the colour of most of its characters must be on that line of the screenshot.
for name, chapter in (("chapter01", "01"), ("chapter11", "11")):
    lines = parse(f"{issue}/chapters/{chapter}.html").lines
    w, h, at = ppm(f"{shots}/{name}.ppm")
    first = next(i for i, l in enumerate(lines) if l["rule"])
    want = rule_middle[lines[first]["rule"]]
    rows = [y for y in range(h) if sum(at(x, y) == want for x in range(0, w, 2)) > 100]
    if not rows:
        failures.append(f"{name}: no row of the colour of the first rule ({want})")
        continue
    top = rows[0] - (first + 0.5) * 19.2
    checked = 0
    for i, l in enumerate(lines):
        totals = {}
        for cls, n in l["runs"]:
            totals[cls] = totals.get(cls, 0) + n
        if not totals or max(totals.values()) < 3: continue
        cls = max(totals, key=totals.get)
        y0, y1 = int(top + i * 19.2) + 2, int(top + (i + 1) * 19.2) - 2
        if y1 >= h: break
        hits = sum(at(x, y) == colour[cls] for y in range(y0, y1) for x in range(w))
        checked += 1
        if hits < 3:
            failures.append(f"{name}: line {i} shows no {cls} (#{colour[cls]}) between rows {y0} and {y1}")
    if checked < 20:
        failures.append(f"{name}: only {checked} lines could be checked")
    print(f"{name}: colours of {checked} lines on their rows")
for f in failures: print(f)
sys.exit(1 if failures else 0)
EOF
if [ "$status" -eq 0 ]; then echo "browser check passed; screenshots in $shots"; fi
exit "$status"
