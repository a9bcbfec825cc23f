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
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "content", "data", "charts", "world.json")

ISSUES = 40           # issue 1 covers November 2006, issue 40 February 2010
XMAS09 = 38           # the December 2009 issue
TYPES = ["demo", "intro", "music", "tool", "game", "mag"]

PLACES = ["Vessmark", "Quorra", "Tollvik", "Brenmouth", "Ardenhal", "Lumsk", "Orvaal", "Pellbridge",
          "Harrowmere", "Dunmarrow", "Skelde", "Vintermo", "Oxlund", "Kessenholm", "Rook Haven"]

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
    ("Brassfen", "BRF", "Dunmarrow", 8, 0.80, 1.00, None),
    ("Nocturnelle", "NCT", "Kessenholm", 7, 0.70, 1.05, None),
    ("Velkasso", "VLK", "Quorra", 10, 0.75, 0.85, None),
    ("Arkenbrae", "ARK", "Tollvik", 9, 0.65, 0.80, None),
    ("Orrowmark", "ORM", "Rook Haven", 12, 0.70, 0.95, None),
    ("Tessellune", "TSL", "Vessmark", 11, 0.60, 0.75, None),
    ("Cindergloam", "CDG", "Lumsk", 14, 0.65, 0.90, None),
    ("Ferrowdale", "FRD", "Brenmouth", 13, 0.55, 0.70, None),
    ("Umbracoil", "UMB", "Skelde", 16, 0.60, 0.85, None),
    ("Korvaline", "KVL", "Orvaal", 18, 0.55, 0.80, None),
    ("Shalecourt", "SHC", "Ardenhal", 20, 0.50, 0.70, None),
    ("Pyrrhavon", "PYR", "Pellbridge", 22, 0.55, 0.90, None),
    ("Emberlyn", "EMB", "Harrowmere", 24, 0.50, 0.75, None),
    ("Gossamer Drift", "GSD", "Kessenholm", 26, 0.55, 0.95, None),
]

ROLES = ["code", "code", "graphics", "graphics", "music", "music", "text", "organising"]

SYL_A = ["Kor", "Thes", "Van", "El", "Osk", "Jas", "Mur", "Pin", "Rhos", "Sab", "Tav", "Ulm", "Wex",
         "Yar", "Zep", "Ald", "Brek", "Drav", "Esm", "Fen", "Gor", "Jor", "Kel", "Nett", "Orr", "Quin",
         "Sorr", "Tor", "Ves", "Wyn", "Hal", "Ilm", "Lurk", "Mab", "Nix", "Plov", "Rask", "Skel", "Trev",
         "Ux", "Vor", "Bax", "Cren", "Dol", "Frim", "Grel", "Hask", "Jint", "Kell", "Lom"]
SYL_B = ["vel", "sik", "drix", "lowyn", "avar", "kel", "row", "dle", "wen", "thorn", "vik", "sey",
         "ley", "rin", "pa", "moss", "ken", "ik", "erune", "nick", "rin", "vane", "lam", "brand", "ix",
         "st", "ow", "mund", "ra", "ter", "quist", "by", "o", "ette", "ard", "nor", "ius", "wick",
         "dane", "ith", "sk", "bel", "oth", "ash", "ulf", "mer", "ev", "an", "ock"]

ADJ = ["Slow", "Quiet", "Burnt", "Hollow", "Paper", "Glass", "Northern", "Sunken", "Folded", "Patient",
       "Crooked", "Lamplit", "Brackish", "Woven", "Tidal", "Rusted", "Amber", "Copper", "Pale", "Salted",
       "Lantern", "Winter", "Second", "Unlit", "Borrowed", "Bright", "Narrow", "Tangled", "Open", "Low"]
NOUN = ["Brine", "Cinder", "Harrow", "Quartz", "Marrow", "Tallow", "Fathom", "Gimbal", "Sextant",
        "Ledger", "Filament", "Orrery", "Tessera", "Murmur", "Kiln", "Sorrel", "Bramble", "Wicker",
        "Tinder", "Loom", "Spindle", "Cairn", "Lattice", "Vesper", "Halyard", "Pewter", "Shoal",
        "Thistle", "Gantry", "Lodestar", "Parallax", "Rivet", "Solder", "Tangent", "Umber", "Verdigris",
        "Whorl", "Breakwater", "Ferry", "Weathervane", "Bellows", "Chimney", "Orchard", "Lighthouse",
        "Causeway", "Flywheel", "Signal", "Ember", "Moth", "Heron"]
TOOLS = ["Packer", "Tracker", "Sprite Kit", "Font Forge", "Linker", "Map Editor", "Sample Lab",
         "Palette Mixer", "Disk Builder", "Music Editor"]


def handle(rng, used):
    while True:
        h = rng.choice(SYL_A) + rng.choice(SYL_B)
        tripled = any(a.lower() == b.lower() == c.lower() for a, b, c in zip(h, h[1:], h[2:]))
        if len(h) >= 4 and h not in used and not tripled:
            used.add(h)
            return h


def title(rng, used, kind, group):
    for _ in range(200):
        p = rng.random()
        if kind == "tool":
            t = rng.choice(NOUN) + " " + rng.choice(TOOLS)
        elif kind == "music":
            t = rng.choice([rng.choice(ADJ) + " Tones", rng.choice(NOUN) + " Sessions",
                            "Songs from " + rng.choice(PLACES), rng.choice(ADJ) + " " + rng.choice(NOUN) + " Tapes"])
        elif p < 0.40:
            t = rng.choice(ADJ) + " " + rng.choice(NOUN)
        elif p < 0.60:
            t = "The " + rng.choice(NOUN) + " of " + rng.choice(PLACES)
        elif p < 0.78:
            t = rng.choice(PLACES) + " " + rng.choice(NOUN)
        elif p < 0.90:
            t = rng.choice(NOUN) + " & " + rng.choice(NOUN)
        else:
            noun, tail = rng.choice(NOUN), rng.choice(["light", "fall", "work", "song"])
            # Long nouns read better with the tail as a word of its own.
            t = noun + tail if len(noun) <= 6 else noun + " " + tail.capitalize()
        if t not in used and len(t) <= 22:
            used.add(t)
            return t
    raise SystemExit("ran out of titles")


def parties(rng):
    """Two to three gatherings a month; the December ones are the season's big events."""
    names = [("Tollvik Winter Gathering", "Tollvik", 12), ("Kessenholm Lights", "Kessenholm", 12),
             ("Brenmouth Tide", "Brenmouth", 6), ("Quorra Assembly Hall", "Quorra", 3),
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
                            "visitors": rng.randint(140, 260) if m == 12 else rng.randint(60, 190)})
        if issue % 2 == 0:
            out.append({"name": "Lumsk Basement Session %d" % (issue // 2), "place": "Lumsk",
                        "issue": issue, "visitors": rng.randint(25, 60)})
    # The ninth winter game competition ran online through December 2009.
    out.append({"name": "Xmas09", "place": "online", "issue": XMAS09, "visitors": 0})
    return out


def sheet_count(issue):
    """Voting sheets received for an issue: slow growth with some wobble."""
    return 180 + issue * 6 + (issue * 37) % 29 - 14


def build(seed):
    rng = random.Random(seed)
    used_h, used_t = set(), set()
    groups = []
    for name, tag, home, founded, act, qual, mag in GROUPS:
        members = []
        n = rng.randint(4, 8)
        # Every group has a coder, a graphician and a musician; the rest varies.
        rest = ROLES[3:] + ROLES[:3]
        rng.shuffle(rest)
        roles = ["code", "graphics", "music"] + rest
        for i in range(n):
            members.append({"handle": handle(rng, used_h), "role": roles[i]})
        groups.append({"name": name, "tag": tag, "home": home, "founded": founded,
                       "activity": act, "quality": qual, "mag": mag, "members": members})

    party_list = parties(rng)
    by_issue = {}
    for p in party_list:
        by_issue.setdefault(p["issue"], []).append(p)

    prods = []
    mag_count = {}
    for issue in range(1, ISSUES + 1):
        season = 1.35 if issue % 12 == 2 else 1.0  # December is party season
        sheets = sheet_count(issue)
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
            # Five small groups sent a game to the Xmas09 competition.
            for g in rng.sample([g for g in groups if g["quality"] < 1.0], 5):
                month_prods.append((g, "game", None))
        for g, kind, t in month_prods:
            if t is None:
                t = title(rng, used_t, kind, g)
            pull = g["quality"] * {"demo": 1.25, "intro": 1.0, "music": 0.8, "tool": 0.55,
                                   "game": 0.7, "mag": 0.6}[kind]
            if kind == "game" and issue == XMAS09:
                pull *= 0.55  # the thin Xmas09 field
            votes = max(1, int(rng.gammavariate(2.2, 14) * pull))
            votes = min(votes, sheets - 5)
            points = votes * 3 + int(rng.random() * votes * 2)
            party = None
            if kind == "game" and issue == XMAS09:
                party = "Xmas09"
            elif by_issue.get(issue) and kind in ("demo", "intro", "music", "game") and rng.random() < 0.55:
                cands = [p for p in by_issue[issue] if p["name"] != "Xmas09"]
                if cands:
                    party = rng.choice(cands)["name"]
            credits = {}
            for role in ("code", "graphics", "music"):
                ms = [m["handle"] for m in g["members"] if m["role"] == role]
                if ms:
                    credits[role] = rng.choice(ms)
            prods.append({"title": t, "group": g["name"], "type": kind, "issue": issue,
                          "party": party, "votes": votes, "points": points, "credits": credits})
    sheets = {str(i): sheet_count(i) for i in range(1, ISSUES + 1)}

    for g in groups:
        del g["activity"], g["quality"]
    return {"magazine": "The Varnholtquillmere", "issue": ISSUES, "first_month": "2006-11", "seed": seed,
            "types": TYPES, "sheets": sheets, "groups": groups, "parties": party_list,
            "productions": prods}


def plausible(world):
    """A month worth a chart: a full top twenty, a contested group race, a real Xmas09 field."""
    prods = world["productions"]
    now = [p for p in prods if p["issue"] == ISSUES]
    pts = {}
    for p in now:
        pts[p["group"]] = pts.get(p["group"], 0) + p["points"]
    race = sorted(pts.values(), reverse=True)
    xmas = [p for p in prods if p["party"] == "Xmas09"]
    return len(now) >= 24 and len(race) >= 2 and race[0] < 1.3 * race[1] and len(xmas) >= 5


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
