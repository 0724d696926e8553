// The TCP line server alone, on loopback, with a session that answers each
// line with a large block: a client that sends many requests before reading
// any answer gets them all, in order, while the server holds only a bounded
// part of them at a time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/linux/tcp_line_server.h"

namespace {

class Big : public platform::LineSession {
 public:
  explicit Big(std::atomic<int>& handled) : handled_(handled) {}
  std::string Line(const std::string& line, bool&) override {
    ++handled_;
    return line + ":" + std::string(4000, 'x') + "\n";
  }

 private:
  std::atomic<int>& handled_;
};

class BigFactory : public platform::LineSessionFactory {
 public:
  std::unique_ptr<platform::LineSession> Open(const std::string&) override { return std::make_unique<Big>(handled); }
  std::atomic<int> handled{0};
};

}  // namespace

TEST(LineServer, AClientThatDoesNotReadHoldsUpOnlyItselfAndLosesNothing) {
  BigFactory factory;
  platform::TcpLineServer server(true);
  platform::LineServerOptions options;
  options.addresses = {"127.0.0.1"};
  ASSERT_EQ(server.Start(options, factory), "");

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(server.Port());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  constexpr int kRequests = 8000;  // 32 MB of answers, far beyond what the sockets buffer
  std::string requests;
  for (int i = 0; i < kRequests; ++i) requests += std::to_string(i) + "\n";
  std::thread writer([&] { (void)::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL); });

  // Nothing read yet: the server stops handling this client's lines once its
  // answers back up, instead of piling up megabytes.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int early = factory.handled.load();
  EXPECT_LT(early, kRequests / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(factory.handled.load(), early);

  std::string all;
  char buffer[65536];
  while (all.size() < static_cast<std::size_t>(kRequests) * 4000) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  writer.join();
  while (std::count(all.begin(), all.end(), '\n') < kRequests) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(factory.handled.load(), kRequests);
  std::size_t at = 0;
  for (int i = 0; i < kRequests; ++i) {
    const std::string head = std::to_string(i) + ":";
    ASSERT_EQ(all.compare(at, head.size(), head), 0) << "answer " << i;
    at = all.find('\n', at) + 1;
  }
  ::close(fd);
  server.Stop();
  EXPECT_EQ(server.Clients(), 0);
}

// Followers may reach the monitor over IPv6; one port serves both families.
TEST(LineServer, ListensOnIPv4AndIPv6AtOnce) {
  const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 loop6{};
  loop6.sin6_family = AF_INET6;
  loop6.sin6_addr = in6addr_loopback;
  const bool v6 = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&loop6), sizeof loop6) == 0;
  if (probe >= 0) ::close(probe);
  if (!v6) GTEST_SKIP() << "no IPv6 loopback on this machine";

  BigFactory factory;
  platform::TcpLineServer server(true);
  platform::LineServerOptions options;
  options.addresses = {"127.0.0.1", "::1"};
  ASSERT_EQ(server.Start(options, factory), "");
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  loop6.sin6_port = htons(server.Port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&loop6), sizeof loop6), 0);
  (void)::send(fd, "v6\n", 3, MSG_NOSIGNAL);
  char head[3] = {};
  ASSERT_EQ(::recv(fd, head, 3, MSG_WAITALL), 3);
  EXPECT_EQ(std::string(head, 3), "v6:");
  ::close(fd);
}
