/*
 * Serves newline-terminated text lines over TCP: each client's lines go to its own LineSession,
 * and whatever the session returns is sent back, all on one background thread. Start parses and
 * binds every numeric address on one shared port, creates the wake pipe and launches Run; Stop
 * writes to that pipe, joins the thread and closes every descriptor. Each pass, Run rebuilds its
 * pollfd list as the wake pipe, then the listeners, then the clients in connections_ order, and
 * that layout is what maps revents back to listeners and clients. A client is dropped on a socket
 * error, when the peer closes, once its final output is sent after closing, or after idleSeconds
 * without traffic.
 */
#include "platform/linux/tcp_line_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A client that does not read its answers gets no more of its lines handled
// until it has taken this much, so a flood of requests cannot grow our memory.
constexpr std::size_t kOutputLimit = 64 * 1024;

// Reads errno when called, so callers build the message before any further call such as close can
// overwrite it.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool IsLoopback(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(a);
    return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
  }
  const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
  return IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr);
}

std::string AddressText(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
  else if (a.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
  // Stays empty for a family other than IPv4 or IPv6.
  return text;
}

}  // namespace

// lastHeard is refreshed on every received chunk and on every send that moves bytes, so the idle
// limit counts traffic in both directions.
struct TcpLineServer::Client {
  int fd = -1;
  std::unique_ptr<LineSession> session;
  std::string in, out;
  bool closing = false;  // close once out is sent
  SteadyClock::time_point lastHeard;
};

TcpLineServer::TcpLineServer(bool loopbackOnly) : loopbackOnly_(loopbackOnly) {}
TcpLineServer::~TcpLineServer() { Stop(); }

std::string TcpLineServer::Start(const LineServerOptions& options, LineSessionFactory& sessions) {
  // A second Start first tears down the sockets and thread of the previous one.
  Stop();
  options_ = options;
  sessions_ = &sessions;
  if (options.addresses.empty()) return "no address to listen on";
  std::uint16_t port = options.port;
  for (const std::string& text : options.addresses) {
    sockaddr_storage address{};
    socklen_t length = 0;
    auto& in = reinterpret_cast<sockaddr_in&>(address);
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    if (inet_pton(AF_INET, text.c_str(), &in.sin_addr) == 1) {
      in.sin_family = AF_INET;
      in.sin_port = htons(port);
      length = sizeof in;
    } else if (inet_pton(AF_INET6, text.c_str(), &in6.sin6_addr) == 1) {
      in6.sin6_family = AF_INET6;
      in6.sin6_port = htons(port);
      length = sizeof in6;
    } else {
      Stop();
      return "\"" + text + "\" is not a numeric IPv4 or IPv6 address";
    }
    if (loopbackOnly_ && !IsLoopback(address)) {
      Stop();
      return text + " is not a loopback address, and only loopback is allowed here";
    }
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      Stop();
      return SystemError("socket for " + text);
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // IPV6_V6ONLY keeps an IPv6 listener from also claiming the IPv4 side of the port, which an
    // IPv4 entry may bind.
    if (address.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 64) != 0) {
      std::string error = SystemError("listening on " + text + " port " + std::to_string(port));
      ::close(fd);
      Stop();
      return error;
    }
    if (port == 0) {
      sockaddr_storage bound{};
      socklen_t boundLength = sizeof bound;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
      port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(bound).sin_port
                                              : reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
    }
    listeners_.push_back(fd);
  }
  port_ = port;
  // Non-blocking, so the single byte Stop writes can never block the caller.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::string error = SystemError("pipe");
    Stop();
    return error;
  }
  thread_ = std::thread([this] { Run(); });
  return "";
}

void TcpLineServer::Stop() {
  if (thread_.joinable()) {
    const char stop = 'x';
    // Any byte makes the wake pipe readable, and Run ends at its next check.
    [[maybe_unused]] auto written = ::write(wake_[1], &stop, 1);
    thread_.join();
  }
  for (auto& c : connections_) ::close(c->fd);
  connections_.clear();
  clients_ = 0;
  for (int fd : listeners_) ::close(fd);
  listeners_.clear();
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TcpLineServer::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({wake_[0], POLLIN, 0});
    for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
    const std::size_t firstClient = fds.size();
    const auto now = SteadyClock::now();
    const auto idle = std::chrono::seconds(options_.idleSeconds);
    int timeoutMs = -1;
    for (auto& c : connections_) {
      short events = 0;
      if (!c->closing && c->out.size() < kOutputLimit) events |= POLLIN;
      if (!c->out.empty()) events |= POLLOUT;
      fds.push_back({c->fd, events, 0});
      // The +1 rounds up so poll wakes after the idle deadline, not a millisecond before it: idle
      // 60 s and lastHeard 59.5 s ago give left 500 and a timeout of 501 ms. An overdue client
      // gives 0.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->lastHeard + idle - now).count();
      const int ms = left < 0 ? 0 : static_cast<int>(left) + 1;
      if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
    }
    // After EINTR every revents is still 0, so the pass changes nothing and the list is rebuilt.
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;
    // Open connections stay as they are until Stop closes them.
    if (fds[0].revents) break;

    // Clients first: a listener's new client has no entry in fds yet.
    std::vector<bool> drop(connections_.size(), false);
    const auto after = SteadyClock::now();
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      Client& c = *connections_[i];
      const short revents = fds[firstClient + i].revents;
      bool keep = true;
      if (revents & (POLLERR | POLLNVAL)) keep = false;
      if (keep && (revents & (POLLIN | POLLHUP))) keep = Receive(c);
      if (keep && !c.out.empty()) keep = Flush(c);
      // Lines held back while the client was not taking its answers. Until
      // the answers back up again, nothing else would wake the loop for them.
      while (keep && !c.closing && c.out.size() < kOutputLimit && c.in.find('\n') != std::string::npos) {
        HandleLines(c);
        keep = Flush(c);
        if (!c.out.empty()) break;  // the socket is full: POLLOUT brings us back
      }
      if (keep && c.closing && c.out.empty()) keep = false;
      // Uses the time after poll, so a client whose deadline set the timeout is dropped in this
      // very pass.
      if (keep && after - c.lastHeard >= idle) keep = false;
      drop[i] = !keep;
    }
    // Erasing from the back keeps the indices of drop valid for the entries not yet visited.
    for (std::size_t i = connections_.size(); i-- > 0;) {
      if (!drop[i]) continue;
      ::close(connections_[i]->fd);
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    clients_ = static_cast<int>(connections_.size());
    for (std::size_t i = 0; i < listeners_.size(); ++i)
      if (fds[1 + i].revents & POLLIN) Accept(listeners_[i]);
  }
}

void TcpLineServer::Accept(int listener) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The listener is non-blocking, so the loop drains every pending connection and stops at
    // EAGAIN.
    if (fd < 0) return;  // none left (or out of descriptors: the backlog waits)
    // A refused client gets serverFullAnswer in a single attempt that never waits; a short or
    // failed send is ignored before the close.
    if (connections_.size() >= options_.maxClients) {
      const std::string& refusal = options_.serverFullAnswer;
      if (!refusal.empty()) [[maybe_unused]] auto sent = ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL);
      ::close(fd);
      continue;
    }
    auto c = std::make_unique<Client>();
    c->fd = fd;
    c->session = sessions_->Open(AddressText(peer));
    c->lastHeard = SteadyClock::now();
    connections_.push_back(std::move(c));
    clients_ = static_cast<int>(connections_.size());
  }
}

bool TcpLineServer::Receive(Client& c) {
  char buffer[4096];
  const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
  // 0 means the peer closed its side in order.
  if (n == 0) return false;
  // A read that would block or was interrupted keeps the client.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  c.lastHeard = SteadyClock::now();
  c.in.append(buffer, static_cast<std::size_t>(n));
  HandleLines(c);
  return true;
}

void TcpLineServer::HandleLines(Client& c) {
  // start marks the consumed prefix, and everything before it is erased once at the end rather
  // than line by line.
  std::size_t start = 0;
  for (;;) {
    if (c.closing || c.out.size() >= kOutputLimit) break;
    const std::size_t end = c.in.find('\n', start);
    if (end == std::string::npos) break;
    std::size_t length = end - start;
    // Leaves start on the over-long line, so the check after the erase finds it at the front and
    // refuses it.
    if (length > options_.maxLineBytes) break;  // refused below
    // A trailing CR is dropped, so "ping\r\n" reaches the session as "ping".
    if (length > 0 && c.in[start + length - 1] == '\r') --length;
    bool close = false;
    c.out += c.session->Line(c.in.substr(start, length), close);
    if (close) c.closing = true;
    start = end + 1;
  }
  c.in.erase(0, start);
  const std::size_t pending = c.in.find('\n');
  // Both a complete line and a partial one without a newline are limited: with maxLineBytes 10,
  // eleven bytes and no newline already trigger tooLongAnswer.
  if (!c.closing && (pending == std::string::npos ? c.in.size() : pending) > options_.maxLineBytes) {
    c.out += options_.tooLongAnswer;
    c.in.clear();
    c.closing = true;
  }
  // Once closing, input still buffered is discarded, so no further lines reach the session.
  if (c.closing) c.in.clear();
}

bool TcpLineServer::Flush(Client& c) {
  // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error, which drops the client,
  // instead of SIGPIPE. A partial send leaves the rest of out for the next POLLOUT.
  const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  c.out.erase(0, static_cast<std::size_t>(n));
  if (n > 0) c.lastHeard = SteadyClock::now();
  return true;
}

}  // namespace platform
