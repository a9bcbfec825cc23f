#!/usr/bin/python3
"""Checks the built modules' instruments: every sample's loop join and onset, samples that two
modules share, and how far the kick and the bass share a band.

    tools/xm/check.py content/data/xm/module*.xm
"""
import hashlib
import struct
import sys

import numpy as np


def read_xm(path):
    b = open(path, "rb").read()
    header_size = struct.unpack_from("<I", b, 60)[0]
    orders, restart, channels, patterns, instruments, flags, tempo, bpm = struct.unpack_from("<8H", b, 64)
    order_table = list(b[80:80 + orders])
    p = 60 + header_size
    cells = []  # per pattern: rows x channels of (note, instrument, volume, effect, param)
    for _ in range(patterns):
        length, _, rows, packed = struct.unpack_from("<IBHH", b, p)
        p += length
        data, q, grid = b[p:p + packed], 0, []
        for _r in range(rows if packed else 0):
            row = []
            for _c in range(channels):
                f = data[q]
                if f & 0x80:
                    q += 1
                    vals = []
                    for bit in range(5):
                        if f & (1 << bit):
                            vals.append(data[q])
                            q += 1
                        else:
                            vals.append(0)
                else:
                    vals = list(data[q:q + 5])
                    q += 5
                row.append(tuple(vals))
            grid.append(row)
        cells.append(grid)
        p += packed
    ins = []
    for _ in range(instruments):
        size = struct.unpack_from("<I", b, p)[0]
        name = b[p + 4:p + 26].split(b"\0")[0].decode("latin-1")
        count = struct.unpack_from("<H", b, p + 27)[0]
        entry = {"name": name, "samples": []}
        if count:
            keymap = list(b[p + 33:p + 33 + 96])
            entry["keymap"] = keymap
        p += size
        heads = []
        for _s in range(count):
            length, ls, ll, vol, fine, typ, pan, rel = struct.unpack_from("<IIIBbBBb", b, p)
            heads.append((length, ls, ll, vol, fine, typ, pan, rel, b[p + 18:p + 40].split(b"\0")[0].decode("latin-1")))
            p += 40
        for (length, ls, ll, vol, fine, typ, pan, rel, sname) in heads:
            raw = b[p:p + length]
            p += length
            if typ & 0x10:
                d = np.cumsum(np.frombuffer(raw, "<i2").astype(np.int64)).astype(np.int16).astype(np.float64) / 32768
                ls //= 2
                ll //= 2
            else:
                d = np.cumsum(np.frombuffer(raw, "i1").astype(np.int64)).astype(np.int8).astype(np.float64) / 128
            entry["samples"].append({"name": sname, "data": d, "loop": (ls, ll) if typ & 3 else None, "raw": raw,
                                     "volume": vol, "pan": pan, "relative": rel, "finetune": fine})
        ins.append(entry)
    return {"tempo": tempo, "bpm": bpm, "channels": channels, "orders": order_table, "patterns": cells,
            "instruments": ins, "flags": flags, "restart": restart}


def loop_join(d, ls, ll):
    """The step across the join against the steps inside the loop (1 or below: no click)."""
    loop = d[ls:ls + ll]
    if len(loop) < 4:
        return 0.0
    second = np.abs(np.diff(loop, 2))
    wrap = np.abs(loop[0] - 2 * loop[-1] + loop[-2]) + np.abs(loop[1] - 2 * loop[0] + loop[-1])
    return float(wrap / 2 / (np.percentile(second, 99.5) + 1e-6))


def played_hz(sample, note):
    return 8363 * 2 ** ((note - 49 + sample["relative"] + sample["finetune"] / 128) / 12)


def spectrum(sample, note, n=1 << 15):
    """Power spectrum (1 Hz bins to 2 kHz) of the sample as played at `note`."""
    rate = played_hz(sample, note)
    d = sample["data"]
    if sample["loop"]:
        ls, ll = sample["loop"]
        while len(d) < rate * 0.5:
            d = np.concatenate([d, d[ls:ls + ll]])
    seconds = min(len(d) / rate, 0.5)
    t = np.arange(int(44100 * seconds)) / 44100
    x = np.interp(t * rate, np.arange(len(d)), d)
    x = x * np.exp(-t / 0.25)  # the part of a note that sounds under the next kick
    f = np.fft.rfft(x, 44100)
    return np.abs(f[:2000]) ** 2


def notes_of(xm, channel):
    """(instrument, note) pairs played on a channel, with their counts."""
    found = {}
    for o in xm["orders"]:
        for row in xm["patterns"][o]:
            note, ins = row[channel][0], row[channel][1]
            if 1 <= note <= 96 and ins:
                found[(ins, note)] = found.get((ins, note), 0) + 1
    return found


def band_overlap(xm):
    """Cosine similarity of the average kick and bass spectra (20 Hz..2 kHz), as played."""
    def average(pairs, want):
        total = np.zeros(2000)
        for (ins, note), count in pairs.items():
            entry = xm["instruments"][ins - 1]
            if not want(entry["name"]) or not entry["samples"]:
                continue
            s = entry["samples"][entry["keymap"][note - 1]]
            total += count * spectrum(s, note)
        return total[20:]
    drums, bass = notes_of(xm, 0), notes_of(xm, 1)
    k = average(drums, lambda n: n.startswith("kick"))
    b = average(bass, lambda n: True)
    if not k.any() or not b.any():
        return float("nan")
    return float(np.dot(np.sqrt(k), np.sqrt(b)) / np.linalg.norm(np.sqrt(k)) / np.linalg.norm(np.sqrt(b)))


def main(paths):
    mods = {p: read_xm(p) for p in paths}
    owners = {}
    for p, xm in mods.items():
        for entry in xm["instruments"]:
            for s in entry["samples"]:
                owners.setdefault(hashlib.sha1(s["raw"]).hexdigest(), set()).add((p, entry["name"]))
    bad = 0
    for p, xm in mods.items():
        print(f"{p}: tempo {xm['tempo']} BPM {xm['bpm']}, {xm['channels']} channels, "
              f"{len(xm['instruments'])} instruments, {'linear' if xm['flags'] & 1 else 'Amiga'} table, "
              f"kick/bass overlap {band_overlap(xm):.2f}")
        for i, entry in enumerate(xm["instruments"], 1):
            for s in entry["samples"]:
                shared = [q for q, _ in owners[hashlib.sha1(s["raw"]).hexdigest()] if q != p]
                join = loop_join(s["data"], *s["loop"]) if s["loop"] else 0.0
                onset = abs(s["data"][0]) if len(s["data"]) else 0.0
                flag = []
                if join > 1.0:
                    flag.append("LOOP CLICK")
                if onset > 0.02 and s["loop"]:
                    flag.append("ONSET")
                if shared:
                    flag.append("SHARED with " + " ".join(sorted(set(shared))))
                bad += bool(flag)
                print(f"  {i:2} {s['name']:<14} {len(s['data']):6} frames  loop join {join:5.2f}  "
                      f"onset {onset:.3f}  pan {s['pan']:3}  {' '.join(flag)}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
