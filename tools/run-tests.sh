#!/bin/sh
# run-tests.sh -- builds and runs every test: what make test and CI run.
#
# Four phases, one summary line each; the full output of each goes to build-logs/NAME.log and
# the tail of a failing one is shown. Every phase runs even when an earlier one failed, and the
# script ends non-zero if any did.
#   build         build/: the player's build with every test (ctest), the soak at 200,000 events
#   sdl12-compat  the same ctest in build/ again, with sdl12-compat's libSDL-1.2 loaded first
#   asan          build-asan/: AddressSanitizer + UndefinedBehaviorSanitizer, no recovery, leak
#                 check at every exit; every test but the install ones (those run the
#                 packaged launcher, which cannot load an ASan binary); the soak at 1,000,000
#                 events and 1,000 complete games
#   tsan          build-tsan/: ThreadSanitizer, the timer race (tests/threads)
# Suppressions: tests/sanitizer.supp, split here by kind for each sanitizer.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
logs=$root/build-logs
mkdir -p "$logs"
compat_dir=/usr/lib/x86_64-linux-gnu/sdl12-compat

total_pass=0
total_fail=0
failed_phases=""

# Seconds since the phase began, for the summary line.
clock_start() { phase_t0=$(date +%s); }
clock_took() { echo "$(( $(date +%s) - phase_t0 )) s"; }

# Reads ctest's closing lines in a log: sets n_run, n_failed and n_skipped.
ctest_counts() {
  n_run=$(sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' "$1" | tail -n 1)
  n_failed=$(sed -n 's/.* \([0-9][0-9]*\) tests failed out of.*/\1/p' "$1" | tail -n 1)
  n_skipped=$(grep -c '(Skipped)$' "$1" || true)
  : "${n_run:=0}" "${n_failed:=0}"
}

# Prints a phase's summary line; on failure also its failing tests or the tail of its log.
report() {  # name ok(0/1) detail log
  if [ "$2" -eq 0 ]; then
    printf '%-13s ok      %s\n' "$1" "$3"
  else
    printf '%-13s FAILED  %s (log: %s)\n' "$1" "$3" "${4#"$root"/}"
    failed_phases="$failed_phases $1"
    if grep -q 'The following tests FAILED' "$4" 2>/dev/null; then
      sed -n '/The following tests FAILED/,/^Errors while running/p' "$4" | sed '$d' | head -n 40
      # The output of the first failing test, where the seed and the board are printed.
      first=$(sed -n '/The following tests FAILED/{n;p;}' "$4" | sed 's/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/')
      [ -n "$first" ] && awk -v t="$first" '
        show && /Test +#[0-9]+:|^[[:space:]]*Start [0-9]+:/ {exit}
        index($0, "Test #") && index($0, t) && /\*\*\*/ {show=1}
        show {print "    | " $0; if (++n >= 60) exit}' "$4"
    else
      tail -n 40 "$4" | sed 's/^/    | /'
    fi
  fi
}

# Configures and builds one tree; 0 when it built.
build_tree() {  # dir log cmake-args...
  dir=$1 log=$2
  shift 2
  { cmake -S . -B "$dir" -DNORVU_TESTS=ON "$@" && cmake --build "$dir" -j "$jobs"; } >"$log" 2>&1
}

# Runs ctest in a tree, with NAME=value settings in its environment and the ctest arguments
# after "--"; adds its counts to the totals; sets ct_ok and ct_detail.
run_ctest() {  # dir log [NAME=value...] -- [ctest-args...]
  dir=$1 log=$2
  shift 2
  set_env=""
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    set_env="$set_env$1
"
    shift
  done
  [ "$#" -gt 0 ] && shift
  (
    cd "$dir" || exit 1
    # One setting a line: paths with spaces stay whole.
    while IFS= read -r kv; do
      [ -n "$kv" ] && export "${kv%%=*}=${kv#*=}"
    done <<EOF_ENV
$set_env
EOF_ENV
    ctest --output-on-failure -j "$jobs" "$@"
  ) >>"$log" 2>&1
  ct_ok=$?
  ctest_counts "$log"
  [ "$n_run" -eq 0 ] && ct_ok=1  # a phase that ran no test has not passed
  total_pass=$((total_pass + n_run - n_failed - n_skipped))
  total_fail=$((total_fail + n_failed))
  ct_detail="$((n_run - n_failed - n_skipped)) passed, $n_failed failed, $n_skipped skipped"
}

# Writes the lines of the given kinds from tests/sanitizer.supp into a file of their own.
split_supp() {  # out kind...
  out=$1
  shift
  : >"$out"
  for kind in "$@"; do
    grep "^$kind:" tests/sanitizer.supp >>"$out" || true
  done
}

# ---- build: the player's build with every test.
clock_start
log=$logs/build.log
if build_tree build "$log" -DNORVU_SOAK_EVENTS=200000; then
  built_main=0
  run_ctest build "$log" --
  report build "$ct_ok" "$ct_detail, $(clock_took)" "$log"
else
  built_main=1
  report build 1 "build failed, $(clock_took)" "$log"
fi

# ---- sdl12-compat: the same tests on the other implementation of SDL 1.2.
clock_start
log=$logs/sdl12-compat.log
: >"$log"
if [ ! -e "$compat_dir/libSDL-1.2.so.0" ]; then
  echo "no $compat_dir/libSDL-1.2.so.0 (Debian package libsdl1.2-compat)" >"$log"
  report sdl12-compat 1 "sdl12-compat is not installed" "$log"
elif [ "$built_main" -ne 0 ]; then
  report sdl12-compat 1 "not run: build/ did not build" "$log"
else
  run_ctest build "$log" "LD_LIBRARY_PATH=$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" --
  report sdl12-compat "$ct_ok" "$ct_detail, $(clock_took)" "$log"
fi

# ---- asan: memory errors, undefined behaviour and leaks, in every process a test starts.
clock_start
log=$logs/asan.log
if build_tree build-asan "$log" -DNORVU_SANITIZE=address,undefined -DNORVU_SOAK_EVENTS=1000000 \
     -DNORVU_SOAK_GAMES=1000; then
  split_supp build-asan/asan.supp interceptor_name interceptor_via_fun interceptor_via_lib odr_violation
  split_supp build-asan/lsan.supp leak
  run_ctest build-asan "$log" \
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:suppressions=$root/build-asan/asan.supp" \
    "LSAN_OPTIONS=suppressions=$root/build-asan/lsan.supp:print_suppressions=0" \
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" \
    -- -LE install
  report asan "$ct_ok" "$ct_detail, $(clock_took)" "$log"
else
  report asan 1 "build failed, $(clock_took)" "$log"
fi

# ---- tsan: the timer thread against the main thread.
clock_start
log=$logs/tsan.log
if { cmake -S . -B build-tsan -DNORVU_TESTS=ON -DNORVU_SANITIZE=thread -DNORVU_RACE_SECONDS=5 &&
     cmake --build build-tsan -j "$jobs" --target timer_race; } >"$log" 2>&1; then
  split_supp build-tsan/tsan.supp race race_top mutex thread signal deadlock called_from_lib
  run_ctest build-tsan "$log" \
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/build-tsan/tsan.supp" \
    -- -L threads
  report tsan "$ct_ok" "$ct_detail, $(clock_took)" "$log"
else
  report tsan 1 "build failed, $(clock_took)" "$log"
fi

# ---- windows: the cross-built zip (tools/windows.sh --tests). The unit tests built as Windows
# programs, run by ctest through wine (build-win/tests); then the zip's norvu.exe under wine on
# Xvfb beside the Linux build (build-win/host, label wine): each data file missing, the start
# screen, the keys, both ways out, the zip's files and imports, the same zip from another folder.
clock_start
win_log=$logs/windows.log
wine_log=$logs/windows-wine.log
: >"$wine_log"
if tools/windows.sh --tests >"$win_log" 2>&1; then
  run_ctest build-win/tests "$win_log" --
  unit_ok=$ct_ok unit_detail=$ct_detail
  run_ctest build-win/host "$wine_log" -- -L wine
  detail="unit tests under wine: $unit_detail; the zip: $ct_detail, $(clock_took)"
  if [ "$unit_ok" -ne 0 ]; then
    report windows 1 "$detail" "$win_log"
  else
    report windows "$ct_ok" "$detail" "$wine_log"
  fi
else
  report windows 1 "build failed, $(clock_took)" "$win_log"
fi

echo "tests: $total_pass passed, $total_fail failed"
[ -z "$failed_phases" ]
