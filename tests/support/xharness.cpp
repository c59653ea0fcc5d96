// xharness.cpp -- processes, scratch folders, PNG files and the X side of the end-to-end runs.
#include "xharness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "png_encode.h"

// Runs programs as child processes with deadlines, and drives the game on an X server of its own.
// An xserver must be started first; a game then runs under its display, is found by its window
// caption, gets input through xdotool and is read back as RGB pictures. All children go through
// spawn, and wait_bounded and kill_group are what reap them. A pid may be reaped only once, so the
// game keeps its exit status, where -1 stands for not known to have ended.
extern char **environ;

namespace fs = std::filesystem;

int64_t now_ms() {
  // The steady clock never jumps, so deadlines built on this hold when the system time is changed.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int time_limit(int ms) {
  static const int factor = [] {
    const char *text = getenv("NORVU_TIME_FACTOR");
    int f = text ? atoi(text) : 1;
    return f > 1 ? f : 1;
  }();
  return ms * factor;
}

bool once_more_under_emulator(const std::string &what) {
  if (!getenv("NORVU_UNDER_EMULATOR")) return false;
  printf("run once more: the child for %s never reached exec under the emulator\n", what.c_str());
  fflush(stdout);
  return true;
}

void run_parallel(size_t count, unsigned workers, const std::function<void(size_t)> &job) {
  // Has to come before any other Xlib call, since the jobs may use Xlib from several threads at
  // once.
  XInitThreads();
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Each index is handed out once, to whichever thread is free. The counter ends past count, by
    // one for each worker, which does no harm.
    for (size_t i; (i = next++) < count;) job(i);
  };
  int64_t start = now_ms();
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < workers; k++) threads.emplace_back(work);
  for (std::thread &t : threads) t.join();
  printf("%zu runs in %.1f s, %u at a time\n", count, (now_ms() - start) / 1000.0, workers);
}

// hardware_concurrency may return 0 when it cannot tell; the clamp turns that into one worker.
unsigned parallel_workers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

/* ---- Processes. */

// The runtime folder of this process's children: made once, mode 0700 (mkdtemp's), empty, so
// that no library finds a desktop's sockets in it; removed at exit. A plain array, as the exit
// handler may run after the destructors of static objects.
static char runtime_folder[] = "/tmp/norvu-runtime-XXXXXX";

static const char *runtime_dir() {
  static const bool made = [] {
    if (!mkdtemp(runtime_folder)) return false;
    atexit([] {
      std::error_code ec;
      fs::remove_all(runtime_folder, ec);
    });
    return true;
  }();
  return made ? runtime_folder : "/nonexistent";
}

std::vector<std::string> child_environment(const std::vector<std::string> &set) {
  auto key_of = [](const std::string &s) { return s.substr(0, s.find('=')); };
  // What a desktop session gives every program it starts, unless `set` says otherwise.
  std::vector<std::string> changes = {"TERM=xterm", std::string("XDG_RUNTIME_DIR=") + runtime_dir()};
  for (const std::string &s : set) {
    std::erase_if(changes, [&](const std::string &c) { return key_of(c) == key_of(s); });
    changes.push_back(s);
  }
  std::vector<std::string> env;
  for (char **e = environ; *e; e++) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string &s : changes) replaced = replaced || key_of(s) == key_of(entry);
    if (!replaced) env.push_back(entry);
  }
  for (const std::string &s : changes) {
    if (s.find('=') != std::string::npos) env.push_back(s);
  }
  return env;
}

// Starts argv in its own process group with the given fds as its 0, 1 and 2 (-1: /dev/null),
// plus keep_fd (if >= 0) as fd 3. Returns the pid, or -1. exec_fd, when given, is set to the
// read end of a pipe whose write end only the child holds, closed by its exec (or its end):
// a read there that does not see the end of file means the child never got as far.
static pid_t spawn(const std::vector<std::string> &argv, const std::string &dir,
                   const std::vector<std::string> &env, int out_fd, int err_fd,
                   int keep_fd = -1, int *exec_fd = nullptr) {
  int exec_pipe[2] = {-1, -1};
  if (exec_fd && pipe2(exec_pipe, O_CLOEXEC) != 0) return -1;
  std::vector<char *> args, envp;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) {
    if (exec_fd) {
      close(exec_pipe[1]);
      *exec_fd = exec_pipe[0];
    }
    return pid;
  }
  // The child: only plain system calls from here on. It goes when the test process goes,
  // also when a test's time runs out and it is killed without unwinding.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(125);
  int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  // Last, since fd 3 may be one of those just copied.
  if (keep_fd >= 0) {
    if (keep_fd == 3) fcntl(3, F_SETFD, 0);
    else dup2(keep_fd, 3);
  }
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  // The program is looked up on the child's own PATH, as a shell started with env would.
  environ = envp.data();
  execvp(args[0], args.data());
  _exit(127);
}

// Waits up to timeout_ms for pid to end; its exit status, 128 + signal, or -1 if it still runs.
static int wait_bounded(pid_t pid, int timeout_ms) {
  // The child is checked before the clock, so a timeout of 0 still asks once. Death by SIGKILL (9)
  // gives 137; -2 means waitpid itself failed, for instance because pid was already reaped.
  int64_t end = now_ms() + timeout_ms;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (r < 0) return -2;
    if (now_ms() >= end) return -1;
    sleep_ms(5);
  }
}

// Kills the whole process group of pid and reaps pid.
static void kill_group(pid_t pid) {
  // The group does not exist until the child has run setpgid, so pid is also killed directly.
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int st;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
}

// One bounded run; exec_seen says whether the child reached exec (or ended).
static run_result run_once(const std::vector<std::string> &argv, const std::string &dir,
                           const std::vector<std::string> &env, int timeout_ms,
                           bool &exec_seen) {
  run_result res;
  exec_seen = true;
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return res;
  int exec_fd = -1;
  pid_t pid = spawn(argv, dir, child_environment(env), out_pipe[1], err_pipe[1], -1, &exec_fd);
  close(out_pipe[1]);
  close(err_pipe[1]);
  int64_t end = now_ms() + timeout_ms;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&res.out, &res.err};
  int open_count = 2;
  while (open_count > 0) {
    int left = static_cast<int>(end - now_ms());
    if (left <= 0) {
      res.timed_out = true;
      break;
    }
    if (poll(fds, 2, left) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        open_count--;
      }
    }
  }
  for (pollfd &p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  if (pid < 0) return res;
  int left = static_cast<int>(end - now_ms());
  res.status = res.timed_out ? -1 : wait_bounded(pid, left > 0 ? left : 0);
  if (res.status == -1) {
    res.timed_out = true;
    // Still running: whether it ever got to exec, before it is killed.
    pollfd p = {exec_fd, POLLIN, 0};
    exec_seen = poll(&p, 1, 0) > 0;
    kill_group(pid);
  }
  if (exec_fd >= 0) close(exec_fd);
  return res;
}

run_result run_bounded(const std::vector<std::string> &argv, const std::string &dir,
                       const std::vector<std::string> &env, int timeout_ms) {
  bool exec_seen = true;
  run_result res = run_once(argv, dir, env, time_limit(timeout_ms), exec_seen);
  if (!exec_seen && once_more_under_emulator(argv.empty() ? "?" : argv[0]))
    res = run_once(argv, dir, env, time_limit(timeout_ms), exec_seen);
  return res;
}

bool one_line(const std::string &text, const std::string &prefix) {
  // Some text must follow the prefix, and the first newline must be the last character: with
  // prefix "ab", "abc\n" passes, while "ab\n", "abc" and "abc\nd\n" do not.
  return text.compare(0, prefix.size(), prefix) == 0 && text.size() > prefix.size() + 1 &&
         text.find('\n') == text.size() - 1;
}

bool only_libpng_warnings(const std::string &text) {
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, 16, "libpng warning: ") != 0) return false;
    // A last line without a newline is rejected. It also keeps the loop finite, since npos + 1 is
    // 0 and would start over. Empty text passes.
    if (text.find('\n', at) == std::string::npos) return false;
  }
  return true;
}

std::vector<std::string> preload(const std::string &path) {
  // AddressSanitizer stops a program at start when another library is loaded ahead of its runtime,
  // as a preload is; the added option turns that check off. Options already set stay in front,
  // joined by ':'.
  const char *asan = getenv("ASAN_OPTIONS");
  return {"LD_PRELOAD=" + path, std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                    (asan && *asan ? ":" : "") + "verify_asan_link_order=0"};
}

/* ---- Looking at pictures. */

template <class Pred>
static box find_pixels(int x, int y, int w, int h, Pred pred) {
  box b;
  for (int yy = y; yy < y + h; yy++) {
    for (int xx = x; xx < x + w; xx++) {
      if (!pred(xx, yy)) continue;
      // The first hit sets the box, or the zeros it starts with would hold x0 and y0 at 0. The far
      // edges are exclusive: a single hit at (4, 7) gives 4, 7, 5, 8. The area is not clipped
      // here, so callers pass one inside the picture.
      if (b.count == 0) b = {0, xx, yy, xx + 1, yy + 1};
      b.count++;
      b.x0 = std::min(b.x0, xx);
      b.y0 = std::min(b.y0, yy);
      b.x1 = std::max(b.x1, xx + 1);
      b.y1 = std::max(b.y1, yy + 1);
    }
  }
  return b;
}

box differing(const picture &a, const picture &b, int x, int y, int w, int h, int tol) {
  return find_pixels(x, y, w, h, [&](int xx, int yy) {
    const uint8_t *p = a.at(xx, yy), *q = b.at(xx, yy);
    for (int c = 0; c < 3; c++) {
      // With tol 3, channel values 10 and 13 count as equal and 10 and 14 as different.
      if (std::abs(p[c] - q[c]) > tol) return true;
    }
    return false;
  });
}

std::string xvfb_failure(const xserver &x) { return "Xvfb did not start: " + x.log; }

std::string show(const box &b) {
  if (b.count == 0) return "none";
  // The box's far edges are exclusive but the text names the last pixel: x0 4 and x1 6 print as
  // "4..5".
  return std::to_string(b.count) + " px in x " + std::to_string(b.x0) + ".." +
         std::to_string(b.x1 - 1) + ", y " + std::to_string(b.y0) + ".." +
         std::to_string(b.y1 - 1);
}

box bright(const picture &a, int x, int y, int w, int h, int min) {
  return find_pixels(x, y, w, h, [&](int xx, int yy) {
    const uint8_t *p = a.at(xx, yy);
    return p[0] >= min && p[1] >= min && p[2] >= min;
  });
}

/* ---- PNG files. */

int read_png(const std::string &path, picture &pic) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return 0;
  // Set between the two read calls, this makes libpng convert any PNG to 8-bit RGB, and
  // PNG_IMAGE_SIZE depends on it. Transparent pixels are blended onto the buffer's contents, which
  // is why it is zeroed: they come out over black.
  img.format = PNG_FORMAT_RGB;
  pic.w = static_cast<int>(img.width);
  pic.h = static_cast<int>(img.height);
  pic.rgb.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr)) {
    png_image_free(&img);
    return 0;
  }
  return 1;
}

int write_png(const std::string &path, const picture &pic, int compression) {
  const png_spec shape{
      .w = pic.w, .h = pic.h, .colour_type = PNG_COLOR_TYPE_RGB, .compression = compression};
  return write_png(path, shape, pic.rgb);
}

void save_screenshot(const picture &pic, const std::string &name) {
  std::error_code ec;
  fs::create_directories(NORVU_SCREENSHOTS, ec);
  // An empty picture, as grab returns on failure, is skipped. Write errors are dropped, so a lost
  // screenshot fails no test.
  if (pic.w > 0) write_png(std::string(NORVU_SCREENSHOTS) + "/" + name + ".png", pic);
}

/* ---- The X server. */

// A window that vanishes between two requests (the game just quit) is no reason to end the
// test process, which is what Xlib's default handler does.
static int ignore_x_error(Display *, XErrorEvent *) { return 0; }

// One start of Xvfb for x; exec_seen says whether its child reached exec (or ended).
static bool start_xvfb(xserver &x, int timeout_ms, const std::string &screen, bool &exec_seen) {
  exec_seen = true;
  int fd_pipe[2];
  if (pipe2(fd_pipe, O_CLOEXEC) != 0) return false;
  char log_name[] = "/tmp/norvu-xvfb-XXXXXX";
  int log_fd = mkstemp(log_name);
  int exec_fd = -1;
  x.pid = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                "", child_environment({}), log_fd, log_fd, fd_pipe[1], &exec_fd);
  close(fd_pipe[1]);
  int64_t end = now_ms() + time_limit(timeout_ms);
  std::string number;
  pollfd p = {fd_pipe[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && now_ms() < end) {
    if (poll(&p, 1, static_cast<int>(end - now_ms())) <= 0) continue;
    char buf[32];
    ssize_t n = read(fd_pipe[0], buf, sizeof buf);
    if (n <= 0) break;  // Xvfb ended without naming a display
    number.append(buf, static_cast<size_t>(n));
  }
  close(fd_pipe[0]);
  if (number.find('\n') != std::string::npos) {
    x.display = atoi(number.c_str());
    while (!x.dpy && now_ms() < end) {
      x.dpy = XOpenDisplay(x.name().c_str());
      if (!x.dpy) sleep_ms(20);
    }
  }
  if (!x.dpy) {
    pollfd e = {exec_fd, POLLIN, 0};
    exec_seen = poll(&e, 1, 0) > 0;
  }
  if (exec_fd >= 0) close(exec_fd);
  x.log = read_file(log_name);
  if (log_fd >= 0) close(log_fd);
  unlink(log_name);
  return x.dpy != nullptr;
}

// Under an emulator a start whose child never reached exec is made once more, as a bounded
// run is (xharness.h).
bool xserver::start(int timeout_ms, const std::string &screen) {
  XSetErrorHandler(ignore_x_error);
  bool exec_seen = true;
  if (start_xvfb(*this, timeout_ms, screen, exec_seen)) return true;
  if (exec_seen || !once_more_under_emulator("Xvfb")) return false;
  if (pid > 0) kill_group(pid);
  pid = -1;
  return start_xvfb(*this, timeout_ms, screen, exec_seen);
}

xserver::~xserver() {
  // The connection closes while the server still runs: Xlib ends the whole process when it finds
  // its server gone.
  if (dpy) XCloseDisplay(dpy);
  if (pid > 0) {
    kill(pid, SIGTERM);
    if (wait_bounded(pid, 3000) == -1) kill_group(pid);
  }
}

/* ---- The game under it. */

game::~game() {
  if (pid > 0 && status == -1) kill_group(pid);
  if (exec_fd >= 0) close(exec_fd);
}

bool game::reached_exec() const {
  pollfd p = {exec_fd, POLLIN, 0};
  return exec_fd < 0 || poll(&p, 1, 0) > 0;
}

bool game::start(const std::vector<std::string> &env, const std::vector<std::string> &argv) {
  std::vector<std::string> set = {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER"};
  set.insert(set.end(), env.begin(), env.end());
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int out_fd = open((dir + "/norvu.stdout").c_str(), flags, 0644);
  int err_fd = open((dir + "/norvu.stderr").c_str(), flags, 0644);
  pid = spawn(argv.empty() ? std::vector<std::string>{NORVU_BINARY} : argv, dir,
              child_environment(set), out_fd, err_fd, -1, &exec_fd);
  close(out_fd);
  close(err_fd);
  return pid > 0;
}

std::string game::out() const { return read_file(dir + "/norvu.stdout"); }
std::string game::err() const { return read_file(dir + "/norvu.stderr"); }

// The first viewable top-level window under root captioned "Norvu", or 0.
static Window find_named(Display *dpy, Window root) {
  Window parent, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  // Only direct children of the root are looked at. The list and each fetched name are Xlib's
  // allocations and are freed here, whether or not they match.
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; i++) {
    char *name = nullptr;
    XWindowAttributes attr;
    if (XFetchName(dpy, children[i], &name) && name && strcmp(name, "Norvu") == 0 &&
        XGetWindowAttributes(dpy, children[i], &attr) && attr.map_state == IsViewable) {
      found = children[i];
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

bool game::find_window(int timeout_ms) {
  int64_t end = now_ms() + time_limit(timeout_ms);
  while (now_ms() < end) {
    window = find_named(x.dpy, DefaultRootWindow(x.dpy));
    if (window) return true;
    if (status == -1) {
      int r = wait_bounded(pid, 0);
      if (r >= 0) {  // it ended first
        status = r;
        return false;
      }
    }
    sleep_ms(20);
  }
  return false;
}

bool game::window_size(int &w, int &h) const {
  XWindowAttributes attr;
  if (!window || !XGetWindowAttributes(x.dpy, window, &attr)) return false;
  w = attr.width;
  h = attr.height;
  return true;
}

// The shift that brings a visual's channel mask down to its top 8 bits.
static int top_shift(unsigned long mask) {
  // Counts the zeros below the mask, then its ones. Mask 0xF800 gives 11 + 5 - 8 = 8; 0x001F gives
  // 0 + 5 - 8 = -3, a shift to the left.
  int bits = 0, shift = 0;
  while (mask && !(mask & 1)) { mask >>= 1; shift++; }
  while (mask & 1) { mask >>= 1; bits++; }
  return shift + bits - 8;
}

picture game::grab() const {
  picture pic;
  int w, h;
  if (!window_size(w, h)) return pic;
  XImage *img = XGetImage(x.dpy, window, 0, 0, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!img) return pic;
  int rs = top_shift(img->red_mask), gs = top_shift(img->green_mask),
      bs = top_shift(img->blue_mask);
  auto channel = [](unsigned long v, unsigned long mask, int shift) {
    v &= mask;
    // Narrow channels are not stretched to 255: a full 5-bit blue of 31 becomes 31 << 3 = 248.
    return static_cast<uint8_t>(shift >= 0 ? v >> shift : v << -shift);
  };
  pic.w = w;
  pic.h = h;
  pic.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; y++) {
    for (int xx = 0; xx < w; xx++) {
      unsigned long v = XGetPixel(img, xx, y);
      uint8_t *p = &pic.rgb[(static_cast<size_t>(y) * w + xx) * 3];
      p[0] = channel(v, img->red_mask, rs);
      p[1] = channel(v, img->green_mask, gs);
      p[2] = channel(v, img->blue_mask, bs);
    }
  }
  XDestroyImage(img);
  return pic;
}

bool drawn(const picture &pic) {
  return std::any_of(pic.rgb.begin(), pic.rgb.end(), [](uint8_t c) { return c != 0; });
}

bool game::first_frame(picture *out, int timeout_ms) {
  int64_t end = now_ms() + time_limit(timeout_ms);
  if (!window && !find_window(timeout_ms)) return false;
  return wait_until(drawn, end, out);
}

bool game::settle(int quiet_ms, int timeout_ms, picture *out) const {
  int64_t end = now_ms() + time_limit(timeout_ms);
  picture last;
  bool ok = wait_until(drawn, end, &last);
  int64_t since = now_ms();
  while (ok && now_ms() - since < quiet_ms) {
    if (now_ms() >= end) {
      ok = false;
      break;
    }
    sleep_ms(10);
    picture p = grab();
    if (!(p == last)) {
      last = std::move(p);
      since = now_ms();
    }
  }
  if (out) *out = last;
  return ok && last.w > 0;
}

// Runs xdotool against this server; 1 when it succeeded.
static bool xdotool(const xserver &x, std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  run_result r = run_bounded(args, "", {"DISPLAY=" + x.name()}, 10000);
  return r.status == 0;
}

bool game::keys(const std::vector<std::string> &names, int delay_ms) const {
  // One xdotool run does both: the key follows only after --sync has seen the focus arrive, since
  // typed keys go to whichever window has it.
  std::vector<std::string> args = {"windowfocus", "--sync", std::to_string(window),
                                   "key", "--delay", std::to_string(delay_ms)};
  args.insert(args.end(), names.begin(), names.end());
  return xdotool(x, args);
}

bool game::key_down(const std::string &name) const {
  // The key stays down on the server after xdotool exits, until key_up releases it.
  return xdotool(x, {"windowfocus", "--sync", std::to_string(window), "keydown", name});
}

bool game::key_up(const std::string &name) const {
  return xdotool(x, {"windowfocus", "--sync", std::to_string(window), "keyup", name});
}

bool game::close_window() const {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(x.dpy, "WM_PROTOCOLS", False);
  // Format 32 means the data is passed as longs, whatever their size on this machine.
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x.dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  Status ok = XSendEvent(x.dpy, window, False, NoEventMask, &ev);
  // Pushes the event out of Xlib's buffer and waits for the server to take it. The result says it
  // was sent, not that the game acted on it; wait_exit shows that.
  XSync(x.dpy, False);
  return ok != 0;
}

int game::wait_exit(int timeout_ms) {
  if (status != -1) return status;
  if (pid <= 0) return -1;
  int r = wait_bounded(pid, time_limit(timeout_ms));
  if (r < 0) {
    kill_group(pid);
    pid = -1;
    return -1;
  }
  status = r;
  return status;
}

std::string play_one_lock(game &g, int timeout_ms) {
  if (!g.find_window(timeout_ms))
    return "no window; status " + std::to_string(g.status) + " stdout [" + g.out() +
           "] stderr [" + g.err() + "]";
  if (!g.keys({"Return", "space"})) return "xdotool could not send Return, space";
  // The result is not checked: a picture that keeps changing only delays the q, by at most about
  // five seconds.
  g.settle(100, 5000);
  if (!g.key("q")) return "xdotool could not send q";
  int status = g.wait_exit(timeout_ms);
  if (status != 0) return "status " + std::to_string(status) + " after q";
  return "";
}
