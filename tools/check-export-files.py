#!/usr/bin/env python3
"""Reads the files of tools/FixedGroove.h's groove with readers of its own: mido for the MIDI
files, a RIFF chunk walk for the WAV files. Either an export folder (tools/ExportFiles.cpp's, track 9
named "Bass"), or the files one drag handed over (tools/DragSource.cpp's, track 9 named
"Bass 100% & \u00fc"), which must be those of the drag's form and lie in the private folder:

    check-export-files.py <export folder>
    check-export-files.py --drag midi-clip|midi-rows|stems|loop|row-wav|row-mid <private folder> <file>...
"""
import os
import struct
import sys

STEM = "Pindrel 2-Step 130bpm A"
TICKS = 960
END = 8 * TICKS
RATE = 48000
FRAMES = round(48000 * 60 / 130 * 8)  # 177231
ROWS = ["01 Kick", "05 Closed Hat", "08 Perc", "09 Bass"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def absolute(track):
    """(tick, message) pairs of a mido track."""
    tick = 0
    for message in track:
        tick += message.time
        yield tick, message


def notes_of(track):
    """(tick, channel, note, velocity, off tick) of every note-on, paired with the next note-off."""
    events = list(absolute(track))
    notes = []
    for i, (tick, m) in enumerate(events):
        if m.type == "note_on" and m.velocity > 0:
            off = None
            for later, n in events[i + 1:]:
                if n.type in ("note_on", "note_off") and n.note == m.note and n.channel == m.channel:
                    off = later
                    break
            notes.append((tick, m.channel, m.note, m.velocity, off))
    return notes


def check_midi_file(path, name, expected_notes):
    import mido

    midi = mido.MidiFile(path)
    check(midi.type == 1, f"{path}: format {midi.type}, not 1")
    check(len(midi.tracks) == 1, f"{path}: {len(midi.tracks)} tracks")
    check(midi.ticks_per_beat == TICKS, f"{path}: {midi.ticks_per_beat} ticks per quarter")
    if len(midi.tracks) != 1:
        return
    events = list(absolute(midi.tracks[0]))
    metas = {m.type: (t, m) for t, m in events if m.is_meta}

    check("track_name" in metas and metas["track_name"][1].name == name and metas["track_name"][0] == 0,
          f"{path}: track name {metas.get('track_name')}")
    tempo = metas.get("set_tempo")
    check(tempo is not None and tempo[0] == 0 and tempo[1].tempo == 461538, f"{path}: tempo {tempo}")
    meter = metas.get("time_signature")
    check(meter is not None and meter[0] == 0 and (meter[1].numerator, meter[1].denominator) == (4, 4)
          and (meter[1].clocks_per_click, meter[1].notated_32nd_notes_per_beat) == (1, 96),
          f"{path}: time signature {meter}")

    ends = [i for i, (_, m) in enumerate(events) if m.type == "end_of_track"]
    check(ends == [len(events) - 1], f"{path}: end of track at {ends} of {len(events)} events")
    check(events[-1][0] == END, f"{path}: end of track at tick {events[-1][0]}, not {END}")
    check(all(0 <= t <= END for t, _ in events), f"{path}: an event outside 0..{END}")

    notes = notes_of(midi.tracks[0])
    check(notes == expected_notes, f"{path}: notes\n  {notes}\n  expected\n  {expected_notes}")


def chunks(data, start, end):
    position = start
    while position + 8 <= end:
        name = data[position:position + 4].decode("latin-1")
        size = struct.unpack_from("<I", data, position + 4)[0]
        yield name, position + 8, size
        position += 8 + size + (size & 1)
    check(position == end, f"chunks end at {position}, not {end}")


def check_wav_file(path, silent_allowed):
    data = open(path, "rb").read()
    check(data[0:4] == b"RIFF" and data[8:12] == b"WAVE", f"{path}: not a RIFF WAVE file")
    riff_size = struct.unpack_from("<I", data, 4)[0]
    check(riff_size + 8 == len(data), f"{path}: RIFF size {riff_size} for a file of {len(data)} bytes")

    found = {name: (offset, size) for name, offset, size in chunks(data, 12, len(data))}
    fmt = found.get("fmt ")
    check(fmt is not None, f"{path}: no fmt chunk")
    if fmt:
        tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", data, fmt[0])
        check((tag, channels, rate, byte_rate, align, bits) == (1, 2, RATE, RATE * 6, 6, 24),
              f"{path}: fmt {tag, channels, rate, byte_rate, align, bits}")

    acid = found.get("acid")
    check(acid is not None and acid[1] == 24, f"{path}: acid chunk {acid}")
    if acid:
        flags, root, _, _, beats, denominator, numerator, tempo = struct.unpack_from("<IHHfIHHf", data, acid[0])
        # one-shot 0x01 off, root set 0x02 off, stretch 0x04 on, disk based 0x08 off, acidizer 0x10 on
        check(flags == 0x14, f"{path}: acid flags {flags:#x}")
        check(root == 0, f"{path}: acid root note {root}")
        check(beats == 8, f"{path}: acid beats {beats}")
        check((numerator, denominator) == (4, 4), f"{path}: acid meter {numerator}/{denominator}")
        check(abs(tempo - 130.0) < 1e-4, f"{path}: acid tempo {tempo}")

    audio = found.get("data")
    check(audio is not None and audio[1] == FRAMES * 6, f"{path}: data chunk {audio}, expected {FRAMES * 6} bytes")
    if audio and not silent_allowed:
        body = data[audio[0]:audio[0] + audio[1]]
        check(any(body), f"{path}: silent")


def main():
    if len(sys.argv) < 2 or (sys.argv[1] != "--drag" and len(sys.argv) != 2):
        print(__doc__)
        return 2
    try:
        import mido  # noqa: F401
    except ImportError:
        print("python3-mido is missing (tools/install-packages.sh installs it)")
        return 1

    if sys.argv[1] == "--drag":
        if len(sys.argv) < 4:
            print(__doc__)
            return 2
        check_drag(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        check_export_folder(sys.argv[1])

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("files read back by outside readers:", " ".join(sys.argv[1:]))
    return 1 if failures else 0


def drum(tick, note, velocity, off=None):
    return (tick, 9, note, velocity, off if off is not None else tick + 120)


GROOVE = sorted([drum(k * 1920, 36, 100 if k % 2 == 0 else 80) for k in range(4)]
                + [drum(480 + k * 960, 42, 90) for k in range(8)]
                # The roll's strokes overlap; each ends where the next begins, and the last
                # note-off (7720) is cut at the end of the track.
                + [drum(7440, 60, 100, 7520), drum(7520, 60, 80, 7560), drum(7600, 60, 60, 7640)])
BASS = [(960, 0, 36, 100, 1439), (4800, 0, 48, 64, 5759)]


def midi_text(text):
    """A text as mido reads it from a meta event: the UTF-8 bytes taken as Latin-1."""
    return text.encode("utf-8").decode("latin-1")


def check_drag(form, private, paths):
    bass = "Bass 100% & \u00fc"
    def row_notes(note):
        """A drum row's notes in its own file: on C3, channel 1."""
        return [(tick, 0, 60, velocity, off) for tick, _, n, velocity, off in GROOVE if n == note]

    # (file name, track name, notes) of each row's file, in row order.
    rows = [("01 Kick", "Kick", row_notes(36)),
            ("05 Closed Hat", "Closed Hat", row_notes(42)),
            ("08 Perc", "Perc", row_notes(60)),
            ("09 " + bass, bass, BASS)]
    expected = {
        "midi-clip": [(STEM + ".mid", "Pindrel 2-Step", GROOVE)],
        "midi-rows": [(f"{r} - {STEM}.mid", name, notes) for r, name, notes in rows],
        "stems": [(f"{r} - {STEM}.wav", None, None) for r, _, _ in rows],
        "loop": [(STEM + ".wav", None, None)],
        "row-wav": [(f"09 {bass} - {STEM}.wav", None, None)],
        "row-mid": [(f"09 {bass} - {STEM}.mid", bass, BASS)],
    }.get(form)
    if expected is None:
        check(False, f"no drag form {form}")
        return
    names = [os.path.basename(p) for p in paths]
    check(names == [e[0] for e in expected], f"{form}: dropped {names}, expected {[e[0] for e in expected]}")
    inside = os.path.realpath(private) + os.sep
    for path, (_, track, notes) in zip(paths, expected):
        check(os.path.realpath(path).startswith(inside), f"{path}: not inside {private}")
        if not os.path.isfile(path):
            check(False, f"{path}: no such file")
        elif path.endswith(".mid"):
            check_midi_file(path, midi_text(track), notes)
        else:
            check_wav_file(path, False)


def check_export_folder(folder):
    check(os.path.basename(folder.rstrip("/")) == STEM, f"export folder {folder}")
    check_midi_file(os.path.join(folder, STEM + ".mid"), "Pindrel 2-Step", GROOVE)

    rows = os.path.join(folder, "MIDI per row")
    names = sorted(os.listdir(rows)) if os.path.isdir(rows) else []
    check(names == [f"{r} - {STEM}.mid" for r in ROWS], f"MIDI per row: {names}")
    check_midi_file(os.path.join(rows, f"09 Bass - {STEM}.mid"), "Bass", BASS)

    check_wav_file(os.path.join(folder, STEM + ".wav"), False)
    stems = os.path.join(folder, "Audio stems")
    names = sorted(os.listdir(stems)) if os.path.isdir(stems) else []
    check(names == [f"{r} - {STEM}.wav" for r in ROWS], f"Audio stems: {names}")
    for name in names:
        check_wav_file(os.path.join(stems, name), False)


if __name__ == "__main__":
    sys.exit(main())
