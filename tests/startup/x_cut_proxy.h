// x_cut_proxy.h -- a display that dies on cue: a proxy between the game and its Xvfb that cuts
// every connection once a set number of bytes has passed, as a server killed in the middle of
// the game's start-up would.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct xserver;

struct x_cut_proxy {
  int display = -1;  // the display number the game is given, on an abstract local socket
  size_t limit = 0;  // bytes (both ways, every connection) after which all connections go
  std::atomic<size_t> passed{0};
  std::atomic<bool> cut{false};
  std::atomic<bool> idle_cut{false};  // cut because nothing passed for idle_ms, not by count
  std::atomic<int64_t> cut_ms{0};     // when the cut came (now_ms)
  int idle_ms = 1500;

  x_cut_proxy() = default;
  ~x_cut_proxy();
  x_cut_proxy(const x_cut_proxy &) = delete;
  x_cut_proxy &operator=(const x_cut_proxy &) = delete;

  // Listens on the first free display number from 2000 on and starts forwarding each
  // connection to x's. After `limit` bytes, or once a connection has been quiet for idle_ms
  // (the game waits at its start screen), every connection is closed and no new one is
  // taken. false when no display number could be had.
  bool start(const xserver &x, size_t limit);
  std::string name() const { return ":" + std::to_string(display); }

 private:
  int listen_fd = -1, wake[2] = {-1, -1}, server_display = -1;
  std::thread worker;
  void run();
};
