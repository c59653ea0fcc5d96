#!/usr/bin/env python3
"""whole_program.py -- the game and the bare SDL program, whole, under Xvfb with real X11 drawing.

For each library (classic SDL 1.2 and sdl12-compat) it measures, beside each other in one run:
  - CPU and wakeups: the game and the bare program run at the same time, each on an X server
    of its own, both pinned to the same core (so they share its clock and its other load; unpinned,
    two copies of one program differ by 0.1 % of a core and more), and both are read over the
    same windows: the start screen (game idle), then a
    game with no keys (Return, then nothing; gravity steps twice a second and pieces lock).
    CPU time is the sum over all threads of /proc/PID/task/*/schedstat (nanoseconds), checked
    against utime+stime of /proc/PID/stat; wakeups are voluntary plus nonvoluntary context
    switches summed over /proc/PID/task/*/status. The X server's CPU is read too, as context.
  - Beside them, the bare program moving its rectangle twice a second from a timer, with an
    update as large as the game's: what the library itself charges for the updates of a game.
  - The noise of that comparison: two copies of the bare program, measured the same way.
  - Peak resident memory (VmHWM).
  - Key-to-pixel latency and time from exec to the first picture, with latency_probe.

Usage: whole_program.py BUILD_DIR OUT_JSON [--window S] [--samples N] [--startups K]
The programs run from BUILD_DIR, where norvu's data files are copied.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import time

COMPAT_DIR = "/usr/lib/x86_64-linux-gnu/sdl12-compat"
LIBS = {"classic": {}, "compat": {"LD_LIBRARY_PATH": COMPAT_DIR}}
PROGRAMS = {"game": (["./norvu"], "Norvu"), "bare": (["./bench/bare"], "Bare")}
# The bare program with a rectangle that moves twice a second, as gravity moves the piece.
TICKING = {"bare_tick": (["./bench/bare", "--tick"], "Bare")}


class Xvfb:
    """An X server of our own, on the display number it picks itself."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def usage(pid):
    """CPU nanoseconds (all threads), context switches (all threads), CPU ticks, threads."""
    ns = switches = threads = 0
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(task + "/schedstat") as f:
                ns += int(f.read().split()[0])
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            threads += 1
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended while we read
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return {"ns": ns, "switches": switches, "ticks": ticks, "threads": threads}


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


def vmhwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def xdotool(display, *args, timeout=15):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=timeout, check=True).stdout.split()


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
    servers = {name: Xvfb() for name in programs}
    procs = {}
    try:
        env = dict(os.environ, **LIBS[lib])
        env.pop("SDL_VIDEODRIVER", None)
        wid = {}
        for name, (cmd, title) in programs.items():
            procs[name] = subprocess.Popen(
                cmd, cwd=build, env=dict(env, DISPLAY=servers[name].display),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=lambda: os.sched_setaffinity(0, {core}))
            wid[name] = xdotool(servers[name].display, "search", "--sync", "--onlyvisible",
                                "--name", f"^{title}$")[0]
        time.sleep(2)  # past start-up
        pids = {n: p.pid for n, p in procs.items()}
        for n in programs:
            pids[n + "_xserver"] = servers[n].proc.pid
        result = {"idle": measure(pids, window), "core": core}
        if "game" in programs:
            xdotool(servers["game"].display, "windowfocus", wid["game"])
            xdotool(servers["game"].display, "key", "Return")
            time.sleep(1)
            result["playing"] = measure(pids, window)
        result["vmhwm_kb"] = {n: vmhwm_kb(p.pid) for n, p in procs.items()}
        result["threads"] = {n: sorted(thread_names(p.pid)) for n, p in procs.items()}
        for name in programs:
            xdotool(servers[name].display, "windowfocus", wid[name])
            xdotool(servers[name].display, "key", "q")
        for p in procs.values():
            p.wait(5)
        return result
    finally:
        for p in procs.values():
            if p.poll() is None:
                p.kill()
                p.wait()
        for s in servers.values():
            s.stop()


def probe(build, lib, name, samples, seed, out_file=None):
    cmd, title = PROGRAMS[name]
    server = Xvfb()
    try:
        env = dict(os.environ, DISPLAY=server.display, **LIBS[lib])
        env.pop("SDL_VIDEODRIVER", None)
        args = [os.path.join(build, "bench", "latency_probe"), "--name", title,
                "--samples", str(samples), "--seed", str(seed)]
        if name == "game":
            args.append("--game")
        if out_file:
            args += ["--out", out_file]
        res = subprocess.run(args + ["--", *cmd], cwd=build, env=env, capture_output=True,
                             text=True, timeout=600)
        if res.returncode != 0:
            raise RuntimeError(f"latency_probe {lib} {name}: {res.stderr.strip()}")
        values = {}
        for line in res.stdout.splitlines():
            k, v = line.split()
            values[k] = float(v)
        return values
    finally:
        server.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("out")
    ap.add_argument("--window", type=float, default=10.0)
    ap.add_argument("--samples", type=int, default=200)
    ap.add_argument("--startups", type=int, default=5)
    ap.add_argument("--seed", type=int, default=20240601)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    results_dir = os.path.dirname(os.path.abspath(a.out))
    results = {"window_s": a.window, "samples": a.samples, "seed": a.seed, "libs": {}}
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
            for k in range(a.startups - 1):
                starts.append(probe(build, lib, name, 0, a.seed)["startup_ms"])
            r["startup_ms"][name] = starts
            r["vmhwm_kb"][name] = max(r["vmhwm_kb"][name] or 0, int(lat["vmhwm_kb"]))
        results["libs"][lib] = r
    print(f"  classic: noise, two copies of the bare program ({a.window:.0f} s window)", flush=True)
    bare = PROGRAMS["bare"]
    results["noise"] = cpu_and_memory(build, "classic", a.window, {"bare_a": bare, "bare_b": bare})
    with open(a.out, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
