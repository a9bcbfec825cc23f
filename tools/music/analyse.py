#!/usr/bin/env python3
"""A producer's measurements of rendered music (16-bit WAV, mono or stereo).

    python3 tools/music/analyse.py [--json OUT] [--table] [--scores] [--fade-in NAME,...] WAV...

Per file: peak, RMS and DC; integrated loudness (BS.1770) and, for stereo, each band's balance
between the sides; loudness per 5 s span and the range between the quietest and the
loudest span; whole-mix holes per minute; band balance; a pitch-class profile with a key
estimate; a tempo estimate; and the nearest other file given, by the similarity defined in
similarity() below. Give all the pieces that could be mistaken for each other in one run.

--scores adds, for files named tuneNN or moduleN, what their song sources say (score.py): the
non-chord tones on strong beats, a progression fingerprint, the longest literal repeat; and the
progression the most pieces share.
--table ends the report with one Markdown row per file (the closing note's table).
--fade-in names files (by base name, without .wav) whose first 5 s span is a deliberate fade-in;
that span is left out of their dynamic range, and the report says so.
"""
import json
import os
import sys
import wave

try:
    import numpy as np
except ImportError:  # Debian's python3 has it; a private interpreter on PATH may not
    if sys.executable != '/usr/bin/python3' and os.path.exists('/usr/bin/python3'):
        os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    raise

SPAN_SECONDS = 5.0
HOLE_DB = 30.0          # a hole is this far below the median short-time level ...
HOLE_SECONDS = 0.010    # ... for at least this long
SIMILAR_LIMIT = 0.85

PITCH_NAMES = ['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B']
# Krumhansl-Kessler key profiles.
MAJOR = np.array([6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88])
MINOR = np.array([6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17])


def read_wav(path):
    with wave.open(path, 'rb') as w:
        if w.getsampwidth() != 2:
            raise SystemExit(f"{path}: only 16-bit WAV files are read")
        rate, ch = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(np.float64) / 32768.0
    return rate, data.reshape(-1, ch)


def db(x):
    return 20.0 * np.log10(np.maximum(x, 1e-9))


def dc_block(x, rate, hz=16.0):
    """One-pole high-pass, so offsets and hum below the music do not hide a hole."""
    a = np.exp(-2 * np.pi * hz / rate)
    d = np.diff(np.concatenate(([0.0], x)))
    out = np.empty_like(x)
    prev = 0.0
    # y[n] = a*y[n-1] + d[n], solved per block with powers of a; blocks stay short enough that
    # a**-n keeps its precision.
    block = 512
    p = a ** np.arange(block)
    for i in range(0, len(x), block):
        seg = d[i:i + block]
        q = p[:len(seg)]
        y = q * (prev * a + np.cumsum(seg / q))
        out[i:i + len(seg)] = y
        prev = y[-1]
    return out


def level_envelope(x, rate, win=0.005, hop=0.001):
    """Short-time RMS (5 ms windows every 1 ms), in dBFS."""
    h = max(1, int(rate * hop))
    w = max(h, int(rate * win))
    c = np.concatenate(([0.0], np.cumsum(x * x)))
    starts = np.arange(0, len(x) - w, h)
    ms = (c[starts + w] - c[starts]) / w
    return db(np.sqrt(ms)), hop


def holes(x, rate):
    env, hop = level_envelope(x, rate)
    median = float(np.median(env))
    quiet = env < median - HOLE_DB
    runs = []
    k = 0
    n = len(quiet)
    while k < n:
        if quiet[k]:
            j = k
            while j < n and quiet[j]:
                j += 1
            if (j - k) * hop >= HOLE_SECONDS:
                runs.append((k * hop, (j - k) * hop))
            k = j
        else:
            k += 1
    minutes = len(x) / rate / 60.0
    return {
        'median_db': round(median, 1),
        'count': len(runs),
        'per_minute': round(len(runs) / minutes, 2),
        'longest_ms': round(1000 * max((r[1] for r in runs), default=0.0), 1),
        'first_at_s': [round(r[0], 2) for r in runs[:8]],
    }


def spans(x, rate, skip_first):
    n = int(rate * SPAN_SECONDS)
    levels = [float(db(np.sqrt(np.mean(x[i:i + n] ** 2)))) for i in range(0, len(x) - n + 1, n)]
    used = levels[1:] if skip_first else levels
    return levels, (max(used) - min(used)) if used else 0.0


def stft_mag(x, rate, size=8192, hop=4096):
    win = np.hanning(size)
    frames = [x[i:i + size] * win for i in range(0, len(x) - size, hop)]
    return np.abs(np.fft.rfft(np.array(frames), axis=1)), np.fft.rfftfreq(size, 1.0 / rate)


def chroma_profile(mag, freqs):
    """Energy per pitch class from 55 Hz to 2 kHz, where the notes and their first partials are."""
    band = (freqs >= 55.0) & (freqs <= 2000.0)
    midi = 69 + 12 * np.log2(freqs[band] / 440.0)
    pc = np.mod(np.round(midi), 12).astype(int)
    # Square root of power per frame, normalised per frame, so loud drums do not own the profile.
    m = mag[:, band]
    m = m / np.maximum(m.sum(axis=1, keepdims=True), 1e-12)
    prof = np.zeros(12)
    np.add.at(prof, pc, m.sum(axis=0))
    return prof / prof.sum()


def key_estimate(prof):
    best = []
    for tonic in range(12):
        for name, p in (('major', MAJOR), ('minor', MINOR)):
            r = np.corrcoef(prof, np.roll(p, tonic))[0, 1]
            best.append((r, f"{PITCH_NAMES[tonic]} {name}"))
    best.sort(reverse=True)
    return best[0][1], round(float(best[0][0]), 3), best[1][1]


def onset_envelope(x, rate):
    """Spectral flux of the log spectrum every 10 ms."""
    hop = int(rate * 0.010)
    size = 2048
    win = np.hanning(size)
    idx = np.arange(0, len(x) - size, hop)
    frames = np.lib.stride_tricks.as_strided(
        x, shape=(len(idx), size), strides=(x.strides[0] * hop, x.strides[0]))
    mag = np.log1p(100 * np.abs(np.fft.rfft(frames * win, axis=1)))
    flux = np.maximum(np.diff(mag, axis=0), 0).sum(axis=1)
    flux = flux - np.convolve(flux, np.ones(50) / 50, mode='same')  # local mean removed
    return np.maximum(flux, 0), 0.010


def rhythm(x, rate):
    env, step = onset_envelope(x, rate)
    env = env - env.mean()
    ac = np.correlate(env, env, mode='full')[len(env) - 1:]
    ac = ac / max(ac[0], 1e-12)
    lags = np.arange(len(ac)) * step
    # Tempo: the strongest beat period between 60 and 200 BPM, leaning towards 120.
    bpm = 60.0 / np.maximum(lags, 1e-9)
    sel = (bpm >= 60) & (bpm <= 200)
    weight = np.exp(-0.5 * (np.log2(bpm[sel] / 120.0) / 1.0) ** 2)
    k = np.argmax(ac[sel] * weight)
    tempo = float(bpm[sel][k])
    # Rhythm vector: the autocorrelation from 50 ms to 3 s, the bar's pattern of accents.
    vec = ac[5:301]
    return round(tempo, 1), vec


def cosine(a, b):
    return float(np.dot(a, b) / max(np.linalg.norm(a) * np.linalg.norm(b), 1e-12))


def similarity(a, b):
    """Mean of two cosines, each of mean-removed vectors so that shared positivity does not count:
    the 12-bin chroma profiles, at the best transposition (a piece moved to another key is the
    same piece), and the onset autocorrelations (the rhythm of accents over 3 s)."""
    ca = a['chroma'] - a['chroma'].mean()
    cb = b['chroma'] - b['chroma'].mean()
    chroma = max(cosine(ca, np.roll(cb, r)) for r in range(12))
    ra = a['rhythm'] - a['rhythm'].mean()
    rb = b['rhythm'] - b['rhythm'].mean()
    rhy = cosine(ra, rb)
    return 0.5 * (chroma + rhy), chroma, rhy


def k_weighting(freqs, rate):
    """Magnitude response of the BS.1770 K filter (the high shelf, then the high-pass), from its
    analogue prototype so it holds at any rate, not only 48 kHz."""
    def biquad(b, a):
        z = np.exp(-2j * np.pi * freqs / rate)
        return np.abs((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z))
    k = np.tan(np.pi * 1681.974450955533 / rate)
    vh, vb, q = 10 ** (3.999843853973347 / 20), 10 ** (3.999843853973347 / 40), 0.7071752369554196
    a0 = 1 + k / q + k * k
    shelf = biquad((vh + vb * k / q + k * k, 2 * (k * k - vh), vh - vb * k / q + k * k),
                   (a0, 2 * (k * k - 1), 1 - k / q + k * k))
    k = np.tan(np.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    highpass = biquad((1, -2, 1), (a0, 2 * (k * k - 1), 1 - k / q + k * k))
    return shelf * highpass


def loudness(data, rate):
    """Integrated loudness in LUFS (ITU-R BS.1770: K-weighting, 400 ms blocks every 100 ms, the
    -70 LUFS and -10 LU gates). A mono file counts as the same signal on both speakers, which is
    how the program plays the SID stream, so it reads 3 LU above the one channel alone."""
    n = len(data)
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    gain = k_weighting(freqs, rate)
    block, hop = int(0.4 * rate), int(0.1 * rate)
    starts = np.arange(0, n - block + 1, hop)
    power = np.zeros(len(starts))
    for c in range(data.shape[1]):
        # Only power is measured, so filtering by the magnitude alone (zero phase) is exact enough.
        y = np.fft.irfft(np.fft.rfft(data[:, c]) * gain, n)
        cs = np.concatenate(([0.0], np.cumsum(y * y)))
        power += (cs[starts + block] - cs[starts]) / block
    if data.shape[1] == 1:
        power *= 2
    lufs = -0.691 + 10 * np.log10(np.maximum(power, 1e-20))
    kept = power[lufs > -70]
    if not len(kept):
        return -70.0
    relative = -0.691 + 10 * np.log10(kept.mean()) - 10
    kept = kept[-0.691 + 10 * np.log10(kept) > relative]
    return round(float(-0.691 + 10 * np.log10(kept.mean())), 1)


BANDS = (('bass<250', 20, 250), ('mid250-2k', 250, 2000), ('high2k-10k', 2000, 10000), ('air>10k', 10000, 30000))


def side_balance(data, rate):
    """Per band, the left channel's power over the right's in dB (positive: to the left)."""
    mag_l, freqs = stft_mag(data[:, 0], rate)
    mag_r, _ = stft_mag(data[:, 1], rate)
    pl, pr = (mag_l ** 2).sum(axis=0), (mag_r ** 2).sum(axis=0)
    out = {}
    for name, lo, hi in BANDS:
        sel = (freqs >= lo) & (freqs < hi)
        out[name] = round(float(10 * np.log10(max(pl[sel].sum(), 1e-12) / max(pr[sel].sum(), 1e-12))), 1)
    return out


def bands(mag, freqs):
    power = (mag ** 2).sum(axis=0)
    total = power.sum()
    out = {}
    for name, lo, hi in BANDS:
        sel = (freqs >= lo) & (freqs < hi)
        out[name] = round(float(10 * np.log10(max(power[sel].sum() / total, 1e-12))), 1)
    return out


def analyse(path, fade_in, with_scores):
    rate, data = read_wav(path)
    mono = data.mean(axis=1)
    name = os.path.splitext(os.path.basename(path))[0]
    r = {'file': path, 'name': name, 'seconds': round(len(mono) / rate, 1)}
    r['peak_dbfs'] = round(float(db(np.max(np.abs(data)))), 2)
    r['rms_dbfs'] = round(float(db(np.sqrt(np.mean(mono ** 2)))), 2)
    r['dc'] = round(float(np.mean(mono)), 5)
    r['lufs'] = loudness(data, rate)
    if data.shape[1] == 2:
        r['lr_correlation'] = round(float(np.corrcoef(data[:, 0], data[:, 1])[0, 1]), 3)
        r['side_db'] = side_balance(data, rate)
    blocked = dc_block(mono, rate)
    skip = name in fade_in
    levels, rng = spans(blocked, rate, skip)
    r['span_db'] = [round(v, 1) for v in levels]
    r['dynamic_range_db'] = round(rng, 1)
    r['first_span_skipped'] = skip
    r['holes'] = holes(blocked, rate)
    mag, freqs = stft_mag(blocked, rate)
    r['bands_db'] = bands(mag, freqs)
    prof = chroma_profile(mag, freqs)
    r['pitch_classes'] = {PITCH_NAMES[i]: round(float(prof[i]), 3) for i in range(12)}
    r['key'], r['key_r'], r['key_second'] = key_estimate(prof)
    r['tempo_bpm'], vec = rhythm(blocked, rate)
    if with_scores:
        import score
        figures = score.measure(name, PITCH_NAMES.index(r['key'].split()[0]))
        if figures:
            r['score'] = figures
    return r, {'chroma': prof, 'rhythm': vec}


def main(argv):
    out_json = None
    table = False
    fade_in = set()
    with_scores = False
    files = []
    i = 0
    while i < len(argv):
        if argv[i] == '--json':
            out_json = argv[i + 1]
            i += 2
        elif argv[i] == '--table':
            table = True
            i += 1
        elif argv[i] == '--scores':
            with_scores = True
            i += 1
        elif argv[i] == '--fade-in':
            fade_in |= set(argv[i + 1].split(','))
            i += 2
        else:
            files.append(argv[i])
            i += 1
    if not files:
        print(__doc__)
        return 2
    results, feats = [], []
    for f in files:
        r, ft = analyse(f, fade_in, with_scores)
        results.append(r)
        feats.append(ft)
    for i, r in enumerate(results):
        best = (None, -2.0, 0, 0)
        for j in range(len(results)):
            if j != i:
                s, c, h = similarity(feats[i], feats[j])
                if s > best[1]:
                    best = (results[j]['name'], s, c, h)
        r['nearest'] = best[0]
        r['similarity'] = round(best[1], 3) if best[0] else None
        r['similarity_chroma'] = round(best[2], 3)
        r['similarity_rhythm'] = round(best[3], 3)
    failed = 0
    for r in results:
        h = r['holes']
        print(f"{r['name']}: {r['seconds']} s  peak {r['peak_dbfs']} dBFS  RMS {r['rms_dbfs']} dBFS  DC {r['dc']}"
              + (f"  L/R corr {r['lr_correlation']}" if 'lr_correlation' in r else ''))
        print(f"  5 s spans (dB): {' '.join(f'{v:.1f}' for v in r['span_db'])}")
        print(f"  dynamic range {r['dynamic_range_db']} dB"
              + ("  (first span skipped: fade-in)" if r['first_span_skipped'] else ''))
        print(f"  holes {h['per_minute']}/min ({h['count']}, longest {h['longest_ms']} ms,"
              f" median level {h['median_db']} dB) first at {h['first_at_s']}")
        print(f"  loudness {r['lufs']} LUFS  bands {r['bands_db']}")
        if 'side_db' in r:
            print(f"  left over right per band (dB) {r['side_db']}")
        if 'score' in r:
            sc = r['score']
            print(f"  score: non-chord tones on strong beats {sc['non_chord_strong']}  progression {sc['progression']}"
                  f"  longest literal repeat {sc['longest_repeat_bars']} bars ({sc['longest_repeat_s']} s,"
                  f" bars {sc['longest_repeat_at_bar']})  a 4-bar phrase at most {sc['most_literal_4bar_in_a_row']}"
                  " times in a row")
        print("  pitch classes " + ' '.join(f"{k}:{v:.2f}" for k, v in r['pitch_classes'].items()))
        print(f"  key {r['key']} (r={r['key_r']}, next {r['key_second']})  tempo {r['tempo_bpm']} BPM")
        if r['nearest']:
            mark = '  TOO SIMILAR' if r['similarity'] >= SIMILAR_LIMIT else ''
            failed += r['similarity'] >= SIMILAR_LIMIT
            print(f"  nearest {r['nearest']} {r['similarity']} (chroma {r['similarity_chroma']},"
                  f" rhythm {r['similarity_rhythm']}){mark}")
    louds = [r['lufs'] for r in results]
    print(f"loudness: {min(louds)} .. {max(louds)} LUFS, spread {round(max(louds) - min(louds), 1)} LU")
    if with_scores:
        import score
        shared = {}
        for r in results:
            fp = r.get('score', {}).get('progression')
            if fp:
                shared.setdefault(score.cycle_key(fp), []).append(r['name'])
        if shared:
            cycle, names = max(shared.items(), key=lambda kv: len(kv[1]))
            print(f"most shared progression: {cycle} in {len(names)} pieces ({', '.join(names)})")
    if table:
        print("\n| piece | key | tempo | LUFS | L/R bass, treble dB | non-chord | longest repeat | range dB |"
              " holes/min | nearest (similarity) | peak dBFS |")
        print("|---|---|---|---|---|---|---|---|---|---|---|")
        for r in results:
            side = r.get('side_db')
            lr = f"{side['bass<250']:+.1f}, {side['high2k-10k']:+.1f}" if side else 'mono'
            sc = r.get('score', {})
            nct = f"{sc['non_chord_strong']:.0%}" if sc.get('non_chord_strong') is not None else '-'
            rep = f"{sc['longest_repeat_bars']} bars" if sc else '-'
            print(f"| {r['name']} | {r['key']} | {r['tempo_bpm']:.0f} | {r['lufs']:.1f} | {lr} | {nct} | {rep} |"
                  f" {r['dynamic_range_db']:.1f} | {r['holes']['per_minute']:.1f} |"
                  f" {r['nearest']} ({r['similarity']:.2f}) | {r['peak_dbfs']:.1f} |")
    if out_json:
        with open(out_json, 'w') as f:
            json.dump(results, f, indent=1)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
