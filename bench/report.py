#!/usr/bin/env python3
"""report.py -- turns the results of bench/run.sh into docs/performance.md and docs/latency.png.

Usage: report.py BUILD_DIR RESULTS_DIR DOCS_DIR [SUFFIX]
Writes DOCS_DIR/performanceSUFFIX.md and DOCS_DIR/latencySUFFIX.png. The libraries are those
whole.json was measured on (classic and compat, or compat alone where sdl12-compat is the
system's SDL 1.2), in its order: the targets of single operations are taken on the first.
Reads RESULTS_DIR/ops-LIB-DRIVER.json (Google Benchmark), cg-LIB.out.N (callgrind dumps, one
per operation), cg-LIB.log (the number of calls per dump), whole.json (whole_program.py) and
latency-LIB-PROGRAM.txt (the probe's raw samples). The page's prose is bench/performance.md.in,
whose $names this fills with the figures; gnuplot bins and draws the histogram.
"""
import datetime
import glob
import json
import os
import platform
import random
import re
import statistics
import string
import subprocess
import sys

LIBS = ()  # the libraries measured, from whole.json
LIB_TITLE = {"classic": "classic SDL 1.2", "compat": "sdl12-compat"}
PROGRAM_TITLE = {"game": "Norvu", "game_sdl_wait": "Norvu, SDL's wait", "bare": "bare",
                 "bare_tick": "bare, ticking"}
STATES = (("idle", "start screen"), ("playing", "game, no keys"), ("between", "between games"))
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
    """The q quantile (a whole percentile), linear between the two nearest samples."""
    return statistics.quantiles(s, n=100, method="inclusive")[round(q * 100) - 1]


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


def histogram(results, png, whole):
    """Writes png: the latency histograms of the game and the bare program, binned
    by gnuplot from the raw samples, on one scale of counts."""
    width = 0.5
    names = ("bare", "game_sdl_wait", "game")
    series = [(lib, name) for lib in LIBS for name in names]
    script = [f"width = {width}", "bin(x) = width * floor(x / width) + width / 2", "top = 0"]
    for i, (lib, name) in enumerate(series):
        script += [f"set table $h{i}",
                   f'plot "{os.path.join(results, f"latency-{lib}-{name}.txt")}" '
                   "using (bin($1)):(1) smooth frequency",
                   "unset table",
                   f"stats $h{i} using 2 nooutput",
                   "top = STATS_max > top ? STATS_max : top"]
    script += f"""
set terminal pngcairo size 900,{320 * len(LIBS)} font "sans,10"
set output "{png}"
set multiplot layout {len(LIBS)},1 title "Key-to-pixel latency under Xvfb, {whole['samples']} samples each"
set style fill transparent solid 0.45 noborder
set boxwidth {width * 0.9}
set xrange [0:20]
set yrange [0:top + 2]
set xlabel "ms from XTEST key press to changed window pixels"
set ylabel "samples per {width} ms"
set key top right""".splitlines()
    for k, lib in enumerate(LIBS):
        n = len(names) * k
        script += [f'set title "{LIB_TITLE[lib]}"',
                   f'plot $h{n} using 1:2 with boxes lc rgb "#3060c0" title "bare SDL program", '
                   f'$h{n + 1} using 1:2 with boxes lc rgb "#909090" title "Norvu, SDL\'s own wait", '
                   f'$h{n + 2} using 1:2 with boxes lc rgb "#d04020" title "Norvu"']
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)


def lib_package(path):
    """'package version' of the Debian package that holds the library file path."""
    real = os.path.realpath(path)
    owner = sh("dpkg-query", "-S", real)
    if owner == "?":
        owner = sh("dpkg-query", "-S", path)
    package = owner.split(":")[0] if owner != "?" else "?"
    return f"{package} {sh('dpkg-query', '-W', '-f=${Version}', package)}"


def main():
    global LIBS
    build, results, docs = sys.argv[1:4]
    suffix = sys.argv[4] if len(sys.argv) > 4 else ""
    os.makedirs(docs, exist_ok=True)
    with open(os.path.join(results, "whole.json")) as f:
        whole = json.load(f)
    LIBS = tuple(whole["libs"])
    first = LIBS[0]
    ops = {(lib, drv): read_ops(os.path.join(results, f"ops-{lib}-{drv}.json"))
           for lib in LIBS for drv in ("dummy", "x11")}
    cg = {lib: read_callgrind(results, lib) for lib in LIBS}
    png = f"latency{suffix}.png"
    histogram(results, os.path.join(docs, png), whole)

    rows = []  # (figure, measured, target, ok)

    # Per-operation targets, on the first library under the dummy driver.
    c = ops[(first, "dummy")]
    short = {"classic": "classic", "compat": "sdl12-compat"}[first]
    move = max(c["op/shift"], c["op/turn"], c["op/drop_row"])
    cheapest_ratio = min(c[f"naive/{k}"] / c[f"op/{k}"] for k in ("shift", "turn", "drop_row"))
    rows.append((f"One move (slowest of shift, turn, one-row drop), {short}, dummy driver",
                 f"{us(move)} µs", "≤ 50 µs", move <= 50))
    rows.append((f"Full repaint ÷ move (least of the three), {short}, dummy driver",
                 f"{cheapest_ratio:.1f}×", "≥ 3×", cheapest_ratio >= 3))
    four = c["op/lock_four_rows"]
    rows.append((f"Lock that clears four rows, {short}, dummy driver", f"{us(four)} µs", "≤ 300 µs",
                 four <= 300))

    for lib in LIBS:
        w = whole["libs"][lib]
        idle, play = w["idle"], w["playing"]
        d_idle = idle["game"]["cpu_percent"] - idle["bare"]["cpu_percent"]
        d_play = play["game"]["cpu_percent"] - play["bare"]["cpu_percent"]
        floor = idle["bare"]["wakeups_per_s"]
        own = idle["game"]["wakeups_per_s"] - floor
        rows.append((f"Idle CPU on the start screen above the bare program, {LIB_TITLE[lib]}",
                     f"{d_idle:+.3f} % of a core", "≤ +0.1 %", d_idle <= 0.1))
        rows.append((f"Wakeups of our own on the start screen (game − bare), {LIB_TITLE[lib]}",
                     f"{own:+.1f} /s (floor {floor:.0f} /s; threads {idle['game']['threads']} vs "
                     f"{idle['bare']['threads']})", "none: within 1 % of the floor",
                     own <= 0.01 * floor))
        rows.append((f"CPU in a game with no keys above the bare program, {LIB_TITLE[lib]}",
                     f"{d_play:+.3f} % of a core", "≤ +0.2 %", d_play <= 0.2))
        # The main thread of the game wakes for events alone: none at the start screen or
        # between games. The classic library's timer thread ticks every millisecond whatever
        # the program does: the floor, reported beside it.
        for state, title in (("idle", "start screen"), ("between", "between games")):
            m = w[state]["game"]
            others = ", ".join(f"{n} {v:.0f}" for n, v in sorted(m["other_wakeups_per_s"].items()))
            rows.append((f"Main-thread wakeups of the game, {title}, {LIB_TITLE[lib]}",
                         f"{m['main_wakeups']} in {m['seconds']:.0f} s (other threads /s: "
                         f"{others or 'none'})", "0", m["main_wakeups"] == 0))
        lat = w["latency"]
        g, old_wait, b = lat["game"], lat["game_sdl_wait"], lat["bare"]
        for key, label, limit in (("median_ms", "median", 1.0), ("p99_ms", "99th percentile", 2.0)):
            floor, floor_text = 0.0, ""
            if lib != "classic" and "classic" in LIBS:
                # What sdl12-compat itself adds from the key to the pixels: the same bare
                # program, polling alike, on sdl12-compat less on the classic library.
                floor = b[key] - whole["libs"]["classic"]["latency"]["bare"][key]
                floor_text = f" + sdl12-compat's own {floor:.2f} ms (bare, sdl12-compat − classic)"
            elif lib != "classic":
                # Without the classic library: one shift drawn and shown through SDL 2 on Xvfb.
                floor = (ops.get((lib, "x11")) or {}).get("op/shift", 0.0) / 1000
                floor_text = f" + sdl12-compat's shift on X11, {floor:.2f} ms"
            rows.append((f"Key-to-pixel {label}, {LIB_TITLE[lib]} (Norvu with SDL's own wait; bare)",
                         f"{g[key]:.2f} ms ({old_wait[key]:.2f}; {b[key]:.2f})",
                         f"≤ {limit:g} ms{floor_text}", g[key] <= limit + floor))
        if lib == "classic":
            ratio = b["median_ms"] / g["median_ms"]
            gs = read_samples(os.path.join(results, f"latency-{lib}-game.txt"))
            bs = read_samples(os.path.join(results, f"latency-{lib}-bare.txt"))
            lo, hi = bootstrap_ratio(bs, gs, 0.5)
            rows.append((f"Key-to-pixel median, bare ÷ Norvu, {LIB_TITLE[lib]}",
                         f"{ratio:.1f}× (95 % interval {lo:.1f}–{hi:.1f})", "≥ 5×", ratio >= 5))
    for lib in LIBS:
        mem = whole["libs"][lib]["vmhwm_kb"]
        runs = whole["libs"][lib].get("vmhwm_kb_runs", {}).get("game", [])
        d_mem = (mem["game"] - mem["bare"]) / 1024
        rows.append((f"Peak resident memory (VmHWM, median of {len(runs)} runs) above the bare "
                     f"program, {LIB_TITLE[lib]}",
                     f"{d_mem:+.1f} MB ({mem['game'] / 1024:.1f} vs {mem['bare'] / 1024:.1f} MB)",
                     "≤ +4 MB", d_mem <= 4))
    f = {"date": datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
         "targets": "\n".join(f"| {fig} | {val} | {tgt} | {met(ok)} |" for fig, val, tgt, ok in rows),
         "latency_png": png}

    # What sdl12-compat charges for the updates of a game: the ticking bare program.
    f["compat_note"] = ""
    if "compat" in LIBS:
        play = whole["libs"]["compat"]["playing"]
        tick = play['bare_tick']['cpu_percent'] - play['bare']['cpu_percent']
        beyond = play['game']['cpu_percent'] - play['bare_tick']['cpu_percent']
        threads = ", ".join(whole["libs"]["compat"].get("threads", {}).get("game", []))
        f["compat_note"] = (
            "CPU in a game on sdl12-compat: the bare program that moves its rectangle twice a "
            "second, with an update as large as the game's, costs "
            f"{tick:+.3f} % over the idle bare program itself: that is what sdl12-compat "
            "charges for two partial updates a second, since it hands every update to SDL2, "
            "which presents it through its renderer (OpenGL on Mesa's software rasteriser "
            f"here; the game's threads: {threads}). The game costs {beyond:+.3f} % beyond that "
            "ticking bare program.\n")

    # ---- The machine.
    ctx = c["_context"]
    mhz = f", {int(ctx['mhz_per_cpu'])} MHz" if ctx.get("mhz_per_cpu") else ""
    model = sh("sh", "-c", "lscpu | sed -n 's/^Model name: *//p' | head -1")
    f["cpu"] = f"{model}, {os.cpu_count()} cores{mhz}"
    f["kernel"] = (f"{platform.system()} {platform.release()}; "
                   f"{sh('sh', '-c', '. /etc/os-release && echo $PRETTY_NAME')}")
    f["compiler"] = sh("sh", "-c", "c++ --version | head -1")
    for key, package in (("sdl2", "libsdl2-2.0-0"), ("image", "libsdl-image1.2"),
                         ("ttf", "libsdl-ttf2.0-0"), ("benchmark", "libbenchmark-dev"),
                         ("valgrind", "valgrind"), ("xvfb", "xvfb")):
        f["v_" + key] = sh("dpkg-query", "-W", "-f=${Version}", package)
    # Each library by what it is and the package that holds it.
    libs = []
    for lib in LIBS:
        where = whole.get("lib_files", {}).get(lib)
        text = f"{LIB_TITLE[lib]}: {lib_package(where)}" if where else LIB_TITLE[lib]
        if lib == "compat":
            text += f", over SDL2 {f['v_sdl2']}"
        libs.append(text + (f" ({where})" if where else ""))
    f["v_libs"] = "; ".join(libs)

    # ---- Single operations and instruction counts.
    def g(lib, drv, name):
        o = ops.get((lib, drv))
        return o.get(name) if o else None

    def header(cells):
        return "| " + " | ".join(cells) + " |\n|" + "---|" * len(cells) + "\n"

    cells = ["Operation"]
    for lib in LIBS:
        cells += [f"{lib} µs", "naive µs", "naive ÷ op"]
    for lib in LIBS:
        cells += [f"{lib} X11 µs", "naive µs"]
    lines = []
    for key, label in OPS:
        row = [label]
        for lib in LIBS:
            o, n = g(lib, "dummy", f"op/{key}"), g(lib, "dummy", f"naive/{key}")
            row += [us(o), us(n), times(n / o) if o and n else "–"]
        for lib in LIBS:
            row += [us(g(lib, "x11", f"op/{key}")), us(g(lib, "x11", f"naive/{key}"))]
        lines.append("| " + " | ".join(row) + " |")
    f["ops_table"] = header(cells) + "\n".join(lines)
    f["libs_short"] = " and ".join(LIBS)
    f["parts_table"] = header(["Part"] + [f"{lib} µs" for lib in LIBS]) + "\n".join(
        f"| {label} | " + " | ".join(us(g(lib, 'dummy', 'part/' + key)) for lib in LIBS) + " |"
        for key, label in PARTS)
    cells = ["Operation", f"{first} Ir", "ours", "SDL", "runtime", "naive Ir", "naive ÷ op"]
    for lib in LIBS[1:]:
        cells += [f"{lib} Ir", "naive Ir"]
    lines = []
    for key, label in OPS:
        cc = cg.get(first) or {}
        o, n = cc.get(f"op/{key}"), cc.get(f"naive/{key}")
        ratio = times(n["ir"] / o["ir"]) if o and n else "–"
        line = (f"| {label} | {kir(o and o['ir'])} | {kir(o and o['ours'])} | "
                f"{kir(o and o['sdl'])} | {kir(o and o['runtime'])} | {kir(n and n['ir'])} | "
                f"{ratio} |")
        for lib in LIBS[1:]:
            cm = cg.get(lib) or {}
            om, nm = cm.get(f"op/{key}"), cm.get(f"naive/{key}")
            line += f" {kir(om and om['ir'])} | {kir(nm and nm['ir'])} |"
        lines.append(line)
    f["ir_table"] = header(cells) + "\n".join(lines)

    # ---- The whole program.
    noise = whole["noise"]["idle"]
    f["core"] = whole["libs"][first].get("core", "?")
    f["noise_lib"] = LIB_TITLE[whole["noise"].get("lib", first)]
    f["window_s"] = f"{whole['window_s']:.0f}"
    f["noise_cpu"] = f"{abs(noise['bare_a']['cpu_percent'] - noise['bare_b']['cpu_percent']):.3f}"
    f["noise_wakeups"] = f"{abs(noise['bare_a']['wakeups_per_s'] - noise['bare_b']['wakeups_per_s']):.1f}"
    lines = []
    for lib in LIBS:
        w = whole["libs"][lib]
        for state, title in STATES:
            for name in ("game", "game_sdl_wait", "bare", "bare_tick"):
                if state not in w or name not in w[state]:
                    continue
                m, x = w[state][name], w[state][name + "_xserver"]
                lines.append(f"| {LIB_TITLE[lib]} | {title} | {PROGRAM_TITLE[name]} | "
                             f"{m['cpu_percent']:.3f} | {m['cpu_percent_ticks']:.2f} | "
                             f"{m['wakeups_per_s']:.1f} | {m['main_wakeups_per_s']:.1f} | "
                             f"{m['threads']} | {x['cpu_percent']:.3f} |")
    f["whole_table"] = "\n".join(lines)
    f["threads"] = "; ".join(
        f"{LIB_TITLE[lib]} Norvu: {', '.join(whole['libs'][lib].get('threads', {}).get('game', []))}"
        for lib in LIBS)
    f["read_ms"] = f"{statistics.mean(whole['libs'][lib]['latency'][n].get('read_ms', 0) for lib in LIBS for n in ('game', 'game_sdl_wait', 'bare')):.3f}"
    lines = []
    for lib in LIBS:
        for name in ("game", "game_sdl_wait", "bare"):
            m = whole["libs"][lib]["latency"][name]
            s = read_samples(os.path.join(results, f"latency-{lib}-{name}.txt"))
            mean = (f"{statistics.mean(s):.2f} ± {statistics.stdev(s) / len(s) ** 0.5:.2f}"
                    if len(s) > 1 else "–")
            lines.append(f"| {LIB_TITLE[lib]} | {PROGRAM_TITLE[name]} | "
                         f"{m['median_ms']:.2f} | {m['p90_ms']:.2f} | {m['p99_ms']:.2f} | {mean} | "
                         f"{int(m['samples'])} | {int(m['discarded'])} | {int(m['timeouts'])} |")
    f["latency_table"] = "\n".join(lines)
    f["startups"] = len(whole["libs"][first]["startup_ms"]["game"])
    lines = []
    for lib in LIBS:
        w = whole["libs"][lib]
        for name in ("game", "bare"):
            s = w["startup_ms"][name]
            peaks = w.get("vmhwm_kb_runs", {}).get(name, [])
            lines.append(f"| {LIB_TITLE[lib]} | {'Norvu' if name == 'game' else 'bare'} | "
                         f"{statistics.median(s):.1f} | {', '.join(f'{v:.0f}' for v in s)} | "
                         f"{w['vmhwm_kb'][name] / 1024:.1f} | "
                         f"{', '.join(f'{v / 1024:.1f}' for v in peaks)} |")
    f["startup_table"] = "\n".join(lines)

    lines = []
    for lib in LIBS:
        rp = whole["libs"][lib].get("repeat", {})
        for kind, title in (("delay", "delay to the first repeat"), ("period", "period")):
            m = rp.get(kind) or {}
            if not m.get("n"):
                lines.append(f"| {LIB_TITLE[lib]} | {title} | – | – | – | 0 |")
                continue
            spread = (f"{m['p10_ms']:.1f}–{m['p90_ms']:.1f}" if m.get("p10_ms") is not None
                      else "–")
            lines.append(f"| {LIB_TITLE[lib]} | {title} | {m['median_ms']:.1f} | "
                         f"{m['mean_ms']:.1f} | {spread} | {m['n']} |")
    f["repeat_table"] = "\n".join(lines)

    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "performance.md.in")) as t:
        page = string.Template(t.read()).substitute(f)
    with open(os.path.join(docs, f"performance{suffix}.md"), "w") as out:
        out.write(page)
    print("\n".join(f"  {met(ok):10s} {fig}: {val}" for fig, val, _, ok in rows))


if __name__ == "__main__":
    main()
