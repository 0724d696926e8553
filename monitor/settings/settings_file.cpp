#include "monitor/settings/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/exception.h"
#include "monitor/common/strtools.h"
#include "platform/file_system.h"
#include "platform/services.h"

namespace SettingsFile {

namespace {

std::string Shown(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.string();
}

const char* const kKeys[13] = {"Com Port=",
                               "Save Auto=",
                               "Shutdown Auto=",
                               "Shutdown UPS=",
                               "Show Utility Fault Dialog=",
                               "Show Battery Low Dialog=",
                               "Show Utility Resume Dialog=",
                               "Show Battery Resume Dialog=",
                               "Show UPS Fault Dialog=",
                               "Utility Fault Shutdown Time=",
                               "Battery Low Shutdown Time=",
                               "UPS Shutdown gap=",
                               "Show Minimize="};

// The reader takes no exponent, so "1E20" would come back as 0 on the next
// start: a number the general format writes with one is written out in full.
std::string WrittenOut(double value) {
  std::string text = Strtools::FormatGeneral(value);
  if (text.find('E') == std::string::npos || !std::isfinite(value)) return text;
  // The decimals the general format's fifteen digits reach, from its own
  // exponent: log10 of a value just under a power of ten can round up to it,
  // which wrote 9.99999999999999E-6 as "0.00001", another value.
  const int exponent = std::atoi(text.c_str() + text.find('E') + 1);
  const int digits = std::max(0, 14 - exponent);
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  if (ec != std::errc()) return text;
  std::string plain(buffer, end);
  if (plain.find('.') != std::string::npos) {
    plain.erase(plain.find_last_not_of('0') + 1);
    if (plain.back() == '.') plain.pop_back();
  }
  const auto point = plain.find('.');
  if (point != std::string::npos) plain.replace(point, 1, Strtools::DecimalSeparatorText());
  return plain;
}

// The reader takes a whole number only as plain digits, so "-5" would come
// back as 0 as well: a negative whole number gets a zero decimal ("-5.0").
std::string FileNumber(double value) {
  std::string text = WrittenOut(value);
  if (value < 0 && std::isfinite(value) && text.find(Strtools::DecimalSeparatorText()) == std::string::npos)
    text += Strtools::DecimalSeparatorText() + "0";
  return text;
}

// The shutdown times are written with the locale's decimal separator, so a
// file saved under one locale may be read under another: "2,5" must not turn
// into 0 (an immediate shutdown at the next mains failure) because the
// separator changed. Either separator is read; the file is written as before.
std::string EitherSeparator(std::string text) {
  const auto comma = text.find(',');
  if (comma != std::string::npos && text.find('.') == std::string::npos) text[comma] = '.';
  return text;
}

}  // namespace

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path)) throw framework::Exception("Cannot open file " + Shown(path));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void Load(const std::string& path, SettingsGroup& s, const std::function<void()>& afterTimes) {
  // Loading happens once, at start: the moment to clear what saves killed
  // midway left behind.
  platform::files().RemoveLeftovers(path);
  const auto lines = ReadLines(path);
  // Each error names the file and the line, so the user knows what to mend.
  auto value = [&](size_t index) {
    if (index >= lines.size())
      throw framework::Exception("List index out of bounds (" + std::to_string(index) + ")\n\n" + Shown(path) +
                                 " has " + std::to_string(lines.size()) + " lines; the settings need 13");
    const std::string& line = lines[index];
    auto eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
  };
  auto located = [&](size_t index, auto convert) {
    const std::string text = value(index);
    try {
      return convert(text);
    } catch (const framework::Exception& e) {
      throw framework::Exception(e.Message() + "\n\nline " + std::to_string(index + 1) + " of " + Shown(path));
    }
  };
  auto integer = [&](size_t index) { return located(index, [](const std::string& t) { return Strtools::TextToInt(t); }); };
  auto number = [&](size_t index) {
    return located(index, [](const std::string& t) { return Strtools::TextToNumber(t); });
  };
  auto time = [&](size_t index) {
    return located(index, [](const std::string& t) { return Strtools::TextToNumber(EitherSeparator(t)); });
  };
  auto flag = [&](size_t index) { return integer(index) != 0; };
  s.ComPort = integer(0);
  s.SaveAuto = flag(1);
  s.ShutdownAuto = flag(2);
  s.ShutdownUPS = flag(3);
  s.ShowUtilityFaultDialog = flag(4);
  s.ShowBatteryLowDialog = flag(5);
  s.ShowUtilityResumeDialog = flag(6);
  s.ShowBatteryResumeDialog = flag(7);
  s.ShowUPSFaultDialog = flag(8);
  s.UtilityFaultShutdownTime = time(9);
  s.BatteryLowShutdownTime = time(10);
  s.UPSShutdownGap = number(11);
  if (afterTimes) afterTimes();
  s.ShowMinimize = number(12) != 0;
}

std::vector<std::string> Lines(const SettingsGroup& s) {
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  const std::string values[13] = {std::to_string(s.ComPort),
                                  b(s.SaveAuto),
                                  b(s.ShutdownAuto),
                                  b(s.ShutdownUPS),
                                  b(s.ShowUtilityFaultDialog),
                                  b(s.ShowBatteryLowDialog),
                                  b(s.ShowUtilityResumeDialog),
                                  b(s.ShowBatteryResumeDialog),
                                  b(s.ShowUPSFaultDialog),
                                  FileNumber(s.UtilityFaultShutdownTime),
                                  FileNumber(s.BatteryLowShutdownTime),
                                  Strtools::ToDotDecimal(FileNumber(s.UPSShutdownGap)),
                                  b(s.ShowMinimize)};
  std::vector<std::string> lines;
  for (int i = 0; i < 13; ++i) lines.push_back(std::string(kKeys[i]) + values[i]);
  return lines;
}

void Save(const std::string& path, const SettingsGroup& s) {
  std::string bytes;
  for (const auto& line : Lines(s)) bytes += line + "\r\n";
  if (!platform::files().WriteFileAtomically(path, bytes))
    throw framework::Exception("Cannot create file " + Shown(path));
}

}  // namespace SettingsFile
