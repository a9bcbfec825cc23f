"""What the scores say, for analyse.py --scores: per piece the share of non-chord tones in the
lead on strong beats, a progression fingerprint (the most played four-chord cycle, in degrees of
the piece's first chord) and the longest stretch of bars that returns literally.

A SID song's chords are the notes of its arpeggio instruments (wave rows with three or more
relative pitch classes), its lead the highest other pitched note sounding; drums are the
instruments whose rows are all absolute notes. An XM song's chords are its `chords` lines and
its lead the `lead` phrases. `bar N` in a SID song source (a comment line `# bar N`) sets the
steps per bar where it is not 16.
"""
import os
import re
import sys
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tools', 'sidtunes'))
import songc  # noqa: E402

ROMAN = ['I', 'bII', 'II', 'bIII', 'III', 'IV', '#IV', 'V', 'bVI', 'VI', 'bVII', 'VII']
MAJOR_THIRD, MINOR_THIRD = 4, 3


class Score:
    """Bars of one pass: for each bar the chords in it (root, set of pitch classes) at their
    steps, the lead notes (step, MIDI-like note, length) and a key of everything sounding."""

    def __init__(self, name, bar_steps, seconds_per_step):
        self.name = name
        self.bar_steps = bar_steps
        self.seconds_per_step = seconds_per_step
        self.chords = []    # (step, root pc, frozenset of pcs)
        self.lead = []      # (step, note, steps)
        self.bar_keys = []  # one hashable per bar


def chord_name(root, pcs, tonic):
    rel = (root - tonic) % 12
    third = 'm' if (root + MINOR_THIRD) % 12 in pcs and (root + MAJOR_THIRD) % 12 not in pcs else ''
    numeral = ROMAN[rel]
    if third:
        numeral = numeral.lower()
    if (root + 10) % 12 in pcs:
        numeral += '7'
    elif (root + 11) % 12 in pcs:
        numeral += 'M7'
    return numeral


def chord_at(score, step):
    best = None
    for c in score.chords:
        if c[0] > step:
            break
        best = c
    return best


def non_chord_share(score):
    """Of the lead's notes struck on a strong beat (the bar's first and, in 4/4, its third beat),
    the share outside the chord sounding there."""
    beat = score.bar_steps // 4 if score.bar_steps % 4 == 0 else score.bar_steps // 3
    strong = {0, 2 * beat} if score.bar_steps % 4 == 0 else {0}
    total = outside = 0
    for step, note, _ in score.lead:
        if step % score.bar_steps not in strong:
            continue
        c = chord_at(score, step)
        if c is None:
            continue
        total += 1
        outside += note % 12 not in c[2]
    return round(outside / total, 3) if total else None


def progression(score, tonic):
    """The chord per bar (the one at its downbeat), repeats collapsed, and the most played
    four-chord window of that sequence, in degrees of the first chord."""
    if not score.chords:
        return [], None
    bars = len(score.bar_keys)
    per_bar = []
    for b in range(bars):
        c = chord_at(score, b * score.bar_steps + score.bar_steps - 1)
        if c is not None:
            per_bar.append((c[1], c[2]))
    names = [chord_name(r, p, tonic) for r, p in per_bar]
    seq = [n for k, n in enumerate(names) if k == 0 or n != names[k - 1]]
    windows = Counter(tuple(seq[k:k + 4]) for k in range(len(seq) - 3) if len(set(seq[k:k + 4])) == 4)
    return seq, ('-'.join(windows.most_common(1)[0][0]) if windows else None)


def cycle_key(fingerprint):
    """The same four chords in a rotation are the same loop."""
    parts = fingerprint.split('-')
    return min('-'.join(parts[k:] + parts[:k]) for k in range(len(parts)))


def literal_repeats(score):
    """The longest run of bars heard again later exactly as before (every voice), and the most
    times a four-bar phrase is played literally in a row."""
    keys = score.bar_keys
    n = len(keys)
    longest, at = 0, None
    for shift in range(1, n):
        run = 0
        for b in range(n - shift):
            run = run + 1 if keys[b] == keys[b + shift] else 0
            if run > longest:
                longest, at = min(run, shift), (b - run + 1, b - run + 1 + shift)
    most = 1
    for start in range(n - 4):
        reps = 1
        while start + 4 * (reps + 1) <= n and keys[start:start + 4] == keys[start + 4 * reps:start + 4 * reps + 4]:
            reps += 1
        most = max(most, reps)
    return longest, at, most


def implied_chords(pitched, lead, bar_steps, total):
    """Where a song spells its harmony in notes rather than arpeggio instruments: per bar, the
    triad that its notes (weighted by length, the lead's at a quarter) fill best."""
    in_lead = {(e[0], e[1]) for e in lead}
    out = []
    for b in range(total // bar_steps):
        lo, hi = b * bar_steps, (b + 1) * bar_steps
        weight = [0.0] * 12
        for step, note, steps in pitched:
            overlap = min(hi, step + steps) - max(lo, step)
            if overlap > 0:
                # The tune counts for less: its passing notes are not the harmony.
                weight[note % 12] += overlap * (0.25 if (step, note) in in_lead else 1.0)
        if not any(weight):
            continue
        best = max(((weight[r] * 1.5 + weight[(r + t) % 12] + weight[(r + 7) % 12], r, t)
                    for r in range(12) for t in (MINOR_THIRD, MAJOR_THIRD)))
        _, r, t = best
        out.append((lo, r, frozenset((r, (r + t) % 12, (r + 7) % 12))))
    return out


# --- SID song sources ---

def sid_score(path):
    song = songc.parse_song(path)
    bar_steps = 16
    with open(path) as f:
        for line in f:
            m = re.match(r'#\s*bar\s+(\d+)\s*$', line)
            if m:
                bar_steps = int(m.group(1))
    pats = {n: songc.parse_pattern(song, n, song.patterns[n]) for n in song.pat_order if n not in song.echoes}
    for n in song.pat_order:
        if n in song.echoes:
            pats[n] = songc.echo_pattern(song, pats, n)
    kinds = {}
    for name, ins in song.instruments.items():
        rel = {(r[1] if r[1] < 0x40 else r[1] - 128) % 12 for r in ins.rows
               if r[0] not in ('loop', 'end') and r[1] < 0x80 and r[0] & 0xF0}
        absolute = all(r[1] >= 0x80 for r in ins.rows if r[0] not in ('loop', 'end'))
        kinds[name] = ('chord', frozenset(rel)) if len(rel) >= 3 else ('drum', None) if absolute else ('pitch', None)
    voices = []  # per voice: list of (step, steps, kind, note or None, chord pcs, event key)
    for v in (1, 2, 3):
        step, trans, inst, out = 0, 0, None, []
        for it in songc.parse_order(song, v, song.orders[v]):
            if it[0] == 'trans':
                trans = it[1]
            elif it[0] == 'pat':
                for _ in range(it[2]):
                    for ev in pats[it[1]]:
                        for c in ev['cmds']:
                            if c[0] == 'inst':
                                inst = c[1]
                        kind, pcs = kinds.get(inst, ('pitch', None))
                        note = ev['note'] + trans if ev['kind'] == 'note' else None
                        out.append((step, ev['ticks'], ev['kind'], kind, note, pcs, inst))
                        step += ev['ticks']
        voices.append(out)
    total = max(sum(e[1] for e in vo) for vo in voices)
    fps = sum(song.tempo) / 2
    score = Score(os.path.splitext(os.path.basename(path))[0], bar_steps, fps / 50)
    chords, pitched = [], []
    for vo in voices:
        last = None
        for step, steps, ev, kind, note, pcs, inst in vo:
            if ev == 'note' and kind == 'chord':
                chords.append((step, note % 12, frozenset((note + p) % 12 for p in pcs)))
            if ev == 'note' and kind == 'pitch':
                last = [step, note, steps]
                pitched.append(last)
            elif ev == 'tie' and last is not None and kind == 'pitch':
                last[2] += steps
            else:
                last = None if ev == 'rest' else last
    # The lead: of the pitched notes struck at a step, the highest.
    by_step = {}
    for step, note, steps in pitched:
        if step not in by_step or note > by_step[step][1]:
            by_step[step] = (step, note, steps)
    top = sorted(by_step.values())
    # A low note under a held lead is the bass, not the tune.
    score.lead = [e for e in top if e[1] >= 48]
    score.chords = sorted(chords) if chords else implied_chords(pitched, score.lead, bar_steps, total)
    for b in range(total // bar_steps):
        lo, hi = b * bar_steps, (b + 1) * bar_steps
        score.bar_keys.append(tuple(tuple((s - lo, st, ev, note, inst) for s, st, ev, kind, note, pcs, inst in vo
                                          if lo <= s < hi) for vo in voices))
    return score


# --- XM song sources ---

XM_CHORD = re.compile(r'([A-G])([#b]?)(maj7|m7|m|7)?$')
XM_NOTE = re.compile(r'([A-G])([#b-]?)(\d)')
XM_PCS = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def xm_chord(text):
    m = XM_CHORD.match(text)
    root = (XM_PCS[m.group(1)] + {'#': 1, 'b': -1}.get(m.group(2), 0)) % 12
    q = m.group(3) or ''
    third = 3 if q.startswith('m') and q != 'maj7' else 4
    pcs = {root, (root + third) % 12, (root + 7) % 12}
    if q in ('7', 'm7'):
        pcs.add((root + 10) % 12)
    if q == 'maj7':
        pcs.add((root + 11) % 12)
    return root, frozenset(pcs)


def xm_note(text):
    m = XM_NOTE.fullmatch(text)
    if not m:
        return None
    pc = (XM_PCS[m.group(1)] + {'#': 1, 'b': -1}.get(m.group(2), 0))
    return int(m.group(3)) * 12 + pc + 12  # the SID side's numbering, C-4 = 60


def xm_score(path):
    sections, phrases, settings, order = {}, {}, {'bar': 16}, []
    speed, bpm, cur = 6, 125, None
    for line in open(path):
        t = line.split()
        t = t[:next((k for k, w in enumerate(t) if w.startswith('#')), len(t))]
        if not t:
            continue
        if cur is not None:
            if t[0] == 'end':
                cur = None
            else:
                sections[cur].setdefault(t[0], []).append(t[1:])
            continue
        if t[0] == 'section':
            cur = t[1]
            sections[cur] = {}
        elif t[0] == 'phrase':
            phrases.setdefault(t[1], []).extend(t[2:])
        elif t[0] == 'set':
            settings[t[1]] = int(t[2])
        elif t[0] == 'order':
            order += t[1:]
    bar = settings['bar']
    first = sections[order[0].split('@')[0]]
    if 'tempo' in first:
        speed, bpm = int(first['tempo'][0][0]), int(first['tempo'][0][1])
    score = Score(os.path.splitext(os.path.basename(path))[0], bar, speed * 2.5 / bpm)
    step = 0
    for item in order:
        s = sections[item.split('@')[0]]
        rows = int(s['rows'][0][0]) if 'rows' in s else 64
        chords = [xm_chord(c) for c in s.get('chords', [[]])[0]]
        for k, c in enumerate(chords):
            score.chords.append((step + k * rows // len(chords), c[0], c[1]))
        trans = int(s['transpose'][0][0]) if 'transpose' in s else 0
        lead, r = [], 0
        for name in (s.get('lead', [[]])[0]):
            for tok in phrases.get(name, []):
                body, _, d = tok.partition('/')
                d = int(re.match(r'\d+', d).group(0)) if d else 0
                n = xm_note(body.lstrip('~'))
                if n is not None:
                    lead.append((step + r, n + trans, d))
                elif body == '-' and lead:
                    lead[-1] = (lead[-1][0], lead[-1][1], lead[-1][2] + d)
                r += d
        score.lead += [e for e in lead if e[0] < step + rows]
        parts = {k: tuple(tuple(v) for v in s.get(k, [])) for k in ('drums', 'bass', 'harm', 'voice', 'transpose')}
        for b in range(rows // bar):
            lo, hi = step + b * bar, step + (b + 1) * bar

            def pick(key):
                names = parts[key][0] if parts[key] else ()
                return names[b] if len(names) > b else (names[0] if len(names) == 1 else None)
            bar_chords = tuple((c[0] - lo, c[1], c[2]) for c in score.chords if lo <= c[0] < hi)
            bar_lead = tuple((e[0] - lo, e[1], e[2]) for e in score.lead if lo <= e[0] < hi)
            score.bar_keys.append((pick('drums'), pick('bass'), pick('harm'), parts['voice'], bar_chords, bar_lead))
        step += rows
    score.chords.sort()
    return score


def score_for(wav_name):
    """The score behind a rendered file named tuneNN or moduleN, or None."""
    if re.fullmatch(r'tune\d\d', wav_name):
        path = os.path.join(ROOT, 'tools', 'sidtunes', 'songs', wav_name + '.song')
        return sid_score(path) if os.path.exists(path) else None
    if re.fullmatch(r'module\d', wav_name):
        path = os.path.join(ROOT, 'tools', 'xm', 'songs', wav_name + '.song')
        return xm_score(path) if os.path.exists(path) else None
    return None


def measure(wav_name, tonic):
    """The score's figures; chords are named in degrees of `tonic` (a pitch class, the key
    that the rendered sound gives)."""
    score = score_for(wav_name)
    if score is None:
        return None
    seq, fingerprint = progression(score, tonic)
    longest, at, most = literal_repeats(score)
    return {
        'non_chord_strong': non_chord_share(score),
        'progression': fingerprint,
        'longest_repeat_bars': longest,
        'longest_repeat_s': round(longest * score.bar_steps * score.seconds_per_step, 1),
        'longest_repeat_at_bar': at,
        'most_literal_4bar_in_a_row': most,
        'bars': len(score.bar_keys),
    }
