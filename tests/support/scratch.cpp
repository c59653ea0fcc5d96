// scratch.cpp -- scratch folders and whole-file reads and writes.
#include "scratch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

/* ---- Scratch folders. */

scratch_dir::scratch_dir(bool with_data_files) {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/norvu-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // closing zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    fprintf(stderr, "mkdtemp %s: %s\n", pattern.c_str(), strerror(errno));
    abort();
  }
  path = buf.data();
  if (!with_data_files) return;
  for (const char *name : {"blocks.png", "back.png", "pakenham.ttf"}) {
    fs::copy_file(fs::path(NORVU_ASSETS) / name, fs::path(path) / name);
  }
}

scratch_dir::~scratch_dir() {
  // The error_code form keeps a failed removal from throwing out of the destructor, which would
  // end the test process.
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string scratch_dir::file(const std::string &name) const { return path + "/" + name; }

void scratch_dir::write(const std::string &name, const std::string &bytes) const {
  // A folder of that name could not be opened as a file, so whatever stands there goes first.
  remove(name);
  write_file(file(name), bytes);
}

void scratch_dir::remove(const std::string &name) const {
  std::error_code ec;
  fs::remove_all(file(name), ec);
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // An empty file and a missing one both come out as "", so a caller cannot tell them apart here.
  s << f.rdbuf();
  return s.str();
}

bool write_file(const std::string &path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Bytes may still sit in the stream's buffer until close, so a full disk may show only in the
  // check after it.
  f.close();
  return !f.fail();
}

std::string read_asset(const std::string &name) {
  return read_file(std::string(NORVU_ASSETS) + "/" + name);
}
