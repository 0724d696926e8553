/*
 * Answers the server side of the Network UPS Tools line protocol. NutState keeps, under one mutex,
 * the snapshot that the monitor's thread publishes and a map from each logged-in session to its
 * peer. Each NutSession answers one client's lines from that state. Line splits a request into
 * words with SplitRequest, dispatches on the upper-cased command, and returns the whole reply
 * text, each line ending in a newline, or one "ERR ..." line; LOGOUT also sets close. Answers that
 * read UPS values first take a copy of the snapshot, so a Publish during a reply cannot change it
 * halfway. Nothing can be written: SET, INSTCMD and the primary commands are refused.
 */
#include "monitor/network/nut_protocol.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kProtocolVersion = "1.3";

std::string Upper(std::string s) {
  // Goes through unsigned char so that bytes above 127 reach toupper as valid values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// UPS names and commands match whatever their case.
bool SameName(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Compares every character whatever the first difference, so the time taken
// says nothing about how much of a guessed password was right.
bool SameSecret(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  // A length mismatch starts as a difference, and the shorter string is padded with zeros: for
  // "ab" against "abc", n is 3 and diff is already 1.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  // An empty stored password never matches, not even an empty guess.
  return diff == 0 && !b.empty();
}

std::string Err(const char* what) { return std::string("ERR ") + what + "\n"; }

// Descriptions of the variables the monitor serves, for GET DESC.
const std::map<std::string, std::string>& Descriptions() {
  // These keys also decide SET VAR's reply, READONLY for a served name and VAR-NOT-SUPPORTED
  // otherwise.
  static const std::map<std::string, std::string> d = {
      {"ups.status", "UPS status"},
      {"battery.charge", "Battery charge (percent of full)"},
      {"battery.voltage", "Battery voltage (V)"},
      {"battery.voltage.nominal", "Nominal battery voltage (V)"},
      {"input.voltage", "Input voltage (V)"},
      {"input.voltage.fault", "Input voltage at the last fault (V)"},
      {"input.voltage.nominal", "Nominal input voltage (V)"},
      {"input.frequency", "Input line frequency (Hz)"},
      {"output.voltage", "Output voltage (V)"},
      {"output.current.nominal", "Nominal output current (A)"},
      {"output.frequency.nominal", "Nominal output frequency (Hz)"},
      {"ups.load", "Load on UPS (percent of full)"},
      {"ups.temperature", "UPS temperature (degrees C)"},
      {"ups.beeper.status", "UPS beeper status"},
      {"ups.firmware", "UPS firmware"},
      {"ups.type", "UPS type"},
      {"device.mfr", "Manufacturer"},
      {"device.model", "Model"},
      {"driver.name", "Driver name"},
  };
  return d;
}

// Which values are text rather than numbers, for GET TYPE.
bool IsText(const std::string& name) {
  return name == "ups.status" || name == "ups.beeper.status" || name == "ups.firmware" || name == "ups.type" ||
         name == "device.mfr" || name == "device.model" || name == "driver.name";
}

const std::string* Find(const NutSnapshot& s, const std::string& name) {
  // A linear search that returns the first variable of that name.
  for (const auto& [n, v] : s.variables)
    if (n == name) return &v;
  return nullptr;
}

}  // namespace

// Splits on spaces and tabs outside quotes; a backslash takes the next character literally. For
// example, GET VAR "my ups" a\"b gives the words GET, VAR, my ups and a"b. It returns false for a
// trailing backslash or an unclosed quote.
bool SplitRequest(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      // A backslash as the last character escapes nothing.
      if (++i == line.size()) return false;
      word += line[i];
      inWord = true;
    } else if (c == '"') {
      quoted = !quoted;
      // Marking the word started lets "" yield an empty word, which USERNAME and PASSWORD then
      // reject.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return false;
  if (inWord) words.push_back(std::move(word));
  return true;
}

// The inverse of SplitRequest's escaping: a"b becomes "a\"b".
std::string QuoteValue(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void NutState::Publish(NutSnapshot snapshot) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(snapshot);
}

// Returns a copy made under the lock, so the caller reads it without holding the mutex.
NutSnapshot NutState::Snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

std::vector<std::string> NutState::LoggedIn() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> peers;
  // Sorted by peer; two sessions from one peer appear twice.
  for (const auto& [session, peer] : logins_) peers.push_back(peer);
  std::sort(peers.begin(), peers.end());
  return peers;
}

int NutState::NumLogins() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(logins_.size());
}

void NutState::Login(const void* session, const std::string& peer) {
  std::lock_guard lock(mutex_);
  // Keyed by the session's address, so each session counts once in NumLogins.
  logins_[session] = peer;
}

void NutState::Logout(const void* session) {
  std::lock_guard lock(mutex_);
  logins_.erase(session);
}

// A client that drops its connection has left as surely as one that logged out.
NutSession::~NutSession() {
  if (loggedIn_) state_.Logout(this);
}

bool NutSession::KnownUps(const std::string& name) const { return SameName(name, state_.Config().upsName); }

std::string NutSession::Line(const std::string& line, bool& close) {
  std::vector<std::string> words;
  // Unbalanced quoting is an argument error; a blank line gets no reply at all.
  if (!SplitRequest(line, words)) return Err("INVALID-ARGUMENT");
  if (words.empty()) return "";
  const std::string command = Upper(words[0]);
  if (command == "VER") return "Mainsguard UPS monitor - Network UPS Tools protocol " + std::string(kProtocolVersion) + "\n";
  if (command == "NETVER") return std::string(kProtocolVersion) + "\n";
  if (command == "HELP") return "Commands: HELP VER NETVER GET LIST USERNAME PASSWORD LOGIN LOGOUT STARTTLS\n";
  if (command == "GET") return Get(words);
  if (command == "LIST") return List(words);
  if (command == "LOGIN") return Login(words);
  if (command == "LOGOUT") {
    // The login is not dropped here but by the destructor when the session ends.
    close = true;
    return "OK Goodbye\n";
  }
  if (command == "USERNAME" || command == "PASSWORD") {
    const bool user = command == "USERNAME";
    if (words.size() != 2) return Err("INVALID-ARGUMENT");
    // Each credential can be set once per session.
    if (user ? usernameSet_ : passwordSet_) return Err(user ? "ALREADY-SET-USERNAME" : "ALREADY-SET-PASSWORD");
    if (words[1].empty()) return Err(user ? "INVALID-USERNAME" : "INVALID-PASSWORD");
    (user ? username_ : password_) = words[1];
    (user ? usernameSet_ : passwordSet_) = true;
    return "OK\n";
  }
  if (command == "STARTTLS") return Err("FEATURE-NOT-CONFIGURED");
  // This monitor alone switches its UPS off and sets the forced shutdown:
  // nobody on the network may claim that role or change anything.
  if (command == "PRIMARY" || command == "MASTER" || command == "FSD") return Err("ACCESS-DENIED");
  if (command == "SET") {
    if (words.size() >= 4 && Upper(words[1]) == "VAR") {
      if (!KnownUps(words[2])) return Err("UNKNOWN-UPS");
      // Every served variable is read-only; other names are reported as unsupported.
      return Err(Descriptions().count(words[3]) ? "READONLY" : "VAR-NOT-SUPPORTED");
    }
    return Err("INVALID-ARGUMENT");
  }
  if (command == "INSTCMD") {
    if (words.size() < 3) return Err("INVALID-ARGUMENT");
    return Err(KnownUps(words[1]) ? "CMD-NOT-SUPPORTED" : "UNKNOWN-UPS");
  }
  return Err("UNKNOWN-COMMAND");
}

std::string NutSession::Get(const std::vector<std::string>& w) {
  if (w.size() < 3) return Err("INVALID-ARGUMENT");
  const std::string what = Upper(w[1]);
  const std::string& ups = w[2];
  const bool oneName = w.size() == 3, twoNames = w.size() == 4;
  if (!(what == "NUMLOGINS" || what == "UPSDESC" || what == "VAR" || what == "TYPE" || what == "DESC" ||
        what == "CMDDESC"))
    return Err("INVALID-ARGUMENT");
  // NUMLOGINS and UPSDESC take the UPS name alone (three words); the others take the UPS and a
  // variable (four words), as in GET VAR myups battery.charge.
  if ((what == "NUMLOGINS" || what == "UPSDESC") ? !oneName : !twoNames) return Err("INVALID-ARGUMENT");
  if (!KnownUps(ups)) return Err("UNKNOWN-UPS");
  const std::string& name = state_.Config().upsName;
  if (what == "NUMLOGINS") return "NUMLOGINS " + name + " " + std::to_string(state_.NumLogins()) + "\n";
  if (what == "UPSDESC") return "UPSDESC " + name + " " + QuoteValue(state_.Config().description) + "\n";
  // Safe to index: every command that reaches this line has passed the four-word check.
  const std::string& var = w[3];
  if (what == "CMDDESC") return Err("CMD-NOT-SUPPORTED");
  if (what == "DESC") {
    const auto d = Descriptions().find(var);
    // DESC answers without the snapshot, even for a name not served, with "Unavailable".
    return "DESC " + name + " " + var + " " + QuoteValue(d == Descriptions().end() ? "Unavailable" : d->second) + "\n";
  }
  const NutSnapshot s = state_.Snapshot();
  // A stale snapshot refuses VAR and TYPE alike.
  if (s.stale) return Err("DATA-STALE");
  const std::string* value = Find(s, var);
  if (!value) return Err("VAR-NOT-SUPPORTED");
  if (what == "TYPE")
    return "TYPE " + name + " " + var + " " +
           (IsText(var) ? "STRING:" + std::to_string(std::max<std::size_t>(value->size(), 1)) : "NUMBER") + "\n";
  return "VAR " + name + " " + var + " " + QuoteValue(*value) + "\n";
}

std::string NutSession::List(const std::vector<std::string>& w) {
  if (w.size() < 2) return Err("INVALID-ARGUMENT");
  const std::string what = Upper(w[1]);
  const std::string& name = state_.Config().upsName;
  if (what == "UPS") {
    if (w.size() != 2) return Err("INVALID-ARGUMENT");
    return "BEGIN LIST UPS\nUPS " + name + " " + QuoteValue(state_.Config().description) + "\nEND LIST UPS\n";
  }
  const bool perVariable = what == "ENUM" || what == "RANGE";
  if (!(what == "VAR" || what == "RW" || what == "CMD" || what == "CLIENT" || perVariable))
    return Err("INVALID-ARGUMENT");
  // ENUM and RANGE name a variable (four words); VAR, RW, CMD and CLIENT do not (three).
  if (w.size() != (perVariable ? 4u : 3u)) return Err("INVALID-ARGUMENT");
  if (!KnownUps(w[2])) return Err("UNKNOWN-UPS");
  // For example "VAR myups", or "ENUM myups battery.charge" when a variable is named.
  std::string head = what + " " + name + (perVariable ? " " + w[3] : "");
  std::string out = "BEGIN LIST " + head + "\n";
  if (what == "VAR") {
    const NutSnapshot s = state_.Snapshot();
    // The opening line built so far is dropped, and the whole answer is the error.
    if (s.stale) return Err("DATA-STALE");
    for (const auto& [var, value] : s.variables) out += "VAR " + name + " " + var + " " + QuoteValue(value) + "\n";
  } else if (what == "CLIENT") {
    for (const std::string& peer : state_.LoggedIn()) out += "CLIENT " + name + " " + peer + "\n";
  } else if (perVariable) {
    // Nothing here can be set, so no variable has choices or a range.
    const NutSnapshot s = state_.Snapshot();
    if (s.stale) return Err("DATA-STALE");
    // The list is empty, but the variable must still be served.
    if (!Find(s, w[3])) return Err("VAR-NOT-SUPPORTED");
  }
  return out + "END LIST " + head + "\n";
}

std::string NutSession::Login(const std::vector<std::string>& w) {
  if (w.size() != 2) return Err("INVALID-ARGUMENT");
  if (loggedIn_) return Err("ALREADY-LOGGED-IN");
  if (!usernameSet_) return Err("USERNAME-REQUIRED");
  if (!passwordSet_) return Err("PASSWORD-REQUIRED");
  if (!KnownUps(w[1])) return Err("UNKNOWN-UPS");
  const auto& users = state_.Config().users;
  // The username is matched exactly, not case-insensitively like UPS names.
  const auto user = users.find(username_);
  if (user == users.end() || !SameSecret(password_, user->second)) return Err("ACCESS-DENIED");
  loggedIn_ = true;
  // Recorded under this session's address, the same key the destructor removes.
  state_.Login(this, peer_);
  return "OK\n";
}
