// The monitor as it ships, with one addition for the power-cut script only:
// once the main window is up it saves its settings (and writes the closing
// cycle's two list files) over and over, each time in the other of two
// versions, so that a kill at any moment lands in the middle of some write.
// Never installed; built by the bench targets alone.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "monitor/forms/forms.h"
#include "monitor/forms/startup.h"
#include "monitor/shell/main_form.h"
#include "platform/file_system.h"
#include "platform/linux/linux_platform.h"
#include "platform/services.h"

int main(int, char** argv) {
  std::error_code ec;
  const std::string startupFolder = std::filesystem::current_path(ec).string();
  platform::LinuxPlatform linux(true, ec ? std::string(".") : startupFolder);  // dry run: touches nothing outside
  platform::Install(linux.services());
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_XCB_NO_MITSHM", "1");
  int toolkitArgc = 1;
  QApplication qt(toolkitArgc, argv);
  QCoreApplication::setApplicationName("Mainsguard");

  QTimer saver;
  long saves = 0;
  QObject::connect(&saver, &QTimer::timeout, [&] {
    if (!MainForm) return;
    if (saves == 0) std::fprintf(stderr, "saving\n");
    const bool odd = ++saves % 2 == 1;
    // Two versions that differ on several lines, the file's length too.
    MainForm->Settings.UtilityFaultShutdownTime = odd ? 2 : 13.75;
    MainForm->Settings.BatteryLowShutdownTime = odd ? 1 : 0.5;
    MainForm->Settings.ShowUPSFaultDialog = odd;
    MainForm->SaveSettings();
    platform::files().WriteFileAtomically("AppList.lst", odd ? "editor\r\nviewer\r\n" : "mail\r\n");
    platform::files().WriteFileAtomically("SavedFileNames.lst", odd ? "Saves/Untitled1.txt\r\n" : "");
  });
  saver.start(1);
  return RunMainsguard();
}
