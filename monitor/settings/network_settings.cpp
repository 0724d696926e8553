/*
 * Reads the network server's ini-style settings file into NetworkSettings. ReadNetworkSettings
 * opens the file, refuses one above 64 KB and hands its whole text to ParseNetworkSettings. The
 * parser walks the text line by line, keeping the current section ([server] or [users]), and
 * checks each name=value against a fixed set of names, characters and ranges. The first bad line
 * stops parsing and returns the defaults with an error naming the file, the line and the problem,
 * so the caller never gets a partly applied file.
 */
#include "monitor/settings/network_settings.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Far beyond any real file; a bigger one is not read into memory.
constexpr std::streamoff kLargestFile = 64 * 1024;

// Strips only spaces, tabs and carriage returns, so a CRLF line such as "  port = 80\r" becomes
// "port = 80", and a line of nothing else becomes empty and is skipped.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Folds only ASCII A-Z, whatever the C locale, so "[Server]" and "ENABLED" match their lower-case
// names.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The whole text must be one base-10 number within [low, high]: "8080x" fails because parsing
// stops before the end, "70000" fails the port's upper bound, and empty text fails to parse at
// all.
std::optional<long> WholeNumber(const std::string& text, long low, long high) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || value < low || value > high) return std::nullopt;
  return value;
}

// Names a client types in its requests: no spaces, quotes or controls.
bool PlainName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// Checks only length and characters (hex digits, dots, colons), not the form of the address; host
// names fail.
bool Address(const std::string& s) {
  if (s.empty() || s.size() > 45) return false;
  for (unsigned char c : s)
    if (!(std::isxdigit(c) || c == '.' || c == ':')) return false;
  return true;
}

}  // namespace

NetworkSettingsRead ReadNetworkSettings(const std::string& path) {
  NetworkSettingsRead read;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file (ENOENT) is not an error and leaves the defaults, which are off; any other
    // failure to open is reported.
    if (errno != ENOENT) read.error = path + ": cannot be read (" + std::strerror(errno) + "); the network server is off";
    return read;
  }
  in.seekg(0, std::ios::end);
  if (in.tellg() > kLargestFile) {
    read.error = path + ": larger than 64 KB, not read; the network server is off";
    return read;
  }
  // Measuring the size left the read position at the end; without this seek the copy below would
  // read nothing.
  in.seekg(0);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseNetworkSettings(text.str(), path);
}

NetworkSettingsRead ParseNetworkSettings(const std::string& text, const std::string& path) {
  NetworkSettingsRead read;
  NetworkSettings& s = read.settings;
  std::string section;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  // Resets the settings to the defaults so enabled is false, and returns the result ready for the
  // caller to return; number is the 1-based line just read.
  auto fail = [&](const std::string& what) {
    read.error = path + " line " + std::to_string(number) + ": " + what + "; the network server is off";
    read.settings = NetworkSettings{};
    return read;
  };
  while (std::getline(lines, raw)) {
    ++number;
    const std::string line = Trim(raw);
    // Comments start only at the beginning of a trimmed line; a '#' after a value is part of that
    // value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("a section name must end with ']'");
      // "[ Users ]" becomes "users"; a line that is only "[" also ends in '[', not ']', so it
      // fails above.
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      if (section != "server" && section != "users")
        return fail("unknown section [" + section + "] (known: [server], [users])");
      continue;
    }
    // Splits at the first '=' only, so "alice=a=b" gives user alice the password "a=b".
    const auto equals = line.find('=');
    if (equals == std::string::npos) return fail("expected name=value");
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (section.empty()) return fail("\"" + key + "\" comes before any [server] or [users] section");
    if (key.empty()) return fail("a name is missing before '='");
    if (section == "users") {
      if (!PlainName(key)) return fail("user name \"" + key + "\" may hold only letters, digits, '-', '_' and '.'");
      if (value.empty()) return fail("user " + key + " has no password");
      if (value.find_first_of(" \t\"\\") != std::string::npos)
        return fail("the password of user " + key + " may not hold spaces, quotes or backslashes");
      // User names are not lowered, so "Bob" and "bob" are two different users, not a duplicate.
      if (s.users.count(key)) return fail("user " + key + " is listed twice");
      s.users[key] = value;
      continue;
    }
    // Setting names are matched without regard to case, unlike user names.
    const std::string name = Lower(key);
    if (name == "enabled") {
      const std::string v = Lower(value);
      if (v == "true" || v == "yes" || v == "1" || v == "on")
        s.enabled = true;
      else if (v == "false" || v == "no" || v == "0" || v == "off")
        s.enabled = false;
      else
        return fail("enabled must be true or false");
    } else if (name == "listen") {
      s.listen.clear();
      std::istringstream parts(value);
      std::string part;
      while (std::getline(parts, part, ',')) {
        part = Trim(part);
        if (!Address(part)) return fail("listen: \"" + part + "\" is not a numeric IP address");
        s.listen.push_back(part);
      }
      if (s.listen.empty()) return fail("listen needs at least one address");
    } else if (name == "port") {
      const auto v = WholeNumber(value, 1, 65535);
      if (!v) return fail("port must be a whole number from 1 to 65535");
      s.port = static_cast<std::uint16_t>(*v);
    } else if (name == "name") {
      if (!PlainName(value)) return fail("name may hold only letters, digits, '-', '_' and '.'");
      s.name = value;
    } else if (name == "description") {
      if (value.find_first_of("\"\\") != std::string::npos) return fail("description may not hold quotes or backslashes");
      s.description = value;
    } else if (name == "hostsync") {
      const auto v = WholeNumber(value, 0, 3600);
      if (!v) return fail("hostsync must be a whole number of seconds from 0 to 3600");
      s.hostsync = static_cast<std::int32_t>(*v);
    } else if (name == "maxclients") {
      const auto v = WholeNumber(value, 1, 256);
      if (!v) return fail("maxclients must be a whole number from 1 to 256");
      s.maxclients = static_cast<std::int32_t>(*v);
    } else if (name == "idletimeout") {
      const auto v = WholeNumber(value, 5, 86400);
      if (!v) return fail("idletimeout must be a whole number of seconds from 5 to 86400");
      s.idletimeout = static_cast<std::int32_t>(*v);
    } else {
      return fail("unknown setting \"" + key +
                  "\" (known: enabled, listen, port, name, description, hostsync, maxclients, idletimeout)");
    }
  }
  // Sections or settings the file leaves out keep their defaults; a file holding only [users]
  // leaves the server off.
  return read;
}
