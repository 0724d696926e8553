#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/controls.h"
#include "framework/timer.h"
#include "monitor/network/nut_protocol.h"
#include "monitor/protocol/base_data_form.h"
#include "monitor/settings/network_settings.h"
#include "platform/clock.h"
#include "platform/line_server.h"

// Serves the UPS to other computers in the Network UPS Tools protocol, so
// that their upsmon can follow this monitor and shut down first. The server
// runs on a thread of its own and sees only the snapshot this class hands it
// on each tick.
class NetworkUpsServer {
 public:
  struct Controls {
    framework::Label* Label4;        // the capacity the window shows
    framework::Label* LaNetClients;  // how many clients; the wait at shutdown
    framework::Timer* TiNetServe;    // hands over the snapshot; times the wait at shutdown
  };
  struct Calls {
    // The next step of the shutdown sequence, once the followers are down or the wait is over.
    std::function<void()> HostSyncDone;
  };

  NetworkUpsServer(const Controls& controls, Calls calls, platform::Network& network, platform::Clock& clock);
  ~NetworkUpsServer();

  // Reads the settings file and serves when it says so. Returns what was
  // wrong with the file or the sockets ("" when serving or switched off).
  std::string Start(const std::string& settingsPath);
  void Stop();
  bool Serving() const { return server_ != nullptr; }

  // One tick: the snapshot of the record, the clients line, the wait.
  void Tick(const TBaseDataForm* ups);
  // The shutdown sequence has begun: FSD for the followers, then wait at most
  // hostsync seconds for them to log out before HostSyncDone. Without a
  // server or a follower HostSyncDone comes at once.
  void ForcedShutdown(const TBaseDataForm* ups);

  NetworkSettings Settings;
  std::unique_ptr<NutState> State;  // while serving
  bool Forced = false;
  bool WaitingForHosts = false;
  std::int64_t WaitStartMs = 0;  // on the monotonic clock: setting the wall clock neither ends nor stretches the wait
  int LastShownClients = -1;

 private:
  void Publish(const TBaseDataForm* ups);
  void ShowClients();
  void ShowWait(int followers, int secondsLeft);

  Controls c_;
  Calls calls_;
  platform::Network& network_;
  platform::Clock& clock_;
  std::unique_ptr<NutSessionFactory> sessions_;
  std::unique_ptr<platform::LineServer> server_;
};
