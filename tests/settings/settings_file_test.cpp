#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "framework/exception.h"
#include "monitor/settings/settings_file.h"
#include "tests/support/test_platform.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestPlatform;
using testing_support::WriteFile;

namespace {

const char* kDelivered =
    "Com Port=1\r\nSave Auto=1\r\nShutdown Auto=0\r\nShutdown UPS=1\r\nShow Utility Fault Dialog=1\r\n"
    "Show Battery Low Dialog=1\r\nShow Utility Resume Dialog=1\r\nShow Battery Resume Dialog=1\r\n"
    "Show UPS Fault Dialog=1\r\nUtility Fault Shutdown Time=2\r\nBattery Low Shutdown Time=1\r\n"
    "UPS Shutdown gap=1\r\nShow Minimize=0\r\n";

SettingsGroup Load(const std::string& path, int* afterTimesCalls = nullptr) {
  SettingsGroup s;
  SettingsFile::Load(path, s, [&] {
    if (afterTimesCalls) ++*afterTimesCalls;
  });
  return s;
}

// Runs a step in a child process as an ordinary user (the tests may run as
// root, who may write into any folder); true when it returned true.
bool AsOrdinaryUser(const std::function<bool()>& step) {
  passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (root && !nobody) return false;
  const uid_t uid = root ? nobody->pw_uid : 0;
  const gid_t gid = root ? nobody->pw_gid : 0;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) _exit(2);
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string LoadError(const std::string& path) {
  try {
    Load(path);
  } catch (const framework::Exception& e) {
    return e.Message();
  }
  return "no error";
}

}  // namespace

TEST(SettingsFile, RoundTripWritesEveryKeyAndValueInOrder) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("Setting.env");
  WriteFile(path, kDelivered);
  int calls = 0;
  SettingsGroup s = Load(path, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.ComPort, 1);
  EXPECT_TRUE(s.SaveAuto && s.ShutdownUPS && s.ShowUPSFaultDialog);
  EXPECT_FALSE(s.ShutdownAuto || s.ShowMinimize);
  EXPECT_EQ(s.UtilityFaultShutdownTime, 2);

  s.ComPort = 5;
  s.SaveAuto = false;
  s.UtilityFaultShutdownTime = 2880;
  s.BatteryLowShutdownTime = 0;
  s.UPSShutdownGap = 0.5;
  s.ShowMinimize = true;
  SettingsFile::Save(path, s);
  EXPECT_EQ(ReadFile(path),
            "Com Port=5\r\nSave Auto=0\r\nShutdown Auto=0\r\nShutdown UPS=1\r\nShow Utility Fault Dialog=1\r\n"
            "Show Battery Low Dialog=1\r\nShow Utility Resume Dialog=1\r\nShow Battery Resume Dialog=1\r\n"
            "Show UPS Fault Dialog=1\r\nUtility Fault Shutdown Time=2880\r\nBattery Low Shutdown Time=0\r\n"
            "UPS Shutdown gap=0.5\r\nShow Minimize=1\r\n");
  SettingsGroup again = Load(path);
  EXPECT_EQ(again.ComPort, 5);
  EXPECT_EQ(again.UPSShutdownGap, 0.5);
  EXPECT_TRUE(again.ShowMinimize);
}

TEST(SettingsFile, ValuesStandByPositionAndAreNormalisedOnSave) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("Setting.env");
  // Misspelt keys, LF and CR line ends, a 5 as a flag, 0.0 and 2 on line 13, a 14th line.
  WriteFile(path,
            "Comm=7\nSaveAuto=1\rShutdown Auto=5\r\nx=0\nShow Utility Fault Dialog=0\n=1\n1\n1\n1\n"
            "Utility Fault Shutdown Time=2.5\nBattery Low Shutdown Time=1\nUPS Shutdown gap=0.2\nShow Minimize=0.0\n"
            "Extra=1\n");
  SettingsGroup s = Load(path);
  EXPECT_EQ(s.ComPort, 7);
  EXPECT_TRUE(s.ShutdownAuto);
  EXPECT_FALSE(s.ShutdownUPS);
  EXPECT_FALSE(s.ShowUtilityFaultDialog);
  EXPECT_TRUE(s.ShowBatteryLowDialog);     // "=1": the value after the first "="
  EXPECT_TRUE(s.ShowUtilityResumeDialog);  // a line without "=" is taken whole
  EXPECT_EQ(s.UtilityFaultShutdownTime, 2.5);
  EXPECT_FALSE(s.ShowMinimize);

  // A comma locale writes the times with a comma but the gap with a point,
  // and reads both back.
  p.locale.separator = ',';
  SettingsFile::Save(path, s);
  auto lines = SettingsFile::ReadLines(path);
  ASSERT_EQ(lines.size(), 13u);  // the 14th line is gone
  EXPECT_EQ(lines[0], "Com Port=7");
  EXPECT_EQ(lines[2], "Shutdown Auto=1");
  EXPECT_EQ(lines[9], "Utility Fault Shutdown Time=2,5");
  EXPECT_EQ(lines[11], "UPS Shutdown gap=0.2");
  EXPECT_EQ(lines[12], "Show Minimize=0");
  SettingsGroup back = Load(path);
  EXPECT_EQ(back.UtilityFaultShutdownTime, 2.5);
  EXPECT_EQ(back.UPSShutdownGap, 0.2);

  WriteFile(path,
            std::string(kDelivered).replace(std::string(kDelivered).find("Show Minimize=0"), 15, "Show Minimize=2"));
  EXPECT_TRUE(Load(path).ShowMinimize);
}

// A file saved under a comma locale and read under a point locale (or the
// other way round) keeps its shutdown times: read as 0 they would shut the
// computer down at once at the next mains failure.
TEST(SettingsFile, ShutdownTimesSurviveAChangeOfLocale) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("Setting.env");
  SettingsGroup s = [&] {
    WriteFile(path, kDelivered);
    return Load(path);
  }();
  s.BatteryLowShutdownTime = 0.5;
  // A negative time can only come from a file edited by hand, but once read
  // it must not turn into 0 at the next save and start either. One just
  // under a power of ten must not come back as that power.
  for (double time : {2.5, -5.0, -2.5e172, 9.99999999999999e-06}) {
    s.UtilityFaultShutdownTime = time;
    for (char written : {',', '.'}) {
      for (char read : {'.', ','}) {
        SCOPED_TRACE(std::to_string(time) + " written with " + written + ", read with " + read);
        p.locale.separator = written;
        SettingsFile::Save(path, s);
        p.locale.separator = read;
        SettingsGroup back = Load(path);
        EXPECT_EQ(back.UtilityFaultShutdownTime, time);
        EXPECT_EQ(back.BatteryLowShutdownTime, 0.5);
        // Saved again under the new locale, nothing is lost either.
        SettingsFile::Save(path, back);
        EXPECT_EQ(Load(path).UtilityFaultShutdownTime, time);
      }
    }
  }
}

TEST(SettingsFile, EachBrokenFileStopsWithItsMessage) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("Setting.env");
  const std::string full = kDelivered;
  auto firstLines = [&](int n) {
    std::string out;
    size_t pos = 0;
    for (int i = 0; i < n; ++i) pos = full.find("\r\n", pos) + 2;
    return full.substr(0, pos);
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = full;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string content, message;
  };
  const std::string lineOf = "\n\nline ";
  const std::string file = " of " + path;
  const std::string big(1 << 20, '7');
  const Case cases[] = {
      {firstLines(5), "List index out of bounds (5)\n\n" + path + " has 5 lines; the settings need 13"},
      {"", "List index out of bounds (0)\n\n" + path + " has 0 lines; the settings need 13"},
      {firstLines(12), "List index out of bounds (12)\n\n" + path + " has 12 lines; the settings need 13"},
      {replaced("Com Port=1", "Com Port=1=2"), "'1=2' is not a valid integer value" + lineOf + "1" + file},
      {replaced("Save Auto=1", "Save Auto=1 "), "'1 ' is not a valid integer value" + lineOf + "2" + file},
      {replaced("Battery Low Shutdown Time=1", "Battery Low Shutdown Time=1.5x"),
       "'1.5x' is not a valid floating point value" + lineOf + "11" + file},
      // A megabyte on one line: the message quotes its start and says how long it is.
      {"Com Port=x" + big, "'x" + big.substr(0, 39) + "... (1048577 characters)' is not a valid integer value" + lineOf +
                               "1" + file},
      {replaced("UPS Shutdown gap=1", "UPS Shutdown gap=1." + big + "x"),
       "'1." + big.substr(0, 38) + "... (1048579 characters)' is not a valid floating point value" + lineOf + "12" +
           file},
  };
  for (const auto& c : cases) {
    WriteFile(path, c.content);
    EXPECT_EQ(LoadError(path), c.message);
    EXPECT_EQ(ReadFile(path), c.content);  // nothing written
  }
  std::filesystem::remove(path);
  EXPECT_EQ(LoadError(path), "Cannot open file " + path);
}

TEST(SettingsFile, AFailedWriteReportsAndLeavesTheOldFile) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("gone/Setting.env");  // its folder does not exist
  SettingsGroup s;
  try {
    SettingsFile::Save(path, s);
    FAIL() << "saved";
  } catch (const framework::Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + path);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A save cut short by a crash or a power cut must leave a file that still
// starts the program: the new text only replaces the old one when it is
// complete on the disk.
TEST(SettingsFile, ASaveInterruptedBeforeItCompletesLeavesTheOldFileWhole) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("Setting.env");
  WriteFile(path, kDelivered);
  SettingsGroup s = Load(path);
  s.ComPort = 3;

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process dies at the last moment before the new file takes over.
    p.files.beforeRename = [](const std::string&) { _exit(0); };
    try {
      SettingsFile::Save(path, s);
    } catch (...) {
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was not interrupted";

  EXPECT_EQ(ReadFile(path), kDelivered);
  EXPECT_EQ(Load(path).ComPort, 1);

  // The next save goes through and is complete.
  SettingsFile::Save(path, s);
  EXPECT_EQ(Load(path).ComPort, 3);
  EXPECT_EQ(SettingsFile::ReadLines(path).size(), 13u);
}

// A save killed before its new file took over leaves that file beside the
// settings; the next start clears such leftovers and nothing else.
TEST(SettingsFile, LeftoversOfKilledSavesAreRemovedAtStart) {
  TestPlatform p;
  TempDir dir;
  const std::string path = dir.file("Setting.env");
  WriteFile(path, kDelivered);
  SettingsGroup s = Load(path);
  for (int kill = 0; kill < 3; ++kill) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      p.files.beforeRename = [](const std::string&) { _exit(0); };
      try {
        SettingsFile::Save(path, s);
      } catch (...) {
      }
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(FolderEntries(dir.path()).size(), 4u);
  // Look-alikes that are not leftovers stay.
  for (const char* keep : {"Setting.env.backup", "Setting.env.saving-abc", "Other.env.saving-Ab12Cd"})
    WriteFile(dir.file(keep), "mine");
  Load(path);
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"Other.env.saving-Ab12Cd", "Setting.env",
                                                                 "Setting.env.backup", "Setting.env.saving-abc"}));
}

// A folder the user may not write into, holding a settings file the user may
// write (a shared installation): the file is written in place, whole.
TEST(SettingsFile, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
  TestPlatform p;
  TempDir dir;
  const std::string folder = dir.file("pictures");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/Setting.env";
  const std::string longer = std::string(kDelivered) + std::string(200, '#') + "\r\n";
  WriteFile(path, longer);
  ::chmod(path.c_str(), 0666);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  struct stat before {};
  ::stat(path.c_str(), &before);
  SettingsGroup s = Load(path);
  s.ComPort = 4;
  std::string expected;
  for (const auto& line : SettingsFile::Lines(s)) expected += line + "\r\n";

  // Cut short after the new text is on the disk and before the length is:
  // never shorter than either version, the new text in front.
  EXPECT_TRUE(AsOrdinaryUser([&] {
    p.files.beforeTruncate = [](const std::string&) { _exit(0); };
    SettingsFile::Save(path, s);
    return false;
  }));
  const std::string cut = ReadFile(path);
  EXPECT_EQ(cut.size(), longer.size());
  EXPECT_EQ(cut.substr(0, expected.size()), expected);

  EXPECT_TRUE(AsOrdinaryUser([&] {
    SettingsFile::Save(path, s);
    return true;
  }));
  EXPECT_EQ(ReadFile(path), expected);
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Setting.env"});
  ::chmod(folder.c_str(), 0755);
}

// A settings file that is a symbolic link stays one: the save goes to the
// file it points to, by a relative or an absolute link.
TEST(SettingsFile, ASymbolicLinkIsWrittenThroughAndStaysALink) {
  TestPlatform p;
  TempDir dir;
  std::filesystem::create_directories(dir.file("shared"));
  std::filesystem::create_directories(dir.file("pictures"));
  const std::string real = dir.file("shared/Setting.env");
  for (const std::string& target : {std::string("../shared/Setting.env"), real}) {
    SCOPED_TRACE(target);
    WriteFile(real, kDelivered);
    const std::string link = dir.file("pictures/Setting.env");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    SettingsGroup s = Load(link);
    s.ComPort = 2;
    SettingsFile::Save(link, s);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_EQ(Load(real).ComPort, 2);
    EXPECT_EQ(FolderEntries(dir.file("shared")), std::vector<std::string>{"Setting.env"});
  }
}
