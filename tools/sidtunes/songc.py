#!/usr/bin/env python3
"""Builds the intro's SID tunes: song source -> driver data -> ca65/ld65 -> PSID file.

    python3 tools/sidtunes/songc.py            # all twelve, into content/data/sid/
    python3 tools/sidtunes/songc.py 3 8        # only tunes 3 and 8
    python3 tools/sidtunes/songc.py --out DIR  # somewhere else

The song format is described in tools/sidtunes/README.md.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
RELEASED = "2010 The Varnholtquillmere"
FRAME_HZ = 50
MIN_SECONDS = 90.0

# Instrument hr=: how a note lets go before the next one. 2 and 1: gate off and a zero envelope
# that many frames before (crisp, but the voice is silent meanwhile); soft: gate off one frame
# before with the instrument's own release (no gap); 0: no gate off (legato, no new attack).
HARD_RESTART = {'2': 2, '1': 1, 'soft': 0x81, '0': 0}

NOTE_NAMES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


class SongError(Exception):
    pass


def parse_note(text):
    """'C4', 'F#3', 'Bb2' -> 0..95 (C-0 is 0)."""
    m = re.fullmatch(r'([A-Ga-g])([#b]?)(\d)', text)
    if not m:
        return None
    n = NOTE_NAMES[m.group(1).upper()] + 12 * int(m.group(3))
    if m.group(2) == '#':
        n += 1
    elif m.group(2) == 'b':
        n -= 1
    if not 0 <= n <= 95:
        raise SongError(f"note {text} out of range")
    return n


def pal_freq(n):
    hz = 440.0 * 2 ** ((n - 57) / 12.0)
    return min(0xFFFF, int(round(hz * 16777216 / 985248)))


def read_credits():
    text = open(os.path.join(ROOT, 'content', 'credits.h'), encoding='utf-8').read()
    composer = re.search(r'kSidComposer\s*=\s*"([^"]*)"', text).group(1)
    block = re.search(r'kSidTuneCredits\[12\]\s*=\s*\{(.*?)\};', text, re.S).group(1)
    titles = re.findall(r'\{\s*"([^"]*)"\s*,\s*kSidComposer\s*\}', block)
    if len(titles) != 12:
        raise SongError("content/credits.h: expected twelve SID tune titles")
    return composer, titles


def num(text):
    text = text.strip()
    if text.startswith('$'):
        return int(text[1:], 16)
    if text.lower().startswith('0x'):
        return int(text, 16)
    return int(text)


class Instrument:
    def __init__(self, name):
        self.name = name
        self.ad = 0x09
        self.sr = 0x00
        self.pw = 0x800
        self.psweep = 0
        self.pmin = 0x02
        self.pmax = 0x0E
        self.vib = (0, 0, 1)  # delay frames, depth shift (0 = off), quarter period frames
        self.filter = None
        self.hr = 2  # frames of gate-off before a restarted note; | 0x80 keeps the envelope
        self.rows = []  # (wave, notebyte) or ('loop', k) or ('end',)


class Song:
    def __init__(self, path):
        self.path = path
        self.tune = None
        self.load = None
        self.version = 2
        self.loadfield = 'data'
        self.play = 'frame'
        self.tempo = (6, 6)
        self.volume = 15
        self.filter = None
        self.instruments = {}
        self.inst_order = []
        self.filters = {}
        self.filter_order = []
        self.patterns = {}
        self.echoes = {}  # name -> (source pattern, delay in steps, instrument)
        self.pat_order = []
        self.orders = {}


def logical_lines(path):
    """Yields (line number, directive, body lines). Indented lines continue a directive."""
    cur = None
    for no, raw in enumerate(open(path, encoding='utf-8'), 1):
        # '#' starts a comment at the start of a line or after a blank (F#4 is a note).
        line = re.split(r'(?:^|(?<=\s))#', raw, maxsplit=1)[0].rstrip()
        if not line.strip():
            continue
        if line[0] in ' \t':
            if cur is None:
                raise SongError(f"{path}:{no}: continuation without a directive")
            cur[2].append(line.strip())
        else:
            if cur:
                yield cur
            cur = [no, line.strip(), []]
    if cur:
        yield cur


def parse_wave_row(text, inst):
    parts = text.split()
    if parts[0] == 'loop':
        return [('loop', int(parts[1]))]
    if parts[0] == 'end':
        return [('end',)]
    wave = int(parts[0], 16)
    if not 1 <= wave <= 0xFE:
        raise SongError(f"instrument {inst}: waveform {parts[0]} must be 01..FE")
    reps = 1
    note = '+0'
    for p in parts[1:]:
        if p.startswith('x') and p[1:].isdigit():
            reps = int(p[1:])
        else:
            note = p
    if note[0] in '+-' or note == '0':
        off = int(note)
        if not -64 <= off <= 63:
            raise SongError(f"instrument {inst}: offset {note} out of range")
        nb = off & 0x7F
    else:
        n = parse_note(note)
        if n is None:
            raise SongError(f"instrument {inst}: bad note {note}")
        nb = 0x80 | n
    return [(wave, nb)] * reps


def parse_song(path):
    s = Song(path)
    for no, head, body in logical_lines(path):
        words = head.split()
        key = words[0]
        where = f"{path}:{no}"
        if key == 'tune':
            s.tune = int(words[1])
        elif key == 'load':
            s.load = num(words[1])
        elif key == 'header':
            s.version = {'v1': 1, 'v2': 2}[words[1]]
        elif key == 'loadfield':
            if words[1] not in ('data', 'header'):
                raise SongError(f"{where}: loadfield is data or header")
            s.loadfield = words[1]
        elif key == 'play':
            if words[1] not in ('frame', 'irq'):
                raise SongError(f"{where}: play is frame or irq")
            s.play = words[1]
        elif key == 'tempo':
            t = [int(w) for w in words[1:]]
            s.tempo = (t[0], t[1] if len(t) > 1 else t[0])
            if min(s.tempo) < 3 or max(s.tempo) > 40:
                raise SongError(f"{where}: tempo must be 3..40 frames per step")
        elif key == 'volume':
            s.volume = int(words[1])
        elif key == 'filter':
            s.filter = words[1]
        elif key == 'instr':
            ins = Instrument(words[1])
            for kv in words[2:] + [w for b in body if not b.startswith('wave') for w in b.split()]:
                k, _, v = kv.partition('=')
                if k == 'ad':
                    ins.ad = int(v, 16)
                elif k == 'sr':
                    ins.sr = int(v, 16)
                elif k == 'pw':
                    ins.pw = int(v, 16)
                elif k == 'psweep':
                    ins.psweep = int(v)
                elif k == 'pmin':
                    ins.pmin = int(v, 16)
                elif k == 'pmax':
                    ins.pmax = int(v, 16)
                elif k == 'vib':
                    d = [int(x) for x in v.split(',')]
                    ins.vib = (d[0], d[1], max(1, d[2]))
                elif k == 'filter':
                    ins.filter = v
                elif k == 'hr':
                    if v not in HARD_RESTART:
                        raise SongError(f"{where}: hr is 0, 1, 2 or soft")
                    ins.hr = HARD_RESTART[v]
                else:
                    raise SongError(f"{where}: unknown instrument key {k}")
            for b in body:
                if b.startswith('wave'):
                    for row in b[4:].split(','):
                        if row.strip():
                            ins.rows += parse_wave_row(row.strip(), ins.name)
            if not ins.rows:
                ins.rows = [(0x41, 0)]
            if ins.rows[-1][0] not in ('loop', 'end'):
                ins.rows.append(('end',))
            if not 1 <= ins.pmin <= ins.pmax <= 0x0E or not 0 <= ins.pw <= 0xFFF:
                raise SongError(f"{where}: pulse limits must satisfy 1 <= pmin <= pmax <= E")
            if not -127 <= ins.psweep <= 127:
                raise SongError(f"{where}: psweep out of range")
            s.instruments[ins.name] = ins
            s.inst_order.append(ins.name)
        elif key == 'filterprog':
            rows = []
            for b in body:
                for r in b.split(','):
                    r = r.split()
                    if not r:
                        continue
                    if r[0] == 'set':
                        mode = 0
                        res = 0
                        route = 0
                        cut = 0
                        for t in r[1:]:
                            k, _, v = t.partition('=')
                            if k == 'mode':
                                for m in v.split('+'):
                                    mode |= {'lp': 0x10, 'bp': 0x20, 'hp': 0x40, 'v3off': 0x80}[m]
                            elif k == 'res':
                                res = int(v, 16)
                            elif k == 'route':
                                for vv in v.split(','):
                                    route |= 1 << (int(vv) - 1)
                            elif k == 'cut':
                                cut = int(v, 16)
                            else:
                                raise SongError(f"{where}: unknown filter key {k}")
                        rows.append(('set', (res << 4) | route, mode, cut))
                    elif r[0] == 'sweep':
                        frames, delta = int(r[1]), int(r[2])
                        if not 1 <= frames <= 127 or not -32768 <= delta <= 32767:
                            raise SongError(f"{where}: sweep frames 1..127")
                        rows.append(('sweep', frames, delta))
                    elif r[0] == 'loop':
                        rows.append(('loop', int(r[1])))
                    elif r[0] == 'end':
                        rows.append(('end',))
                    else:
                        raise SongError(f"{where}: unknown filter row {r[0]}")
            if not rows or rows[-1][0] not in ('loop', 'end'):
                rows.append(('end',))
            s.filters[words[1]] = rows
            s.filter_order.append(words[1])
        elif key == 'pattern':
            s.patterns[words[1]] = ' '.join(words[2:] + body)
            s.pat_order.append(words[1])
        elif key == 'echo':
            # echo NAME SOURCE STEPS INSTRUMENT
            if len(words) != 5 or not words[3].isdigit():
                raise SongError(f"{where}: echo NAME SOURCE STEPS INSTRUMENT")
            s.echoes[words[1]] = (words[2], int(words[3]), words[4])
            s.pat_order.append(words[1])
        elif key == 'order':
            s.orders[int(words[1])] = ' '.join(words[2:] + body).split()
        else:
            raise SongError(f"{where}: unknown directive {key}")
    if s.tune is None or s.load is None:
        raise SongError(f"{path}: tune and load are required")
    if sorted(s.orders) != [1, 2, 3]:
        raise SongError(f"{path}: needs order 1, 2 and 3")
    return s


def expand_brackets(tokens):
    out = []
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t == '[':
            depth, j = 1, i + 1
            while depth:
                if j >= len(tokens):
                    raise SongError("unbalanced [")
                depth += tokens[j] == '['
                depth -= tokens[j].startswith(']')
                j += 1
            inner = expand_brackets(tokens[i + 1:j - 1])
            close = tokens[j - 1]
            reps = int(close[2:]) if close.startswith(']x') else 1
            out += inner * reps
            i = j
        else:
            out.append(t)
            i += 1
    return out


def parse_pattern(song, name, text):
    """-> list of events: dicts with kind note/rest/tie, note, ticks, slide, cmds."""
    tokens = expand_brackets(text.replace('[', ' [ ').replace(']', ' ]').replace('] x', ']x').split())
    events = []
    cmds = []
    dur = None
    prev_note = None
    for t in tokens:
        if t.startswith('i='):
            if t[2:] not in song.instruments:
                raise SongError(f"pattern {name}: unknown instrument {t[2:]}")
            cmds.append(('inst', t[2:]))
            continue
        if t.startswith('v='):
            m = re.fullmatch(r'v=(\d+)(?::(\d+))?', t)
            if not m or int(m.group(1)) > 15 or int(m.group(2) or 0) > 255:
                raise SongError(f"pattern {name}: {t}: volume 0..15, optional :frames per step 0..255")
            cmds.append(('volume', int(m.group(1)), int(m.group(2) or 0)))
            continue
        if t.startswith('f='):
            if t[2:] != 'off' and t[2:] not in song.filters:
                raise SongError(f"pattern {name}: unknown filter program {t[2:]}")
            cmds.append(('filter', t[2:]))
            continue
        body, _, d = t.partition('/')
        if d:
            dur = int(d)
        if dur is None:
            raise SongError(f"pattern {name}: first event needs a duration")
        if not 1 <= dur <= 127:
            raise SongError(f"pattern {name}: duration {dur} out of 1..127")
        ev = {'ticks': dur, 'cmds': cmds, 'slide': None}
        cmds = []
        if body == 'r':
            ev['kind'] = 'rest'
        elif body == '-':
            ev['kind'] = 'tie'
        else:
            slide_frames = None
            m = re.fullmatch(r'~(\d*)(.+)', body)
            if m:
                slide_frames = int(m.group(1)) if m.group(1) else 8
                body = m.group(2)
            n = parse_note(body)
            if n is None:
                raise SongError(f"pattern {name}: bad token {t}")
            ev['kind'] = 'note'
            ev['note'] = n
            if slide_frames is not None:
                if prev_note is None:
                    raise SongError(f"pattern {name}: a slide needs an earlier note in the pattern")
                delta = abs(pal_freq(n) - pal_freq(prev_note))
                ev['slide'] = max(1, -(-delta // slide_frames))
            prev_note = n
        events.append(ev)
    if cmds:
        raise SongError(f"pattern {name}: commands after the last event")
    if not events:
        raise SongError(f"pattern {name}: empty")
    return events


def echo_pattern(song, pats, name):
    """The source pattern played by another instrument, STEPS later and as long as the source:
    what sounds past its end is cut, so the echo stays in step with the voice it follows."""
    src, delay, inst = song.echoes[name]
    if src not in pats:
        raise SongError(f"echo {name}: unknown pattern {src} (define it before the echo)")
    if inst not in song.instruments:
        raise SongError(f"echo {name}: unknown instrument {inst}")
    events = [dict(ev, cmds=[]) for ev in pats[src]]
    if not 1 <= delay < sum(ev['ticks'] for ev in events):
        raise SongError(f"echo {name}: delay must be shorter than the pattern")
    cut = delay
    while cut:
        take = min(cut, events[-1]['ticks'])
        events[-1]['ticks'] -= take
        cut -= take
        if events[-1]['ticks'] == 0:
            events.pop()
    rest = delay
    head = []
    while rest:
        head.append({'kind': 'rest', 'ticks': min(rest, 127), 'cmds': [], 'slide': None})
        rest -= head[-1]['ticks']
    head[0]['cmds'] = [('inst', inst)]
    events = head + events
    # A slide needs the note before it; the first note after the rest is struck instead.
    for k, ev in enumerate(events):
        if ev['kind'] == 'note':
            ev['slide'] = None
            break
    return events


def parse_order(song, voice, tokens):
    """-> list of (kind, value): ('pat', name, repeats), ('trans', t), ('loop',)."""
    items = []
    for t in tokens:
        if t == '|':
            items.append(('loop',))
        elif re.fullmatch(r't[+-]?\d+', t):
            v = int(t[1:])
            if not -32 <= v <= 31:
                raise SongError(f"order {voice}: transpose {v} out of range")
            items.append(('trans', v))
        else:
            name, _, reps = t.partition('*')
            if name not in song.patterns and name not in song.echoes:
                raise SongError(f"order {voice}: unknown pattern {name}")
            reps = int(reps) if reps else 1
            if not 1 <= reps <= 64:
                raise SongError(f"order {voice}: repeat count 1..64")
            items.append(('pat', name, reps))
    if sum(1 for i in items if i[0] == 'loop') > 1:
        raise SongError(f"order {voice}: more than one loop point")
    return items


def tick_frames(tempo, ticks_before, ticks):
    """Frames taken by `ticks` steps starting after `ticks_before` steps (tempo alternates)."""
    total = 0
    for k in range(ticks_before, ticks_before + ticks):
        total += tempo[(k + 1) % 2]
    return total


def compile_song(song):
    pats = {name: parse_pattern(song, name, song.patterns[name])
            for name in song.pat_order if name not in song.echoes}
    for name in song.pat_order:
        if name in song.echoes:
            pats[name] = echo_pattern(song, pats, name)
    used = [n for n in song.pat_order]
    pat_index = {n: i for i, n in enumerate(used)}
    if len(used) > 127:
        raise SongError("more than 127 patterns")
    inst_index = {n: i for i, n in enumerate(song.inst_order)}
    if len(inst_index) > 32:
        raise SongError("more than 32 instruments")

    # Filter table, row 0 unused so that 0 means "no program".
    ft = [(0, 0, 0, 0)]
    filt_start = {}
    for name in song.filter_order:
        base = len(ft)
        filt_start[name] = base
        for r in song.filters[name]:
            if r[0] == 'set':
                ft.append((0x80, r[1], r[2], r[3]))
            elif r[0] == 'sweep':
                d = r[2] & 0xFFFF
                ft.append((r[1], d & 0xFF, d >> 8, 0))
            elif r[0] == 'loop':
                if not 0 <= r[1] < len(song.filters[name]) or song.filters[name][r[1]][0] in ('loop', 'end'):
                    raise SongError(f"filter {name}: bad loop target")
                ft.append((0xFF, base + r[1], 0, 0))
            else:
                ft.append((0, 0, 0, 0))
        simulate_filter(name, song.filters[name])
    if len(ft) > 255:
        raise SongError("filter table too long")

    def filt_ref(name):
        if name is None or name == 'off':
            return 0
        if name not in filt_start:
            raise SongError(f"unknown filter program {name}")
        return filt_start[name]

    # Wave table. Rows 0 and 1 hold a voice that has not played yet on the test bit: a steady
    # level instead of a waveform under the release floor.
    wt = [(0x08, 0), (0, 0)]
    wave_start = {}
    rel_range = {}
    for name in song.inst_order:
        ins = song.instruments[name]
        base = len(wt)
        wave_start[name] = base
        lo = hi = 0
        for r in ins.rows:
            if r[0] == 'loop':
                if not 0 <= r[1] < len(ins.rows) or ins.rows[r[1]][0] in ('loop', 'end'):
                    raise SongError(f"instrument {name}: bad loop target")
                wt.append((0xFF, base + r[1]))
            elif r[0] == 'end':
                wt.append((0, 0))
            else:
                wt.append(r)
                if r[1] < 0x80:
                    off = r[1] - 128 if r[1] >= 0x40 else r[1]
                    lo, hi = min(lo, off), max(hi, off)
        rel_range[name] = (lo, hi)
    if len(wt) > 255:
        raise SongError("wave table too long")

    orders = {v: parse_order(song, v, song.orders[v]) for v in (1, 2, 3)}

    # Successors of each pattern, to decide whether its last note is hard-restarted.
    starts_plain = {n: pats[n][0]['kind'] == 'note' and pats[n][0]['slide'] is None for n in used}
    last_hr = {n: True for n in used}
    for v in (1, 2, 3):
        seq = [it[1] for it in orders[v] if it[0] == 'pat' for _ in range(it[2])]
        for k, n in enumerate(seq):
            nxt = seq[(k + 1) % len(seq)]
            last_hr[n] = last_hr[n] and starts_plain[nxt]

    pat_bytes = {}
    for n in used:
        evs = pats[n]
        out = []
        for k, ev in enumerate(evs):
            for c in ev['cmds']:
                if c[0] == 'inst':
                    out.append(0xC0 | inst_index[c[1]])
                elif c[0] == 'volume':
                    out += [0xE2, c[1], c[2]]
                else:
                    out += [0xE1, filt_ref(c[1])]
            if ev['slide'] is not None:
                out += [0xE0, ev['slide'] & 0xFF, ev['slide'] >> 8]
            if ev['kind'] == 'note':
                if k + 1 < len(evs):
                    nxt = evs[k + 1]
                    hr = nxt['kind'] == 'note' and nxt['slide'] is None
                else:
                    hr = last_hr[n]
                out += [ev['note'], ev['ticks'] | (0x80 if hr else 0)]
            elif ev['kind'] == 'rest':
                out += [0x60, ev['ticks']]
            else:
                out += [0x61, ev['ticks']]
        out.append(0xFF)
        if len(out) > 256:
            raise SongError(f"pattern {n} is longer than 256 bytes; split it")
        pat_bytes[n] = out

    # Order lists, lengths, loop points, and note range under transposition.
    ord_bytes = {}
    ord_loop = {}
    lengths = {}
    loop_ticks = {}
    for v in (1, 2, 3):
        out = []
        ticks = 0
        trans = 0
        lp_byte, lp_tick = 0, 0
        inst = None
        for it in orders[v]:
            if it[0] == 'loop':
                lp_byte, lp_tick = len(out), ticks
                # The transpose in force at the loop point is restated so the loop is clean.
                out.append(0x80 + 32 + trans)
            elif it[0] == 'trans':
                trans = it[1]
                out.append(0x80 + 32 + trans)
            else:
                name, reps = it[1], it[2]
                if reps > 1:
                    out.append(0xC0 | (reps - 1))
                out.append(pat_index[name])
                for ev in pats[name]:
                    for c in ev['cmds']:
                        if c[0] == 'inst':
                            inst = c[1]
                    if ev['kind'] == 'note':
                        if inst is None:
                            raise SongError(f"voice {v}: pattern {name} plays a note before any instrument")
                        lo, hi = rel_range[inst]
                        n = ev['note'] + trans
                        if not 0 <= n + lo and n + hi <= 95:
                            raise SongError(f"voice {v}: pattern {name} transposed by {trans} leaves the note range")
                ticks += reps * sum(ev['ticks'] for ev in pats[name])
        if not any(it[0] == 'loop' for it in orders[v]):
            out.insert(0, 0x80 + 32)
        out.append(0xFF)
        if len(out) > 255:
            raise SongError(f"order list {v} too long")
        ord_bytes[v] = out
        ord_loop[v] = lp_byte
        lengths[v] = ticks
        loop_ticks[v] = lp_tick
    if len(set(lengths.values())) != 1:
        raise SongError(f"voices differ in length (steps): {lengths}")
    if len(set(loop_ticks.values())) != 1:
        raise SongError(f"voices differ in loop point (steps): {loop_ticks}")
    total = lengths[1]
    frames_total = tick_frames(song.tempo, 0, total)
    frames_loop = tick_frames(song.tempo, loop_ticks[1], total - loop_ticks[1])
    if total % 2 and song.tempo[0] != song.tempo[1]:
        raise SongError("with a swing tempo the song needs an even number of steps")

    lines = []
    emit = lines.append
    emit(f"SONG_IRQ = {1 if song.play == 'irq' else 0}")
    emit(f"SONG_VOLUME = {song.volume}")
    emit(f"SONG_FILTER = {filt_ref(song.filter)}")
    emit('        .segment "RODATA"')
    emit(f"song_tempo: .byte {song.tempo[0]}, {song.tempo[1]}")
    emit("ord_lo: .lobytes ord1, ord2, ord3")
    emit("ord_hi: .hibytes ord1, ord2, ord3")
    emit(f"ord_loop: .byte {ord_loop[1]}, {ord_loop[2]}, {ord_loop[3]}")
    for v in (1, 2, 3):
        emit(f"ord{v}: .byte " + ','.join(f"${b:02x}" for b in ord_bytes[v]))
    names = [f"pat{i}" for i in range(len(used))]
    emit("pat_lo: .lobytes " + ','.join(names))
    emit("pat_hi: .hibytes " + ','.join(names))
    for i, n in enumerate(used):
        emit(f"pat{i}: ; {n}")
        b = pat_bytes[n]
        for k in range(0, len(b), 24):
            emit("        .byte " + ','.join(f"${x:02x}" for x in b[k:k + 24]))

    def table(label, values):
        emit(f"{label}: .byte " + ','.join(f"${v & 0xFF:02x}" for v in values))

    ins = [song.instruments[n] for n in song.inst_order]
    table("ins_ad", [i.ad for i in ins])
    table("ins_sr", [i.sr for i in ins])
    table("ins_wave", [wave_start[i.name] for i in ins])
    table("ins_pwlo", [i.pw & 0xFF for i in ins])
    table("ins_pwhi", [i.pw >> 8 for i in ins])
    table("ins_pspd", [i.psweep for i in ins])
    table("ins_pmin", [i.pmin for i in ins])
    table("ins_pmax", [i.pmax for i in ins])
    table("ins_vdel", [i.vib[0] for i in ins])
    table("ins_vdep", [i.vib[1] for i in ins])
    table("ins_vs1", [i.vib[2] for i in ins])
    table("ins_vs3", [3 * i.vib[2] for i in ins])
    table("ins_vs4", [4 * i.vib[2] for i in ins])
    table("ins_filt", [filt_ref(i.filter) for i in ins])
    table("ins_hr", [i.hr for i in ins])
    table("wt_wave", [r[0] for r in wt])
    table("wt_note", [r[1] for r in wt])
    table("ft_a", [r[0] for r in ft])
    table("ft_b", [r[1] for r in ft])
    table("ft_c", [r[2] for r in ft])
    table("ft_d", [r[3] for r in ft])
    info = {
        'seconds_total': frames_total / FRAME_HZ,
        'seconds_loop': frames_loop / FRAME_HZ,
    }
    return '\n'.join(lines) + '\n', info


def simulate_filter(name, rows):
    """Runs a filter program for a while and rejects sweeps that would wrap the cutoff."""
    cut = None
    pos, frames = 0, 0
    while frames < 20000:
        r = rows[pos]
        if r[0] == 'end':
            return
        if r[0] == 'loop':
            pos = r[1]
            continue
        if r[0] == 'set':
            cut = r[3] << 8
            frames += 1
        else:
            if cut is None:
                raise SongError(f"filter {name}: sweep before any set")
            for _ in range(r[1]):
                cut += r[2]
                if not 0 <= cut <= 0xFFFF:
                    raise SongError(f"filter {name}: sweep takes the cutoff out of range")
            frames += r[1]
        pos += 1


def psid_header(song, load, init, play, title, composer):
    def text(s):
        b = s.encode('latin-1')
        if len(b) > 32:
            raise SongError(f"text too long for the header: {s}")
        return b + bytes(32 - len(b))
    offset = 0x7C if song.version == 2 else 0x76
    # Speed: bit 0 for song 1, set when the tune runs from its own CIA timer interrupt.
    speed = 1 if song.play == 'irq' else 0
    h = b'PSID' + struct.pack('>HHHHHHHI', song.version, offset,
                              load if song.loadfield == 'header' else 0,
                              init, play, 1, 1, speed)
    h += text(title) + text(composer) + text(RELEASED)
    if song.version == 2:
        # Built-in player, C64 compatible, PAL, 6581; no relocation info.
        h += struct.pack('>HBBH', 0x0014, 0, 0, 0)
    assert len(h) == offset
    return h


def build(song_path, out_dir, composer, titles, keep=None):
    song = parse_song(song_path)
    inc, info = compile_song(song)
    load = song.load
    if song.play == 'irq' and load < 0x0400:
        raise SongError("an interrupt-driven tune must not overlap the vector at $0314")
    if 0xD000 <= load < 0xE000 or load < 0x0200:
        raise SongError("load address must avoid the I/O area, the zero page and the stack")
    limit = 0xD000 if load < 0xD000 else 0x10000
    work = tempfile.mkdtemp(prefix='sidtune')
    try:
        with open(os.path.join(work, 'song.inc'), 'w') as f:
            f.write(inc)
        with open(os.path.join(work, 'tune.cfg'), 'w') as f:
            f.write("MEMORY { RAM: start = $%04X, size = $%04X, file = %%O; }\n" % (load, limit - load))
            f.write("SEGMENTS { CODE: load = RAM, type = ro; RODATA: load = RAM, type = ro;"
                    " DATA: load = RAM, type = rw; }\n")
        shutil.copy(os.path.join(HERE, 'driver.s'), work)
        subprocess.run(['ca65', '-o', 'driver.o', 'driver.s'], cwd=work, check=True)
        subprocess.run(['ld65', '-C', 'tune.cfg', '-o', 'tune.bin', '-m', 'tune.map', 'driver.o'],
                       cwd=work, check=True)
        code = open(os.path.join(work, 'tune.bin'), 'rb').read()
        if keep:
            shutil.copy(os.path.join(work, 'song.inc'), keep)
    finally:
        shutil.rmtree(work)
    if load + len(code) > limit:
        raise SongError("tune does not fit")
    init = load
    play = 0 if song.play == 'irq' else load + 3
    title = titles[song.tune - 1]
    header = psid_header(song, load, init, play, title, composer)
    body = code if song.loadfield == 'header' else struct.pack('<H', load) + code
    image = header + body
    out = os.path.join(out_dir, f"tune{song.tune:02d}.sid")
    with open(out, 'wb') as f:
        f.write(image)
    # The part that repeats must be long enough on its own, not only the first pass.
    if info['seconds_loop'] < MIN_SECONDS:
        raise SongError(f"tune {song.tune} repeats after only {info['seconds_loop']:.1f} s")
    print(f"tune{song.tune:02d}.sid  {len(image):5d} bytes  load ${load:04X}-${load + len(code) - 1:04X}"
          f"  v{song.version} {song.loadfield:6s} {song.play:5s}  {info['seconds_total']:6.1f} s"
          f" (loop {info['seconds_loop']:.1f} s)  \"{title}\"")


def main(argv):
    composer, titles = read_credits()
    out_dir = os.path.join(ROOT, 'content', 'data', 'sid')
    if '--out' in argv:
        i = argv.index('--out')
        out_dir = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    os.makedirs(out_dir, exist_ok=True)
    wanted = [int(a) for a in argv] or list(range(1, 13))
    try:
        for k in wanted:
            build(os.path.join(HERE, 'songs', f"tune{k:02d}.song"), out_dir, composer, titles)
    except (SongError, subprocess.CalledProcessError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
