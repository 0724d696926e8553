// The settings file: whatever is on disk is read or refused, and what the
// monitor writes it reads back as written.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "monitor/settings/settings_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_platform.h"

namespace {

const std::string& Folder() {
  // In memory where the machine has it: the monitor syncs every save to the
  // disk, which on a disk turns a fuzzing run of hours into weeks.
  static const std::string folder = [] {
    std::string name = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/mg-fuzz-settings-XXXXXX");
    if (!mkdtemp(name.data())) fuzz::Broken("no scratch folder", name);
    return name;
  }();
  return folder;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Read(const std::string& path, SettingsGroup& group) {
  try {
    SettingsFile::Load(path, group, {});
    return true;
  } catch (const framework::Exception&) {
    return false;
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "|";
  return text;
}

// Written, the group must come back as the same lines when read.
void RoundTrip(const SettingsGroup& group) {
  const std::string path = Folder() + "/Setting.env";
  SettingsFile::Save(path, group);
  SettingsGroup back;
  if (!Read(path, back)) fuzz::Broken("a file the monitor wrote is refused when read", fuzz::Visible(Bytes(path)));
  if (SettingsFile::Lines(back) != SettingsFile::Lines(group))
    fuzz::Broken("read back differently", Joined(SettingsFile::Lines(group)) + " -> " + Joined(SettingsFile::Lines(back)));
}

double Finite(const std::uint8_t* bytes) {
  double value;
  std::memcpy(&value, bytes, sizeof value);
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApplication();
  if (size < 1) return 0;
  testing_support::TestPlatform platform;
  // Both decimal separators a user may have.
  platform.locale.separator = data[0] & 1 ? ',' : '.';
  const std::uint8_t mode = data[0] >> 1 & 1;
  ++data;
  --size;

  if (mode == 0) {
    // Any file on disk: read it or refuse it; once read, it is written and
    // read back as the monitor would on its next start.
    const std::string path = Folder() + "/Given.env";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SettingsGroup group;
    if (Read(path, group)) RoundTrip(group);
    return 0;
  }

  // Any group the program can hold.
  if (size < 4 + 2 + 3 * 8) return 0;
  SettingsGroup group;
  std::memcpy(&group.ComPort, data, 4);
  const std::uint16_t flags = static_cast<std::uint16_t>(data[4] | data[5] << 8);
  bool* switches[] = {&group.SaveAuto,
                      &group.ShutdownAuto,
                      &group.ShutdownUPS,
                      &group.ShowUtilityFaultDialog,
                      &group.ShowBatteryLowDialog,
                      &group.ShowUtilityResumeDialog,
                      &group.ShowBatteryResumeDialog,
                      &group.ShowUPSFaultDialog,
                      &group.ShowMinimize};
  for (int i = 0; i < 9; ++i) *switches[i] = flags >> i & 1;
  group.UtilityFaultShutdownTime = Finite(data + 6);
  group.BatteryLowShutdownTime = Finite(data + 14);
  group.UPSShutdownGap = Finite(data + 22);
  RoundTrip(group);
  return 0;
}
