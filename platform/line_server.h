#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One client's conversation. Called only on the server's own thread.
class LineSession {
 public:
  virtual ~LineSession() = default;
  // A whole line, its "\n" (and a "\r" before it) taken off. Returns what to
  // send back; close ends the connection once that is sent.
  virtual std::string Line(const std::string& line, bool& close) = 0;
};

// Makes the conversation of each accepted client; also called on the server's thread.
class LineSessionFactory {
 public:
  virtual ~LineSessionFactory() = default;
  // peer: the client's address as text ("127.0.0.1", "::1").
  virtual std::unique_ptr<LineSession> Open(const std::string& peer) = 0;
};

struct LineServerOptions {
  std::vector<std::string> addresses;  // numeric IPv4 or IPv6 addresses
  std::uint16_t port = 0;              // 0: the system picks one (see Port)
  std::size_t maxClients = 16;
  std::size_t maxLineBytes = 1024;  // a longer line is answered with tooLongAnswer and the client closed
  int idleSeconds = 60;             // a client silent this long is closed
  std::string tooLongAnswer;
  std::string serverFullAnswer;  // sent to a client refused because maxClients are connected
};

// A TCP server of text lines that runs beside the program on a thread of its
// own, so nothing a client sends or fails to send can hold up the caller.
// Memory per client is bounded by maxLineBytes and the answers it is sent.
class LineServer {
 public:
  virtual ~LineServer() = default;
  // Listens on every address and serves until Stop. Returns "" when listening,
  // else what went wrong (nothing then listens).
  virtual std::string Start(const LineServerOptions& options, LineSessionFactory& sessions) = 0;
  // Closes every connection and ends the thread; the sessions are gone when it returns.
  virtual void Stop() = 0;
  // Safe from any thread.
  virtual int Clients() const = 0;
  // The port listened on (the system's choice when the options said 0).
  virtual std::uint16_t Port() const = 0;
};

class Network {
 public:
  virtual ~Network() = default;
  virtual std::unique_ptr<LineServer> MakeLineServer() = 0;
};

}  // namespace platform
