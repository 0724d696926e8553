#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/line_server.h"

// What the server tells about the UPS: its variables in listing order, and
// whether they are current. Made on the window's thread, read by the server's.
struct NutSnapshot {
  std::vector<std::pair<std::string, std::string>> variables;
  bool stale = true;  // the link to the UPS is down (or never came up)
};

struct NutServerConfig {
  std::string upsName = "ups";
  std::string description = "Mainsguard";
  std::map<std::string, std::string> users;  // name -> password
};

// What the window and the server's sessions share; every member is guarded,
// so either thread may call any of these at any time.
class NutState {
 public:
  explicit NutState(NutServerConfig config) : config_(std::move(config)) {}
  const NutServerConfig& Config() const { return config_; }  // fixed after construction

  void Publish(NutSnapshot snapshot);
  NutSnapshot Snapshot() const;
  // The computers that have logged in to follow the UPS, by address.
  std::vector<std::string> LoggedIn() const;
  int NumLogins() const;

  // For the sessions.
  void Login(const void* session, const std::string& peer);
  void Logout(const void* session);

 private:
  const NutServerConfig config_;
  mutable std::mutex mutex_;
  NutSnapshot snapshot_;
  std::map<const void*, std::string> logins_;
};

// One client's conversation in the Network UPS Tools protocol; read-only:
// no variable can be set and no command run through it.
class NutSession : public platform::LineSession {
 public:
  NutSession(NutState& state, std::string peer) : state_(state), peer_(std::move(peer)) {}
  ~NutSession() override;
  std::string Line(const std::string& line, bool& close) override;

 private:
  std::string Get(const std::vector<std::string>& words);
  std::string List(const std::vector<std::string>& words);
  std::string Login(const std::vector<std::string>& words);
  bool KnownUps(const std::string& name) const;

  NutState& state_;
  std::string peer_;
  std::string username_, password_;
  bool usernameSet_ = false, passwordSet_ = false, loggedIn_ = false;
};

class NutSessionFactory : public platform::LineSessionFactory {
 public:
  explicit NutSessionFactory(NutState& state) : state_(state) {}
  std::unique_ptr<platform::LineSession> Open(const std::string& peer) override {
    return std::make_unique<NutSession>(state_, peer);
  }

 private:
  NutState& state_;
};

// The protocol's words of a request line: blanks separate them, double quotes
// hold blanks, a backslash takes the next character as it is. False for an
// unclosed quote or a trailing backslash.
bool SplitRequest(const std::string& line, std::vector<std::string>& words);
// A value as the protocol sends it: quoted, with '"' and '\' escaped.
std::string QuoteValue(const std::string& value);

// What the server answers to a client beyond the cap, and to a line too long.
constexpr const char* kNutServerFull = "ERR MAX-CLIENTS Too many clients\n";
constexpr const char* kNutLineTooLong = "ERR INVALID-ARGUMENT Line too long\n";
