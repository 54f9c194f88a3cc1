#!/usr/bin/env python3
"""Offline render speed beside Hydrogen's h2cli on the densest groove.

    python3 tools/h2cli-compare.py <pindrel_bench> [runs]

The densest groove (twelve rows, a hit on every 1/32 step, the velocities of
tests/GrooveFixtures.h's densestGroove) is written as an 8-bar and a 1-bar h2song with
twelve instruments of the demo song's GMRockKit, and rendered by h2cli to 24-bit 48 kHz WAV
files. h2cli's cost per audio second is the difference of the two renders over the
difference of their lengths, so its start-up counts for nothing; its whole run per audio
second is shown too. Pindrel's is EXPORT ALL of the same 8-bar song (BM_ExportAll/3: the
mix, twelve stems and the MIDI files) over the song's length. Medians of `runs` (5).

Skipped with a message when h2cli or the demo song is missing: nothing depends on it.
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

DEMO_SONG = "/usr/share/hydrogen/data/demo_songs/GM_kit_demo1.h2song"
BPM = 130
ROWS = 12
STEPS_PER_BAR = 32
TICKS_PER_BAR = 192  # h2song ticks: 48 a beat


def dense_song(template, bars):
    """The demo song with its patterns replaced by the densest groove, `bars` bars long."""
    notes = []
    for r in range(ROWS):
        for j in range(STEPS_PER_BAR):
            velocity = (50 + (j * 13 + r * 7) % 78) / 127
            notes.append(
                "<note><position>%d</position><leadlag>0</leadlag><velocity>%.6f</velocity>"
                "<pan>0</pan><pitch>0</pitch><probability>1</probability><key>C0</key>"
                "<length>-1</length><instrument>%d</instrument><note_off>false</note_off></note>"
                % (j * TICKS_PER_BAR // STEPS_PER_BAR, velocity, r)
            )
    patterns = (
        "<patternList><pattern><name>dense</name><category></category><size>%d</size>"
        "<denominator>4</denominator><info></info><noteList>%s</noteList></pattern></patternList>"
        % (TICKS_PER_BAR, "".join(notes))
    )
    sequence = "<patternSequence>%s</patternSequence>" % (
        "<group><patternID>dense</patternID></group>" * bars
    )
    song = template
    for pattern, replacement in (
        (r"<patternList>.*</patternList>", patterns),
        (r"<patternSequence>.*</patternSequence>", sequence),
        (r"<bpm>[^<]*</bpm>", "<bpm>%d</bpm>" % BPM),
        (r"<humanize_time>[^<]*</humanize_time>", "<humanize_time>0</humanize_time>"),
        (r"<humanize_velocity>[^<]*</humanize_velocity>", "<humanize_velocity>0</humanize_velocity>"),
        (r"<swing_factor>[^<]*</swing_factor>", "<swing_factor>0</swing_factor>"),
    ):
        song, n = re.subn(pattern, lambda _m: replacement, song, count=1, flags=re.S)
        if n != 1:
            raise SystemExit("the demo song has no %s" % pattern)
    return song


def h2cli_render(h2cli, song, out, home):
    """Wall seconds of one h2cli export and the rendered file's length in seconds."""
    if os.path.exists(out):
        os.remove(out)
    # The ALSA driver is named so that h2cli does not spend seconds looking for a JACK server;
    # the export itself writes to the file either way.
    start = time.perf_counter()
    subprocess.run(
        [h2cli, "-d", "alsa", "-s", song, "-o", out, "-r", "48000", "-b", "24"],
        env=dict(os.environ, HOME=home),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        check=True,
    )
    seconds = time.perf_counter() - start
    with wave.open(out) as w:
        return seconds, w.getnframes() / w.getframerate()


def pindrel_export_ms(bench, runs):
    result = subprocess.run(
        [
            bench,
            "--benchmark_filter=^BM_ExportAll/3/",
            "--benchmark_repetitions=%d" % runs,
            "--benchmark_report_aggregates_only=true",
            "--benchmark_format=json",
        ],
        capture_output=True,
        text=True,
        check=True,
    )
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            return b["real_time"] * scale
    raise SystemExit("no median in the benchmark's output")


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    bench = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    h2cli = shutil.which("h2cli")
    if h2cli is None or not os.path.isfile(DEMO_SONG):
        print("skipped: h2cli or %s missing (Debian's hydrogen package)" % DEMO_SONG)
        return

    with open(DEMO_SONG, encoding="utf-8") as f:
        template = f.read()
    work = tempfile.mkdtemp(prefix="pindrel-h2cli-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        times = {}
        for bars in (1, 8):
            song = os.path.join(work, "dense%d.h2song" % bars)
            with open(song, "w", encoding="utf-8") as f:
                f.write(dense_song(template, bars))
            out = os.path.join(work, "dense%d.wav" % bars)
            h2cli_render(h2cli, song, out, home)  # a first run to warm the file cache
            renders = [h2cli_render(h2cli, song, out, home) for _ in range(runs)]
            times[bars] = (statistics.median(s for s, _ in renders), renders[0][1])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    (t1, len1), (t8, len8) = times[1], times[8]
    h2_per_second = (t8 - t1) / (len8 - len1)
    song_seconds = 8 * 4 * 60 / BPM
    ours_ms = pindrel_export_ms(bench, runs)
    ours_per_second = ours_ms / 1000 / song_seconds

    print("h2cli, 8 bars: %.0f ms for %.2f s of audio; 1 bar: %.0f ms for %.2f s" % (t8 * 1e3, len8, t1 * 1e3, len1))
    print("h2cli per audio second: %.2f ms (start-up taken out), %.2f ms (whole run)" % (h2_per_second * 1e3, t8 / len8 * 1e3))
    print("Pindrel EXPORT ALL, 8 bars: %.1f ms for %.2f s; per audio second %.2f ms" % (ours_ms, song_seconds, ours_per_second * 1e3))
    print("Pindrel faster by %.1fx (start-up taken out), %.1fx (whole run)" % (h2_per_second / ours_per_second, (t8 / len8) / ours_per_second))


if __name__ == "__main__":
    main()
