#!/usr/bin/env python3
"""report.py -- turns the results of bench/run.sh into docs/performance.md and docs/latency.png.

Usage: report.py BUILD_DIR RESULTS_DIR DOCS_DIR
Reads RESULTS_DIR/ops-LIB-DRIVER.json (Google Benchmark), cg-LIB.out.N (callgrind dumps, one
per operation), cg-LIB.log (the number of calls per dump) and whole.json (whole_program.py).
"""
import datetime
import glob
import json
import os
import platform
import random
import re
import statistics
import subprocess
import sys

LIBS = ("classic", "compat")
LIB_TITLE = {"classic": "classic SDL 1.2", "compat": "sdl12-compat"}
PROGRAM_TITLE = {"game": "Norvu", "bare": "bare", "bare_tick": "bare, ticking"}
OPS = [
    ("shift", "Shift (move_right / move_left, redraw_piece)"),
    ("turn", "Turn (rotate_cw, redraw_piece)"),
    ("drop_row", "One-row drop (drop_step, redraw_piece)"),
    ("show_new_piece", "show_new_piece"),
    ("lock_no_clear", "Lock, no row cleared (drop_step)"),
    ("lock_four_rows", "Lock, four rows cleared (drop_step)"),
    ("draw_status", "draw_status"),
]
PARTS = [
    ("recompose", "Recompose board_image (background, then settled_layer)"),
    ("background_blit", "... of which the background blit"),
    ("remove_layer_row", "remove_layer_row (one removed row)"),
]


def sh(*cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "?"


# ---- Reading the results.
def read_ops(path):
    """{name: median real time in microseconds} from one Google Benchmark JSON file."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("/manual_time", "")
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        out[name] = b["real_time"] * scale
    out["_context"] = data.get("context", {})
    return out


def object_group(obj):
    if obj is None or "/lib" not in obj:
        return "ours"
    base = os.path.basename(obj)
    if re.match(r"lib(SDL|freetype|png|z\.|jpeg|tiff|webp|X|xcb|GL|EGL|drm|gbm|LLVM)", base):
        return "sdl"
    return "runtime"


def callgrind_self_costs(path, names):
    """(trigger name, total Ir, {object: self Ir}) from one callgrind dump. names holds the
    compressed object names, which one run defines once for all its dumps: read them in order."""
    ob, skip, total, trigger = None, False, 0, None
    by_object = {}
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("desc: Trigger: Client Request: "):
                trigger = line.split(": ", 2)[2].split()[-1]
            elif line.startswith(("ob=", "cob=")):
                key, _, value = line.strip().partition("=")
                m = re.match(r"\((\d+)\)(?: (.*))?", value)
                if m:
                    if m.group(2):
                        names[m.group(1)] = m.group(2)
                    value = names.get(m.group(1))
                if key == "ob":
                    ob = value
            elif line.startswith("calls="):
                skip = True  # the next cost line is the inclusive cost of that call
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
            elif line[:1].isdigit() or line[:1] in "+-*":
                if skip:
                    skip = False
                    continue
                parts = line.split()
                if len(parts) >= 2:
                    by_object[ob] = by_object.get(ob, 0) + int(parts[1])
    return trigger, total, by_object


def read_callgrind(results, lib):
    """{name: {"ir", "ours", "sdl", "runtime"}} per call, from the dumps of ops_count."""
    log = os.path.join(results, f"cg-{lib}.log")
    if not os.path.exists(log):
        return None
    with open(log) as f:
        m = re.search(r"(\d+) calls", f.read())
    calls = int(m.group(1)) if m else 1
    out, names = {}, {}
    dumps = glob.glob(os.path.join(results, f"cg-{lib}.out.*"))
    for path in sorted(dumps, key=lambda p: int(p.rsplit(".", 1)[1])):
        trigger, total, by_object = callgrind_self_costs(path, names)
        if not trigger:
            continue
        groups = {"ours": 0, "sdl": 0, "runtime": 0}
        for obj, ir in by_object.items():
            groups[object_group(obj)] += ir
        out[trigger] = {"ir": total / calls, **{k: v / calls for k, v in groups.items()}}
    return out


def read_samples(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [float(x) for x in f if x.strip()]


def quantile(s, q):
    s = sorted(s)
    pos = q * (len(s) - 1)
    lo = int(pos)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (pos - lo)


def bootstrap_ratio(game, bare, q, rounds=2000):
    """95 % bootstrap interval of quantile(game, q) / quantile(bare, q)."""
    if not game or not bare:
        return float("nan"), float("nan")
    rng = random.Random(12345)
    ratios = sorted(
        quantile(rng.choices(game, k=len(game)), q) / quantile(rng.choices(bare, k=len(bare)), q)
        for _ in range(rounds))
    return ratios[int(0.025 * rounds)], ratios[int(0.975 * rounds)]


# ---- Formatting.
def us(v):
    return "–" if v is None else (f"{v:.1f}" if v < 100 else f"{v:.0f}")


def kir(v):
    return "–" if v is None else f"{v / 1000:,.1f} k"


def times(r):
    return f"{r:.1f}×" if r >= 1 else f"{r:.2f}×"


def met(ok):
    return "met" if ok else "**missed**"


def histogram(results, docs, whole):
    """Writes docs/latency.png: the latency histograms of the game and the bare program."""
    width = 0.5
    dat = os.path.join(results, "latency-hist.dat")
    top = 0
    with open(dat, "w") as f:
        for lib in LIBS:
            for name in ("bare", "game"):
                s = read_samples(os.path.join(results, f"latency-{lib}-{name}.txt"))
                counts = {}
                for v in s:
                    counts[int(v / width)] = counts.get(int(v / width), 0) + 1
                f.write(f"# {lib} {name}\n")
                for b in range(0, int(20 / width) + 1):
                    c = counts.get(b, 0)
                    top = max(top, c)
                    f.write(f"{b * width + width / 2:.3f} {c}\n")
                f.write("\n\n")
    script = f"""
set terminal pngcairo size 900,640 font "sans,10"
set output "{os.path.join(docs, 'latency.png')}"
set multiplot layout 2,1 title "Key-to-pixel latency under Xvfb, {whole['samples']} samples each"
set style fill transparent solid 0.45 noborder
set boxwidth {width * 0.9}
set xrange [0:20]
set yrange [0:{top + 2}]
set xlabel "ms from XTEST key press to changed window pixels"
set ylabel "samples per {width} ms"
set key top right
set title "classic SDL 1.2"
plot "{dat}" index 0 using 1:2 with boxes lc rgb "#3060c0" title "bare SDL program", \\
     "" index 1 using 1:2 with boxes lc rgb "#d04020" title "Norvu"
set title "sdl12-compat"
plot "{dat}" index 2 using 1:2 with boxes lc rgb "#3060c0" title "bare SDL program", \\
     "" index 3 using 1:2 with boxes lc rgb "#d04020" title "Norvu"
unset multiplot
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main():
    build, results, docs = sys.argv[1:4]
    os.makedirs(docs, exist_ok=True)
    ops = {(lib, drv): read_ops(os.path.join(results, f"ops-{lib}-{drv}.json"))
           for lib in LIBS for drv in ("dummy", "x11")}
    cg = {lib: read_callgrind(results, lib) for lib in LIBS}
    with open(os.path.join(results, "whole.json")) as f:
        whole = json.load(f)
    histogram(results, docs, whole)

    rows = []  # (figure, measured, target, ok, reason when missed)

    # Per-operation targets, on the classic library under the dummy driver.
    c = ops[("classic", "dummy")]
    move = max(c["op/shift"], c["op/turn"], c["op/drop_row"])
    cheapest_ratio = min(c[f"naive/{k}"] / c[f"op/{k}"] for k in ("shift", "turn", "drop_row"))
    rows.append(("One move (slowest of shift, turn, one-row drop), classic, dummy driver",
                 f"{us(move)} µs", "≤ 50 µs", move <= 50, ""))
    rows.append(("Full repaint ÷ move (least of the three), classic, dummy driver",
                 f"{cheapest_ratio:.1f}×", "≥ 3×", cheapest_ratio >= 3, ""))
    four = c["op/lock_four_rows"]
    recompose, bg, row = c.get("part/recompose"), c.get("part/background_blit"), c.get("part/remove_layer_row")
    reason = (f"Every lock recomposes board_image ({us(recompose)} µs here), and "
              f"{us(bg)} µs of that is blitting background, which keeps back.png's 24-bit "
              f"format: SDL converts all 80 000 pixels to 16 bits at every lock. Each removed row "
              f"then costs {us(row)} µs in remove_layer_row, whose two copies test the old "
              f"layer's colour key pixel by pixel. See \"Parts of the lock\" below.")
    rows.append(("Lock that clears four rows, classic, dummy driver", f"{us(four)} µs", "≤ 300 µs",
                 four <= 300, reason))

    noise = whole.get("noise", {}).get("idle", {})
    aa = abs(noise["bare_a"]["cpu_percent"] - noise["bare_b"]["cpu_percent"]) if noise else None
    for lib in LIBS:
        w = whole["libs"][lib]
        idle, play = w["idle"], w["playing"]
        d_idle = idle["game"]["cpu_percent"] - idle["bare"]["cpu_percent"]
        d_play = play["game"]["cpu_percent"] - play["bare"]["cpu_percent"]
        floor = idle["bare"]["wakeups_per_s"]
        own = idle["game"]["wakeups_per_s"] - floor
        rows.append((f"Idle CPU on the start screen above the bare program, {LIB_TITLE[lib]}",
                     f"{d_idle:+.3f} % of a core", "≤ +0.1 %", d_idle <= 0.1, ""))
        rows.append((f"Wakeups of our own on the start screen (game − bare), {LIB_TITLE[lib]}",
                     f"{own:+.1f} /s (floor {floor:.0f} /s; threads {idle['game']['threads']} vs "
                     f"{idle['bare']['threads']})", "none: within 1 % of the floor",
                     own <= 0.01 * floor, ""))
        reason = ""
        if "bare_tick" in play:
            tick = play["bare_tick"]["cpu_percent"] - play["bare"]["cpu_percent"]
            beyond = play["game"]["cpu_percent"] - play["bare_tick"]["cpu_percent"]
            threads = ", ".join(w.get("threads", {}).get("game", []))
            reason = (f"The bare program that moves its rectangle twice a second, with an update "
                      f"as large as the game's, costs {tick:+.3f} % over the idle bare program "
                      f"itself: that is what {LIB_TITLE[lib]} charges for two partial updates a "
                      f"second, since it hands every update to SDL2, which presents it through "
                      f"its renderer (OpenGL on Mesa's software rasteriser here; "
                      f"the game's threads: {threads}). The game costs {beyond:+.3f} % beyond "
                      f"that ticking bare program.")
        rows.append((f"CPU in a game with no keys above the bare program, {LIB_TITLE[lib]}",
                     f"{d_play:+.3f} % of a core", "≤ +0.2 %", d_play <= 0.2, reason))
        lat = w["latency"]
        gs = read_samples(os.path.join(results, f"latency-{lib}-game.txt"))
        bs = read_samples(os.path.join(results, f"latency-{lib}-bare.txt"))
        for key, label, q in (("median_ms", "median", 0.5), ("p99_ms", "99th percentile", 0.99)):
            g, b = lat["game"][key], lat["bare"][key]
            lo, hi = bootstrap_ratio(gs, bs, q)
            rows.append((f"Key-to-pixel {label}, game ÷ bare, {LIB_TITLE[lib]}",
                         f"{g:.2f} ms ÷ {b:.2f} ms = {g / b:.2f} (95 % interval {lo:.2f}–{hi:.2f})",
                         "≤ 1.10", g / b <= 1.10,
                         f"The game's {label} is {g - b:+.2f} ms from the bare program's. "
                         + (f"The 99th percentile of {int(lat['game']['samples'])} samples rests "
                            "on the two or three largest values of each program."
                            if key == "p99_ms" else "")))
    mem = whole["libs"]["classic"]["vmhwm_kb"]
    d_mem = (mem["game"] - mem["bare"]) / 1024
    rows.append(("Peak resident memory (VmHWM) above the bare program, classic SDL 1.2",
                 f"{d_mem:+.1f} MB ({mem['game'] / 1024:.1f} vs {mem['bare'] / 1024:.1f} MB)",
                 "≤ +4 MB", d_mem <= 4, ""))

    # ---- The document.
    L = []
    add = L.append
    now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    add("# Performance")
    add("")
    add("Norvu draws only in answer to events: it blocks in `SDL_WaitEvent`, erases the falling "
        "piece by copying one rectangle from the ready-made `board_image`, and updates only that "
        "rectangle on the display. This page measures what that costs, each figure beside a "
        "baseline measured in the same run: a naive whole-window repaint for the single "
        "operations, and a bare SDL 1.2 program (`bench/bare.cpp`: the same video mode, the timer "
        "subsystem up, `SDL_WaitEvent`, a rectangle moved on Left and Right with a one-rectangle "
        "update) for the whole program. The bare program is the floor every SDL 1.2 program pays: "
        "SDL 1.2's `SDL_WaitEvent` polls every 10 ms, and classic SDL 1.2's timer thread wakes "
        "about every millisecond.")
    add("")
    add(f"Written by `make bench` (`tools/deps.sh bench`, then `bench/run.sh`) on {now}. "
        "Absolute figures depend on the machine; the targets are ratios and differences "
        "within one run.")
    add("")
    add("## Targets")
    add("")
    add("| Figure | Measured | Target | |")
    add("|---|---|---|---|")
    for fig, val, tgt, ok, _ in rows:
        add(f"| {fig} | {val} | {tgt} | {met(ok)} |")
    add("")
    missed = [(fig, reason) for fig, _, _, ok, reason in rows if not ok]
    if missed:
        add("Missed targets, and why:")
        add("")
        for fig, reason in missed:
            add(f"- **{fig}.** {reason or 'See the tables below.'}")
        add("")

    add("## Machine")
    add("")
    cpu = sh("sh", "-c", "lscpu | sed -n 's/^Model name: *//p' | head -1")
    ctx = c["_context"]
    vers = {p: sh("dpkg-query", "-W", "-f=${Version}", p) for p in (
        "libsdl1.2debian", "libsdl1.2-compat", "libsdl2-2.0-0", "libsdl-image1.2",
        "libsdl-ttf2.0-0", "libbenchmark-dev", "valgrind", "xvfb")}
    add(f"- CPU: {cpu}, {os.cpu_count()} cores"
        f"{', ' + str(int(ctx['mhz_per_cpu'])) + ' MHz' if ctx.get('mhz_per_cpu') else ''}")
    add(f"- Kernel: {platform.system()} {platform.release()}; "
        f"{sh('sh', '-c', '. /etc/os-release && echo $PRETTY_NAME')}")
    add(f"- Compiler: {sh('sh', '-c', 'c++ --version | head -1')}, build type RelWithDebInfo (-O2 -g)")
    add(f"- SDL 1.2 classic {vers['libsdl1.2debian']}; sdl12-compat {vers['libsdl1.2-compat']} "
        f"over SDL2 {vers['libsdl2-2.0-0']}; SDL_image {vers['libsdl-image1.2']}; "
        f"SDL_ttf {vers['libsdl-ttf2.0-0']}")
    add(f"- Google Benchmark {vers['libbenchmark-dev']} (Debian's build, which it reports as a "
        f"debug build: that touches only its own loop), valgrind {vers['valgrind']}, "
        f"Xvfb {vers['xvfb']} at 24 bits per pixel")
    add("")
    add("Command: `make bench`. The programs run from `build-bench/`, where the data files are "
        "copied; the raw results stay in `build-bench/bench-results/`.")
    add("")

    add("## Single operations")
    add("")
    add("Wall time per call, the median of 5 repetitions, from `build-bench/bench/ops_bench` "
        "(Google Benchmark). Each operation runs on a board from the test fixture: a game half way "
        "up (57 settled cells in the bottom eight rows, the T piece above it); the four-row clear "
        "has the standing bar fill the gap of four rows under that stack. Operations that change "
        "the game for good (the locks) get a fresh board before every call, outside the timed "
        "part. Beside each, on the same board, the naive repaint: the background, every settled "
        "cell as its own tile blit, the piece, an update of the whole window (tiles and background "
        "converted to 16 bits beforehand, so the baseline is not slowed by conversions).")
    add("")
    add("Under SDL's dummy video driver the display update of classic SDL costs nothing, so the "
        "first columns are the game's own work (its code and the blits it asks SDL for). "
        "sdl12-compat does real work in its update even there. The last columns repeat the run "
        "with real X11 drawing on Xvfb, for context: there the update of the whole window is "
        "what the partial update saves.")
    add("")
    add("| Operation | classic µs | naive µs | naive ÷ op | compat µs | naive µs | naive ÷ op | "
        "classic X11 µs | naive µs | compat X11 µs | naive µs |")
    add("|---|---|---|---|---|---|---|---|---|---|---|")

    def g(lib, drv, name):
        o = ops.get((lib, drv))
        return o.get(name) if o else None

    for key, label in OPS:
        cells = [label]
        for lib in LIBS:
            o, n = g(lib, "dummy", f"op/{key}"), g(lib, "dummy", f"naive/{key}")
            cells += [us(o), us(n), times(n / o) if o and n else "–"]
        for lib in LIBS:
            cells += [us(g(lib, "x11", f"op/{key}")), us(g(lib, "x11", f"naive/{key}"))]
        add("| " + " | ".join(cells) + " |")
    add("")
    add("Parts of the lock, on the same boards (classic and compat, dummy driver):")
    add("")
    add("| Part | classic µs | compat µs |")
    add("|---|---|---|")
    for key, label in PARTS:
        add(f"| {label} | {us(g('classic', 'dummy', 'part/' + key))} | "
            f"{us(g('compat', 'dummy', 'part/' + key))} |")
    add("")

    add("## Instruction counts")
    add("")
    add("Instructions per call from `valgrind --tool=callgrind`, with collection switched on only "
        "around each call (`build-bench/bench/ops_count`, dummy driver), split by where they run: "
        "the game's own code, SDL and its libraries, and the C and C++ runtime. Unlike the times "
        "above these do not vary between runs.")
    add("")
    add("| Operation | classic Ir | ours | SDL | runtime | naive Ir | naive ÷ op | compat Ir | naive Ir |")
    add("|---|---|---|---|---|---|---|---|---|")
    for key, label in OPS:
        cc, cm = cg.get("classic") or {}, cg.get("compat") or {}
        o, n = cc.get(f"op/{key}"), cc.get(f"naive/{key}")
        om, nm = cm.get(f"op/{key}"), cm.get(f"naive/{key}")
        ratio = times(n["ir"] / o["ir"]) if o and n else "–"
        add(f"| {label} | {kir(o and o['ir'])} | {kir(o and o['ours'])} | {kir(o and o['sdl'])} | "
            f"{kir(o and o['runtime'])} | {kir(n and n['ir'])} | "
            f"{ratio} | {kir(om and om['ir'])} | "
            f"{kir(nm and nm['ir'])} |")
    add("")

    add("## The whole program under Xvfb")
    add("")
    add(f"`bench/whole_program.py` runs the game and the bare program at the same time, each on an "
        f"X server of its own (Xvfb, 24 bits per pixel, so SDL converts its 16-bit window at every "
        f"update), both pinned to the same core ({whole['libs']['classic'].get('core', '?')}) so "
        f"that they share its clock and its other load, and reads both over the same "
        f"{whole['window_s']:.0f} s windows: first the start screen, then a game started with "
        f"Return and left alone (gravity steps twice a second; the piece falls, locks, the next "
        f"one comes). CPU is the sum of `/proc/PID/task/*/schedstat` run time over all threads "
        f"(nanoseconds; `utime+stime` of `/proc/PID/stat`, in 10 ms ticks, beside it as a check); "
        f"wakeups are the voluntary and involuntary context switches of all threads.")
    if noise:
        add("")
        add(f"Noise: two copies of the bare program measured the same way differed by "
            f"{aa:.3f} % of a core and "
            f"{abs(noise['bare_a']['wakeups_per_s'] - noise['bare_b']['wakeups_per_s']):.1f} "
            f"wakeups/s.")
    add("")
    add("| Library | Window | Program | CPU % of a core | (from ticks) | wakeups/s | threads | "
        "its X server's CPU % |")
    add("|---|---|---|---|---|---|---|---|")
    for lib in LIBS:
        w = whole["libs"][lib]
        for state, title in (("idle", "start screen"), ("playing", "game, no keys")):
            for name in ("game", "bare", "bare_tick"):
                if name not in w[state]:
                    continue
                m, x = w[state][name], w[state][name + "_xserver"]
                add(f"| {LIB_TITLE[lib]} | {title} | {PROGRAM_TITLE[name]} | "
                    f"{m['cpu_percent']:.3f} | {m['cpu_percent_ticks']:.2f} | "
                    f"{m['wakeups_per_s']:.1f} | {m['threads']} | {x['cpu_percent']:.3f} |")
    add("")
    add("\"bare, ticking\" is the bare program started with `--tick`: an SDL timer moves its "
        "rectangle a step down or back up every 500 ms with a 120 × 120 update, the size of the "
        "game's erase window, so it pays what the library charges for the updates of a game "
        "left alone. It runs beside the other two in both windows. Threads at the end of the "
        "game window: " + "; ".join(
            f"{LIB_TITLE[lib]} Norvu: {', '.join(whole['libs'][lib].get('threads', {}).get('game', []))}"
            for lib in LIBS) + ".")
    add("")
    read_ms = statistics.mean(whole["libs"][lib]["latency"][n].get("read_ms", 0)
                              for lib in LIBS for n in ("game", "bare"))
    add("### Key-to-pixel latency")
    add("")
    add("`bench/latency_probe.cpp` starts the program, focuses its window, and sends Left and "
        "Right by turns with `XTestFakeKeyEvent`, after a gap of 40 to 100 ms drawn at random "
        "(a fixed gap would lock onto SDL's 10 ms polling phase); it then reads the window's "
        "pixels back with MIT-SHM as fast as the X server answers (one read of the 200 × 450 "
        f"window took {read_ms:.3f} ms on average in this run) and takes the time of the first "
        "read that differs. In the game a game is started first; the probe learns the rhythm of "
        "gravity from the changes that no key explains, draws a new gap when one would end "
        "within 80 ms before or 25 ms after the next gravity step (waiting for the step to pass "
        "instead would time the press from the step, and the game's polling is in step with "
        "it), and drops a sample whose pixels change again within 25 ms or at a gravity step "
        "(counted as discarded); a press that changes nothing within 60 ms (a blocked move) is "
        "a timeout. The median of 200 waits spread evenly over SDL's 10 ms polling period has a "
        "standard error of about 0.35 ms, so the two medians move by that much from run to run "
        "and their ratio by about ±0.1: the targets give the 95 % bootstrap interval of each "
        "ratio beside it. The mean (± its standard error) is the steadier comparison.")
    add("")
    add("| Library | Program | median ms | 90th ms | 99th ms | mean ms | samples | discarded | "
        "timeouts |")
    add("|---|---|---|---|---|---|---|---|---|")
    for lib in LIBS:
        for name in ("game", "bare"):
            m = whole["libs"][lib]["latency"][name]
            s = read_samples(os.path.join(results, f"latency-{lib}-{name}.txt"))
            mean = (f"{statistics.mean(s):.2f} ± {statistics.stdev(s) / len(s) ** 0.5:.2f}"
                    if len(s) > 1 else "–")
            add(f"| {LIB_TITLE[lib]} | {'Norvu' if name == 'game' else 'bare'} | "
                f"{m['median_ms']:.2f} | {m['p90_ms']:.2f} | {m['p99_ms']:.2f} | {mean} | "
                f"{int(m['samples'])} | {int(m['discarded'])} | {int(m['timeouts'])} |")
    add("")
    add("![Histogram of key-to-pixel latency, game and bare program, on both libraries](latency.png)")
    add("")
    add("### Start-up and memory")
    add("")
    add("Start-up is the time from exec to the first read of the window that shows the picture it "
        "then settles on (the start screen; for the bare program its rectangle), the median of "
        f"{len(whole['libs']['classic']['startup_ms']['game'])} starts. Peak resident memory is "
        "VmHWM, the larger of the readings after the CPU windows and after the latency run.")
    add("")
    add("| Library | Program | start-up ms (median) | all starts ms | VmHWM MB |")
    add("|---|---|---|---|---|")
    for lib in LIBS:
        w = whole["libs"][lib]
        for name in ("game", "bare"):
            s = w["startup_ms"][name]
            add(f"| {LIB_TITLE[lib]} | {'Norvu' if name == 'game' else 'bare'} | "
                f"{statistics.median(s):.1f} | {', '.join(f'{v:.0f}' for v in s)} | "
                f"{w['vmhwm_kb'][name] / 1024:.1f} |")
    add("")

    with open(os.path.join(docs, "performance.md"), "w") as f:
        f.write("\n".join(L))
    print("\n".join(f"  {met(ok):10s} {fig}: {val}" for fig, val, _, ok, _ in rows))


if __name__ == "__main__":
    main()
