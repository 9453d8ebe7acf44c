#!/usr/bin/python3
"""Splits the time of each click between the processes and the kinds of work.

    split.py CLICK_LOG PERF_SCRIPT_OUTPUT [ROW...]

CLICK_LOG is what click_bench writes with its LOG argument: one line per
timed click, the row, the release and the first drawing in nanoseconds of
CLOCK_MONOTONIC. PERF_SCRIPT_OUTPUT is `perf script --ns -F pid,tid,comm,cpu,time,
ip,sym,dso` of a `perf record -e cpu-clock -k CLOCK_MONOTONIC` taken over the
same run on the cores it ran on. Every sample that falls between a click's
release and its window's first drawing is charged to that click: to the
process it was taken in and, within the program clicked (the program, or the
floor for the floor's own clicks), to a kind of work named by the function it
was taken in. Prints, for each row, the mean milliseconds per click; for
each ROW named (a part of its name, or "floor"; "floor: " and a part of a
row's name for the floor's copy of that row's window), also the functions of
the clicked program that took the most of its time.
"""
import bisect
import collections
import re
import statistics
import sys

# The function a sample was taken in, first match wins. Only the innermost
# function is known (the libraries have no frame pointers), so work a font
# library hands to malloc is charged to "other".
KINDS = [
    ("fonts", re.compile(r"freetype|fontconfig|harfbuzz|libexpat|libgraphite|libbrotli"),
     re.compile(r"QFont|FontEngine|QFreetype|Fontconfig|[Gg]lyph|QTextEngine|QTextLayout|"
                r"QTextLine|QRawFont|QStackTextEngine|QTextItem|^Fc|^FT_|^hb_")),
    ("image decoding", re.compile(r"imageformats|qico|libjpeg|libpng"),
     re.compile(r"QImageReader|QBmpHandler|QIcoHandler|QIconLoader|QPixmapIconEngine|"
                r"QFactoryLoader|QLibrary|QPluginLoader|QJsonDocument|QCborValue")),
    ("X client", re.compile(r"libxcb|libX11|libXau|libXdmcp|libxkb|XcbQpa|libQt6XcbQpa"),
     re.compile(r"^QXcb|^xcb_")),
    ("painting", None,
     re.compile(r"QPainter|QRasterPaintEngine|QPaintEngine|qt_memfill|comp_func|blend|"
                r"QRasterizer|QT_FT_|QStyle|QFusionStyle|QCommonStyle|QPixmap|QImage|"
                r"QSpanData|fetch|convert|qt_fill|qDrawShade|QBackingStore|QRegion|"
                r"QPainterPath|QDashStroker|QStroker|QPolygon|QTransform")),
    ("kernel", re.compile(r"kernel\.kallsyms|\[vdso\]"), None),
]
OTHER = "widgets, build, events"
PROGRAM_KINDS = [k[0] for k in KINDS] + [OTHER]

SAMPLE = re.compile(r"^\s*(.*?)\s+(\d+)/(\d+)\s+\[(\d+)\]\s+(\d+)\.(\d+):\s+[0-9a-f]+\s+(.*?)\s+\((.*)\)\s*$")


def kind(dso, sym):
    for name, dso_re, sym_re in KINDS:
        # A kind without a pattern for one of the two is told by the other.
        if (dso_re and dso_re.search(dso)) or (sym_re and sym_re.search(sym)):
            return name
    return OTHER


def names(w, row):
    # A ROW names a floor's clicks only if it starts as their rows do, so one
    # name picks the program's row and "floor: " before it the same window's.
    return w in row and row.startswith("floor") == w.startswith("floor")


def process_name(comm):
    # Worker threads carry names of their own; the processes that matter are
    # told apart by their main thread's name.
    return {"swapper": "idle", "Xvfb": "X server", "openbox": "window manager", "click_bench": "probe",
            "veltrano": "program", "qt_floor": "floor"}.get(comm, "other")


def read_samples(path):
    samples = []
    main_comm = {}
    with open(path, errors="replace") as f:
        for line in f:
            m = SAMPLE.match(line)
            if not m:
                continue
            comm, pid, tid, cpu, sec, frac, sym, dso = m.groups()
            if pid == tid:
                main_comm[pid] = comm
            t = int(sec) * 10**9 + int(frac.ljust(9, "0")[:9])
            samples.append((t, pid, comm, cpu, sym, dso))
    samples.sort()
    # The sampling period: the usual gap between two samples of one core.
    last = {}
    gaps = []
    for t, _, _, cpu, _, _ in samples:
        if cpu in last and 0 < t - last[cpu] < 10**6:
            gaps.append(t - last[cpu])
        last[cpu] = t
    period = statistics.median(gaps) if gaps else 10**5
    return period, [(t, process_name(main_comm.get(pid, comm)), main_comm.get(pid, comm), sym, dso)
                    for t, pid, comm, cpu, sym, dso in samples]


def main():
    clicks = []
    with open(sys.argv[1]) as f:
        for line in f:
            row, released, drawn = line.rstrip("\n").split("\t")
            clicks.append((row, int(released), int(drawn)))
    period, samples = read_samples(sys.argv[2])
    if len(samples) < 2:
        sys.exit("split.py: no samples")
    times = [s[0] for s in samples]
    others = collections.Counter()
    wanted = sys.argv[3:]
    detail = collections.defaultdict(collections.Counter)
    per_row = collections.OrderedDict()
    for row, released, drawn in clicks:
        clicked = "floor" if row.startswith("floor") else "program"
        charge = collections.Counter()
        lo = bisect.bisect_left(times, released)
        hi = bisect.bisect_right(times, drawn)
        for t, proc, comm, sym, dso in samples[lo:hi]:
            if proc == clicked:
                charge["clicked: " + kind(dso, sym)] += 1
                for w in wanted:
                    if names(w, row):
                        detail[w][(kind(dso, sym), dso.rsplit("/", 1)[-1], sym)] += 1
            elif proc in ("program", "floor", "other"):
                charge["other"] += 1
                others[comm] += 1
            else:
                charge[proc] += 1
        entry = per_row.setdefault(row, {"n": 0, "wall": [], "charge": collections.Counter(),
                                         "first fonts": charge["clicked: fonts"]})
        entry["n"] += 1
        entry["wall"].append((drawn - released) / 1e6)
        entry["charge"].update(charge)

    columns = ["clicked: " + k for k in PROGRAM_KINDS] + ["X server", "window manager", "probe",
                                                            "other"]
    heads = ["fonts", "images", "X cli", "paint", "kernel", "widgets", "Xvfb", "openbox",
             "probe", "other", "idle", "fonts1"]
    print("Where a click's time goes: CPU ms per click on the benchmark's cores, from the")
    print("release to the first drawing (cpu-clock samples every %.0f us)" % (period / 1e3))
    print("  %-50s %5s %6s %6s" % ("row", "n", "wall", "busy") +
          "".join(" %7s" % h for h in heads))
    ms = period / 1e6
    for row, e in per_row.items():
        n = e["n"]
        cells = [e["charge"][c] * ms / n for c in columns]
        idle = e["charge"]["idle"] * ms / n
        print("  %-50s %5d %6.2f %6.2f" % (row[:50], n, statistics.median(e["wall"]), sum(cells)) +
              "".join(" %7.2f" % c for c in cells + [idle, e["first fonts"] * ms]))
    print("  wall: median ms from the release to the first drawing; busy: the sum of the")
    print("  columns but idle; the first six are the clicked program's own (the floor for its")
    print("  row); idle: core time with nothing running, summed over the cores; fonts1: the")
    print("  fonts column of the row's first click alone.")
    print("  other, most of it: " + ", ".join("%s %.0f%%" % (c, 100 * n / sum(others.values()))
                                            for c, n in others.most_common(4)))
    for w in wanted:
        n = sum(e["n"] for row, e in per_row.items() if names(w, row))
        print()
        print("The clicked program's functions in %s, ms per click over %d clicks" % (w, n))
        for (k, dso, sym), count in detail[w].most_common(30):
            print("  %6.3f  %-22s %-28s %s" % (count * ms / max(n, 1), k, dso[:28], sym[:70]))


if __name__ == "__main__":
    main()
