#pragma once
#include <functional>
#include <string>
#include <vector>

#include "monitor/settings/settings.h"

// The 13-line settings file "Setting.env", read once at start-up and written
// whole whenever a setting changes.
namespace SettingsFile {

constexpr const char* kFileName = "Setting.env";

// Reads the file into the group, after removing what interrupted saves left
// beside it. afterTimes runs right after the three times (line 12) are read. Raises framework::Exception: "Cannot open file %s",
// "List index out of bounds (%d)", "'%s' is not a valid integer value",
// "'%s' is not a valid floating point value".
void Load(const std::string& path, SettingsGroup& settings, const std::function<void()>& afterTimes);

// The 13 lines as written.
std::vector<std::string> Lines(const SettingsGroup& settings);

// Writes the whole file (through a symbolic link, to its target): replaced
// atomically where the folder allows, else written in place and cut to length
// last. Raises framework::Exception "Cannot create file %s".
void Save(const std::string& path, const SettingsGroup& settings);

// Reads a text file into lines; CR LF, LF and CR all end a line.
// Raises "Cannot open file %s".
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace SettingsFile
