// The monitor as it ships, with one addition for the power-cut script only:
// once the main window is up it saves its settings, writes the closing
// cycle's two list files and the saved-files dialog's display flag over and
// over, each time in the other of two versions, so that a kill at any moment
// lands in the middle of some write.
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
#include "monitor/shutdown/save_files_msg.h"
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
    if (!MainForm || !SaveFilesMsg) return;
    if (saves == 0) std::fprintf(stderr, "saving\n");
    const bool odd = ++saves % 2 == 1;
    // Two versions that differ on several lines, the file's length too.
    MainForm->Settings.UtilityFaultShutdownTime = odd ? 2 : 13.75;
    MainForm->Settings.BatteryLowShutdownTime = odd ? 1 : 0.5;
    MainForm->Settings.ShowUPSFaultDialog = odd;
    MainForm->SaveSettings();
    // The pair as the closing cycle leaves it: line i of one beside line i of the other.
    platform::files().WriteFileAtomically("AppList.lst", odd ? "editor\r\nviewer\r\n" : "mail\r\n");
    platform::files().WriteFileAtomically("SavedFileNames.lst",
                                          odd ? "Saves/_250101_01.TXT\r\nSaves/_250101_02.TXT\r\n" : "Saves/_250101_03.TXT\r\n");
    SaveFilesMsg->CBShowNextTime->SetChecked(odd);
    SaveFilesMsg->WriteDisplayFlag();
  });
  saver.start(1);
  return RunMainsguard();
}
