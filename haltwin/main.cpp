// The legacy shutdown helper. The monitor starts it as its very last step and
// ends at once; the helper waits for it to be gone and then asks the system
// to power off, the same way the monitor itself does. It reads no command
// line, shows nothing and always ends with 0.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/dry_run.h"
#include "platform/linux/system_power.h"

int main(int argc, char** argv) {
  // QtDBus wants an application object; it is given no arguments of ours.
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  (void)argc;

  std::this_thread::sleep_for(std::chrono::milliseconds(5000));

  platform::SystemPower real;
  platform::DryRunPower dryRun(real);
  const bool pretend = platform::ParseDryRunLevel(std::getenv("MAINSGUARD_DRY_RUN")) != platform::DryRunLevel::Off;
  platform::Power& power = pretend ? static_cast<platform::Power&>(dryRun) : real;
  const platform::ActionResult result = power.PowerOff();
  // Nobody reads this on a real shutdown; it is for a dry run and for the
  // journal when the power-off was refused.
  std::fprintf(stderr, "haltwin: %s\n", result.text.c_str());
  return 0;
}
