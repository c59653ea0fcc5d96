#!/usr/bin/env python3
"""whole_program.py -- the game and the bare SDL program, whole, under Xvfb with real X11 drawing.

For each SDL 1.2 library there is (classic and sdl12-compat, or sdl12-compat alone where it is
the system's) it measures, beside each other in one run:
  - CPU and wakeups: the game and the bare program run at the same time, each on an X server
    of its own, both pinned to the same core (so they share its clock and its other load; unpinned,
    two copies of one program differ by 0.1 % of a core and more), and both are read over the
    same windows: the start screen (game idle), then a
    game with no keys (Return, then nothing; gravity steps twice a second and pieces lock),
    then between games (Down pressed until that game has ended, then nothing).
    CPU time is the sum over all threads of /proc/PID/task/*/schedstat (nanoseconds), checked
    against utime+stime of /proc/PID/stat; wakeups are voluntary plus nonvoluntary context
    switches summed over /proc/PID/task/*/status, and those of the main thread alone (the task
    whose id is the pid) and of each thread by name. The X server's CPU is read too, as context.
  - Beside the game, the same game built with SDL's own wait (bench/sdl_wait.cpp): what the
    event loop's sleep on the display and the timers changes, in the same windows and runs.
  - Beside them, the bare program moving its rectangle twice a second from a timer, with an
    update as large as the game's: what the library itself charges for the updates of a game.
  - The noise of that comparison: two copies of the bare program, measured the same way.
  - Peak resident memory (VmHWM): after the CPU windows, and at the end of the latency run and
    of each start-up run (the probe reads it before it quits the program); the figure is the
    median of those runs, since one reading can move by megabytes between runs.
  - Key-to-pixel latency and time from exec to the first picture, with latency_probe, whose
    raw samples go to files beside OUT_JSON; their quantiles come from Python's statistics.
  - The held arrows' repeat in the game, delay and period, from the pixels (latency_probe
    --repeat), in one more run.
Every X server is Xvfb started by xvfb-run -a, one per program.

Usage: whole_program.py BUILD_DIR OUT_JSON --libs "classic compat" [--compat-dir DIR]
                        [--system-sdl FILE] [--window S] [--samples N] [--startups K] [--seed S]
The programs run from BUILD_DIR, where norvu's data files are copied; DIR holds sdl12-compat's
libSDL-1.2.so.0 beside a classic system library (tools/facts.sh); empty or left out, the
system's own library is sdl12-compat.
"""
import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import time

LIBS = {}  # the environment of each library measured, from --libs and --compat-dir
PROGRAMS = {"game": (["./norvu"], "Norvu"),
            "game_sdl_wait": (["./bench/norvu_sdl_wait"], "Norvu"),
            "bare": (["./bench/bare"], "Bare")}
GAMES = ("game", "game_sdl_wait")
# The bare program with a rectangle that moves twice a second, as gravity moves the piece.
TICKING = {"bare_tick": (["./bench/bare", "--tick"], "Bare")}


XVFB_RUN = ["xvfb-run", "-a", "-s", "-screen 0 640x480x24"]


def children(pid):
    """The pids whose parent is pid."""
    kids = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                    kids.append(int(stat.split("/")[2]))
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            pass
    return kids


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except FileNotFoundError:
        return None


class Served:
    """A program on an X server of its own: xvfb-run -a picks a free display and ends the
    server with the program. Finds the server's pid, the program's, and the display settings
    (DISPLAY, XAUTHORITY) an X client needs to reach that server."""

    def __init__(self, cmd, cwd, env, core=None, **popen):
        pin = ["taskset", "-c", str(core)] if core is not None else []
        name = os.path.basename(cmd[0])[:15]
        # Two xvfb-run -a started at once, here or by another job on the machine, may pick the
        # same free display, and the loser's program finds no server: started again.
        for attempt in range(3):
            self.proc = subprocess.Popen(XVFB_RUN + pin + cmd, cwd=cwd, env=env, **popen)
            self.pid = self.xserver = None
            deadline = time.monotonic() + 20
            while self.pid is None or self.xserver is None:
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    break
                for k in children(self.proc.pid):
                    if comm(k) == "Xvfb":
                        self.xserver = k
                    elif comm(k) == name:
                        self.pid = k
                time.sleep(0.01)
            if self.pid is not None and self.xserver is not None:
                break
            self.stop()
        else:
            raise RuntimeError(f"xvfb-run did not start {name}")
        with open(f"/proc/{self.pid}/environ", "rb") as f:
            settings = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
        self.x_env = {k: settings[k.encode()].decode() for k in ("DISPLAY", "XAUTHORITY")}

    def stop(self):
        """Ends the program if it still runs, then its server."""
        for pid in (self.pid, self.xserver):
            if pid is not None and self.proc.poll() is None:
                try:
                    os.kill(pid, 15)
                except ProcessLookupError:
                    pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def usage(pid):
    """CPU nanoseconds (all threads), context switches (all threads, the main thread's, and
    by thread name), CPU ticks, threads."""
    ns = switches = threads = main = 0
    named = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(task + "/schedstat") as f:
                ns += int(f.read().split()[0])
            own = 0
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        own += int(line.split()[1])
            with open(task + "/comm") as f:
                name = f.read().strip()
            switches += own
            if task.endswith(f"/{pid}"):
                main = own
            else:
                named[name] = named.get(name, 0) + own
            threads += 1
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended while we read
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return {"ns": ns, "switches": switches, "main": main, "named": named, "ticks": ticks,
            "threads": threads}


def thread_names(pid):
    names = {}
    for task in glob.glob(f"/proc/{pid}/task/*/comm"):
        try:
            with open(task) as f:
                n = f.read().strip()
            names[n] = names.get(n, 0) + 1
        except FileNotFoundError:
            pass
    return [f"{n} x{c}" if c > 1 else n for n, c in names.items()]


def peak_kb(pid):
    """Peak resident memory (VmHWM) of a running process so far, or None once it has ended."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return None


def xdotool(x_env, *args, timeout=15, check=True):
    env = dict(os.environ, **x_env)
    res = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                         timeout=timeout)
    if check and res.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(args)} on {x_env['DISPLAY']}: {res.stderr.strip()}")
    return res.stdout.split()


def measure(pids, seconds):
    """Per pid: CPU % of one core, wakeups per second, and the tick-based CPU % cross-check."""
    hz = os.sysconf("SC_CLK_TCK")
    before = {k: usage(p) for k, p in pids.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    after = {k: usage(p) for k, p in pids.items()}
    elapsed = time.monotonic() - t0
    out = {}
    for k in pids:
        a, b = after[k], before[k]
        out[k] = {
            "cpu_percent": 100.0 * (a["ns"] - b["ns"]) / 1e9 / elapsed,
            "cpu_percent_ticks": 100.0 * (a["ticks"] - b["ticks"]) / hz / elapsed,
            "wakeups_per_s": (a["switches"] - b["switches"]) / elapsed,
            "main_wakeups": a["main"] - b["main"],
            "main_wakeups_per_s": (a["main"] - b["main"]) / elapsed,
            # Every thread but the main one, by name.
            "other_wakeups_per_s": {n: (v - b["named"].get(n, 0)) / elapsed
                                    for n, v in a["named"].items()
                                    if v - b["named"].get(n, 0) > 0},
            "threads": a["threads"],
            "seconds": elapsed,
        }
    return out


def measuring_core():
    """The core both programs share: the last one we may run on, away from core 0's interrupts."""
    return max(os.sched_getaffinity(0))


def cpu_and_memory(build, lib, window, programs=PROGRAMS):
    """Both programs side by side on the start screen, then (with a game among them) in a game."""
    core = measuring_core()
    served = {}
    try:
        env = dict(os.environ, **LIBS[lib])
        env.pop("SDL_VIDEODRIVER", None)
        wid = {}
        for name, (cmd, title) in programs.items():
            served[name] = Served(cmd, build, env, core, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            wid[name] = xdotool(served[name].x_env, "search", "--sync", "--onlyvisible",
                                "--name", f"^{title}$")[0]
        time.sleep(2)  # past start-up
        pids = {n: s.pid for n, s in served.items()}
        for n in programs:
            pids[n + "_xserver"] = served[n].xserver
        result = {"idle": measure(pids, window), "core": core}
        games = [n for n in GAMES if n in programs]
        if games:
            for n in games:
                xdotool(served[n].x_env, "windowfocus", wid[n])
                xdotool(served[n].x_env, "key", "Return")
            time.sleep(1)
            result["playing"] = measure(pids, window)
            # Down steps the piece one row a press: a few hundred end any game, and between
            # games it does nothing. 4 ms apart, so that SDL takes no two presses for one.
            for n in games:
                xdotool(served[n].x_env, "windowfocus", wid[n])
                xdotool(served[n].x_env, "key", "--repeat", "700", "--delay", "4", "Down",
                        timeout=60)
            time.sleep(2)
            result["between"] = measure(pids, window)
        result["vmhwm_kb"] = {n: peak_kb(s.pid) for n, s in served.items()}
        result["threads"] = {n: sorted(thread_names(s.pid)) for n, s in served.items()}
        for name in programs:
            xdotool(served[name].x_env, "windowfocus", wid[name])
            # The program quits on the key press and xvfb-run then ends the server, which may
            # cut xdotool off before it has sent the release: its exit is checked below.
            xdotool(served[name].x_env, "key", "q", check=False)
        for s in served.values():
            s.proc.wait(5)
        return result
    finally:
        for s in served.values():
            s.stop()


def probe(build, lib, name, samples, seed, out_file=None, repeat_file=None, repeats=40):
    """One run of latency_probe on the program: its printed values, the quantiles of its
    samples when it wrote them to out_file, and the program's peak memory (vmhwm_kb). With
    repeat_file, the held arrows' repeats are timed into that file too (the game only)."""
    cmd, title = PROGRAMS[name]
    env = dict(os.environ, **LIBS[lib])
    env.pop("SDL_VIDEODRIVER", None)
    args = [os.path.join(build, "bench", "latency_probe"), "--name", title,
            "--samples", str(samples), "--seed", str(seed)]
    if name in GAMES:
        args.append("--game")
    if out_file:
        args += ["--out", out_file]
    if repeat_file:
        args += ["--repeat", str(repeats), "--repeat-out", repeat_file]
    run = Served(args + ["--", *cmd], build, env, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, text=True)
    try:
        # The probe quits the program at the end: read its peak until then.
        peak, program = None, None
        deadline = time.monotonic() + 600
        while run.proc.poll() is None and time.monotonic() < deadline:
            if program is None:
                program = next(iter(children(run.pid)), None)
            elif (kb := peak_kb(program)) is not None:
                peak = kb
            time.sleep(0.2)
        out, err = run.proc.communicate(timeout=10)
        if run.proc.returncode != 0:
            raise RuntimeError(f"latency_probe {lib} {name}: {err.strip()}")
    finally:
        run.stop()
    values = {"vmhwm_kb": peak}
    for line in out.splitlines():
        k, v = line.split()
        values[k] = float(v)
    # The probe's own reading, just before it quits the program, where it gave one; the last
    # poll's otherwise.
    values["vmhwm_kb"] = values.get("vmhwm_kb") or peak
    if out_file:
        with open(out_file) as f:
            s = [float(x) for x in f if x.strip()]
        # The inclusive method interpolates between the two nearest samples.
        values["median_ms"] = statistics.median(s)
        values["p90_ms"] = statistics.quantiles(s, n=10, method="inclusive")[8]
        values["p99_ms"] = statistics.quantiles(s, n=100, method="inclusive")[98]
    if repeat_file:
        with open(repeat_file) as f:
            lines = [line.split() for line in f if line.strip()]
        for kind in ("delay", "period"):
            v = [float(x) for k, x in lines if k == kind]
            values[kind] = {"n": len(v), "median_ms": statistics.median(v) if v else None,
                            "mean_ms": statistics.mean(v) if v else None,
                            "p10_ms": statistics.quantiles(v, n=10, method="inclusive")[0]
                            if len(v) > 1 else None,
                            "p90_ms": statistics.quantiles(v, n=10, method="inclusive")[8]
                            if len(v) > 1 else None}
    return values


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("out")
    ap.add_argument("--libs", required=True)
    ap.add_argument("--compat-dir", default="")
    ap.add_argument("--system-sdl", default="")
    ap.add_argument("--window", type=float, default=10.0)
    ap.add_argument("--samples", type=int, default=200)
    ap.add_argument("--startups", type=int, default=5)
    ap.add_argument("--seed", type=int, default=20240601)
    a = ap.parse_args()
    for lib in a.libs.split():
        LIBS[lib] = {"LD_LIBRARY_PATH": a.compat_dir} if lib == "compat" and a.compat_dir else {}
    build = os.path.abspath(a.build)
    results_dir = os.path.dirname(os.path.abspath(a.out))
    results = {"window_s": a.window, "samples": a.samples, "seed": a.seed, "libs": {}}
    # The file each library is loaded from, for the page to name its package.
    results["lib_files"] = {
        lib: (os.path.join(a.compat_dir, "libSDL-1.2.so.0") if env else a.system_sdl)
        for lib, env in LIBS.items()}
    for lib in LIBS:
        print(f"  {lib}: CPU, wakeups and memory ({a.window:.0f} s windows)", flush=True)
        r = cpu_and_memory(build, lib, a.window, {**PROGRAMS, **TICKING})
        r["latency"] = {}
        r["startup_ms"] = {}
        for name in PROGRAMS:
            print(f"  {lib}: {name} key-to-pixel latency, {a.samples} samples", flush=True)
            samples_file = os.path.join(results_dir, f"latency-{lib}-{name}.txt")
            lat = probe(build, lib, name, a.samples, a.seed, samples_file)
            r["latency"][name] = lat
            starts = [lat["startup_ms"]]
            peaks = [r["vmhwm_kb"][name], lat["vmhwm_kb"]]
            for k in range(a.startups - 1 if name != "game_sdl_wait" else 0):
                start = probe(build, lib, name, 0, a.seed)
                starts.append(start["startup_ms"])
                peaks.append(start["vmhwm_kb"])
            if name == "game":
                print(f"  {lib}: game, held arrows' repeats", flush=True)
                held = probe(build, lib, name, 0, a.seed,
                             repeat_file=os.path.join(results_dir, f"repeat-{lib}.txt"))
                r["repeat"] = {"delay": held["delay"], "period": held["period"]}
                peaks.append(held["vmhwm_kb"])
            r["startup_ms"][name] = starts
            r.setdefault("vmhwm_kb_runs", {})[name] = [p for p in peaks if p]
            r["vmhwm_kb"][name] = statistics.median(r["vmhwm_kb_runs"][name])
        results["libs"][lib] = r
    first = next(iter(LIBS))
    print(f"  {first}: noise, two copies of the bare program ({a.window:.0f} s window)", flush=True)
    bare = PROGRAMS["bare"]
    results["noise"] = cpu_and_memory(build, first, a.window, {"bare_a": bare, "bare_b": bare})
    results["noise"]["lib"] = first
    with open(a.out, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
