// The helper program itself, only ever in a dry run: it must never reach the
// machine's power from a test.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/process.h"
#include "tests/support/test_platform.h"

TEST(Haltwin, InADryRunWaitsFiveSecondsThenSaysWhatItWouldRunAndEndsWithZero) {
  testing_support::TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  testing_support::ChildProcess haltwin({testing_support::BuiltInstallation() + "/haltwin", "--ignored", "argument"},
                                        dir.path(), {{"MAINSGUARD_DRY_RUN", "1"}});
  EXPECT_EQ(haltwin.Wait(15000), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_NE(haltwin.Stderr().find("haltwin: dry run: would power off: PowerOff(interactive=false)"), std::string::npos)
      << haltwin.Stderr();
  EXPECT_NE(haltwin.Stderr().find("systemctl poweroff"), std::string::npos);
}
