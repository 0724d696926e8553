#pragma once
// What the fuzz targets share: the toolkit on its offscreen platform, a way to
// cut one input into several pieces, and a loud stop when a rule is broken.
#include <QApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline void EnsureApplication() {
  static QApplication* app = [] {
    if (!std::getenv("XDG_RUNTIME_DIR")) {
      std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
      mkdir(runtime.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
}

// A target's state, made at its first input and kept to the end: a window
// per input would cost a hundred times the work under test. Never destroyed,
// since Qt is gone before statics die.
template <class Rig>
Rig& KeptRig() {
  EnsureApplication();
  static Rig* rig = new Rig;
  return *rig;
}

// A broken rule: the fuzzer keeps the input that got here.
[[noreturn]] inline void Broken(const std::string& rule, const std::string& detail = {}) {
  std::fprintf(stderr, "broken: %s %s\n", rule.c_str(), detail.c_str());
  std::abort();
}

inline std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// What holds of every line a transport hands over.
inline void CheckLine(const std::string& line) {
  if (line.empty() || line.back() != '\r') Broken("line without its carriage return", Visible(line));
  if (line.find('\r') != line.size() - 1) Broken("two lines handed over as one", Visible(line));
  if (line.find('\0') != std::string::npos) Broken("zero byte in a line", Visible(line));
}

// The input as pieces: a tag byte, a length byte, then that many bytes (or
// what is left). Lets one input stand for several bursts or reports.
class Pieces {
 public:
  Pieces(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Next(std::uint8_t& tag, std::string& bytes) {
    if (pos_ + 2 > size_) return false;
    tag = data_[pos_];
    std::size_t length = data_[pos_ + 1];
    pos_ += 2;
    if (length > size_ - pos_) length = size_ - pos_;
    bytes.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

}  // namespace fuzz
