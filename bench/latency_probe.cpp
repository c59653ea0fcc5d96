// latency_probe.cpp -- measures a program from outside, through the X server only: the time
// from exec to its first complete picture, and key-to-pixel latency of Left and Right.
//
// It starts the program, waits for its top-level window (by name), and reads the window's
// pixels back from the root window with MIT-SHM as fast as the server answers. Startup time is
// the time from exec to the first read that shows the picture the window then settles on.
// Each latency sample sends Left or Right (by turns) with XTEST after a gap with a random part
// (a fixed gap would lock onto SDL's 10 ms polling phase) and times until the pixels change.
//
// With --game the program is the game: Return starts a game first, and gravity moves the piece
// by itself twice a second. The probe learns the gravity rhythm from the changes it sees
// between samples, draws a new gap when one would end close to the next expected gravity step
// (so that no press is timed from a step), and discards any
// sample whose pixels change again within 25 ms or at an expected step (which of the two
// changes was the key's cannot be told). A game that stops changing has ended: Return starts
// the next one.
//
// With --repeat N (and --game) it then holds Left and Right by turns, each long enough to
// carry the piece to the wall, and times the held key's repeats from the pixels: the delay from
// the press's own move to the first repeat, and the period between repeats, until N periods
// are in REPEAT_FILE. The gravity rhythm is learnt again between the holds, with no key down,
// and a move within 20 ms of an expected gravity step, or a period across one, is left out.
//
// Usage: latency_probe --name WINDOW_NAME [--game] [--samples N] [--out FILE] [--seed S]
//                      [--settle MS] [--repeat N --repeat-out REPEAT_FILE] -- COMMAND [ARGS...]
// Prints "key value" lines: startup_ms, samples, discarded, timeouts, seed, read_ms (the mean
// time of one read of the window's pixels), vmhwm_kb (the program's peak resident memory
// before it was asked to quit). FILE receives one latency in milliseconds per line,
// the raw samples: their quantiles are computed by whoever reads them. REPEAT_FILE receives
// "delay MS" and "period MS" lines, and repeat_periods is printed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

static double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

[[noreturn]] static void fail(const char *what) {
  fprintf(stderr, "latency_probe: %s\n", what);
  exit(2);
}

static Display *dpy;
static Window root;
static pid_t child = -1;

// ---- The window's pixels, read back from the root window.
static XImage *image;
static XShmSegmentInfo shm;
static int win_x, win_y;
static std::vector<char> last;  // the pixels of the latest read
static double last_change = 0;  // when the latest read that differed from the one before ended

static size_t image_bytes() { return static_cast<size_t>(image->bytes_per_line) * image->height; }

static void open_image(int w, int h) {
  int screen = DefaultScreen(dpy);
  image = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap,
                          nullptr, &shm, w, h);
  if (image == nullptr) fail("XShmCreateImage failed");
  shm.shmid = shmget(IPC_PRIVATE, image_bytes(), IPC_CREAT | 0600);
  if (shm.shmid < 0) fail("shmget failed");
  shm.shmaddr = image->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  if (!XShmAttach(dpy, &shm)) fail("XShmAttach failed");
  XSync(dpy, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);  // goes away with the last detach
  last.assign(image_bytes(), 0);
}

// One read. Returns 1 when the pixels differ from the previous read; t is when the read ended.
static long polls = 0;        // reads made, and the time they took, for their mean duration
static double poll_time = 0;

static int poll_pixels(double *t) {
  double asked = now_ms();
  XShmGetImage(dpy, root, image, win_x, win_y, AllPlanes);
  *t = now_ms();
  polls++;
  poll_time += *t - asked;
  if (memcmp(image->data, last.data(), last.size()) == 0) return 0;
  memcpy(last.data(), image->data, last.size());
  last_change = *t;
  return 1;
}

static uint64_t pixels_hash() {
  uint64_t h = 1469598103934665603ull;
  for (char c : last) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// ---- Finding the program's window.
static std::string window_name(Window w) {
  char *name = nullptr;
  std::string out;
  if (XFetchName(dpy, w, &name) && name) out = name;
  if (name) XFree(name);
  return out;
}

static Window find_named(Window parent, const std::string &name, int depth) {
  Window r, p, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, parent, &r, &p, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; i++) {
    XWindowAttributes a;
    if (window_name(kids[i]) == name && XGetWindowAttributes(dpy, kids[i], &a) &&
        a.map_state == IsViewable)
      found = kids[i];
    else if (depth > 0)
      found = find_named(kids[i], name, depth - 1);
  }
  if (kids) XFree(kids);
  return found;
}

static int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

// ---- Keys.
static void key(KeySym sym, bool down) {
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down ? True : False, CurrentTime);
  XFlush(dpy);
}

static void tap(KeySym sym) {
  key(sym, true);
  key(sym, false);
}

// Reads pixels until ms have passed; returns the number of changes seen.
static int watch(double ms, std::vector<double> *changes = nullptr) {
  double end = now_ms() + ms, t;
  int seen = 0;
  do {
    if (poll_pixels(&t)) {
      seen++;
      if (changes) changes->push_back(t);
    }
  } while (t < end);
  return seen;
}

// ---- The gravity rhythm of a running game, learnt from changes no key explains.
struct gravity {
  double last_step = 0;  // when the latest unexplained change was seen
  double period = 500;   // ms between gravity steps, refined from what is seen
  std::vector<double> gaps;

  void saw(double t) {
    if (last_step > 0) {
      double gap = t - last_step;
      int steps = static_cast<int>(gap / period + 0.5);
      if (steps >= 1 && steps <= 4 && std::abs(gap / steps - period) < 60) {
        gaps.push_back(gap / steps);
        std::vector<double> g(gaps.end() - std::min<size_t>(gaps.size(), 9), gaps.end());
        std::sort(g.begin(), g.end());
        period = g[g.size() / 2];
      }
    }
    last_step = t;
  }
  // The next expected step after t.
  double next(double t) const {
    if (last_step <= 0) return t + 1e9;
    double k = std::max(1.0, std::ceil((t - last_step) / period));
    return last_step + k * period;
  }
  // 1 when t lies within [before, after] ms of an expected step.
  int near(double t, double before, double after) const {
    if (last_step <= 0) return 0;
    double prev = next(t) - period;
    return (next(t) - t < before) || (prev > last_step - 1 && t - prev < after);
  }
};

int main(int argc, char **argv) {
  std::string name, out;
  bool game = false;
  int samples = 200;
  unsigned seed = static_cast<unsigned>(time(nullptr));
  double settle = 700;
  int repeats = 0;
  std::string repeat_out;
  int i = 1;
  for (; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--") { i++; break; }
    if (a == "--game") game = true;
    else if (a == "--name" && i + 1 < argc) name = argv[++i];
    else if (a == "--samples" && i + 1 < argc) samples = atoi(argv[++i]);
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(atol(argv[++i]));
    else if (a == "--settle" && i + 1 < argc) settle = atof(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc) repeats = atoi(argv[++i]);
    else if (a == "--repeat-out" && i + 1 < argc) repeat_out = argv[++i];
    else fail(("unknown argument " + a).c_str());
  }
  if (name.empty() || i >= argc) fail("usage: latency_probe --name NAME [options] -- COMMAND");
  if (repeats > 0 && (!game || repeat_out.empty())) fail("--repeat needs --game and --repeat-out");

  dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) fail("cannot open the display");
  int ev, er, maj, min;
  if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min)) fail("no XTEST extension");
  if (!XShmQueryExtension(dpy)) fail("no MIT-SHM extension");
  root = DefaultRootWindow(dpy);
  XSetErrorHandler(ignore_x_errors);  // windows may vanish while the tree is walked

  double exec_at = now_ms();
  child = fork();
  if (child == 0) {
    execvp(argv[i], argv + i);
    perror("latency_probe: exec");
    _exit(127);
  }

  Window win = 0;
  while (!win) {
    win = find_named(root, name, 1);
    if (now_ms() - exec_at > 20000) fail("the window did not appear");
    int status;
    if (waitpid(child, &status, WNOHANG) == child) fail("the program ended before its window");
  }
  XWindowAttributes a;
  XGetWindowAttributes(dpy, win, &a);
  Window dummy;
  XTranslateCoordinates(dpy, win, root, 0, 0, &win_x, &win_y, &dummy);
  open_image(a.width, a.height);

  // Startup: every distinct picture and when it was first seen, until the window is still.
  std::vector<std::pair<uint64_t, double>> pictures;
  double t;
  while (true) {
    if (poll_pixels(&t)) pictures.push_back({pixels_hash(), t});
    if (!pictures.empty() && t - last_change > settle) break;
    if (t - exec_at > 20000) fail("the window did not become still");
  }
  uint64_t final_picture = pixels_hash();
  double first_shown = 0;
  for (auto &p : pictures)
    if (p.first == final_picture) { first_shown = p.second; break; }
  printf("startup_ms %.2f\n", first_shown - exec_at);

  XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);

  gravity grav;
  auto start_game = [&]() {
    tap(XK_Return);
    double asked = now_ms();
    while (!poll_pixels(&t))
      if (t - asked > 2000) fail("Return did not start a game");
    grav = gravity();
    grav.last_step = t;  // the gravity timer starts with the game: its phase is known
    // Learn the rhythm: watch a little over two steps before the first sample.
    std::vector<double> changes;
    watch(1100, &changes);
    for (double c : changes) grav.saw(c);
  };
  if (game && (samples > 0 || repeats > 0)) start_game();
  // The server's own key repeat would send presses of its own while a key is held down: only
  // the program's repeat may move the piece.
  if (repeats > 0) {
    XAutoRepeatOff(dpy);
    XSync(dpy, False);
  }

  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> gap(40.0, 100.0);
  std::vector<double> latencies;
  int discarded = 0, timeouts = 0, presses = 0;
  bool left = true;
  const double timeout = 60, quiet = 25;
  while (static_cast<int>(latencies.size()) < samples) {
    if (presses > samples * 3 + 50) fail("too many samples lost; is the program answering keys?");
    std::vector<double> changes;
    watch(gap(rng), &changes);
    for (double c : changes) if (game) grav.saw(c);
    if (game) {
      if (grav.last_step > 0 && now_ms() - grav.last_step > 1500) {  // the game has ended
        start_game();
        continue;
      }
      // Keep the press and its answer clear of the next gravity step. Waiting for the step to
      // pass would press at a fixed time after it, and the program's polling is in step with
      // it: draw a new gap instead.
      if (grav.near(now_ms(), timeout + 20, quiet)) continue;
    }
    if (now_ms() - last_change < quiet) continue;

    KeySym sym = left ? XK_Left : XK_Right;
    left = !left;
    presses++;
    double pressed = now_ms();
    key(sym, true);
    double changed = 0;
    while (true) {
      if (poll_pixels(&t)) { changed = t; break; }
      if (t - pressed > timeout) break;
    }
    key(sym, false);
    if (changed == 0) {
      timeouts++;
      continue;
    }
    std::vector<double> after;
    watch(quiet, &after);
    bool at_step = game && grav.near(changed, 20, 20);
    if (!after.empty() || at_step) {
      discarded++;
      if (at_step) grav.saw(changed);
      if (game)
        for (double c : after) grav.saw(c);
      continue;
    }
    latencies.push_back(changed - pressed);
  }

  // Held keys: Left from where the piece stands, then Right across the whole well, and so on.
  std::vector<double> delays, periods;
  bool hold_left = true;
  for (int holds = 0; static_cast<int>(periods.size()) < repeats; holds++) {
    if (holds > repeats + 20) fail("too few repeats seen; does a held arrow repeat?");
    std::vector<double> quiet_changes;
    watch(1100, &quiet_changes);  // no key down: every change is gravity's
    for (double c : quiet_changes) grav.saw(c);
    if (grav.last_step > 0 && now_ms() - grav.last_step > 1500) {  // the game has ended
      start_game();
      continue;
    }
    KeySym sym = hold_left ? XK_Left : XK_Right;
    hold_left = !hold_left;
    std::vector<double> moves;
    double pressed = now_ms();
    key(sym, true);
    watch(1300, &moves);
    key(sym, false);
    // The press's own move comes first; the moves after it, with gravity's left out, are the
    // repeats. A period that spans an expected gravity step may hide one: left out too.
    std::vector<double> kept;
    for (double m : moves)
      if (!grav.near(m, 20, 20)) kept.push_back(m);
    if (kept.size() < 2 || kept[0] - pressed > 60) continue;
    if (kept[1] - kept[0] > 300 && !grav.near(kept[1], 20, 20)) delays.push_back(kept[1] - kept[0]);
    for (size_t k = 2; k < kept.size(); k++) {
      double from = kept[k - 1], to = kept[k];
      bool across = grav.next(from) < to + 20;
      if (!across && to - from < 200) periods.push_back(to - from);
    }
  }
  if (repeats > 0) {
    XAutoRepeatOn(dpy);
    FILE *f = fopen(repeat_out.c_str(), "w");
    if (f == nullptr) fail("cannot write the repeat file");
    for (double d : delays) fprintf(f, "delay %.3f\n", d);
    for (double p : periods) fprintf(f, "period %.3f\n", p);
    fclose(f);
    printf("repeat_periods %zu\n", periods.size());
  }

  // The program's peak resident memory so far, read before it is asked to quit.
  long vmhwm_kb = 0;
  if (FILE *st = fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r")) {
    char line[256];
    while (fgets(line, sizeof line, st))
      if (sscanf(line, "VmHWM: %ld kB", &vmhwm_kb) == 1) break;
    fclose(st);
  }

  tap(XK_q);
  double asked = now_ms();
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (now_ms() - asked > 3000) {
      kill(child, SIGTERM);
      waitpid(child, &status, 0);
      break;
    }
    usleep(2000);
  }

  if (!out.empty()) {
    FILE *f = fopen(out.c_str(), "w");
    if (f == nullptr) fail("cannot write the samples file");
    for (double l : latencies) fprintf(f, "%.3f\n", l);
    fclose(f);
  }
  printf("samples %zu\ndiscarded %d\ntimeouts %d\nseed %u\n", latencies.size(), discarded,
         timeouts, seed);
  printf("read_ms %.4f\n", polls ? poll_time / polls : 0.0);
  printf("vmhwm_kb %ld\n", vmhwm_kb);
  XShmDetach(dpy, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(dpy);
  return 0;
}
