#!/bin/sh
# run-tests.sh -- builds and runs every test: what make test and CI run.
# Usage: tools/run-tests.sh [PHASE...]   (default: every phase, in this order)
#   build         build/: the player's build with every test (ctest), the soak at 200,000 events
#   sdl12-compat  the same ctest in build/ again, with sdl12-compat's libSDL-1.2 loaded first
#   asan          build-asan/: AddressSanitizer + UndefinedBehaviorSanitizer, no recovery, leak
#                 check at every exit; every test but the install ones (those run the
#                 packaged launcher, which cannot load an ASan binary); the soak at 1,000,000
#                 events and 1,000 complete games
#   tsan          build-tsan/: ThreadSanitizer, the timer race (tests/threads)
#   windows       build-win/: the cross-built zip (tools/windows.sh --tests); the unit tests
#                 built as Windows programs and run by ctest through wine (build-win/tests),
#                 then the zip's norvu.exe under wine on Xvfb beside the Linux build
#                 (build-win/host, label wine): each data file missing, the start screen, the
#                 keys, both ways out, the zip's files and imports, the same zip from elsewhere
#
# Each phase prints a line when it starts, a progress line at least every 20 s (and each failing
# test as it ends), and a line when it ends; its full output goes to build-logs/PHASE.log, and
# the failing tests' output or the log's tail is shown. Every phase runs even when an earlier
# one failed, a phase that ran no test has failed, and the script ends non-zero if any failed.
# The sanitizers' settings and suppressions are the sanitizer builds' own test properties
# (NORVU_TEST_ENV in CMakeLists.txt), so ctest run by hand in build-asan/ behaves the same.
#
# A phase is a function phase_NAME (hyphens as underscores) that calls phase_start, then
# build_tree and run_ctest (or its own steps), then phase_end; list it in all_phases.
set -u
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
. tools/facts.sh
logs=$root/build-logs
mkdir -p "$logs"
all_phases="build sdl12-compat asan tsan windows"
ctest="ctest --output-on-failure -j $jobs"
tick=20  # seconds between progress lines

total_pass=0
total_fail=0
failed_phases=""

# ---- A phase's start, progress and end lines.

# Starts a phase: its clock, its log (emptied) and its first line.
phase_start() {  # name description
  phase=$1
  log=$logs/$1.log
  : >"$log"
  phase_t0=$(date +%s)
  printf '%-13s started  %s\n' "$1" "$2"
}

# Prints the phase's closing line; on failure also its failing tests or the tail of its log.
phase_end() {  # ok(0/1) detail
  took="$(( $(date +%s) - phase_t0 )) s"
  if [ "$1" -eq 0 ]; then
    printf '%-13s ok       %s, %s\n' "$phase" "$2" "$took"
    return
  fi
  printf '%-13s FAILED   %s, %s (log: %s)\n' "$phase" "$2" "$took" "${log#"$root"/}"
  failed_phases="$failed_phases $phase"
  if grep -q 'The following tests FAILED' "$log" 2>/dev/null; then
    sed -n '/The following tests FAILED/,/^Errors while running/p' "$log" | sed '$d' | head -n 40
    # The output of the first failing test, where the seed and the board are printed.
    first=$(sed -n '/The following tests FAILED/{n;p;}' "$log" | sed 's/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/')
    [ -n "$first" ] && awk -v t="$first" '
      show && /Test +#[0-9]+:|^[[:space:]]*Start [0-9]+:/ {exit}
      /Test +#[0-9]+:/ && index($0, t) && /\*\*\*/ {show=1}
      show {print "    | " $0; if (++n >= 60) exit}' "$log"
  else
    tail -n 40 "$log" | sed 's/^/    | /'
  fi
}

# One progress line from the log so far: the build's percentage, or ctest's count of finished
# tests and the tests still running.
progress() {  # kind(build|ctest) seconds
  if [ "$1" = build ]; then
    pct=$(grep -o '^\[ *[0-9]*%\]' "$log" | tail -n 1 | tr -d '[] ')
    printf '%-13s   building%s, %s s\n' "$phase" "${pct:+ ($pct)}" "$2"
    return
  fi
  awk -v name="$phase" -v secs="$2" '
    /^ *Start +[0-9]+: / {sub(/^ *Start +[0-9]+: /, ""); running[$1] = 1}
    / Test +#[0-9]+: / {
      done = $1; line = $0; sub(/.* Test +#[0-9]+: /, "", line); split(line, w, " ")
      delete running[w[1]]
      if ($0 ~ /\*\*\*|Not Run/) failed++
    }
    END {
      names = ""; n = 0
      for (t in running) if (++n <= 3) names = names " " t
      if (n > 3 || length(names) > 70) names = substr(names, 1, 70) " ..."
      printf "%-13s   %s tests done, %d failed, %s s%s\n", name, done == "" ? "0" : done,
             failed, secs, n ? "; running:" names : ""
    }' "$log"
}

# Runs a command with its output added to the phase's log, printing a progress line every
# $tick seconds and, under ctest, each failing test as soon as it ends. Returns its status.
watched() {  # kind(build|ctest) command...
  kind=$1
  shift
  done_file=$log.status
  rm -f "$done_file"
  # A session of its own, so that an interrupt ends the command and every process it started
  # (a background job of a script does not see the terminal's interrupt).
  setsid sh -c '"$@"; echo $? >"$0"' "$done_file" "$@" >>"$log" 2>&1 &
  job=$!
  trap 'kill -TERM "-$job" 2>/dev/null; exit 130' INT TERM
  t0=$(date +%s)
  last=$t0
  shown=0
  while [ ! -s "$done_file" ]; do
    sleep 1
    if [ "$kind" = ctest ]; then
      fails=$(grep -E ' Test +#[0-9]+: .*(\*\*\*|Not Run)' "$log")
      n=$(printf '%s' "$fails" | grep -c .)
      if [ "$n" -gt "$shown" ]; then
        printf '%s\n' "$fails" | sed -n "$((shown + 1)),\$p" |
          sed "s/^ */$(printf '%-13s' "$phase")   /"
        shown=$n
      fi
    fi
    now=$(date +%s)
    if [ $((now - last)) -ge "$tick" ]; then
      progress "$kind" $((now - t0))
      last=$now
    fi
  done
  wait
  trap - INT TERM
  status=$(cat "$done_file")
  rm -f "$done_file"
  return "$status"
}

# ---- Building and testing a tree.

# Configures and builds one target of a tree (all: every test); 0 when it built.
build_tree() {  # dir target cmake-args...
  watched build sh -c 'd=$1 t=$2; shift 2
    cmake -S . -B "$d" -DNORVU_TESTS=ON "$@" && cmake --build "$d" -j "$0" --target "$t"' "$jobs" "$@"
}

# Reads ctest's closing lines in the log: sets n_run, n_failed and n_skipped.
ctest_counts() {
  n_run=$(sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  n_failed=$(sed -n 's/.* \([0-9][0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  n_skipped=$(grep -c '(Skipped)$' "$log" || true)
  : "${n_run:=0}" "${n_failed:=0}"
}

# Runs ctest in a tree, with any NAME=value settings before the ctest command put in its
# environment by env; adds its counts to the totals; sets ct_ok and ct_detail.
run_ctest() {  # dir [NAME=value...] ctest [ctest-args...]
  dir=$1
  shift
  watched ctest sh -c 'cd "$0" && exec env "$@"' "$dir" "$@"
  ct_ok=$?
  ctest_counts
  [ "$n_run" -eq 0 ] && ct_ok=1  # a phase that ran no test has not passed
  total_pass=$((total_pass + n_run - n_failed - n_skipped))
  total_fail=$((total_fail + n_failed))
  ct_detail="$((n_run - n_failed - n_skipped)) passed, $n_failed failed, $n_skipped skipped"
}

# ---- The phases.

phase_build() {
  phase_start build "build/: the player's build with every test, the soak at 200,000 events"
  if build_tree build all -DNORVU_SOAK_EVENTS=200000; then
    built_main=0
    run_ctest build $ctest
    phase_end "$ct_ok" "$ct_detail"
  else
    built_main=1
    phase_end 1 "build failed"
  fi
}

phase_sdl12_compat() {
  phase_start sdl12-compat "the same tests on sdl12-compat ($compat_dir)"
  if [ ! -e "$compat_dir/libSDL-1.2.so.0" ]; then
    echo "no $compat_dir/libSDL-1.2.so.0 (Debian package libsdl1.2-compat)" >"$log"
    phase_end 1 "sdl12-compat is not installed"
  elif [ "${built_main:-1}" -ne 0 ]; then
    phase_end 1 "not run: build/ did not build"
  else
    run_ctest build "LD_LIBRARY_PATH=$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" $ctest
    phase_end "$ct_ok" "$ct_detail"
  fi
}

phase_asan() {
  phase_start asan "build-asan/: memory errors, undefined behaviour and leaks, the soak at 1,000,000 events"
  if build_tree build-asan all -DNORVU_SANITIZE=address,undefined -DNORVU_SOAK_EVENTS=1000000 \
       -DNORVU_SOAK_GAMES=1000; then
    run_ctest build-asan $ctest -LE install
    phase_end "$ct_ok" "$ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

phase_tsan() {
  phase_start tsan "build-tsan/: the timer thread against the main thread"
  if build_tree build-tsan timer_race -DNORVU_SANITIZE=thread -DNORVU_RACE_SECONDS=5; then
    run_ctest build-tsan $ctest -L threads
    phase_end "$ct_ok" "$ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

phase_windows() {
  phase_start windows "build-win/: norvu.exe and the player's zip, tested under wine"
  if watched build tools/windows.sh --tests; then
    # A test program that passed can still end with status 137: wineserver kills a process
    # whose exit takes it more than a second, which happens now and then under wine alone
    # (about one run in a hundred here). Such a test gets one more run.
    run_ctest build-win/tests $ctest --repeat until-pass:2
    unit_ok=$ct_ok unit_detail=$ct_detail
    run_ctest build-win/host $ctest -L wine
    [ "$unit_ok" -eq 0 ] || ct_ok=1
    phase_end "$ct_ok" "unit tests under wine: $unit_detail; the zip: $ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

t_all=$(date +%s)
for p in ${*:-$all_phases}; do
  case " $all_phases " in
    *" $p "*) "phase_$(echo "$p" | tr - _)" ;;
    *) echo "run-tests.sh: unknown phase '$p' (one of: $all_phases)" >&2; exit 2 ;;
  esac
done
echo "all phases: $(( $(date +%s) - t_all )) s${failed_phases:+; failed:$failed_phases}"
echo "tests: $total_pass passed, $total_fail failed"
[ -z "$failed_phases" ]
