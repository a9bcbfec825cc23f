#!/usr/bin/env python3
"""Renames groups, handles, places, parties and titles across the dataset and the prose.

    python3 tools/charts/rename_world.py

Applies the tables below to content/data/charts/world.json, to the name stock the dataset was
seeded from, and to the hand-written chapters and figures.tsv, matching whole words only. Running
it twice changes nothing, since the old names are gone. The music chapter is left alone: its tune
titles belong to the music files. Re-run make_charts.py afterwards for chapters 1 to 9.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WORLD = os.path.join(ROOT, "content", "data", "charts", "world.json")
TEXT = os.path.join(ROOT, "content", "data", "text")
PROSE = [10, 11, 12, 13, 14, 16, 17, 18, 19, 20]

# name: (new name, new tag)
GROUPS = {
    "Orrowmark": ("The Lampwrights", "TLW"),
    "Ferrowdale": ("Fourth Floor", "4FL"),
    "Umbracoil": ("P.A.S.T.E.", "PST"),
    "Korvaline": ("Bad Pennies", "BPN"),
    "Cindergloam": ("Three Left Feet", "3LF"),
    "Velkasso": ("Dorn & Daughters", "D+D"),
    "Tessellune": ("The Tessellators", "TSX"),
    "Emberlyn": ("Late Bus", "LBS"),
}

# Handles: near-doubles inside one crew, names too close to real people or brands, and enough
# changes that the scene reads as typed by many hands (tags, digits, initials, odd capitals).
HANDLES = {
    "Brumby": "brumb", "Snickett": "Nib 9", "Pookah": "pOoka", "Skerrick": "SKR", "Sorrowby": "Quillet",
    "Yarrowkin": "YK", "Mudlark": "Mud 4", "Ladderback": "Ladd", "Dusklark": "duskie",
    "Keelhaul": "Keel", "Stoat": "sTOAT", "Grayling": "grayl", "Nettlecap": "Nettle",
    "Hootenanny": "Hoot", "Zeppole": "Z.P.", "Samphire": "Samph", "Periwig": "Peri 2", "Nimbo": "Nb7",
    "Marlinspike": "Marl", "Dalliver": "Dally K", "Riffraff": "Raff", "Hedgepig": "hedge",
    "Tiddler": "Tid64", "Gribble": "Okra", "Toadflax": "Toad", "Cuddlefish": "Cuds",
    "Tattersall": "Tatt", "Scumble": "Smudger", "Yeoman": "Yomp", "Hexley": "HX", "Clamber": "Clam",
    "Meddle": "Medd", "Dimmock": "Dimm", "Carrowby": "Carbo", "Krumble": "KRM", "Moonwort": "moonw0rt",
    "Tinkerbee": "Tinka", "Bexter": "Pilchard", "Noddy Brim": "Nod", "Otterpop": "Otto P.",
    "Rumbelow": "Rumbo", "Jobbly": "JoBBo", "Glint": "gLiNT", "Burrowcat": "Burrcat",
    "Kerrow Jo": "K.J.", "Abbot Nine": "Abbot 9", "Rackwell J": "R.J. Rackwell", "Capstan": "Cap 11",
    "Quaver": "Crotchet",
}

PLACES = {"Dunmarrow": "Dunnock"}

# Party series, renamed in every year's name.
PARTIES = {"Quorra Assembly Hall": "Quorra Drill Hall", "Tollvik Winter Gathering": "Tollvik Icebreak"}

TITLES = {
    # Words sold as untranslatable, a run that read as one writer's list.
    "Lagom": "Halfway Fine", "Hygge": "Pocketful", "Gezellig": "Sofa Kingdom", "Komorebi": "Leafshade",
    "Tsundoku": "Unread Pile", "Meraki": "By Hand", "Fernweh": "Away Fever",
    # Too close to things on sale.
    "Chunky Monkey Pixels": "Chunky Pixel Soup", "Echo Studio": "Reverb Shed", "Echo Studio 2": "Reverb Shed 2",
    # February read as one recipe, adjective and noun.
    "Borrowed Monsoon": "Forty Days", "Winter Lynx": "Snowcat", "Western Hail": "Hagel",
    "Forgotten Tramline": "Line 9", "Idle Larder": "Pantry Raid", "Stray Fathom": "Deep End",
    "Lamplit Spectrum": "ROYGBIV", "Hungry Monsoon": "Gulp", "Last Circuit": "0xFF", "Gallery Run": "Gallery Heist",
}


def word_pattern(old):
    return re.compile(r"(?<![\w-])" + re.escape(old) + r"(?![\w-])")


def rename_text(s, table):
    # Longest names first, so "Echo Studio 2" goes before "Echo Studio".
    for old in sorted(table, key=len, reverse=True):
        s = word_pattern(old).sub(table[old], s)
    return s


def everything():
    t = {}
    t.update({k: v[0] for k, v in GROUPS.items()})
    t.update(HANDLES)
    t.update(PLACES)
    t.update(PARTIES)
    t.update(TITLES)
    return t


def rename_world(w):
    party_of = lambda name: rename_text(name, PARTIES)  # noqa: E731
    for g in w["groups"]:
        if g["name"] in GROUPS:
            g["name"], g["tag"] = GROUPS[g["name"]]
        g["home"] = PLACES.get(g["home"], g["home"])
        for m in g["members"]:
            m["handle"] = HANDLES.get(m["handle"], m["handle"])
    for p in w["parties"]:
        p["name"] = party_of(p["name"])
        p["place"] = PLACES.get(p["place"], p["place"])
    for p in w["productions"]:
        p["title"] = TITLES.get(p["title"], p["title"])
        p["group"] = GROUPS.get(p["group"], (p["group"],))[0]
        if p["party"]:
            p["party"] = party_of(p["party"])
        p["credits"] = {k: HANDLES.get(v, v) for k, v in p["credits"].items()}


def main():
    with open(WORLD, encoding="utf-8") as fh:
        w = json.load(fh)
    rename_world(w)
    with open(WORLD, "w", encoding="utf-8") as fh:
        json.dump(w, fh, indent=1, ensure_ascii=False)
        fh.write("\n")
    table = everything()
    files = [os.path.join(TEXT, "chapter%02d.txt" % c) for c in PROSE] + [os.path.join(TEXT, "figures.tsv")]
    files += [os.path.join(HERE, "world_names.py"), os.path.join(HERE, "make_world.py")]
    for path in files:
        with open(path, encoding="utf-8") as fh:
            s = fh.read()
        t = rename_text(s, table)
        if t != s:
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
