#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The network server's own settings file, beside the settings file in pictures/.
constexpr const char* kNetworkSettingsFile = "Network.ini";

// How the monitor serves its UPS to other computers. Off unless the file says so.
struct NetworkSettings {
  bool enabled = false;
  std::vector<std::string> listen{"127.0.0.1"};
  std::uint16_t port = 3493;
  std::string name = "ups";
  std::string description = "Mainsguard";
  std::int32_t hostsync = 15;  // seconds to wait at shutdown for followers to log out
  std::int32_t maxclients = 16;
  std::int32_t idletimeout = 60;           // seconds before a silent client is closed
  std::map<std::string, std::string> users;  // name -> password
};

struct NetworkSettingsRead {
  NetworkSettings settings;
  // Empty when the file is sound or missing; else the file, the line and what is wrong.
  std::string error;
};

// A missing file gives the defaults (off). A malformed one gives an error and
// the settings off, so a half-understood file never opens a socket.
NetworkSettingsRead ReadNetworkSettings(const std::string& path);
// The same from the file's text; path only names it in the error.
NetworkSettingsRead ParseNetworkSettings(const std::string& text, const std::string& path);
