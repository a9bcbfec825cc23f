#!/usr/bin/env python3
"""Writes the chart chapters (1 to 9) of the issue text and the world fact sheet from the dataset.

    python3 tools/charts/make_charts.py [--out DIR] [--world FILE]

Reads content/data/charts/world.json (or FILE, to try a changed dataset); writes content/data/text/chapter01.txt .. chapter09.txt and
content/data/charts/WORLD.md, under DIR instead of the repository when given (the tests compare). The outputs are committed; the normal build never runs this.

How the figures are counted (the Rules chapter says the same to the readers): every voting sheet
ranks up to five productions of the month, 5 points for a first place down to 1 for a fifth; a
production's points are the sum over all sheets, its votes the number of sheets that name it. A
group's points for a month are the points of its productions released that month.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))
import blocklogo  # noqa: E402

WORLD = os.path.join(ROOT, "content", "data", "charts", "world.json")
LENGTHS = [0, 37, 31, 60, 1506, 40, 36, 23, 181, 68]

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
TYPE_NAME = {"demo": "demo", "intro": "intro", "music": "music", "tool": "tool", "game": "game", "mag": "mag"}
TYPE_PLURAL = {"demo": "Demos", "intro": "Intros", "music": "Music disks", "tool": "Tools",
               "game": "Games", "mag": "Diskmags"}
TYPE_CODE = {"demo": "J1", "intro": "G1", "music": "71", "tool": "P1", "game": "D1", "mag": "M1"}
FRAME = "H1"     # box lines
HEAD = "M1"      # column headings
TRACK = "31"     # the unfilled part of a bar

# ---------------------------------------------------------------------------------------------
# Calendar


def month_of(issue):
    m = 10 + issue - 1  # issue 1 covers November 2006
    return MONTHS[m % 12], 2006 + m // 12


def month_name(issue):
    m, y = month_of(issue)
    return "%s %d" % (m, y)


def short_month(issue):
    m, y = month_of(issue)
    return "%s %02d" % (m[:3], y % 100)


def chart_year(f):
    """The year the yearly chapters cover: the last one that is complete."""
    m, y = month_of(f.issue)
    return y if m == "December" else y - 1


def issues_of_year(year):
    return [i for i in range(1, 41) if month_of(i)[1] == year]


# ---------------------------------------------------------------------------------------------
# Source lines


def esc(text):
    return text.replace("{", "{{")


def line(kind, *parts):
    """A source line: parts alternate colour code and text, e.g. line(0, "Q1", " Body")."""
    if not parts:
        return str(kind)
    out, width = [], 0
    for i in range(0, len(parts), 2):
        out.append("{%s}%s" % (parts[i], esc(parts[i + 1])))
        width += len(parts[i + 1])
    if width > 80:
        raise SystemExit("line too long (%d): %r" % (width, "".join(p for p in parts[1::2])))
    return "%d %s" % (kind, "".join(out))


def blank():
    return "0"


def rainbow():
    return "8"


def heading(text):
    return ["2", "4 {S2}{^}" + esc(text), "2"]


def body(text, code="Q1"):
    return line(0, code, " " + text)


def wrap(text, code="Q1", width=77):
    """Body text wrapped to lines that start in column 2."""
    words, out, cur = text.split(), [], ""
    for w in words:
        if cur and len(cur) + 1 + len(w) > width:
            out.append(body(cur, code))
            cur = w
        else:
            cur = (cur + " " + w) if cur else w
    if cur:
        out.append(body(cur, code))
    return out


def bar(value, top, width):
    """A bar of full blocks and a half block on a shaded track."""
    if top <= 0:
        return "", "\u2591" * width
    halves = int(round(2.0 * width * value / top))
    halves = max(1 if value > 0 else 0, min(2 * width, halves))
    filled = "\u2588" * (halves // 2) + ("\u258c" if halves % 2 else "")
    return filled, "\u2591" * (width - len(filled))


class Table:
    """A box-drawn table; columns are (heading, width, align) and every cell has its own colour."""

    def __init__(self, columns, indent=1):
        self.cols = columns
        self.indent = indent

    def _rule(self, left, mid, right):
        s = left + mid.join("\u2500" * (w + 2) for _, w, _ in self.cols) + right
        return line(0, "11", " " * self.indent, FRAME, s)

    def top(self):
        return self._rule("\u250c", "\u252c", "\u2510")

    def sep(self):
        return self._rule("\u251c", "\u253c", "\u2524")

    def bottom(self):
        return self._rule("\u2514", "\u2534", "\u2518")

    def header(self):
        return self.row([(HEAD, h) for h, _, _ in self.cols])

    def row(self, cells):
        """cells: (code, text) or, for a bar cell, (code, filled, track)."""
        parts = ["11", " " * self.indent, FRAME, "\u2502"]
        for (h, w, align), cell in zip(self.cols, cells):
            if len(cell) == 3:
                code, filled, track = cell
                parts += ["11", " ", code, filled, TRACK, track, "11", " ", FRAME, "\u2502"]
                continue
            code, text = cell
            text = text.rjust(w) if align == ">" else text.ljust(w)
            if len(text) > w:
                raise SystemExit("cell too wide: %r" % text)
            parts += [code, " " + text + " ", FRAME, "\u2502"]
        return line(0, *parts)


SMALL = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
         "twelve"]
ORDINAL = ["", "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth",
           "eleventh", "twelfth", "thirteenth", "fourteenth", "fifteenth", "sixteenth", "seventeenth",
           "eighteenth", "nineteenth", "twentieth"]


def num(n):
    """A count as the writers put it: words up to twelve, figures above."""
    return SMALL[n] if 0 <= n < len(SMALL) else str(n)


def nth(n):
    return ORDINAL[n] if 0 < n < len(ORDINAL) else "%dth" % n


def require(cond, what):
    """The captions are written for the figures they quote; a dataset that no longer bears a
    sentence out stops the generator instead of printing it."""
    if not cond:
        raise SystemExit("caption no longer true: " + what)


def fit(lines, n, what):
    if len(lines) != n:
        print("%s: %d lines, wants %d" % (what, len(lines), n))
    return lines


# ---------------------------------------------------------------------------------------------
# Figures


class Figures:
    def __init__(self, world):
        self.w = world
        self.prods = world["productions"]
        self.groups = {g["name"]: g for g in world["groups"]}
        self.issue = world["issue"]
        self.sheets = {int(k): v for k, v in world["sheets"].items()}
        # A group's founding month in the tables is the month of its first charted production.
        for g in world["groups"]:
            months = [p["issue"] for p in self.prods if p["group"] == g["name"]]
            if months:
                g["founded"] = min(months)

    def month(self, issue):
        return sorted([p for p in self.prods if p["issue"] == issue], key=lambda p: (-p["points"], -p["votes"], p["title"]))

    def ranked(self, prods):
        return sorted(prods, key=lambda p: (-p["points"], -p["votes"], p["title"]))

    def group_points(self, issues):
        """(group, points) best first; ties go to the better best production, then to more
        productions, as the rules say."""
        pts, best, count = {}, {}, {}
        for p in self.prods:
            if p["issue"] in issues:
                g = p["group"]
                pts[g] = pts.get(g, 0) + p["points"]
                best[g] = max(best.get(g, 0), p["points"])
                count[g] = count.get(g, 0) + 1
        return sorted(pts.items(), key=lambda kv: (-kv[1], -best[kv[0]], -count[kv[0]], kv[0]))

    def party_of_month(self, issue):
        """The gathering where most of the month's charted productions were first shown."""
        parties = [p for p in self.parties(issue) if p["place"] != "online"]
        shown = {p["name"]: sum(1 for q in self.month(issue) if q["party"] == p["name"]) for p in parties}
        return sorted(parties, key=lambda p: (-shown[p["name"]], -p["visitors"], p["name"]))

    def releases(self, group, issue=None):
        return [p for p in self.prods if p["group"] == group and (issue is None or p["issue"] == issue)]

    def parties(self, issue):
        return [p for p in self.w["parties"] if p["issue"] == issue]

    def best_month(self, group):
        by = {}
        for p in self.releases(group):
            by[p["issue"]] = by.get(p["issue"], 0) + p["points"]
        if not by:
            return None, 0
        i = max(by, key=lambda k: (by[k], -k))
        return i, by[i]

    def chart_position(self, prod):
        return self.month(prod["issue"]).index(prod) + 1


# ---------------------------------------------------------------------------------------------
# Chapters


def production_table():
    return Table([("#", 2, ">"), ("Title", 22, "<"), ("Group", 19, "<"), ("Type", 5, "<"),
                  ("Pts", 4, ">"), ("", 8, "<")])


def production_row(t, rank, p, top):
    filled, track = bar(p["points"], top, 8)
    rank_code = "41" if rank <= 3 else "E1"
    bar_code = "41" if rank <= 3 else "D1"
    return t.row([(rank_code, str(rank)), ("Q1", p["title"]), ("T1", p["group"]),
                  (TYPE_CODE[p["type"]], TYPE_NAME[p["type"]]), ("21", str(p["points"])),
                  (bar_code, filled, track)])


def chapter1(f):
    i = f.issue
    prods = f.month(i)
    first, second, third, last = prods[0], prods[1], prods[2], prods[-1]
    gotm = f.group_points([i])[0][0]
    before = f.group_points([i - 1])[0][0]
    # The story of the month, as the desk saw it; every claim is checked against the figures.
    tops = [m for m in range(1, i) if f.month(m)[0]["group"] == first["group"]]
    require(tops and tops[-1] < i - 6, "the number one's group has been away from the top a while")
    require(first["party"] is not None, "the number one was shown at a party")
    require(third["group"] == second["group"] != first["group"], "one group holds second and third")
    gotm_ranks = sorted(f.chart_position(p) for p in f.releases(gotm, i))
    require(gotm != first["group"] and gotm_ranks[0] > 3, "the group of the month is outside the top three")
    prev_ranks = sorted(f.chart_position(p) for p in f.releases(before, i))
    require(before != gotm and len(prev_ranks) >= 2, "last month's group is beaten")
    # Rows the page has room for: heading, an eight-line caption and the table frame above, the
    # best-of line below.
    shown = LENGTHS[1] - 5 - 8 - 4 - 5
    rest = prods[shown:]
    require(len(rest) >= 2, "more were charted than the table prints")
    caption = wrap(
        "%s last topped this chart in %s. %s, shown at the %s, put them back there in style: %d "
        "points from %d of the %d sheets, %d clear of %s by %s. %s hold %s place as well, with %s. "
        "The group race still went elsewhere, to %s, whose best entry came %s. %s, Group Of The "
        "Month in %s, placed %s productions between %s and %s. The table ends with the %s; %s more "
        "were charted, down to %s by %s, named on %s sheets." %
        (first["group"], month_name(tops[-1]), first["title"], first["party"], first["points"], first["votes"],
         f.sheets[i], first["points"] - second["points"], second["title"], second["group"], second["group"],
         nth(3), third["title"], gotm, nth(gotm_ranks[0]), before, month_of(i - 1)[0], num(len(prev_ranks)),
         nth(prev_ranks[0]), nth(prev_ranks[-1]), nth(shown), num(len(rest)),
         last["title"], last["group"], num(last["votes"])))
    top = first["points"]
    t = production_table()
    out = [blank()] + heading("THE MONTHLY CHART  -  " + month_name(i).upper()) + [blank()]
    out += caption + [blank(), t.top(), t.header(), t.sep()]
    tail = [t.bottom(), blank()]
    best = {}
    for p in prods:
        best.setdefault(p["type"], p)
    # The best of the two main types the number one does not belong to.
    others = [k for k in ("demo", "intro", "music") if k != first["type"] and k in best][:2]
    parts = []
    for k in others:
        parts += ["N1", " Best %s: " % {"demo": "demo", "intro": "intro", "music": "music disk"}[k],
                  "Q1", "%s (%s)." % (best[k]["title"], nth(f.chart_position(best[k])))]
    tail += [line(0, *parts), blank(), rainbow()]
    require(shown == LENGTHS[1] - len(out) - len(tail), "the caption keeps its %d lines" % (len(caption)))
    for r, p in enumerate(prods[:shown], 1):
        out.append(production_row(t, r, p, top))
    return fit(out + tail, LENGTHS[1], "chapter 1")


def chapter2(f):
    i = f.issue
    prods = f.month(i)
    prev = f.month(i - 1)
    t = Table([("Type", 12, "<"), (month_name(i)[:3] + ".", 4, ">"), (month_name(i - 1)[:3] + ".", 4, ">"),
               ("Votes", 5, ">"), ("Votes, against the most", 30, "<")])
    counts = {k: sum(1 for p in prods if p["type"] == k) for k in TYPE_NAME}
    before = {k: sum(1 for p in prev if p["type"] == k) for k in TYPE_NAME}
    votes = {k: sum(p["votes"] for p in prods if p["type"] == k) for k in TYPE_NAME}
    # The bar follows the Votes column beside it, scaled to the type with the most votes.
    top = max(votes.values())
    out = [blank()] + heading(month_name(i).upper() + " AT A GLANCE") + [blank()]
    diff = f.sheets[i] - f.sheets[i - 1]
    busiest = sorted(TYPE_NAME, key=lambda k: -counts[k])
    loudest = sorted(TYPE_NAME, key=lambda k: -votes[k])
    require(counts[busiest[0]] > counts[busiest[1]] and loudest[0] == busiest[0],
            "one type was the busiest and drew the most votes")
    require(counts["demo"] < counts[busiest[0]], "demos were outnumbered")
    out += wrap("This month %d productions from %d groups reached the charts, against %d in %s. "
                "The desk counted %d sheets, %s %s than in %s. %s outnumbered demos %s to %s and drew "
                "%d votes, more than any other type." %
                (len(prods), len({p["group"] for p in prods}), len(prev), month_of(i - 1)[0],
                 f.sheets[i], num(abs(diff)), "more" if diff >= 0 else "fewer", month_of(i - 1)[0],
                 TYPE_PLURAL[busiest[0]], num(counts[busiest[0]]), num(counts["demo"]), votes[busiest[0]]))
    out += [blank(), t.top(), t.header(), t.sep()]
    for k in ["demo", "intro", "music", "game", "tool", "mag"]:
        filled, track = bar(votes[k], top, 30)
        out.append(t.row([(TYPE_CODE[k], TYPE_PLURAL[k]), ("21", str(counts[k])), ("31", str(before[k])),
                          ("21", str(votes[k])), (TYPE_CODE[k], filled, track)]))
    out.append(t.sep())
    out.append(t.row([("11", "All"), ("11", str(len(prods))), ("31", str(len(prev))),
                      ("11", str(sum(votes.values()))), ("11", "", " " * 30)]))
    out += [t.bottom(), blank(), rainbow()]
    out.append(line(0, HEAD, " PARTIES OF THE MONTH"))
    parties = f.party_of_month(i)
    for p in parties:
        n = sum(1 for q in prods if q["party"] == p["name"])
        out.append(line(0, "S1", " %-30s" % p["name"], "U1", "%-12s" % p["place"],
                        "21", "%3d visitors" % p["visitors"], "31", "  %2d releases" % n))
    games = [q for q in prods if q["party"] == "Xmas09"]
    if games:
        out.append(line(0, "S1", " %-30s" % "Xmas09 game competition", "U1", "%-12s" % "online",
                        "21", "%3d entries " % len(games), "31", "  see Articles"))
    big = parties[0]
    shown = [sum(1 for q in prods if q["party"] == p["name"]) for p in parties]
    require(len(shown) == 1 or shown[0] > shown[1], "one gathering had the most releases")
    out += [blank()]
    said = ("Party Of The Month: %s in %s, with %d visitors and the most releases of any gathering "
            "this month." % (big["name"], big["place"], big["visitors"]))
    year_ago = [p for p in f.parties(i - 12) if p["place"] == big["place"]]
    if year_ago:
        then = year_ago[0]
        n = sum(1 for q in f.month(i - 12) if q["party"] == then["name"])
        said += " A year earlier the %s edition drew %d and showed %s releases." % (
            then["name"].rsplit(" ", 1)[1], then["visitors"], num(n))
    out += wrap(said, "D1")
    out += [rainbow()]
    return fit(out, LENGTHS[2], "chapter 2")


def chapter3(f):
    i = f.issue
    ranking = f.group_points([i])
    name, pts = ranking[0]
    g = f.groups[name]
    mine = f.ranked(f.releases(name, i))
    story = PROFILES.get(name)
    require(story is not None, "the desk has written up %s" % name)
    # Row 1 of the page is half hidden under the frame, so logos start on line 2.
    out = [blank(), blank()] + blocklogo.lines(name.split()[0].upper()[:12], ("41", "51", "61"))
    out += heading("GROUP OF THE MONTH: " + name.upper())
    out += [blank()]
    out += wrap(story[0](f, name))
    out += [blank(), line(0, HEAD, " THE %s OF THEM" % num(len(g["members"])).upper())]
    cells = ["%s (%s)" % (m["handle"], m["role"]) for m in g["members"]]
    for k in range(0, len(cells), 3):
        out.append(line(0, "T1", " " + "".join("%-26s" % c for c in cells[k:k + 3]).rstrip()))
    out += [blank(), line(0, HEAD, " RELEASED IN " + month_name(i).upper())]
    t = Table([("#", 2, ">"), ("Title", 22, "<"), ("Type", 5, "<"), ("Released at", 29, "<"),
               ("Pts", 4, ">")])
    out += [t.top(), t.header(), t.sep()]
    for p in mine:
        out.append(t.row([("E1", str(f.chart_position(p))), ("Q1", p["title"]),
                          (TYPE_CODE[p["type"]], p["type"]), ("U1", p["party"] or "online release"),
                          ("21", str(p["points"]))]))
    out += [t.bottom(), blank()]
    out += wrap(story[1](f, name), "O1")
    prev_name, prev_pts = f.group_points([i - 1])[0]
    out += [blank(), line(0, "N1", " Group Of The Month in %s: " % month_name(i - 1), "Q1",
                          "%s, with %d points." % (prev_name, prev_pts))]
    tail = [blank(), rainbow()]
    shown = LENGTHS[3] - len(out) - len(tail) - 2
    out += [blank(), line(0, HEAD, " POINTS PER MONTH SINCE " + month_name(i - shown + 1).upper())]
    require(6 <= shown <= 24, "room for the points of six months to two years")
    months = list(range(i - shown + 1, i + 1))
    per = {m: sum(p["points"] for p in f.releases(name, m)) for m in months}
    top = max(per.values())
    for m in months:
        filled, track = bar(per[m], top, 50)
        out.append(line(0, "S1", " %-8s" % short_month(m), "21", "%5d  " % per[m],
                        "51" if m != i else "41", filled, TRACK, track))
    return fit(out + tail, LENGTHS[3], "chapter 3")


def saltmirror_story(f, name):
    i = f.issue
    ranking = f.group_points([i])
    mine = f.ranked(f.releases(name, i))
    ranks = [f.chart_position(p) for p in mine]
    second, third = ranking[1], ranking[2]
    mag = next(p for p in mine if p["type"] == "mag")
    years = [f.group_points(issues_of_year(y)) for y in (2007, 2008, 2009)]
    places = [[g for g, _ in r].index(name) + 1 for r in years]
    won = [m for m in range(1, i) if f.group_points([m])[0][0] == name]
    require(min(ranks) > 3 and len(mine) == 3, "three releases, none in the top three")
    require(f.groups[name]["founded"] == 2, "charted since issue 2")
    require(places[1] == places[2] == 3, "third in the last two years")
    closer = [m for m in range(1, i) if pts_gap(f.group_points([m]), 0, 2) <= pts_gap(ranking, 0, 2)]
    require(closer and closer[-1] < i - 12, "the closest three-way finish in over a year")
    return ("Saltmirror have been in these charts since our second issue, and lately they have been the "
            "group that finishes third: third in the 2008 table, third again in 2009, and Group Of The "
            "Month only %s times before this one, most recently in %s. February turned that around "
            "from below the podium. %s came %s, %s %s and %s %s, and %d points "
            "were enough: %d ahead of %s and %d ahead of %s, the closest three-way finish since %s." %
            (num(len(won)), month_name(won[-1]),
             mag["title"], nth(ranks[0]), mine[1]["title"], nth(ranks[1]), mine[2]["title"], nth(ranks[2]),
             ranking[0][1], ranking[0][1] - second[1], second[0], ranking[0][1] - third[1], third[0],
             month_name(closer[-1])))


def saltmirror_quote(f, name):
    writer = next(m["handle"] for m in f.groups[name]["members"] if m["role"] == "text")
    mag = f.groups[name]["mag"]
    mine = f.releases(name, f.issue)
    require(all(p["party"] is None for p in mine), "none of the three was shown at a party")
    require(len(mine) == 3, "three releases, as the quote counts them")
    return ("\"Nobody in %s believed it until Brisca's note came,\" says %s, who writes most of %s. "
            "\"Nothing went to a party this month. We had promised people three things since the autumn, "
            "and in February we finished all three.\"" % (f.groups[name]["home"], writer, mag))


def pts_gap(ranking, a, b):
    return ranking[a][1] - ranking[b][1] if len(ranking) > b else 1 << 30


# The story behind a group of the month, from the desk's own notes; the figures come from the data.
PROFILES = {"Saltmirror": (saltmirror_story, saltmirror_quote)}


def chapter4_block(f, g, best_rows):
    name = g["name"]
    mine = f.releases(name)
    pts = sum(p["points"] for p in mine)
    out = [rainbow()] + heading(name.upper()) + [blank()]
    out.append(line(0, "M1", " Home ", "Q1", g["home"], "M1", "   Founded ", "Q1",
                    "%s (issue %d)" % (month_name(g["founded"]), g["founded"]),
                    "M1", "   Members ", "Q1", str(len(g["members"]))))
    handles = ", ".join(m["handle"] for m in g["members"])
    out += wrap("Crew: " + handles + ".", "T1")
    if mine:
        best = f.ranked(mine)[0]
        bi, bp = f.best_month(name)
        out += wrap("Releases: %d, points: %d. Best: %s (%s, %d points). Best month: %s with %d points." %
                    (len(mine), pts, best["title"], short_month(best["issue"]), best["points"],
                     short_month(bi), bp), "R1")
    t = Table([("Month", 6, "<"), ("Dem", 3, ">"), ("Int", 3, ">"), ("Mus", 3, ">"), ("Too", 3, ">"),
               ("Gam", 3, ">"), ("Mag", 3, ">"), ("All", 3, ">"), ("Pts", 5, ">"), ("", 16, "<")])
    out += [t.top(), t.header(), t.sep()]
    per = {}
    for m in range(g["founded"], f.issue + 1):
        per[m] = [p for p in mine if p["issue"] == m]
    top = max([sum(p["points"] for p in v) for v in per.values()] + [1])
    for m, ps in per.items():
        cells = [("S1", short_month(m))]
        for k in ["demo", "intro", "music", "tool", "game", "mag"]:
            n = sum(1 for p in ps if p["type"] == k)
            cells.append((TYPE_CODE[k], str(n)) if n else ("31", "\u00b7"))
        mp = sum(p["points"] for p in ps)
        cells.append(("11", str(len(ps))) if ps else ("31", "\u00b7"))
        cells.append(("21", str(mp)) if ps else ("31", "\u00b7"))
        filled, track = bar(mp, top, 16)
        cells.append(("E1" if mp < top else "41", filled, track))
        out.append(t.row(cells))
    out.append(t.sep())
    totals = [("11", "Total")]
    for k in ["demo", "intro", "music", "tool", "game", "mag"]:
        n = sum(1 for p in mine if p["type"] == k)
        totals.append(("11", str(n)) if n else ("31", "\u00b7"))
    totals += [("11", str(len(mine))), ("11", str(pts)), ("11", "", " " * 16)]
    out.append(t.row(totals))
    out += [t.bottom()]
    if best_rows:
        out += [blank(), line(0, HEAD, " BEST RELEASES")]
        for p in f.ranked(mine)[:best_rows]:
            out.append(line(0, "Q1", "   %-23s" % p["title"], TYPE_CODE[p["type"]], "%-6s" % p["type"],
                            "S1", "%-7s" % short_month(p["issue"]), "E1", "chart #%-3d" % f.chart_position(p),
                            "21", "%4d points" % p["points"], "31", "  %3d votes" % p["votes"]))
    out += [blank()]
    return out


def best_list_sizes(f, order, rows):
    """Shares rows list lines out over the groups: at least five each (or all they have), the
    rest to the groups with the most releases, up to twelve each."""
    sizes = [min(5, len(f.releases(g["name"]))) for g in order]
    rows -= sum(sizes)
    while rows > 0:
        grown = False
        for k, g in enumerate(order):
            if rows > 0 and sizes[k] < min(12, len(f.releases(g["name"]))):
                sizes[k] += 1
                rows -= 1
                grown = True
        if not grown:
            raise SystemExit("chapter 4: not enough releases to fill the page")
    return sizes


def chapter4(f):
    order = sorted(f.groups.values(), key=lambda g: (-sum(p["points"] for p in f.releases(g["name"])), g["name"]))
    out = [blank(), blank()] + blocklogo.lines("RELEASE STATS", ("P1", "Q1", "R1"))
    out += [blank()]
    every = [g["name"] for g in order if all(f.releases(g["name"], m) for m in range(1, f.issue + 1))]
    newest = max(g["founded"] for g in order)
    late = [g["name"] for g in order if g["founded"] == newest]
    require(len(every) == 1 and len(late) == 2, "one group charted every month, and two arrived last together")
    out += wrap("Every group in the charts, month by month since it was founded: releases by type "
                "and the points they earned. Groups are ordered by their all-time points; a dot "
                "means nothing that month, and the bar compares a month with the group's own best. "
                "Only %s have charted in all %d months. The newest names, %s and %s, both arrived "
                "in %s." % (every[0], f.issue, late[0], late[1], month_name(newest)))
    out += [blank()]
    tail = [rainbow()]
    fixed = len(out) + len(tail) + sum(len(chapter4_block(f, g, 0)) + 2 for g in order)
    sizes = best_list_sizes(f, order, LENGTHS[4] - fixed)
    for g, n in zip(order, sizes):
        out += chapter4_block(f, g, n)
    out += tail
    return fit(out, LENGTHS[4], "chapter 4")


def chapter5(f):
    year = chart_year(f)
    iss = issues_of_year(year)
    prods = f.ranked([p for p in f.prods if p["issue"] in iss])
    top5 = prods[:5]
    lead = prods[0]["group"]
    theirs = [p for p in top5 if p["group"] == lead]
    rival = next(p for p in top5 if p["group"] != lead)
    k = prods.index(rival)
    level = prods[k - 1]
    ties = [r for r in range(1, 10) if prods[r]["points"] == prods[r - 1]["points"]]
    require(f.group_points(iss)[0][0] == lead, "the group at the top of the table also won the year's group race")
    require(len(theirs) == 4 and prods[0]["issue"] == prods[1]["issue"] and prods[1]["group"] == lead,
            "one group holds four of the top five and the first two came out together")
    require(level["group"] == lead and level["points"] == rival["points"] and ties == [k],
            "the one tie of the top ten, between the outsider and the leader")
    out = [blank()] + heading("THE YEAR %d: TOP PRODUCTIONS" % year) + [blank()]
    out += wrap("%s's year shows at the top of this table as plainly as in the group race: %s of the top "
                "five are theirs, and the first two, %s and %s, came out together in %s. Only %s's %s broke the run, level with %s on %d points and placed below it on "
                "votes, %d to %d: the one tie in the year's top ten that rule 5.3 had to settle. In all, "
                "%d productions were charted in %d; the rank here is the year's, not the month's." %
                (lead, num(len(theirs)), prods[0]["title"], prods[1]["title"], month_name(prods[0]["issue"]),
                 rival["group"], rival["title"], level["title"], rival["points"], level["votes"],
                 rival["votes"], len(prods), year))
    t = production_table()
    out += [blank(), t.top(), t.header(), t.sep()]
    top = prods[0]["points"]
    n = LENGTHS[5] - len(out) - 3
    for r, p in enumerate(prods[:n], 1):
        out.append(production_row(t, r, p, top))
    out += [t.bottom(), blank(), rainbow()]
    return fit(out, LENGTHS[5], "chapter 5")


def dips(f, issues):
    """The runs of months in which the sheets fell, as (last month before the fall, last month of it)."""
    runs = []
    for m in issues[1:]:
        if f.sheets[m] >= f.sheets[m - 1]:
            continue
        if runs and runs[-1][1] == m - 1:
            runs[-1] = (runs[-1][0], m)
        else:
            runs.append((m - 1, m))
    return runs


def chapter6(f):
    year = chart_year(f)
    iss = issues_of_year(year)
    t = Table([("Month", 9, "<"), ("Rel", 3, ">"), ("Grp", 3, ">"), ("Sheets", 6, ">"), ("Points", 6, ">"),
               ("Points, against the most", 29, "<")])
    total = [p for p in f.prods if p["issue"] in iss]
    per = {m: [p for p in f.prods if p["issue"] == m] for m in iss}
    low = min(iss, key=lambda m: f.sheets[m])
    high = max(iss, key=lambda m: f.sheets[m])
    busiest = max(iss, key=lambda m: len(per[m]))
    xmas = [p for p in per[high] if p["party"] == "Xmas09"]
    for y in (year - 1, year):
        require(month_of(min(issues_of_year(y), key=lambda m: f.sheets[m]))[0] in ("June", "July", "August")
                and month_of(max(issues_of_year(y), key=lambda m: f.sheets[m]))[0] == "December",
                "a summer low and a December high, this year and last")
    require(f.sheets[high] == max(f.sheets.values()) and busiest == high and xmas,
            "December the biggest month ever, and the busiest of the year, Xmas09 games included")
    out = [blank()] + heading("THE YEAR %d MONTH BY MONTH" % year) + [blank()]
    runs = dips(f, iss)
    require(len(runs) == 2 and runs[0][1] - runs[0][0] == 1 and runs[1][1] - runs[1][0] >= 2,
            "two dips in the year: one of a single month, then a longer slide")
    require(runs[1][1] == low and month_of(low)[0] in ("June", "July", "August"),
            "the longer slide ends at the year's low, in the summer")
    fall = f.sheets[low - 1] - f.sheets[low]
    require(fall >= 0.1 * f.sheets[low - 1], "the summer month fell by a tenth or more")
    (a, b), (c, d) = runs
    back = next(m for m in iss if m > low and f.sheets[m] > f.sheets[c])
    out += wrap("Sheets fell twice in %d: from %d in %s to %d in %s, and for %s months running after "
                "%s's %d, down to %d in %s, the year's fewest and %d below %s. %s was the first month "
                "back above %s, with %d. %s, the party month, brought %d sheets, the most we have ever "
                "counted, and %d releases, %s of them Xmas09 games." %
                (year, f.sheets[a], month_of(a)[0], f.sheets[b], month_of(b)[0], num(d - c), month_of(c)[0],
                 f.sheets[c], f.sheets[d], month_of(d)[0], fall, month_of(low - 1)[0], month_of(back)[0],
                 month_of(c)[0], f.sheets[back], month_of(high)[0], f.sheets[high], len(per[high]),
                 num(len(xmas))))
    out += [blank(), t.top(), t.header(), t.sep()]
    top = max(sum(p["points"] for p in v) for v in per.values())
    for m in iss:
        ps = per[m]
        mp = sum(p["points"] for p in ps)
        filled, track = bar(mp, top, 29)
        out.append(t.row([("S1", month_of(m)[0]), ("21", str(len(ps))), ("21", str(len({p["group"] for p in ps}))),
                          ("31", str(f.sheets[m])), ("21", str(mp)), ("I1" if mp < top else "G1", filled, track)]))
    out.append(t.sep())
    out.append(t.row([("11", "Year"), ("11", str(len(total))), ("11", str(len({p["group"] for p in total}))),
                      ("11", str(sum(f.sheets[m] for m in iss))), ("11", str(sum(p["points"] for p in total))),
                      ("11", "", " " * 29)]))
    out += [t.bottom(), blank(), line(0, HEAD, " RELEASES BY TYPE")]
    counts = [(k, sum(1 for p in total if p["type"] == k)) for k in ["demo", "intro", "music", "game", "tool", "mag"]]
    top = max(c for _, c in counts)
    for row in (counts[0:2], counts[2:4], counts[4:6]):
        parts = []
        for k, c in row:
            filled, track = bar(c, top, 18)
            parts += [TYPE_CODE[k], " %-12s" % TYPE_PLURAL[k], "21", "%4d  " % c, TYPE_CODE[k], filled, TRACK, track + " "]
        out.append(line(0, *parts).rstrip())
    out += [blank(), rainbow()]
    return fit(out, LENGTHS[6], "chapter 6")


def the(group):
    """A group's name as a sentence carries it: collectives take the article."""
    return "the " + group if group.endswith("Collective") else group


def chapter7(f):
    year = chart_year(f)
    iss = issues_of_year(year)
    ranking = f.group_points(iss)
    name, pts = ranking[0]
    second = ranking[1]
    sep = iss[8]
    at_sep = f.group_points(iss[:9])
    oct_, nov = iss[9], iss[10]
    oct_pts = sum(p["points"] for p in f.releases(name, oct_))
    nov_pts = sum(p["points"] for p in f.releases(name, nov))
    record = max(sum(p["points"] for p in f.releases(g, m)) for g in f.groups for m in range(1, f.issue + 1))
    oct_best = f.ranked(f.releases(name, oct_))[:2]
    nov_best = f.ranked(f.releases(name, nov))[0]
    gm = sum(1 for m in iss if f.group_points([m])[0][0] == name)
    organiser = next(m["handle"] for m in f.groups[name]["members"] if m["role"] == "organising")
    require(at_sep[0][0] == second[0] and [g for g, _ in at_sep].index(name) == 2,
            "the runner-up led after September, the winner third")
    require(f.group_points(iss[:11])[0][0] == name and nov_pts == record, "a record November put them ahead")
    out = [blank()] + heading("GROUP OF THE YEAR %d: %s" % (year, name.upper())) + [blank()]
    # Who led the year's table after each month up to September, as runs of months.
    leads = []
    for k in range(9):
        g = f.group_points(iss[:k + 1])[0][0]
        if leads and leads[-1][0] == g:
            leads[-1][2] = iss[k]
        else:
            leads.append([g, iss[k], iss[k]])
    require(len(leads) >= 3 and leads[-1][0] == second[0] and leads[-1][1] > iss[2],
            "the runner-up took the lead in the spring, after others had held it")
    require(all(g != name for g, _, _ in leads), "the winner led in none of the first nine months")

    def span(a, b):
        return month_of(a)[0] if a == b else "%s and %s" % (month_of(a)[0], month_of(b)[0]) if b == a + 1 \
            else "%s to %s" % (month_of(a)[0], month_of(b)[0])
    earlier = ["%s after %s" % (the(g), span(a, b)) for g, a, b in leads[:-1]]
    out += wrap("%s groups led %d before %s took over in %s: %s. After %s %s had %d points, %d ahead of "
                "%s and %d ahead of %s. Then %s had the autumn of their lives: %s and %s in %s, %d points, "
                "and in %s %d, the best month any group has had in these pages, with %s at its head. "
                "They ended on %d points, %d ahead of %s, and Group Of The Month %s times. \"We stopped "
                "going to parties to win and went to finish things,\" says %s. \"It turned out to be the "
                "same thing.\"" %
                (num(len(leads) - 1).capitalize(), year, second[0], month_of(leads[-1][1])[0],
                 ", ".join(earlier[:-1]) + ", and " + earlier[-1] if len(earlier) > 1 else earlier[0],
                 month_of(sep)[0], second[0], at_sep[0][1], at_sep[0][1] - at_sep[1][1], at_sep[1][0],
                 at_sep[0][1] - at_sep[2][1], name, name, oct_best[0]["title"], oct_best[1]["title"],
                 month_of(oct_)[0], oct_pts, month_of(nov)[0], nov_pts, nov_best["title"], pts,
                 pts - second[1], second[0], num(gm), organiser))
    out += [blank()]
    top = ranking[0][1]
    rows = LENGTHS[7] - len(out) - 2
    require(rows >= 6, "room for the year's top six at least")
    for r, (g, p) in enumerate(ranking[:rows], 1):
        filled, track = bar(p, top, 36)
        out.append(line(0, "41" if r == 1 else "E1", " %2d " % r, "T1", "%-20s" % g, "21", "%6d  " % p,
                        "41" if r == 1 else "F1", filled, TRACK, track))
    out += [blank(), rainbow()]
    return fit(out, LENGTHS[7], "chapter 7")


def chapter8(f):
    prods = f.ranked(f.prods)
    t = Table([("#", 3, ">"), ("Title", 22, "<"), ("Group", 19, "<"), ("Month", 6, "<"), ("Pts", 4, ">"),
               ("", 6, "<")])
    out = [blank(), blank()] + blocklogo.lines("ALL TIME", ("A1", "B1", "C1"))
    out += heading("THE ALL-TIME CHART") + [blank()]
    out += wrap("Every production since issue 1 (%s), ranked by the points it took in its month: "
                "%d productions and %d voting sheets so far." % (month_name(1), len(prods), sum(f.sheets.values())))
    out += [blank()]
    # The biggest months by points given, with the production that topped each.
    big = sorted(range(1, f.issue + 1), key=lambda m: (-sum(p["points"] for p in f.month(m)), m))[:8]
    tail = [rainbow(), line(0, HEAD, " THE BIGGEST MONTHS")]
    for r, m in enumerate(big, 1):
        ps = f.month(m)
        tail.append(line(0, "E1", " %2d  " % r, "S1", "%-15s" % month_name(m), "21", "%5d points  " % sum(p["points"] for p in ps),
                         "31", "%3d sheets  " % f.sheets[m], "Q1", "top: %s" % ps[0]["title"]))
    for k in ["intro", "music", "game", "tool", "mag"]:
        best = f.ranked([p for p in f.prods if p["type"] == k])[:8]
        tail += [rainbow(), line(0, TYPE_CODE[k], " BEST " + TYPE_PLURAL[k].upper() + " OF ALL TIME")]
        for r, p in enumerate(best, 1):
            # Two spaces at least between the columns, or a long title reads into its group.
            if len(p["title"]) > 22 or len(p["group"]) > 19:
                raise SystemExit("chapter 8: %s by %s is too wide for its list" % (p["title"], p["group"]))
            tail.append(line(0, "E1", " %2d  " % r, "Q1", "%-24s" % p["title"], "T1", "%-21s" % p["group"],
                             "S1", "%-7s" % short_month(p["issue"]), "21", "%4d" % p["points"]))
    tail += wrap("Ties are broken by the number of sheets, then by title. Points are never "
                 "scaled: a score from a busy month counts the same as one from a quiet month.", "U1")
    tail += [blank(), rainbow()]
    n = LENGTHS[8] - len(out) - len(tail) - 5
    top = prods[0]["points"]
    out += [line(0, HEAD, " THE TOP %d" % n), t.top(), t.header(), t.sep()]
    for r, p in enumerate(prods[:n], 1):
        filled, track = bar(p["points"], top, 6)
        out.append(t.row([("41" if r <= 3 else "E1", str(r)), ("Q1", p["title"]), ("T1", p["group"]),
                          ("S1", short_month(p["issue"])), ("21", str(p["points"])),
                          ("41" if r <= 3 else "D1", filled, track)]))
    out += [t.bottom()]
    out += tail
    return fit(out, LENGTHS[8], "chapter 8")


def chapter9(f):
    order = sorted(f.groups.values(), key=lambda g: (-sum(p["points"] for p in f.releases(g["name"])), g["name"]))
    t = Table([("#", 2, ">"), ("Group", 19, "<"), ("Since", 6, "<"), ("Rel", 3, ">"), ("Points", 6, ">"),
               ("GotM", 4, ">"), ("", 15, "<")])
    gotm = {}
    for m in range(1, f.issue + 1):
        gotm[f.group_points([m])[0][0]] = gotm.get(f.group_points([m])[0][0], 0) + 1
    out = [blank()] + heading("ALL-TIME GROUP TABLE") + [blank()]
    leader = order[0]["name"]
    led = [m for m in range(1, f.issue + 1)
           if sorted(f.groups, key=lambda g: -sum(p["points"] for p in f.prods if p["group"] == g and p["issue"] <= m))[0] == leader]
    since = next(m for m in led if all(k in led for k in range(m, f.issue + 1)))
    margin = sum(p["points"] for p in f.releases(leader)) - sum(p["points"] for p in f.releases(order[1]["name"]))
    out += wrap("%s have led since %s and are %d points clear of %s. GotM counts the months a group "
                "was Group Of The Month." % (leader, month_name(since), margin, order[1]["name"]))
    out += [blank(), t.top(), t.header(), t.sep()]
    top = sum(p["points"] for p in f.releases(order[0]["name"]))
    for r, g in enumerate(order, 1):
        mine = f.releases(g["name"])
        pts = sum(p["points"] for p in mine)
        filled, track = bar(pts, top, 15)
        out.append(t.row([("E1", str(r)), ("T1", g["name"]), ("S1", short_month(g["founded"])),
                          ("21", str(len(mine))), ("21", str(pts)), (("K1", str(gotm[g["name"]])) if gotm.get(g["name"]) else ("L1", "\u00b7")),
                          ("41" if r <= 3 else "N1", filled, track)]))
    out += [t.bottom(), blank(), rainbow(), line(0, HEAD, " YEAR BY YEAR")]
    t2 = Table([("Year", 4, "<"), ("Months", 6, ">"), ("Releases", 8, ">"), ("Groups", 6, ">"), ("Sheets", 6, ">"),
                ("Points", 7, ">"), ("", 16, "<")])
    out += [t2.top(), t2.header(), t2.sep()]
    years = sorted({month_of(m)[1] for m in range(1, f.issue + 1)})
    rows = []
    for y in years:
        iss = issues_of_year(y)
        ps = [p for p in f.prods if p["issue"] in iss]
        rows.append((y, len(iss), len(ps), len({p["group"] for p in ps}), sum(f.sheets[m] for m in iss),
                     sum(p["points"] for p in ps)))
    top = max(r[5] for r in rows)
    for y, nm, nr, ng, ns, npts in rows:
        filled, track = bar(npts, top, 16)
        out.append(t2.row([("S1", str(y)), ("21", str(nm)), ("21", str(nr)), ("21", str(ng)), ("31", str(ns)),
                           ("21", str(npts)), ("O1", filled, track)]))
    out += [t2.bottom(), blank()]
    out += wrap("The first and last rows are part years: the charts began with %s, and %d has had %s "
                "issues so far. Best debut counts that first month too." %
                (month_name(1), years[-1], num(len(issues_of_year(years[-1])))), "U1")
    out += [blank(), rainbow(), line(0, HEAD, " RECORDS")]
    rec = []
    best = f.ranked(f.prods)[0]
    rec.append(("Highest score", "%s by %s, %d points (%s)" % (best["title"], best["group"], best["points"],
                                                            short_month(best["issue"]))))
    most_votes = max(f.prods, key=lambda p: (p["votes"], -p["issue"]))
    rec.append(("Most sheets", "%s by %s, named on %d sheets" % (most_votes["title"], most_votes["group"],
                                                               most_votes["votes"])))
    gm = max(((g, m, sum(p["points"] for p in f.releases(g, m))) for g in f.groups for m in range(1, f.issue + 1)),
             key=lambda x: (x[2], -x[1]))
    rec.append(("Best group month", "%s, %d points in %s" % (gm[0], gm[2], month_name(gm[1]))))
    busy = max(((g, m, len(f.releases(g, m))) for g in f.groups for m in range(1, f.issue + 1)),
               key=lambda x: (x[2], -x[1]))
    rec.append(("Busiest group month", "%s, %s releases in %s" % (busy[0], num(busy[2]), month_name(busy[1]))))
    full = max(range(1, f.issue + 1), key=lambda m: (len(f.month(m)), -m))
    rec.append(("Busiest month", "%s, %d releases" % (month_name(full), len(f.month(full)))))
    streak = {}
    for g in f.groups:
        run = bestrun = 0
        for m in range(1, f.issue + 1):
            run = run + 1 if f.releases(g, m) else 0
            bestrun = max(bestrun, run)
        streak[g] = bestrun
    sg = max(streak, key=lambda g: (streak[g], g))
    rec.append(("Longest run", "%s, a release in %d months in a row" % (sg, streak[sg])))
    crowd = max((p for p in f.w["parties"] if p["name"] != "Xmas09"), key=lambda p: (p["visitors"], -p["issue"]))
    rec.append(("Biggest party", "%s, %d visitors" % (crowd["name"], crowd["visitors"])))
    prolific = max(f.groups, key=lambda g: (len(f.releases(g)), g))
    rec.append(("Most releases", "%s, %d since %s" % (prolific, len(f.releases(prolific)),
                                                        short_month(f.groups[prolific]["founded"]))))
    champ = max(gotm, key=lambda g: (gotm[g], g))
    rec.append(("Most months on top", "%s, Group Of The Month %s times" % (champ, num(gotm[champ]))))
    # A group's debut is its best production of its first charted month; issue 1 counts too.
    debuts = [f.ranked([p for p in f.releases(g) if p["issue"] == f.groups[g]["founded"]])[0]
              for g in f.groups if f.releases(g)]
    debut = max(debuts, key=lambda p: (p["points"], -p["issue"]))
    rec.append(("Best debut", "%s by %s, %d points (%s)" % (debut["title"], debut["group"],
                                                                   debut["points"], short_month(debut["issue"]))))
    for k, v in rec:
        out.append(line(0, "N1", " %-24s" % k, "Q1", v))
    out += [blank(), rainbow()]
    return fit(out, LENGTHS[9], "chapter 9")


# ---------------------------------------------------------------------------------------------


def world_md(f):
    i = f.issue
    year = chart_year(f)
    gm = f.group_points([i])
    gy = f.group_points(issues_of_year(year))
    prods = f.month(i)
    big = f.party_of_month(i)[0]
    at = f.ranked(f.prods)
    xmas = f.ranked([p for p in f.prods if p["party"] == "Xmas09"])
    out = ["# The world of issue 40 (generated by tools/charts/make_charts.py; do not edit)", "",
           "Issue %d covers %s. Issue 1 covered %s. %d voting sheets this month, %d in all." %
           (i, month_name(i), month_name(1), f.sheets[i], sum(f.sheets.values())), "",
           "## This month", "",
           "- Group Of The Month: %s (%d points), then %s (%d), %s (%d)." % (gm[0] + gm[1] + gm[2]),
           "- Number one: \"%s\" by %s, %d points from %d sheets." % (prods[0]["title"], prods[0]["group"],
                                                                   prods[0]["points"], prods[0]["votes"]),
           "- Top five: " + "; ".join("\"%s\" (%s, %d)" % (p["title"], p["group"], p["points"]) for p in prods[:5]) + ".",
           "- Releases: %d from %d groups." % (len(prods), len({p["group"] for p in prods})),
           "- Party Of The Month: %s in %s, %d visitors." % (big["name"], big["place"], big["visitors"]),
           "- Xmas09 game competition (online, %s): %d entries, best \"%s\" by %s (%d points)." % (
               month_name(xmas[0]["issue"]), len(xmas), xmas[0]["title"], xmas[0]["group"], xmas[0]["points"]),
           "", "## The year %d" % year, "",
           "- Group Of The Year: %s (%d points), then %s (%d), %s (%d)." % (gy[0] + gy[1] + gy[2]),
           "- All-time number one: \"%s\" by %s (%s, %d points)." % (at[0]["title"], at[0]["group"],
                                                                    month_name(at[0]["issue"]), at[0]["points"]),
           "", "## Groups (by all-time points)", ""]
    order = sorted(f.groups.values(), key=lambda g: (-sum(p["points"] for p in f.releases(g["name"])), g["name"]))
    for g in order:
        mine = f.releases(g["name"])
        best = f.ranked(mine)[0] if mine else None
        out.append("- %s [%s], %s, since %s: %d releases, %d points; best \"%s\". Crew: %s." % (
            g["name"], g["tag"], g["home"], short_month(g["founded"]), len(mine), sum(p["points"] for p in mine),
            best["title"] if best else "-", ", ".join("%s (%s)" % (m["handle"], m["role"]) for m in g["members"])))
    out += ["", "## The magazine (the prose chapters use these names)", "",
            "- Desk: Sedgewyn (editor), Brisca (chart keeper, first tally), Kalvik (second counter, since "
            "issue 12), Ottavel (letters), Fjellmo (layout, chapter logos, intro lettering), Wrenna "
            "(proofreading, Help), Pellow (interviews), Quistrel (voting server).",
            "- Program: code by HALVERGOST, SID replay routine by QUENDARILLOX; skins by Tamsk (Grunge) "
            "and Iridell (Carbon); text font and pointer by Ninefold.",
            "- Music: the twelve SID tunes and four modules named in content/credits.h.",
            "- Voting: sheets close on the 7th of the next month, 24:00 Vessmark time; %s had %d valid "
            "sheets, and the desk set aside 11 more (9 named a production twice, 2 from one address)." %
            (month_name(i), f.sheets[i]),
            "- Readers with letters in issue 40: Pendrake (Oxlund), Wexter (Vashtrel Collective), "
            "Moth-in-a-Jar (Pellbridge), Brackwater (Tollvik), Sennet (Brenmouth).",
            "- ISO (instrument and sample offerings) and DOX (tutorials, tool manuals): proposed chart "
            "types, not counted yet.", ""]
    return "\n".join(out)


def main():
    out_root, world = ROOT, WORLD
    args = sys.argv[1:]
    while len(args) >= 2 and args[0] in ("--out", "--world"):
        if args[0] == "--out":
            out_root = args[1]
        else:
            world = args[1]
        args = args[2:]
    if args:
        print("usage: make_charts.py [--out DIR] [--world FILE]")
        return 2
    text_dir = os.path.join(out_root, "content", "data", "text")
    chart_dir = os.path.join(out_root, "content", "data", "charts")
    os.makedirs(text_dir, exist_ok=True)
    os.makedirs(chart_dir, exist_ok=True)
    with open(world, encoding="utf-8") as fh:
        f = Figures(json.load(fh))
    chapters = [None, chapter1, chapter2, chapter3, chapter4, chapter5, chapter6, chapter7, chapter8, chapter9]
    bad = False
    for c in range(1, 10):
        lines = chapters[c](f)
        if len(lines) != LENGTHS[c]:
            print("chapter %d: %d lines, wants %d" % (c, len(lines), LENGTHS[c]))
            bad = True
        with open(os.path.join(text_dir, "chapter%02d.txt" % c), "w", encoding="utf-8") as fh:
            fh.write("\n".join(lines) + "\n")
    with open(os.path.join(chart_dir, "WORLD.md"), "w", encoding="utf-8") as fh:
        fh.write(world_md(f))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
