// scratch.h -- scratch folders and whole-file reads and writes, for tests that hand the game
// files of their own: the start-up, end-to-end and install runs and the in-process picture tests.
#pragma once

#include <string>

// A fresh folder under $TMPDIR (or /tmp) holding copies of the three data files; removed
// with all it holds when the value goes. Each test makes its own, so tests run in parallel.
struct scratch_dir {
  std::string path;
  scratch_dir() : scratch_dir(true) {}
  ~scratch_dir();
  scratch_dir(const scratch_dir &) = delete;
  scratch_dir &operator=(const scratch_dir &) = delete;
  std::string file(const std::string &name) const;           // path/name
  void write(const std::string &name, const std::string &bytes) const;  // replaces anything
  void remove(const std::string &name) const;                // file or folder, if there

 protected:
  explicit scratch_dir(bool with_data_files);
};

// The same folder with nothing in it, for a test that makes every file itself.
struct empty_dir : scratch_dir {
  empty_dir() : scratch_dir(false) {}
};

// Bytes of a file, or "" when it cannot be read.
std::string read_file(const std::string &path);
// Puts bytes in a file, replacing what was there; false when it cannot be written.
bool write_file(const std::string &path, const std::string &bytes);
// Bytes of the shipped data file name (in NORVU_ASSETS), or "" when it cannot be read.
std::string read_asset(const std::string &name);
