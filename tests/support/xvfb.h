#pragma once
#include <string>
#include <sys/types.h>

namespace testing_support {

// A private X server for one test program: started on a free display number,
// stopped (by its process id) when the object goes away.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testing_support
