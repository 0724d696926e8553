// The generated installation folder: every picture the monitor loads, in its
// kind and size, the link light and alarm animations, the delivered settings
// and the help document.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/picture.h"
#include "monitor/settings/settings_file.h"
#include "tests/support/test_platform.h"

namespace {

using framework::Picture;
using testing_support::BuiltInstallation;
using testing_support::ReadFile;

std::string Pictures(const std::string& name) { return BuiltInstallation() + "/pictures/" + name; }

Picture Load(const std::string& name) {
  Picture p;
  p.LoadFromFile(Pictures(name));
  return p;
}

// The BMP header's bits per pixel, 0 for any other file (the program copies 3-byte pixels out of the rows).
int BitsPerPixel(const std::string& name) {
  const std::string bytes = ReadFile(Pictures(name));
  if (bytes.size() < 30 || bytes.compare(0, 2, "BM") != 0) return 0;
  return static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
}

struct Expected {
  const char* name;
  int width, height;
};

constexpr int kAny = 0;
// Laid over the 343x150 block diagram at these positions; they must fit in it.
struct Overlay {
  const char* name;
  int left, top;
};

TEST(Artwork, EveryPictureLoadsAsItsKindAndSize) {
  const Expected pictures[] = {
      {"MainFrame.jpg", 640, 400},
      {"Panel1.jpg", 292, 150},
      {"PanelButtonLeft.jpg", 49, 33},
      {"Timer.jpg", 120, 29},
      {"Bar1.jpg", 102, 8},
      {"BarLight1.bmp", kAny, kAny},
      {"Beeper1.bmp", 16, 16},
      {"Beeper2.bmp", 16, 16},
      {"About.jpg", 264, 144},
      {"1.bmp", 26, 26},
      {"2.bmp", 26, 26},
      {"2_1.bmp", 26, 26},
      {"3.bmp", 26, 26},
      {"3_1.bmp", 26, 26},
      {"5.bmp", 26, 26},
      {"5_1.bmp", 26, 26},
      {"6.bmp", 26, 26},
      {"8.bmp", 26, 26},
      {"8_1.bmp", 26, 26},
      {"9.bmp", 26, 26},
      {"9_1.bmp", 26, 26},
      {"10.bmp", 26, 26},
      {"10_1.bmp", 26, 26},
      {"11.bmp", 26, 26},
      {"12.bmp", 26, 26},
      {"12_1.bmp", 26, 26},
      {"13.bmp", 26, 26},
      {"14.bmp", 26, 26},
      {"14_1.bmp", 26, 26},
      {"bypass.jpg", 343, 150},
      {"boost.jpg", 343, 150},
      {"buck.jpg", 343, 150},
      {"battery.jpg", 343, 150},
      {"battery_test.jpg", 343, 150},
      {"ac_fail_1A.jpg", 264, 144},
      {"ac_fail_2A.jpg", 264, 144},
      {"battery_low_1A.jpg", 264, 144},
      {"battery_low_2A.jpg", 264, 144},
      {"ac_resurme_1.jpg", 264, 144},
      {"ac_resurme_2.jpg", 264, 144},
      {"batt_recover_1.jpg", 264, 144},
      {"batt_recover_2.jpg", 264, 144},
      {"ups_fail_1a.jpg", 264, 144},
      {"ups_fail_2a.jpg", 264, 144},
  };
  for (const auto& e : pictures) {
    SCOPED_TRACE(e.name);
    Picture p;
    ASSERT_NO_THROW(p = Load(e.name));
    const bool bitmap = std::strstr(e.name, ".bmp") != nullptr;
    EXPECT_EQ(p.IsBitmap(), bitmap);
    EXPECT_EQ(BitsPerPixel(e.name), bitmap ? 24 : 0);  // 0: not a bitmap file
    if (e.width != kAny) {
      EXPECT_EQ(p.Width(), e.width);
      EXPECT_EQ(p.Height(), e.height);
    }
  }
  const Overlay overlays[] = {{"IN.jpg", 10, 60}, {"OUT.jpg", 314, 60}, {"BD.jpg", 304, 14}};
  for (const auto& o : overlays) {
    SCOPED_TRACE(o.name);
    Picture p;
    ASSERT_NO_THROW(p = Load(o.name));
    EXPECT_FALSE(p.IsBitmap());
    EXPECT_GT(p.Width(), 0);
    EXPECT_LE(o.left + p.Width(), 343);
    EXPECT_LE(o.top + p.Height(), 150);
  }
}

TEST(Artwork, LinkLightMovesAndAlarmsFlash) {
  // The program shows 102 pixels of the strip from pixel 4 x position, position 0 to 23.
  const Picture strip = Load("BarLight1.bmp");
  ASSERT_TRUE(strip.IsBitmap());
  EXPECT_EQ(BitsPerPixel("BarLight1.bmp"), 24);
  ASSERT_GE(strip.Width(), 194);
  ASSERT_GE(strip.Height(), 8);
  bool moved = false;
  for (int row = 0; row < 8; ++row)
    moved = moved || std::memcmp(strip.ScanLine(row), strip.ScanLine(row) + 23 * 12, 102 * 3) != 0;
  EXPECT_TRUE(moved) << "the windows at position 0 and 23 look the same";

  const std::pair<const char*, const char*> alarms[] = {{"ac_fail_1A.jpg", "ac_fail_2A.jpg"},
                                                        {"battery_low_1A.jpg", "battery_low_2A.jpg"},
                                                        {"ac_resurme_1.jpg", "ac_resurme_2.jpg"},
                                                        {"batt_recover_1.jpg", "batt_recover_2.jpg"},
                                                        {"ups_fail_1a.jpg", "ups_fail_2a.jpg"}};
  for (const auto& [first, second] : alarms) {
    SCOPED_TRACE(first);
    const Picture a = Load(first), b = Load(second);
    // Count clearly different pixels: JPEG noise alone must not pass.
    int changed = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const auto pa = a.Pixel(x, y), pb = b.Pixel(x, y);
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int(pa >> shift & 0xFF) - int(pb >> shift & 0xFF));
        if (d > 60) ++changed;
      }
    EXPECT_GT(changed, 264 * 144 / 20) << "the two frames hardly differ";
  }
}

// Runs the generator into a folder, as the build does into the installation folder.
int Generate(const std::string& folder) {
  QProcess generator;
  generator.start(MG_ARTWORK_TOOL, {QString::fromStdString(folder)});
  if (!generator.waitForFinished(30000)) return -1;
  return generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1;
}

TEST(Artwork, FreshFolderGetsTheDefaultsAndARebuildKeepsTheUsersChoices) {
  testing_support::TestPlatform platform;
  testing_support::TempDir dir;
  ASSERT_EQ(Generate(dir.path()), 0);
  const std::string settingsFile = dir.file("pictures/Setting.env"), flagFile = dir.file("pictures/SaveListDlg.ini"),
                    helpFile = dir.file("Mainsguard Help/Index.htm");

  SettingsGroup s;
  s.ShutdownAuto = s.ShowMinimize = true;
  int afterTimes = 0;
  ASSERT_NO_THROW(SettingsFile::Load(settingsFile, s, [&] { ++afterTimes; }));
  EXPECT_EQ(afterTimes, 1);
  EXPECT_EQ(s.ComPort, 1);
  EXPECT_TRUE(s.SaveAuto && s.ShutdownUPS && s.ShowUtilityFaultDialog && s.ShowBatteryLowDialog &&
              s.ShowUtilityResumeDialog && s.ShowBatteryResumeDialog && s.ShowUPSFaultDialog);
  EXPECT_FALSE(s.ShutdownAuto);
  EXPECT_FALSE(s.ShowMinimize);
  EXPECT_EQ(s.UtilityFaultShutdownTime, 2);
  EXPECT_EQ(s.BatteryLowShutdownTime, 1);
  EXPECT_EQ(s.UPSShutdownGap, 1);
  // Byte for byte what the program itself writes for these values: keys, order, CR LF.
  std::string written;
  for (const auto& line : SettingsFile::Lines(s)) written += line + "\r\n";
  EXPECT_EQ(ReadFile(settingsFile), written);
  EXPECT_EQ(ReadFile(flagFile), "AutoDisplay=0\r\n");
  const std::string help = ReadFile(helpFile);
  EXPECT_NE(help.find("<html"), std::string::npos);
  EXPECT_NE(help.find("MAINSGUARD_DRY_RUN"), std::string::npos);
  EXPECT_EQ(ReadFile(BuiltInstallation() + "/Mainsguard Help/Index.htm"), help);

  // Same bytes on every run: the pictures equal those of the installation folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("pictures"))) {
    const std::string name = entry.path().filename().string();
    if (name == "Setting.env" || name == "SaveListDlg.ini") continue;
    EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(Pictures(name))) << name;
  }

  // A rebuild keeps what the user chose and brings back the help document.
  const std::string chosen = "Com Port=3\r\nSave Auto=0\r\n";
  testing_support::WriteFile(settingsFile, chosen);
  testing_support::WriteFile(flagFile, "AutoDisplay=1\r\n");
  testing_support::WriteFile(helpFile, "stale");
  ASSERT_EQ(Generate(dir.path()), 0);
  EXPECT_EQ(ReadFile(settingsFile), chosen);
  EXPECT_EQ(ReadFile(flagFile), "AutoDisplay=1\r\n");
  EXPECT_EQ(ReadFile(helpFile), help);
}

}  // namespace
