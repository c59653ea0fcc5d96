// x_cut_proxy.cpp -- a display that dies on cue: every connection cut after a number of bytes.
#include "x_cut_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "xharness.h"

// The abstract local socket of display n, where Xlib looks first: nothing in the file system
// to clean up, and a number that an X server holds cannot be bound.
static sockaddr_un display_address(int n, socklen_t &length) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
  memcpy(a.sun_path + 1, path.data(), path.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  return a;
}

bool x_cut_proxy::start(const xserver &x, size_t cut_after) {
  limit = cut_after;
  server_display = x.display;
  for (int n = 2000; n < 6000 && listen_fd < 0; n++) {
    struct stat st;
    // A server that listens on the file socket alone would take the connection Xlib makes
    // there when the abstract one is refused after the cut.
    if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) continue;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length;
    sockaddr_un a = display_address(n, length);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), length) == 0 && listen(fd, 8) == 0) {
      listen_fd = fd;
      display = n;
    } else if (fd >= 0) {
      close(fd);
    }
  }
  if (listen_fd < 0 || pipe2(wake, O_CLOEXEC) != 0) return false;
  worker = std::thread([this] { run(); });
  return true;
}

x_cut_proxy::~x_cut_proxy() {
  if (worker.joinable()) {
    char c = 0;
    ssize_t n = write(wake[1], &c, 1);
    (void)n;
    worker.join();
  }
  for (int fd : {listen_fd, wake[0], wake[1]})
    if (fd >= 0) close(fd);
}

static bool send_all(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void x_cut_proxy::run() {
  struct link {
    int game, server;
  };
  std::vector<link> links;
  int64_t last = 0;  // when the last byte passed; 0 before the first connection
  auto cut_all = [&](bool idle) {
    for (const link &l : links) {
      shutdown(l.game, SHUT_RDWR);
      close(l.game);
      close(l.server);
    }
    links.clear();
    close(listen_fd);
    listen_fd = -1;
    idle_cut = idle;
    cut_ms = now_ms();
    cut = true;
  };
  while (!cut) {
    std::vector<pollfd> fds = {{wake[0], POLLIN, 0}, {listen_fd, POLLIN, 0}};
    for (const link &l : links) {
      fds.push_back({l.game, POLLIN, 0});
      fds.push_back({l.server, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), 20) < 0) continue;
    if (fds[0].revents) break;
    if (last != 0 && now_ms() - last > idle_ms) {
      cut_all(true);
      break;
    }
    if (fds[1].revents & POLLIN) {
      int game = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      socklen_t length;
      sockaddr_un a = display_address(server_display, length);
      if (game >= 0 && server >= 0 &&
          connect(server, reinterpret_cast<sockaddr *>(&a), length) == 0) {
        links.push_back({game, server});
        last = now_ms();
      } else {
        if (game >= 0) close(game);
        if (server >= 0) close(server);
      }
    }
    for (size_t i = 2; i < fds.size() && !cut; i++) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      size_t k = (i - 2) / 2;
      if (k >= links.size()) break;
      link l = links[k];
      bool from_game = fds[i].fd == l.game;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {  // one side closed: so does the other
        close(l.game);
        close(l.server);
        links.erase(links.begin() + static_cast<long>(k));
        break;  // the indices have moved: poll again
      }
      size_t pass = static_cast<size_t>(n);
      bool cut_here = passed + pass >= limit;
      if (cut_here) pass = limit - passed;
      send_all(from_game ? l.server : l.game, buf, pass);
      passed += pass;
      last = now_ms();
      if (cut_here) cut_all(false);
    }
  }
  for (const link &l : links) {
    close(l.game);
    close(l.server);
  }
}
