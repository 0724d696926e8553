/*
 * Runs the network UPS server from the window's timer. Start reads the settings and, when serving
 * is on, builds in order the shared NutState, the session factory over it and the line server;
 * Stop takes them down in the reverse order. Each Tick publishes a snapshot of the record into
 * NutState for the server's thread. It then either refreshes the client count or, once
 * ForcedShutdown has begun the wait, counts down hostsync seconds until no follower is logged in
 * or the time is up, and then calls HostSyncDone.
 */
#include "monitor/network/network_server.h"

#include <cmath>

#include "monitor/network/nut_variables.h"

namespace {

// Gives a value only for a caption of one to three digits, so std::stoi never sees text it would
// reject: "85" gives 85, while "", "85%" or "1000" give no value.
std::optional<int> ShownCharge(const framework::Label* capacity) {
  const std::string text = capacity->Caption();
  if (text.empty() || text.size() > 3) return std::nullopt;
  for (char ch : text)
    if (ch < '0' || ch > '9') return std::nullopt;
  return std::stoi(text);
}

// The wait at shutdown is the one thing on this line that asks to be seen.
constexpr framework::Color kQuiet = framework::colors::Grey100;
constexpr framework::Color kWaiting = 0xFFB020;

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

NetworkUpsServer::NetworkUpsServer(const Controls& controls, Calls calls, platform::Network& network,
                                   platform::Clock& clock)
    : c_(controls), calls_(std::move(calls)), network_(network), clock_(clock) {}

NetworkUpsServer::~NetworkUpsServer() { Stop(); }

std::string NetworkUpsServer::Start(const std::string& settingsPath) {
  // A second Start replaces a running server rather than opening a second one beside it.
  Stop();
  NetworkSettingsRead read = ReadNetworkSettings(settingsPath);
  Settings = read.settings;
  // A file error or a disabled setting returns here with nothing built, so Serving() stays false
  // while Settings keep what was read.
  if (!read.error.empty() || !Settings.enabled) return read.error;
  State = std::make_unique<NutState>(NutServerConfig{Settings.name, Settings.description, Settings.users});
  sessions_ = std::make_unique<NutSessionFactory>(*State);
  server_ = network_.MakeLineServer();
  platform::LineServerOptions options;
  options.addresses = Settings.listen;
  options.port = Settings.port;
  options.maxClients = static_cast<std::size_t>(Settings.maxclients);
  options.idleSeconds = Settings.idletimeout;
  options.tooLongAnswer = kNutLineTooLong;
  options.serverFullAnswer = kNutServerFull;
  const std::string error = server_->Start(options, *sessions_);
  if (!error.empty()) {
    // A socket that fails to start unwinds the state and the factory built just before it.
    Stop();
    return "The network UPS server could not start: " + error;
  }
  c_.LaNetClients->SetVisible(true);
  ShowClients();
  c_.TiNetServe->SetEnabled(true);
  return "";
}

void NetworkUpsServer::Stop() {
  if (server_) server_->Stop();  // the sessions go before the state they use
  server_.reset();
  sessions_.reset();
  State.reset();
  c_.TiNetServe->SetEnabled(false);
  c_.LaNetClients->SetVisible(false);
  // No real client count matches -1, so the next ShowClients writes its caption again.
  LastShownClients = -1;
}

void NetworkUpsServer::Publish(const TBaseDataForm* ups) {
  if (!State) return;
  if (!ups) {
    // With no record, the clients get an empty snapshot.
    State->Publish(NutSnapshot{});
    return;
  }
  // Forced goes out with every snapshot from the moment ForcedShutdown sets it.
  State->Publish(NutVariablesOf(*ups, NutExtras{ShownCharge(c_.Label4), Forced}));
}

void NetworkUpsServer::Tick(const TBaseDataForm* ups) {
  Publish(ups);
  if (!WaitingForHosts) {
    ShowClients();
    return;
  }
  // With no State, the wait counts as having no followers and ends on this tick.
  const int followers = State ? State->NumLogins() : 0;
  const double waited = static_cast<double>(clock_.MonotonicMs() - WaitStartMs) / 1000.0;
  // Seconds left are rounded up: with hostsync 30 and 12.4 s waited, ceil(17.6) shows 18 s; from
  // 30.0 s onward left is 0 or less.
  const int left = static_cast<int>(std::ceil(Settings.hostsync - waited));
  if (followers == 0 || left <= 0) {
    // Cleared before HostSyncDone, so later ticks only show clients and the call is made once per
    // wait.
    WaitingForHosts = false;
    c_.LaNetClients->SetColor(kQuiet);
    c_.LaNetClients->SetCaption(followers == 0 ? "Network: the other computers are down"
                                               : "Network: " + Plural(followers, "computer", "computers") +
                                                     " did not log out in time");
    if (calls_.HostSyncDone) calls_.HostSyncDone();
    return;
  }
  ShowWait(followers, left);
}

void NetworkUpsServer::ForcedShutdown(const TBaseDataForm* ups) {
  Forced = true;
  const int followers = State ? State->NumLogins() : 0;
  // With no server, no follower or no positive hostsync there is nothing to wait for; the snapshot
  // still goes out with Forced before HostSyncDone.
  if (!State || followers == 0 || Settings.hostsync <= 0) {
    Publish(ups);
    if (calls_.HostSyncDone) calls_.HostSyncDone();
    return;
  }
  Publish(ups);
  WaitingForHosts = true;
  WaitStartMs = clock_.MonotonicMs();
  ShowWait(followers, Settings.hostsync);
}

void NetworkUpsServer::ShowClients() {
  if (!server_) return;
  const int clients = server_->Clients();
  // An unchanged count leaves the caption alone.
  if (clients == LastShownClients) return;
  LastShownClients = clients;
  c_.LaNetClients->SetCaption("Network: " + Plural(clients, "client", "clients"));
}

void NetworkUpsServer::ShowWait(int followers, int secondsLeft) {
  c_.LaNetClients->SetColor(kWaiting);
  c_.LaNetClients->SetCaption("Waiting for " + Plural(followers, "computer", "computers") + " to shut down: " +
                              std::to_string(secondsLeft) + " s");
}
