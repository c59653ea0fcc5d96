#!/bin/sh
# run-tests.sh -- runs every test phase: what make test and CI run.
# Usage: tools/run-tests.sh [PHASE...]   (default: every phase, in this order)
#   build         the player's build with every test, on the system's SDL 1.2; then the unit
#                 tests and the soak once more in a build with plain char unsigned (ARM's)
#   sdl12-compat  the same tests on sdl12-compat's side library; only where the system library
#                 is the classic one (where it is sdl12-compat, the build phase has tested it)
#   asan          AddressSanitizer + UndefinedBehaviorSanitizer, every test but the install ones
#   tsan          ThreadSanitizer, the timer race; on the classic library only (below)
#   arm64         the arm64 build with every test, under qemu-user in namespaces of its own
#                 (tools/emulated.sh); where its packages can sit beside this machine's
#   windows       the cross-built zip (tools/windows.sh --tests), its unit tests under wine and
#                 its norvu.exe under wine on Xvfb; only where the Windows tarballs are
#                 (win_sources in tools/facts.sh), and always when CI=true
#   web           the site built with emscripten (tools/web.sh --tests) in Debian's chromium,
#                 headless; from the same tarballs, so only where they are, and always when
#                 CI=true
#
# What each phase configures, builds and runs, with which flags, environment and test
# selection, is its preset in CMakePresets.json, and so is what ctest does itself: a failing
# test's output, the JUnit file build-logs/PRESET.junit.xml, and a run that finds no test to
# run failed. tools/facts.sh exports the job count once, as CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL. This script keeps the rest: the order of the phases, which of them this
# machine skips, a line when each starts, a progress line at least every 20 s (and each failing
# test as it ends), a line when it ends, and the summary. Each phase's full output goes to
# build-logs/PHASE.log; its counts, the failing tests and the first one's output come from the
# JUnit file: a failing phase shows that output from its first assertion on (where the seed and
# the board are printed), then the failing tests, however many (all of them in
# build-logs/PHASE.log.failures); without a JUnit file, the log's tail. Every phase runs even
# when an earlier one failed, and the script ends non-zero if any failed.
#
# Of the tools' text this script reads only what it shows while a phase runs, which no file
# holds until the end: the "[ NN%]" lines of the build (make's, through CMake's rules), for the
# percentage in the progress line, and ctest's "Start N: NAME" and "N/M Test #N: NAME ..."
# lines, for the tests done and running and for a failing test named as soon as it ends.
# Nothing it counts or decides comes from that text.
#
# A phase is a function phase_NAME (hyphens as underscores) that calls phase_start, then
# build_preset and run_preset (or its own steps), then phase_end, or phase_skip alone; list it
# in all_phases.
set -u
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
. tools/facts.sh
logs=$root/build-logs
mkdir -p "$logs"
all_phases="build sdl12-compat asan tsan arm64 windows web"
tick=20  # seconds between progress lines

total_pass=0
total_fail=0
total_skip=0
failed_phases=""
skipped_phases=""

# ---- A phase's start, progress and end lines.

# Starts a phase: its clock, its log (emptied) and its first line.
phase_start() {  # name description
  phase=$1
  log=$logs/$1.log
  : >"$log"
  failures=$log.failures
  : >"$failures"
  rm -f "$failures.shown"
  phase_t0=$(date +%s)
  printf '%-13s started  %s\n' "$1" "$2"
}

# A phase this machine does not run: its one line.
phase_skip() {  # name reason
  printf '%-13s skipped  %s\n' "$1" "$2"
  skipped_phases="$skipped_phases $1"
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
  if [ -s "$failures.shown" ]; then
    cat "$failures.shown"
  elif [ -s "$failures" ]; then
    head -n 40 "$failures"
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
      # not ***Skipped, nor Not Run (Disabled)
      if ($0 ~ /\*\*\*(Failed|Exception|Timeout)|Not Run/ && $0 !~ /Not Run \(Disabled\)/) failed++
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
      # A disabled test is "Not Run (Disabled)": skipped, not failed.
      fails=$(grep -E ' Test +#[0-9]+: .*(\*\*\*(Failed|Exception|Timeout)|Not Run)' "$log" |
              grep -v 'Not Run (Disabled)')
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

# ---- Building and testing a preset.

# Configures and builds a preset's tree; 0 when it built.
build_preset() {  # preset
  watched build sh -c 'cmake --preset "$0" && cmake --build --preset "$0"' "$1"
}

# Reads a JUnit file of ctest: sets n_pass, n_fail and n_skip, and writes the phase's failures
# file: the first failing test's output, then every failing test's name. The screen gets the
# same, shortened ($failures.shown): the output from its first assertion or sanitizer report
# on, and the first names, however many failed; the whole list stays in the failures file. A
# test ctest could not start is a failure (ctest's file lists it as skipped); one that skipped
# itself (GoogleTest's GTEST_SKIP, through SKIP_REGULAR_EXPRESSION) or is disabled is skipped.
junit_counts() {  # file
  counts=$(awk -v failures="$failures" -v shown="$failures.shown" -v listed="${failures#"$root"/}" '
    function unxml(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'\''", s)
      gsub(/&amp;/, "\\&", s); return s
    }
    function settle() {
      if (name == "") return
      if (state == "skip") skip++
      else if (state == "pass") pass++
      else {
        failed[++fail] = name
        # The output shown is that of the first test that ran and failed, else of the first
        # that could not start.
        if (state == "fail" && ran == "") { ran = name; for (i = 1; i <= n; i++) ran_out[i] = out[i]; ran_n = n }
        if (state == "notrun" && other == "") { other = name; for (i = 1; i <= n; i++) other_out[i] = out[i]; other_n = n }
      }
      name = ""
    }
    /<testcase / {
      settle()
      name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name); name = unxml(name)
      status = $0; sub(/.* status="/, "", status); sub(/".*/, "", status)
      state = status == "fail" ? "fail" : status == "run" ? "pass" : "skip"
      capture = 0; n = 0
    }
    /<skipped message="/ && state == "skip" {
      msg = $0; sub(/.*<skipped message="/, "", msg)
      if (msg !~ /^SKIP_/) state = "notrun"  # not found, or a failed fixture: a failure
    }
    /<system-out>/ { capture = 1 }
    capture {
      line = $0; sub(/.*<system-out>/, "", line)
      stop = sub(/<\/system-out>.*/, "", line)
      out[++n] = "    | " unxml(line)
      if (stop) capture = 0
    }
    END {
      settle()
      if (ran == "") { ran = other; ran_n = other_n; for (i = 1; i <= ran_n; i++) ran_out[i] = other_out[i] }
      if (ran != "") {
        print "    output of " ran ":" >>failures
        for (i = 1; i <= ran_n; i++) print ran_out[i] >>failures
        # On the screen: from a few lines before the first assertion or sanitizer report, as
        # far back as the start of the test (else the last lines), 40 lines at most.
        first = 0; body = 1
        for (i = 1; i <= ran_n && !first; i++) {
          if (ran_out[i] ~ /\[ RUN      \]/) body = i + 1
          if (ran_out[i] ~ /: Failure$|Sanitizer|runtime error:|\[  FAILED  \]|Timeout|Error/) first = i
        }
        if (!first) first = ran_n > 40 ? ran_n - 39 : 1
        else first = first - 8 > body ? first - 8 : body
        last = first + 39 < ran_n ? first + 39 : ran_n
        printf "    output of %s%s:\n", ran, (first > 1 ? " (from just before its first failure)" : "") >>shown
        for (i = first; i <= last; i++) print ran_out[i] >>shown
        if (last < ran_n) printf "    | ... %d more lines in %s\n", ran_n - last, listed >>shown
      }
      for (i = 1; i <= fail; i++) {
        print "    failed: " failed[i] >>failures
        if (i <= 20) print "    failed: " failed[i] >>shown
      }
      if (fail > 20) printf "    ... and %d more failed: all %d in %s\n", fail - 20, fail, listed >>shown
      printf "%d %d %d\n", pass, fail, skip
    }' "$1" 2>/dev/null)
  set -- ${counts:-0 0 0}
  n_pass=$1 n_fail=$2 n_skip=$3
}

# Runs a test preset in the tree its configure preset makes, with any further ctest arguments;
# adds its counts to the totals; sets ct_ok and ct_detail.
# $run_in, when set, is a command that ctest runs under (the arm64 phase's tools/emulated.sh).
run_in=""
run_preset() {  # preset [ctest-args...]
  junit=$logs/$1.junit.xml  # the preset's outputJUnitFile
  rm -f "$junit"
  watched ctest $run_in ctest --preset "$@"
  ct_ok=$?
  junit_counts "$junit"
  [ "$n_fail" -eq 0 ] || ct_ok=1
  total_pass=$((total_pass + n_pass))
  total_fail=$((total_fail + n_fail))
  total_skip=$((total_skip + n_skip))
  ct_detail="$n_pass passed, $n_fail failed"
  [ "$n_skip" -eq 0 ] || ct_detail="$ct_detail, $n_skip skipped"
}

# ---- The phases.

# The unit tests and the soak run a second time in a build whose plain char is unsigned, as
# it is on ARM, so that a slip that takes char's sign for granted shows on every machine.
phase_build() {
  phase_start build "build/: the player's build with every test, on the system's SDL 1.2 ($sdl_system); the unit tests and the soak with unsigned char"
  if build_preset build; then
    built_main=0
    run_preset build
    main_ok=$ct_ok main_detail=$ct_detail
  else
    built_main=1
    main_ok=1 main_detail="build failed"
  fi
  if build_preset unsigned-char; then
    run_preset unsigned-char
  else
    ct_ok=1 ct_detail="build failed"
  fi
  [ "$main_ok" -eq 0 ] || ct_ok=1
  phase_end "$ct_ok" "$main_detail; unsigned char: $ct_detail"
}

phase_sdl12_compat() {
  # Not a phase of its own where sdl12-compat is the system library: nothing is left untested.
  if [ "$sdl_system" = sdl12-compat ]; then
    printf '%-13s n/a      the system'"'"'s SDL 1.2 is sdl12-compat: the build phase ran on it\n' sdl12-compat
    return
  fi
  phase_start sdl12-compat "the same tests on sdl12-compat ($compat_dir)"
  # Run alone, it builds the tree the build phase would have.
  if [ -z "${built_main:-}" ]; then
    build_preset build
    built_main=$?
  fi
  if [ -z "$sdl_side" ]; then
    echo "no sdl12-compat in $compat_dir beside the classic library (Debian package libsdl1.2-compat)" >"$log"
    phase_end 1 "sdl12-compat is not installed"
  elif [ "${built_main:-1}" -ne 0 ]; then
    phase_end 1 "not run: build/ did not build"
  else
    run_preset sdl12-compat
    phase_end "$ct_ok" "$ct_detail"
  fi
}

phase_asan() {
  phase_start asan "build-asan/: memory errors, undefined behaviour and leaks, the soak at 1,000,000 events"
  if build_preset asan; then
    run_preset asan
    phase_end "$ct_ok" "$ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

# On sdl12-compat the timer race is disabled, and counted as skipped: tests/threads/CMakeLists.txt
# says why.
phase_tsan() {
  phase_start tsan "build-tsan/: the timer thread against the main thread"
  if build_preset tsan; then
    run_preset tsan
    phase_end "$ct_ok" "$ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

# The arm64 build, cross-compiled (cmake/debian-cross.cmake), with every test, built and run
# under qemu-user in namespaces of its own with their own binfmt_misc (tools/emulated.sh): the
# test programs start the arm64 game as they would natively. Its time limits are ten times
# the native ones (NORVU_TIME_FACTOR in its preset). It runs where the :arm64 -dev packages can
# sit beside the machine's own (Debian 13: tools/deps.sh test installs them); Debian 12's
# libsdl1.2-dev cannot have its arm64 build beside it, so there make test-root runs the phase,
# in Debian 13. A run whose child never reached exec under qemu (its fork of a process with
# many threads, rarely) is made once more by the harness; the end line counts them.
phase_arm64() {
  if ! tools/deps.sh --cross-ok; then
    phase_skip arm64 "this machine's SDL 1.2 -dev package cannot have its arm64 build beside it (make test-root runs the phase in Debian 13)"
    return
  fi
  if ! why=$(tools/emulated.sh --check); then
    if [ "${CI:-}" = true ]; then
      phase_start arm64 "build-arm64/: the arm64 build with every test, under qemu-user"
      echo "$why" >"$log"
      phase_end 1 "cannot run arm64 programs here: $why"
    else
      phase_skip arm64 "cannot run arm64 programs here: $why"
    fi
    return
  fi
  phase_start arm64 "build-arm64/: the arm64 build with every test, under qemu-user (time limits x10)"
  printf '%-13s   left out: %s\n' arm64 "Norvu.GamesPlayToTheirEndAndWrapModeSwitchesBetweenThem, whose held arrow needs every repeat answered within 35 ms, which the emulator does not do (its preset says more)"
  # Its package test plays the installed game beside the machine's own build (build/norvu).
  if [ -z "${built_main:-}" ] && [ ! -x build/norvu ]; then
    watched build sh -c 'cmake --preset build && cmake --build --preset build --target norvu'
  fi
  # Built in the namespaces too: listing a test program's cases runs it (gtest_discover_tests).
  if watched build tools/emulated.sh sh -c 'cmake --preset arm64 && cmake --build --preset arm64'; then
    # At most 4 tests at once: an emulated process costs many times a native one, and the
    # window tables start several games each; more at once starve the games that the picture
    # tests watch paint and answer keys, however long their limits.
    run_in=tools/emulated.sh
    run_preset arm64 -j $((jobs < 4 ? jobs : 4))
    run_in=""
    again=$(grep -o 'run once more: the child for .* never reached exec' "$junit" 2>/dev/null | grep -c .)
    [ "$again" -eq 0 ] || ct_detail="$ct_detail; $again run$([ "$again" -eq 1 ] || echo s) made once more (a child that never reached exec under qemu)"
    phase_end "$ct_ok" "$ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

phase_windows() {
  if [ "$win_phase" != 1 ]; then
    phase_skip windows "no Windows tarballs at $win_sources: README, \"Windows\", says where to get them"
    return
  fi
  phase_start windows "build-win/: norvu.exe and the player's zip, tested under wine"
  if [ ! -d "$win_sources" ]; then
    echo "no Windows tarballs at $win_sources (CI=true runs every phase)" >"$log"
    phase_end 1 "no tarballs at $win_sources"
  elif watched build tools/windows.sh --tests; then
    run_preset windows
    unit_ok=$ct_ok unit_detail=$ct_detail
    run_preset windows-zip
    [ "$unit_ok" -eq 0 ] || ct_ok=1
    phase_end "$ct_ok" "unit tests under wine: $unit_detail; the zip: $ct_detail"
  else
    phase_end 1 "build failed"
  fi
}

phase_web() {
  if [ "$win_phase" != 1 ]; then
    phase_skip web "no library tarballs at $win_sources: README, \"Play in a browser\", says where to get them"
    return
  fi
  phase_start web "build-web/: the site built with emscripten, tested in Debian's chromium"
  if [ ! -d "$win_sources" ]; then
    echo "no library tarballs at $win_sources (CI=true runs every phase)" >"$log"
    phase_end 1 "no tarballs at $win_sources"
  elif watched build tools/web.sh --tests; then
    run_preset web
    phase_end "$ct_ok" "the site in chromium: $ct_detail"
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
echo "all phases: $(( $(date +%s) - t_all )) s${failed_phases:+; failed:$failed_phases}${skipped_phases:+; skipped:$skipped_phases}"
# A skipped phase counts as one skipped (its tests were never listed), beside skipped tests.
n_phases=$(echo $skipped_phases | wc -w)
line="tests: $total_pass passed, $total_fail failed"
if [ $((total_skip + n_phases)) -gt 0 ]; then
  what=""
  [ "$n_phases" -eq 0 ] || what="phase$([ "$n_phases" -eq 1 ] || echo s)$skipped_phases"
  [ "$total_skip" -eq 0 ] || what="${what:+$what; }$total_skip test$([ "$total_skip" -eq 1 ] || echo s)"
  line="$line, $((total_skip + n_phases)) skipped ($what)"
fi
echo "$line"
[ -z "$failed_phases" ]
