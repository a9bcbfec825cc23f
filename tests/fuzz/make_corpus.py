#!/usr/bin/env python3
"""Writes the fuzz targets' seed files into tests/fuzz/corpus/{psid,module,content}/.

Each seed is small and aims at one path: valid files, truncated headers, huge counts, data past
the end, loops, code that drives the SID, modules of 1 and 32 channels, zero-row patterns, and
files that are not the format at all. Run it again after changing it; the output is the same
every time."""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(kind, name, data):
    d = os.path.join(ROOT, kind)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# --- PSID ---------------------------------------------------------------------------------

def psid(code, load=0x1000, init=0x1000, play=0x1003, offset=0x7C, header_load=0):
    """A version 2 header; with header_load 0 the data starts with its load address."""
    h = bytearray(offset)
    h[0:4] = b"PSID"
    struct.pack_into(">HHHHHHHI", h, 4, 2, offset, header_load, init, play, 1, 1, 0)
    h[22:22 + 12] = b"fuzz seed".ljust(12, b"\0")
    body = (struct.pack("<H", load) if header_load == 0 else b"") + bytes(code)
    return bytes(h) + body


# init: RTS; play: RTS
RTS = [0x60]
# init sets up voice 1 (pulse, gate on), the filter and volume; play steps the frequency.
SID_SETUP = [
    0xA9, 0x0F, 0x8D, 0x18, 0xD4,        # LDA #$0F, STA $D418 volume
    0xA9, 0x09, 0x8D, 0x05, 0xD4,        # attack/decay
    0xA9, 0xF0, 0x8D, 0x06, 0xD4,        # sustain/release
    0xA9, 0x08, 0x8D, 0x03, 0xD4,        # pulse width high
    0xA9, 0x41, 0x8D, 0x04, 0xD4,        # pulse + gate
    0xA9, 0xF1, 0x8D, 0x17, 0xD4,        # filter routing, resonance
    0xA9, 0x40, 0x8D, 0x16, 0xD4,        # cutoff
    0x60,
]
PLAY_STEP = [0xEE, 0x01, 0xD4, 0xEE, 0x00, 0xD4, 0x60]  # INC $D401, INC $D400, RTS


def voice_setup(v, wave):
    base = 0xD400 + 7 * v
    return [0xA9, 0x20, 0x8D, (base + 1) & 0xFF, base >> 8,
            0xA9, 0x22, 0x8D, (base + 5) & 0xFF, base >> 8,
            0xA9, 0xF8, 0x8D, (base + 6) & 0xFF, base >> 8,
            0xA9, wave, 0x8D, (base + 4) & 0xFF, base >> 8]


def psid_seeds():
    tune = os.path.join(os.path.dirname(ROOT), "..", "..", "content", "data", "sid", "tune01.sid")
    write("psid", "short-header", b"PSID\0\x02\0\x7c\0\0")
    write("psid", "offset-past-end", b"PSID\0\x02\xff\xf0\0\0\x10\0\x10\x03")
    write("psid", "header-only", psid([], load=0)[:0x7C])
    write("psid", "load-address-cut", psid([])[:0x7D])
    write("psid", "rts-only", psid(RTS + RTS + RTS + RTS, play=0x1001))
    write("psid", "sid-voice", psid(SID_SETUP + PLAY_STEP, play=0x1000 + len(SID_SETUP)))
    three = sum((voice_setup(v, w) for v, w in ((0, 0x11), (1, 0x21), (2, 0x81))), []) + [
        0xA9, 0x0F, 0x8D, 0x18, 0xD4, 0x60]
    write("psid", "three-voices", psid(three + PLAY_STEP, play=0x1000 + len(three)))
    ring = voice_setup(0, 0x15) + voice_setup(2, 0x13) + [0xA9, 0x8F, 0x8D, 0x18, 0xD4, 0x60]
    write("psid", "ring-sync-voice3-off", psid(ring + PLAY_STEP, play=0x1000 + len(ring)))
    filt = voice_setup(0, 0x41) + [0xA9, 0xFF, 0x8D, 0x16, 0xD4, 0xA9, 0xF7, 0x8D, 0x17, 0xD4,
                                   0xA9, 0x7F, 0x8D, 0x18, 0xD4, 0x60]
    write("psid", "all-filters", psid(filt + [0xCE, 0x16, 0xD4, 0x60], play=0x1000 + len(filt)))
    # Sample channel: volume register written every play call.
    write("psid", "volume-samples", psid([0x60, 0xEE, 0x18, 0xD4, 0x60], play=0x1001))
    # The sample channel: a nibble stream from $1100 to $1180, then one with period 0.
    def sample(period):
        regs = [(0xD41E, 0x00), (0xD41F, 0x11), (0xD43D, 0x80), (0xD43E, 0x11), (0xD43F, 0x02),
                (0xD45D, period & 0xFF), (0xD45E, period >> 8), (0xD47D, 0x00), (0xD47E, 0x00),
                (0xD47F, 0x11), (0xD418, 0x0F), (0xD41D, 0xFF)]
        code = sum(([0xA9, v, 0x8D, a & 0xFF, a >> 8] for a, v in regs), []) + [0x60, 0x60]
        code += [0] * (0x100 - len(code))
        return psid(code + [(n * 37) & 0xFF for n in range(0x80)], play=0x1000 + len(regs) * 5 + 1)
    write("psid", "sample-channel", sample(0x0040))
    write("psid", "sample-channel-period-0", sample(0))
    # play address 0: init installs the vector at $0314.
    install = [0xA9, 0x10, 0x8D, 0x15, 0x03, 0xA9, 0x0B, 0x8D, 0x14, 0x03, 0x60, 0xEE, 0x18, 0xD4, 0x60]
    write("psid", "play-vector", psid(install, play=0))
    write("psid", "play-vector-unset", psid(RTS, play=0))
    # Routines that never return within their bound.
    write("psid", "init-loops", psid([0x4C, 0x00, 0x10], play=0x1000))
    write("psid", "play-loops", psid([0x60, 0x4C, 0x01, 0x10], play=0x1001))
    write("psid", "clear-memory", psid([0xA2, 0x00, 0x8A, 0x9D, 0x00, 0x20, 0xE8, 0xD0, 0xFA, 0xEE, 0x05, 0x10,
                                        0xD0, 0xF5, 0x60], play=0x100F) + b"\x60")
    write("psid", "recursion", psid([0x20, 0x00, 0x10, 0x60]))  # JSR to itself: the stack wraps
    write("psid", "brk", psid([0x00]))
    write("psid", "rti", psid([0x40]))
    write("psid", "illegal-opcodes", psid([0x02, 0x12, 0x22, 0xFF, 0x80, 0x89, 0x60]))
    write("psid", "decimal-mode", psid([0xF8, 0xA9, 0x99, 0x69, 0x01, 0xE9, 0x50, 0xD8, 0x60]))
    write("psid", "indirect-jmp-page", psid([0x6C, 0xFF, 0x10, 0x60]))
    write("psid", "load-into-sid", psid([0x0F] * 32, load=0xD400, init=0xD400, play=0xD410))
    write("psid", "data-past-top", psid([0x60] * 64, load=0xFFE0, init=0xFFE0, play=0xFFE1))
    write("psid", "load-zero-page", psid([0x60] * 8, load=0x0002, init=0x0002, play=0x0003))
    write("psid", "header-load-address", psid([0x60, 0x60], header_load=0x2000, init=0x2000, play=0x2001))
    write("psid", "offset-0x76", psid([0x60, 0x60], offset=0x76))
    write("psid", "init-in-zero", psid([0x60], init=0x0000, play=0x0001))
    if os.path.exists(tune):
        with open(tune, "rb") as f:
            real = f.read()
        write("psid", "tune01.sid", real)
        write("psid", "tune01-cut", real[:0x200])


# --- XM -----------------------------------------------------------------------------------

def xm(channels=4, orders=(0,), patterns=None, instruments=1, version=0x0104, header_size=276,
       song_length=None, pattern_count=None, instrument_count=None, samples=None, flags=0,
       name=b"seed"):
    """patterns: list of (rows, packed bytes) or raw pattern blobs."""
    if patterns is None:
        patterns = [(4, pack_rows([[(49, 1)] + [(0, 0)] * (channels - 1)] * 4))]
    out = bytearray()
    out += b"Extended Module: " + name.ljust(20, b"\0")[:20] + b"\x1a" + b"seed".ljust(20, b"\0")
    out += struct.pack("<HI", version, header_size)
    out += struct.pack("<HHHHHHHH", len(orders) if song_length is None else song_length, 0, channels,
                       len(patterns) if pattern_count is None else pattern_count,
                       instruments if instrument_count is None else instrument_count, flags, 6, 125)
    out += bytes(list(orders)[:256]).ljust(256, b"\0")
    for p in patterns:
        if isinstance(p, (bytes, bytearray)):
            out += p
        else:
            rows, packed = p
            out += struct.pack("<IBHH", 9, 0, rows, len(packed)) + packed
    for _ in range(instruments):
        out += instrument(samples)
    return bytes(out)


def pack_rows(rows):
    out = bytearray()
    for row in rows:
        for note, ins in row:
            f = 0x80 | (1 if note else 0) | (2 if ins else 0)
            out.append(f)
            if note:
                out.append(note)
            if ins:
                out.append(ins)
    return bytes(out)


def instrument(samples=None):
    """One instrument with one 8-bit looped square sample (or the given raw sample part)."""
    head = struct.pack("<I", 263) + b"square".ljust(22, b"\0") + b"\0" + struct.pack("<HI", 1, 40)
    head += bytes(96) + bytes(96) + bytes(14) + struct.pack("<H", 0) + bytes(22)
    if samples is not None:
        return head + samples
    wave = bytes([60] + [0] * 15 + [136] + [0] * 15)
    return head + struct.pack("<III", 32, 0, 32) + bytes([48, 0, 1, 128, 0, 0]) + b"square".ljust(22, b"\0") + wave


def module_seeds():
    write("module", "one-channel", xm(channels=1, patterns=[(2, pack_rows([[(49, 1)], [(97, 0)]]))]))
    rows32 = [[((n % 96) + 1, 1) for n in range(32)]] + [[(0, 0)] * 32] * 3
    write("module", "32-channels", xm(channels=32, patterns=[(4, pack_rows(rows32))]))
    write("module", "64-channels", xm(channels=64, patterns=[(1, pack_rows([[(50, 1)] * 64]))]))
    write("module", "65-channels", xm(channels=65, patterns=[(1, b"")]))
    write("module", "zero-row-pattern", xm(patterns=[(0, b"")]))
    write("module", "256-rows", xm(patterns=[(256, pack_rows([[(49, 1), (0, 0), (0, 0), (0, 0)]] * 256))]))
    write("module", "257-rows", xm(patterns=[(257, b"")]))
    write("module", "empty-packed", xm(patterns=[(64, b"")]))
    write("module", "unpacked-cells", xm(patterns=[(2, bytes([49, 1, 0, 0, 0] * 4 + [97, 200, 0, 0, 0] * 4))]))
    write("module", "cell-cut-short", xm(patterns=[(2, bytes([0x83, 49]))]))
    write("module", "key-off-and-big-instrument", xm(patterns=[(2, pack_rows([[(97, 0), (98, 129), (96, 128), (0, 255)],
                                                                              [(1, 1), (0, 0), (0, 0), (0, 0)]]))]))
    write("module", "effects", xm(patterns=[(4, bytes([0x9C, 0x0F, 0x05] + [0x80] * 3 +   # set speed
                                                      [0x9C, 0x0D, 0x01] + [0x80] * 3 +   # pattern break
                                                      [0x9C, 0x0B, 0x00] + [0x80] * 3 +   # position jump
                                                      [0x80] * 4))]))
    two = [(4, pack_rows([[(49 + r, 1)] + [(0, 0)] * 3 for r in range(4)])),
           (4, pack_rows([[(60 + r, 1)] + [(0, 0)] * 3 for r in range(4)]))]
    write("module", "two-patterns", xm(orders=(1, 0, 1), patterns=two))
    write("module", "order-past-patterns", xm(orders=(5, 0, 200), patterns=two))
    write("module", "zero-song-length", xm(orders=(), patterns=two))
    write("module", "orders-only-missing", xm(orders=(2, 7, 255), patterns=two))
    write("module", "no-patterns", xm(orders=(0,), patterns=[]))
    write("module", "zero-rows-then-notes", xm(orders=(0, 1), patterns=[(0, b"")] + two[1:]))
    write("module", "song-length-256", xm(orders=[n % 2 for n in range(256)], patterns=two))
    write("module", "song-length-257", xm(orders=(0,), song_length=257))
    write("module", "patterns-256-declared", xm(pattern_count=256))
    write("module", "patterns-past-end", xm(pattern_count=40))
    write("module", "instruments-huge", xm(instrument_count=255))
    write("module", "no-instruments", xm(instruments=0))
    write("module", "pattern-header-short", xm(patterns=[struct.pack("<IBHH", 3, 0, 4, 0)]))
    write("module", "pattern-header-huge", xm(patterns=[struct.pack("<IBHH", 0xFFFFFF00, 0, 4, 8) + bytes(8)]))
    write("module", "packed-size-past-end", xm(patterns=[struct.pack("<IBHH", 9, 0, 64, 0xFFFF) + bytes([0x81, 49])],
                                              instruments=0))
    long_sample = struct.pack("<III", 0x7FFFFFF0, 0, 0x7FFFFFF0) + bytes([48, 0, 1, 128, 0, 0]) + bytes(22) + bytes(8)
    write("module", "sample-past-end", xm(samples=long_sample))
    loop_sample = struct.pack("<III", 32, 40, 90) + bytes([48, 0, 2, 128, 0, 0]) + bytes(22) + bytes(32)
    write("module", "loop-past-sample", xm(samples=loop_sample))
    s16 = struct.pack("<III", 33, 0, 0) + bytes([48, 0, 0x10, 128, 0, 0]) + bytes(22) + bytes(33)
    write("module", "odd-16-bit-sample", xm(samples=s16))
    write("module", "linear-frequencies", xm(flags=1))
    good = xm()
    write("module", "small.xm", good)
    write("module", "truncated-header", good[:70])
    write("module", "header-one-short", good[:335])
    write("module", "header-only", good[:336])
    write("module", "cut-in-pattern", good[:345])
    write("module", "version-0103", xm(version=0x0103))
    write("module", "header-size-20", xm(header_size=20))
    write("module", "header-size-huge", xm(header_size=0xFFFFFFFF))
    write("module", "not-xm", b"Extended Modulx: " + good[17:])
    crafted = os.path.join(os.path.dirname(ROOT), "..", "music", "data", "crafted-mod-play-frame.mod")
    with open(crafted, "rb") as f:
        write("module", "crafted-mod-play-frame.mod", f.read())


# --- Chapter sources ----------------------------------------------------------------------

def content_seeds():
    c = lambda name, text: write("content", name, text.encode("utf-8") if isinstance(text, str) else text)
    c("chapter.txt", "0\n8\n2\n4 {S2}{^}A HEADING\n2\n0 {Q1} body text starting in column 2\n0\n")
    c("odd.txt", "0 {Z9}bad code\n9\n0 été ░▒▓\n")
    c("every-kind.txt", "".join(f"{k} kind {k}\n" for k in range(10)))
    c("all-colours.txt", "0 " + "".join(f"{{{x}1}}{x}" for x in "123456789ABCDEFGHIJKLMNOPQRSTUV") + "\n")
    c("faces.txt", "0 {Q1}bold {Q2}light {Q1}bold\n0 {A2}x\n")
    c("centred.txt", "4 {^}centre\n4 {S2}{^}{Q1}two colours\n4 {^}\n")
    c("two-centres.txt", "4 {^}a{^}b\n")
    c("braces.txt", "0 {{literal} and {{{Q1}}\n0 {\n0 {Q}\n0 {QQ1}\n0 {}\n")
    c("unknown-codes.txt", "0 {W1}\n0 {Q3}\n0 {q1}\n0 {^^}\n")
    c("cp437.txt", "0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀\n0 ·■ ⌂ αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙√ⁿ²\n")
    c("no-cp437.txt", "0 € ✓ 漢\n")
    c("controls.txt", b"0 tab\there\n0 bell\x07\n0 del\x7f\n0 c1\xc2\x85\n")
    c("nul.txt", b"0 a\x00b\n")
    c("bad-utf8.txt", b"0 \xc3\n0 \xe2\x82\n0 \xf0\x9f\x98\n0 \xc0\xaf\n0 \xed\xa0\x80\n0 \xf4\x90\x80\x80\n0 \xff\n")
    c("line-81.txt", "0 " + "x" * 81 + "\n")
    c("line-82.txt", "0 " + "x" * 82 + "\n")
    c("centred-80.txt", "4 {^}" + "y" * 80 + "\n4 {^}" + "y" * 79 + "\n")
    c("end-marker.txt", "0 <END>\n0 <END> and more\n0 <EN\n")
    c("no-kind.txt", "\nx text\n00 two digits\n0text\n")
    c("crlf.txt", "0 one\r\n8\r\n0 two\r\n")
    c("bom.txt", "\ufeff0 after a byte order mark\n")
    c("no-final-newline.txt", "0 first\n0 last")
    c("empty.txt", "")
    c("one-newline.txt", "\n")
    c("long-chapter.txt", "".join(f"0 {{Q1}}line {n}\n" for n in range(120)))
    c("short-chapter.txt", "0\n8\n")
    chapter = os.path.join(os.path.dirname(ROOT), "..", "..", "content", "data", "text", "chapter16.txt")
    if os.path.exists(chapter):
        with open(chapter, "rb") as f:
            c("chapter16.txt", f.read())


def main():
    psid_seeds()
    module_seeds()
    content_seeds()
    for kind in ("psid", "module", "content"):
        print(kind, len(os.listdir(os.path.join(ROOT, kind))), "seeds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
