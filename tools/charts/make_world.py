#!/usr/bin/env python3
"""Seeds the fictional release scene that the charts of issue 40 are counted from.

Writes content/data/charts/world.json. Run once to create the dataset; after that the committed
JSON is the source of truth (edit it, or change this script and re-run it: it is deterministic).
Everything here is invented: groups, handles, places, parties and production titles.

    python3 tools/charts/make_world.py
"""
import json
import os
import random
import re
import sys

import world_names as names

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "content", "data", "charts", "world.json")

ISSUES = 40           # issue 1 covers November 2006, issue 40 February 2010
XMAS09 = 38           # the December 2009 issue
TYPES = ["demo", "intro", "music", "tool", "game", "mag"]

PLACES = ["Vessmark", "Quorra", "Tollvik", "Brenmouth", "Ardenhal", "Lumsk", "Orvaal", "Pellbridge",
          "Harrowmere", "Dunnock", "Skelde", "Vintermo", "Oxlund", "Kessenholm", "Rook Haven"]

# name, tag, home, founded issue, activity (releases per month), quality (vote pull), mag title
GROUPS = [
    ("Ombrelune", "OMB", "Vessmark", 1, 1.45, 1.55, None),
    ("Thornquill", "TQL", "Tollvik", 1, 1.30, 1.35, "Thornquill Courier"),
    ("Kestrava", "KST", "Quorra", 1, 1.20, 1.25, None),
    ("Saltmirror", "SLT", "Brenmouth", 2, 1.10, 1.20, "The Brine Sheet"),
    ("Morrinex", "MRX", "Lumsk", 1, 1.00, 1.10, None),
    ("Lanternfolk", "LTF", "Pellbridge", 3, 1.05, 1.30, None),
    ("Vashtrel Collective", "VSH", "Orvaal", 1, 0.95, 0.95, "Vashtrel Weekly"),
    ("Ilvacrest", "ILV", "Ardenhal", 4, 0.90, 1.05, None),
    ("Drennholt", "DRH", "Harrowmere", 2, 0.85, 0.90, None),
    ("Mistvane", "MSV", "Skelde", 6, 0.95, 1.15, None),
    ("Glimmerhaus", "GLH", "Vintermo", 5, 0.80, 0.85, "Glimmer Notes"),
    ("Quennmar", "QNM", "Oxlund", 3, 0.75, 0.90, None),
    ("Brassfen", "BRF", "Dunnock", 8, 0.80, 1.00, None),
    ("Nocturnelle", "NCT", "Kessenholm", 7, 0.70, 1.05, None),
    ("Dorn & Daughters", "D+D", "Quorra", 10, 0.75, 0.85, None),
    ("Arkenbrae", "ARK", "Tollvik", 9, 0.65, 0.80, None),
    ("The Lampwrights", "TLW", "Rook Haven", 12, 0.70, 0.95, None),
    ("The Tessellators", "TSX", "Vessmark", 11, 0.60, 0.75, None),
    ("Three Left Feet", "3LF", "Lumsk", 14, 0.65, 0.90, None),
    ("Fourth Floor", "4FL", "Brenmouth", 13, 0.55, 0.70, None),
    ("P.A.S.T.E.", "PST", "Skelde", 16, 0.60, 0.85, None),
    ("Bad Pennies", "BPN", "Orvaal", 18, 0.55, 0.80, None),
    ("Shalecourt", "SHC", "Ardenhal", 20, 0.50, 0.70, None),
    ("Pyrrhavon", "PYR", "Pellbridge", 22, 0.55, 0.90, None),
    ("Late Bus", "LBS", "Harrowmere", 24, 0.50, 0.75, None),
    ("Gossamer Drift", "GSD", "Kessenholm", 26, 0.55, 0.95, None),
]

ROLES = ["code", "code", "graphics", "graphics", "music", "music", "text", "organising"]

# Handles the prose chapters know: a reader who writes in as a member of his group.
PINNED_HANDLES = {"Vashtrel Collective": ("Wexter", "text")}

TOOL_WORDS = ["Editor", "Packer", "Studio", "Kit", "Lab", "Workshop", "Tracker", "Converter"]
SEQUELS = [" 2", " II", " Again", " Returns", " Revisited", " Redux", " Deluxe", " Forever"]
TOOL_VERSIONS = [" 2", " 2.0", " 1.5", " Pro"]
ROMAN = ["II", "III", "IV", "V", "VI", "VII"]
SHAPES = {
    "demo": [("one", 26), ("foreign", 10), ("acronym", 5), ("pun", 10), ("sequel", 7), ("phrase", 42)],
    "intro": [("one", 30), ("foreign", 10), ("acronym", 8), ("pun", 10), ("sequel", 7), ("phrase", 35)],
    "game": [("game", 45), ("pun", 15), ("one", 15), ("acronym", 8), ("sequel", 12), ("phrase", 5)],
    "music": [("music", 45), ("foreign", 18), ("one", 12), ("pun", 12), ("sequel", 8), ("phrase", 5)],
    "tool": [("tool", 70), ("toolword", 10), ("sequel", 20)],
}
# A content word may turn up in this many titles at most, so the vocabulary never shows.
WORD_USES = 3


# Titles the desk renamed after reading the draw: they read as made by a recipe.
RENAMED = {
    "Lullabies for Rusts": "Rust Belt Lullabies",
    "Music for Siroccos": "Music for Hot Winds",
    "Attack of the Umbers": "Umber Invaders",
    "Attack of the Marrows": "Revenge of the Marrows",
    "Satellitefall": "Falling Satellite",
    "Aurinko 2": "Aurinko Nights",
    "Operation Hymn": "Hymn Hunters",
    "Tiny Gatehouse Rescue": "Gatehouse Getaway",
    "Fade to Grey Code": "Grey Code Goodbye",
}


def words_of(title):
    return re.findall(r"[^\W\d_]+|\d+", title.lower())


class Titles:
    """Hands out production titles: whole titles from the pools, or a phrase shape filled from
    the word lists, never the same title twice and never a word twice within one title."""

    def __init__(self, rng):
        self.rng = rng
        self.pools = {}
        for key, block in (("one", names.ONE), ("foreign", names.FOREIGN), ("acronym", names.ACRONYMS),
                           ("pun", names.PUNS), ("tool", names.TOOL_NAMES)):
            pool = names.split(block)
            rng.shuffle(pool)
            self.pools[key] = pool
        self.adj = names.split(names.ADJ)
        self.noun = names.split(names.NOUN)
        self.used = set()
        self.word_uses = {}
        self.shape_uses = {}
        self.earlier = {}  # (group, type) -> earlier titles, for sequels

    def _fits(self, t):
        w = [x for x in words_of(t) if len(x) > 3]
        return (t not in self.used and len(t) <= 22 and len(set(words_of(t))) == len(words_of(t))
                and all(self.word_uses.get(x, 0) < WORD_USES for x in w))

    def _take(self, t, group):
        self.used.add(t)
        for x in words_of(t):
            if len(x) > 3:
                self.word_uses[x] = self.word_uses.get(x, 0) + 1
        self.earlier.setdefault(group, []).append(t)
        return t

    def _phrase(self, table):
        shapes = [(s, n) for s, n in table if self.shape_uses.get(s, 0) < n]
        if not shapes:
            return None, None
        shape = self.rng.choice(shapes)[0]
        single = [n for n in self.noun if " " not in n]
        plural = [n for n in single if not re.search(r"(s|x|sh|ch)$", n)]
        fill = {"N": self.rng.choice(plural if "{N}s" in shape else single if "{N}fall" in shape else self.noun),
                "A": self.rng.choice(self.adj),
                "P": self.rng.choice(PLACES), "R": self.rng.choice(ROMAN)}
        return shape, shape.format(**fill)

    def title(self, kind, group):
        for _ in range(400):
            shape = self.rng.choices([s for s, _ in SHAPES[kind]], [w for _, w in SHAPES[kind]])[0]
            t, used_shape = None, None
            if shape in self.pools:
                # A pooled title that does not fit now never will: it leaves the pool either way.
                t = self.pools[shape].pop() if self.pools[shape] else None
            elif shape == "sequel":
                # A follow-up to one of the group's own earlier titles of the same type.
                ends = TOOL_VERSIONS if kind == "tool" else SEQUELS
                older = [x for x in self.earlier.get((group, kind), []) if not any(x.endswith(s) for s in ends)]
                if older:
                    t = self.rng.choice(older) + self.rng.choice(ends)
            elif shape == "toolword":
                t = self.rng.choice([n for n in self.noun if " " not in n]) + " " + self.rng.choice(TOOL_WORDS)
            else:
                table = {"phrase": names.PHRASES, "game": names.GAME_PHRASES, "music": names.MUSIC_PHRASES}[shape]
                used_shape, t = self._phrase(table)
            if t is None or not self._fits(t):
                continue
            if used_shape:
                self.shape_uses[used_shape] = self.shape_uses.get(used_shape, 0) + 1
            return self._take(t, (group, kind))
        # The pools are spent: an adjective and a noun, which the word limit still keeps varied.
        for _ in range(400):
            t = self.rng.choice(self.adj) + " " + self.rng.choice(self.noun)
            if self._fits(t):
                return self._take(t, (group, kind))
        raise SystemExit("ran out of titles for a %s (%s, %d used)" % (kind, {k: len(v) for k, v in self.pools.items()}, len(self.used)))


def crowd(issue, visitors):
    """Parties grow with the scene: from about 0.6 of the drawn number in issue 1 to 1.6 in issue 40."""
    return int(round(visitors * (0.6 + (issue - 1) / 39.0)))


def parties(rng):
    """Two to three gatherings a month; the December ones are the season's big events."""
    names = [("Tollvik Icebreak", "Tollvik", 12), ("Kessenholm Lights", "Kessenholm", 12),
             ("Brenmouth Tide", "Brenmouth", 6), ("Quorra Drill Hall", "Quorra", 3),
             ("Vessmark Spring Fair", "Vessmark", 4), ("Lumsk Basement Session", "Lumsk", None),
             ("Orvaal Harbour Meet", "Orvaal", 8), ("Skelde Longnight", "Skelde", 11),
             ("Pellbridge Summer Camp", "Pellbridge", 7), ("Ardenhal Forge", "Ardenhal", 10),
             ("Harrowmere Weekender", "Harrowmere", 5), ("Vintermo Cabin Party", "Vintermo", 2)]
    out = []
    for issue in range(1, ISSUES + 1):
        month = (10 + issue - 1) % 12 + 1  # issue 1 is November
        year = 2006 + (10 + issue - 1) // 12
        for name, place, m in names:
            if m == month:
                out.append({"name": "%s %d" % (name, year), "place": place, "issue": issue,
                            "visitors": crowd(issue, rng.randint(140, 260) if m == 12 else rng.randint(60, 190))})
        if issue % 2 == 0:
            out.append({"name": "Lumsk Basement Session %d" % (issue // 2), "place": "Lumsk",
                        "issue": issue, "visitors": crowd(issue, rng.randint(25, 60))})
    # The ninth winter game competition ran online through December 2009.
    out.append({"name": "Xmas09", "place": "online", "issue": XMAS09, "visitors": 0})
    return out


# How participation moves through the year: summer holidays empty the letterbox, the December
# parties fill it.
SEASON = {1: 1.04, 2: 1.0, 3: 0.99, 4: 1.01, 5: 0.97, 6: 0.91, 7: 0.82, 8: 0.86, 9: 0.98, 10: 1.0,
          11: 1.02, 12: 1.16}
# How many productions a sheet names, one to five places filled, in parts of a hundred.
PLACES_FILLED = [16, 33, 28, 13, 10]
FEBRUARY_2010_SHEETS = 407  # the count the desk reported for this issue


def calendar_month(issue):
    return (10 + issue - 1) % 12 + 1  # issue 1 is November


def sheet_count(rng, issue):
    """Voting sheets received for an issue: steady growth, the seasons, and some wobble."""
    if issue == ISSUES:
        return FEBRUARY_2010_SHEETS
    base = 95 + 8.0 * (issue - 1)
    return int(round(base * SEASON[calendar_month(issue)] * rng.uniform(0.97, 1.03)))


def count_sheets(rng, month_prods, sheets):
    """Fills in the month's sheets one by one: each names one to five productions, the more
    talked-about ones more often and higher up, worth 5, 4, 3, 2 and 1 points."""
    filled = [0] * 5
    n = len(month_prods)
    for _ in range(sheets):
        # Nobody ranks more than about a third of a thin month, but two releases can both be named.
        k = min(max(min(n, 2), n // 3), rng.choices(range(1, 6), PLACES_FILLED)[0])
        # Weighted choice without replacement, in order of preference.
        keys = sorted(range(n), key=lambda j: -(rng.random() ** (1.0 / month_prods[j]["hype"])))
        for place, j in enumerate(keys[:k]):
            month_prods[j]["votes"] += 1
            month_prods[j]["points"] += 5 - place
        filled[k - 1] += 1
    return filled


def make_groups(rng):
    pool = [h for h in names.split(names.HANDLES)]
    rng.shuffle(pool)
    groups = []
    for name, tag, home, founded, act, qual, mag in GROUPS:
        n = rng.randint(4, 8)
        # Every group has a coder, a graphician and a musician; the rest varies.
        rest = ROLES[3:] + ROLES[:3]
        rng.shuffle(rest)
        roles = ["code", "graphics", "music"] + rest
        members = [{"handle": pool.pop(), "role": roles[i]} for i in range(n)]
        if name in PINNED_HANDLES:
            handle, role = PINNED_HANDLES[name]
            slot = next((m for m in members if m["role"] == role), members[-1])
            slot["handle"], slot["role"] = handle, role
        groups.append({"name": name, "tag": tag, "home": home, "founded": founded,
                       "activity": act, "quality": qual, "mag": mag, "members": members})
    return groups


def build(seed):
    rng = random.Random(seed)
    titles = Titles(random.Random(seed * 7 + 1))
    groups = make_groups(rng)
    party_list = parties(rng)
    by_issue = {}
    for p in party_list:
        by_issue.setdefault(p["issue"], []).append(p)

    prods = []
    mag_count = {}
    sheets = {}
    places = {}
    for issue in range(1, ISSUES + 1):
        season = 1.35 if calendar_month(issue) == 12 else 1.0  # December is party season
        sheets[issue] = sheet_count(rng, issue)
        month_prods = []
        for g in groups:
            if issue < g["founded"]:
                continue
            expect = g["activity"] * season * (0.7 if issue - g["founded"] < 2 else 1.0)
            n = 0
            while rng.random() < expect / (n + 1.6):
                n += 1
            if g["mag"] and rng.random() < 0.8:
                mag_count[g["name"]] = mag_count.get(g["name"], 0) + 1
                month_prods.append((g, "mag", "%s #%d" % (g["mag"], mag_count[g["name"]])))
            for _ in range(n):
                kind = rng.choices(["demo", "intro", "music", "tool", "game"], [34, 30, 18, 8, 10])[0]
                month_prods.append((g, kind, None))
        if issue == XMAS09:
            # Small groups sent a game to the Xmas09 competition.
            for g in rng.sample([g for g in groups if g["quality"] < 1.0], 8):
                month_prods.append((g, "game", None))
        month = []
        for g, kind, t in month_prods:
            if t is None:
                t = titles.title(kind, g["name"])
            pull = g["quality"] * {"demo": 1.25, "intro": 1.0, "music": 0.8, "tool": 0.55,
                                   "game": 0.7, "mag": 0.6}[kind]
            if kind == "game" and issue == XMAS09:
                pull *= 0.55  # the thin Xmas09 field
            party = None
            if kind == "game" and issue == XMAS09:
                party = "Xmas09"
            elif by_issue.get(issue) and kind in ("demo", "intro", "music", "game") and rng.random() < 0.55:
                cands = [p for p in by_issue[issue] if p["name"] != "Xmas09"]
                if cands:
                    party = rng.choice(cands)["name"]
                    pull *= 1.15  # a party showing gets talked about
            credits = {}
            for role in ("code", "graphics", "music"):
                ms = [m["handle"] for m in g["members"] if m["role"] == role]
                if ms:
                    credits[role] = rng.choice(ms)
            month.append({"title": t, "group": g["name"], "type": kind, "issue": issue, "party": party,
                          "votes": 0, "points": 0, "credits": credits,
                          "hype": pull * rng.gammavariate(3.0, 0.7)})
        places[issue] = count_sheets(rng, month, sheets[issue])
        for p in month:
            del p["hype"]
            p["title"] = RENAMED.get(p["title"], p["title"])
            # Nobody named it, so it was never charted.
            if p["votes"]:
                prods.append(p)

    for g in groups:
        del g["activity"], g["quality"]
    return {"magazine": "The Varnholtquillmere", "issue": ISSUES, "first_month": "2006-11", "seed": seed,
            "types": TYPES, "sheets": {str(i): sheets[i] for i in sheets},
            "places_filled": {str(i): places[i] for i in places},
            "groups": groups, "parties": party_list, "productions": prods}


def group_order(prods):
    """Groups best first by points, then best production, then number of productions."""
    pts, best, count = {}, {}, {}
    for p in prods:
        g = p["group"]
        pts[g] = pts.get(g, 0) + p["points"]
        best[g] = max(best.get(g, 0), p["points"])
        count[g] = count.get(g, 0) + 1
    return sorted(((pts[g], best[g], count[g], g) for g in pts), reverse=True)


def plausible(world):
    """A month worth a chart: a full top twenty, a contested group race, a real Xmas09 field,
    and no group race anywhere that the tie rules could not settle."""
    prods = world["productions"]
    now = [p for p in prods if p["issue"] == ISSUES]
    race = group_order(now)
    xmas = [p for p in prods if p["party"] == "Xmas09"]
    if not (len(now) >= 24 and len(race) >= 2 and race[0][0] < 1.3 * race[1][0] and len(xmas) >= 6):
        return False
    spans = [[i] for i in range(1, ISSUES + 1)] + [[i for i in range(1, ISSUES + 1) if 2006 + (10 + i - 1) // 12 == y]
                                                   for y in (2007, 2008, 2009)]
    for span in spans:
        r = group_order([p for p in prods if p["issue"] in span])
        if len(r) > 1 and r[0][:3] == r[1][:3]:
            return False
    return True


def main():
    seed = 4040
    while True:
        world = build(seed)
        if plausible(world):
            break
        seed += 1
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(world, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote %s (seed %d): %d groups, %d productions" % (OUT, seed, len(world["groups"]),
                                                           len(world["productions"])))


if __name__ == "__main__":
    sys.exit(main())
