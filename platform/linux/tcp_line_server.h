#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_server.h"

namespace platform {

// The line server on TCP sockets: one poll loop on its own thread, every
// socket non-blocking, woken by a pipe to stop.
class TcpLineServer : public LineServer {
 public:
  // loopbackOnly: addresses other than 127.0.0.0/8 and ::1 are refused (tests, the demo).
  explicit TcpLineServer(bool loopbackOnly = false);
  ~TcpLineServer() override;
  std::string Start(const LineServerOptions& options, LineSessionFactory& sessions) override;
  void Stop() override;
  int Clients() const override { return clients_.load(); }
  std::uint16_t Port() const override { return port_; }

 private:
  struct Client;
  void Run();
  void Accept(int listener);
  // False when the client is to be closed now.
  bool Receive(Client& client);
  void HandleLines(Client& client);
  bool Flush(Client& client);

  bool loopbackOnly_;
  LineServerOptions options_;
  LineSessionFactory* sessions_ = nullptr;
  std::vector<int> listeners_;
  std::vector<std::unique_ptr<Client>> connections_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<int> clients_{0};
  std::uint16_t port_ = 0;
};

class TcpNetwork : public Network {
 public:
  explicit TcpNetwork(bool loopbackOnly = false) : loopbackOnly_(loopbackOnly) {}
  std::unique_ptr<LineServer> MakeLineServer() override { return std::make_unique<TcpLineServer>(loopbackOnly_); }

 private:
  bool loopbackOnly_;
};

}  // namespace platform
