// Window-system tests run against a private X server started for the test
// program, with Qt on its X11 platform.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/support/xvfb.h"

int main(int argc, char** argv) {
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    // Qt wants a private runtime folder; give it one quietly.
    std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  std::unique_ptr<testing_support::Xvfb> server;
  if (!listing) {
    server = std::make_unique<testing_support::Xvfb>();
    setenv("DISPLAY", server->display().c_str(), 1);
  }
  setenv("QT_QPA_PLATFORM", listing ? "offscreen" : "xcb", 1);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
