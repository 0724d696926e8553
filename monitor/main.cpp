// The monitor's entry point: real Linux services, the toolkit, the program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "monitor/forms/startup.h"
#include "platform/dry_run.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_window_system.h"

int main(int, char** argv) {
  const platform::DryRunLevel dryRunLevel = platform::ParseDryRunLevel(std::getenv("MAINSGUARD_DRY_RUN"));
  const bool dryRun = dryRunLevel == platform::DryRunLevel::All;
  // Recorded before the main window moves into pictures/: port names and
  // "..\\" paths resolve against it.
  std::error_code ec;
  const std::string startupFolder = std::filesystem::current_path(ec).string();
  platform::LinuxPlatform linux(dryRun, ec ? std::string(".") : startupFolder);
  linux.SetPowerDryRun(dryRunLevel != platform::DryRunLevel::Off);
  if (const char* hidRoot = std::getenv("MAINSGUARD_HID_ROOT"); hidRoot && *hidRoot) linux.SetHidRoot(hidRoot);
  platform::Install(linux.services());

  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const bool offscreen = qpa && (std::strcmp(qpa, "offscreen") == 0 || std::strcmp(qpa, "minimal") == 0);
  if (!offscreen && !static_cast<platform::X11WindowSystem*>(linux.services().windows)->Connected()) {
    std::fprintf(stderr,
                 "Mainsguard needs an X11 display and found none (DISPLAY=%s); without a screen run it as: "
                 "xvfb-run -a ./run\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 0;
  }
  if (dryRun)
    std::fprintf(stderr, "Mainsguard: dry run: nothing outside the monitor will be touched\n");
  else if (dryRunLevel == platform::DryRunLevel::PowerOnly)
    std::fprintf(stderr, "Mainsguard: dry run of power-off and the shutdown helper\n");

  // The window is drawn in pixels as designed, whatever the screen's scale.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // While it runs the window redraws only small spots: the link light twenty
  // times a second, the blinking indicators. Through shared memory every such
  // flush waits for the X server to release the buffer; the few kilobytes sent
  // over the socket instead cost well under half the CPU.
  qputenv("QT_XCB_NO_MITSHM", "1");
  // The program reads no command line, and the toolkit must not either: its
  // -qwindowtitle alone would hide the window from the single-instance guard.
  // The toolkit is told X11 instead of choosing for itself: on a Wayland
  // session it would pick Wayland, where the guard, the title look-up and the
  // keystrokes to other windows find nothing. There it runs through XWayland.
  // Set here rather than in the environment, which the programs the monitor
  // starts inherit.
  char platformOption[] = "-platform", platformName[] = "xcb";
  char* toolkitArgv[] = {argv[0], platformOption, platformName, nullptr};
  int toolkitArgc = offscreen ? 1 : 3;
  QApplication qt(toolkitArgc, toolkitArgv);
  // The caption of the message boxes, the refusal's among them.
  QCoreApplication::setApplicationName("Mainsguard");
  return RunMainsguard();
}
