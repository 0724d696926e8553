// The whole monitor serving its UPS to real Network UPS Tools clients on
// loopback, with the simulated UPS behind a fake serial port in virtual time.
// The server answers on its own thread from the last snapshot, so a client
// runs to its end while virtual time stands still.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "framework/application.h"
#include "monitor/forms/forms.h"
#include "monitor/forms/startup.h"
#include "monitor/network/network_server.h"
#include "monitor/network/nut_variables.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/main_form.h"
#include "tests/support/process.h"
#include "tests/support/simulated_ups.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::WaitUntil;

namespace {

// A port nobody listens on at this moment.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The TCP ports this process listens on, from the kernel's socket tables.
std::set<int> ListeningPorts() {
  std::set<std::string> ours;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) ours.insert(target.substr(8, target.size() - 9));
  }
  std::set<int> ports;
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string slot, local, remote, state, queues, timer, retr, uid, timeout, inode;
      f >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
      if (state == "0A" && ours.count(inode)) ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
  }
  return ports;
}

long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

void Send(int fd, const std::string& text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// Everything the server sends until it closes the connection (or 5 s pass).
std::string ReadToClose(int fd) {
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  return all;
}

std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
  return line;
}

class NetworkServer : public ::testing::Test {
 protected:
  NetworkServer() : cwd_(install_.path()), port_(platform_.serial.AddPort("COM1")) {
    testing_support::CopyInstallation(install_.path());
    sim::UpsConfig config;
    config.loadPercent = 45;
    simulator_ = std::make_unique<testing_support::SimulatedUps>(platform_.scheduler, port_, config);
  }
  ~NetworkServer() override {
    app_.reset();
    ClearFormReferences();
    simulator_.reset();
  }

  std::string Ini(const std::string& extra = "") const {
    return "[server]\nenabled=true\nlisten=127.0.0.1\nport=" + std::to_string(port) + "\nname=ups\n" + extra +
           "[users]\nmonuser=secret\n";
  }
  // The monitor with this network settings file (none when empty), connected to the UPS.
  void StartMonitor(const std::string& ini) {
    if (!ini.empty()) testing_support::WriteFile(install_.file("pictures/Network.ini"), ini);
    app_ = std::make_unique<framework::Application>("Mainsguard");
    CreateForms(*app_);
    for (int i = 0; i < 120 && MainForm->LaUPSConnect->Caption() != "UPS Connected"; ++i) Advance(250);
    ASSERT_EQ(MainForm->LaUPSConnect->Caption(), "UPS Connected");
    Advance(12000);  // the filters settle
  }
  void Advance(std::int64_t ms) { platform_.Advance(ms); }

  // upsc's output and exit code.
  std::pair<std::string, int> Upsc(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/upsc"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess upsc(argv, "");
    const auto code = upsc.Wait(10000);
    return {upsc.Stdout() + upsc.Stderr(), code.value_or(-999)};
  }
  std::map<std::string, std::string> UpscList() {
    const auto [text, code] = Upsc({"ups@127.0.0.1:" + std::to_string(port)});
    EXPECT_EQ(code, 0) << text;
    std::map<std::string, std::string> vars;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
      if (auto colon = line.find(": "); colon != std::string::npos) vars[line.substr(0, colon)] = line.substr(colon + 2);
    return vars;
  }

  int port = FreePort();
  testing_support::MessageRecorder messages;
  testing_support::TestPlatform platform_;
  testing_support::TempDir install_;
  testing_support::ScopedCurrentDir cwd_;
  testing_support::FakeSerialLine& port_;
  std::unique_ptr<testing_support::SimulatedUps> simulator_;
  std::unique_ptr<framework::Application> app_;
};

}  // namespace

TEST_F(NetworkServer, UpscListsWhatTheWindowShowsAndSeesTheMainsFailWithinAPoll) {
  StartMonitor(Ini());
  auto vars = UpscList();
  EXPECT_EQ(vars["ups.status"], "OL");
  EXPECT_EQ(vars["battery.charge"], MainForm->Label4->Caption());
  EXPECT_EQ(vars["ups.load"], MainForm->Label5->Caption());
  EXPECT_EQ(vars["device.mfr"], MainForm->LaManufa->Caption());
  EXPECT_EQ(vars["device.model"], MainForm->LaMode->Caption());
  EXPECT_EQ(vars["ups.firmware"], MainForm->LaVersion->Caption());
  EXPECT_EQ(vars["ups.type"], MainForm->LaUPSType->Caption());
  EXPECT_EQ(vars["input.voltage.nominal"], MainForm->LaRVolt->Caption());
  EXPECT_EQ(vars["output.current.nominal"], MainForm->LaRCurr->Caption());
  EXPECT_EQ(vars["output.frequency.nominal"], MainForm->LaRFreq->Caption());
  EXPECT_EQ(vars["battery.voltage.nominal"], MainForm->LaRBattV->Caption());
  EXPECT_EQ(vars["driver.name"], "mainsguard");
  for (const char* live : {"battery.voltage", "input.voltage", "input.voltage.fault", "output.voltage",
                           "input.frequency", "ups.temperature", "ups.beeper.status"})
    EXPECT_TRUE(vars.count(live)) << live;
  EXPECT_EQ(vars["input.voltage"], NutNumber(MegaDataForm->InputVoltage));

  simulator_->ups().SetMains(false);
  while (MainForm->LaACStatus->Caption() != "Abnormal") Advance(50);
  Advance(1000);  // one poll
  EXPECT_EQ(UpscList()["ups.status"], "OB");

  EXPECT_EQ(MainForm->LaNetClients->Caption(), "Network: 0 clients");
  EXPECT_TRUE(MainForm->LaNetClients->Visible());
}

TEST_F(NetworkServer, WhileTheLinkIsLostClientsAreToldTheDataIsStale) {
  StartMonitor(Ini());
  simulator_->line().SetCablePlugged(false);
  while (MainForm->LaUPSConnect->Caption() == "UPS Connected") Advance(250);
  Advance(1000);
  const auto [text, code] = Upsc({"ups@127.0.0.1:" + std::to_string(port), "ups.status"});
  EXPECT_NE(code, 0);
  EXPECT_NE(text.find("Data stale"), std::string::npos) << text;

  simulator_->line().SetCablePlugged(true);
  while (MainForm->LaUPSConnect->Caption() != "UPS Connected") Advance(250);
  Advance(1000);
  EXPECT_EQ(UpscList()["ups.status"], "OL");
}

TEST_F(NetworkServer, NothingListensWithoutTheFileOrWhenItIsOffOrMalformed) {
  const std::set<int> before = ListeningPorts();
  for (const std::string& ini : {std::string(), "[server]\nenabled=false\nport=" + std::to_string(port) + "\n",
                                "[server]\nenabled=true\nport=" + std::to_string(port) + "\nhostsync=soon\n"}) {
    StartMonitor(ini);
    EXPECT_EQ(ListeningPorts(), before) << ini;
    EXPECT_FALSE(MainForm->LaNetClients->Visible());
    // The monitor goes on watching its UPS all the same.
    EXPECT_EQ(MainForm->LaUPSConnect->Caption(), "UPS Connected");
    app_.reset();
    ClearFormReferences();
    fs::current_path(install_.path());  // the monitor moved into pictures/
  }
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], install_.file("pictures/Network.ini") +
                                      " line 4: hostsync must be a whole number of seconds from 0 to 3600; the "
                                      "network server is off");

  // And the socket is really there once the file says so.
  StartMonitor(Ini());
  EXPECT_TRUE(ListeningPorts().count(port));
}

TEST_F(NetworkServer, APortAlreadyTakenIsReportedAndTheMonitorGoesOn) {
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  StartMonitor(Ini());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], "The network UPS server could not start: listening on 127.0.0.1 port " +
                                      std::to_string(port) + ": Address already in use");
  EXPECT_FALSE(MainForm->LaNetClients->Visible());
  EXPECT_FALSE(MainForm->NetServer->Serving());
  ::close(other);
}

TEST_F(NetworkServer, BadClientsAreRefusedOrClosedAndTheMonitorGoesOn) {
  StartMonitor(Ini("idletimeout=5\n"));
  const long rssBefore = RssKb();
  const std::size_t pollsBefore = simulator_->requests().size();

  // A line of a megabyte: refused, the client closed.
  const int flood = Connect(port);
  std::thread writer([flood] { Send(flood, std::string(1 << 20, 'A') + "\n"); });
  EXPECT_EQ(ReadToClose(flood), "ERR INVALID-ARGUMENT Line too long\n");
  writer.join();
  ::close(flood);

  // A client that leaves in the middle of a line, one that says nothing, unknown commands.
  const int leaver = Connect(port);
  Send(leaver, "GET VAR ups ups.sta");
  ::close(leaver);
  const int silent = Connect(port);
  const auto silentSince = std::chrono::steady_clock::now();
  const int talker = Connect(port);
  Send(talker, "HELLO\nGET VAR ups ups.status\n");
  EXPECT_EQ(ReadLine(talker), "ERR UNKNOWN-COMMAND");
  EXPECT_EQ(ReadLine(talker), "VAR ups ups.status \"OL\"");

  // A hundred at once: sixteen at most are served, the rest told so and closed.
  std::vector<int> crowd;
  for (int i = 0; i < 100; ++i) crowd.push_back(Connect(port));
  EXPECT_TRUE(WaitUntil([this] {
    Advance(500);
    return MainForm->LaNetClients->Caption() == "Network: 16 clients";
  }, 5000)) << MainForm->LaNetClients->Caption();
  int refused = 0;
  for (int fd : crowd) {
    timeval quick{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof quick);
    char buffer[64] = {};
    if (::recv(fd, buffer, sizeof buffer - 1, 0) > 0 && std::string(buffer) == "ERR MAX-CLIENTS Too many clients\n")
      ++refused;
  }
  EXPECT_EQ(refused, 100 - 16 + 2);  // the silent and the talking client hold two places
  for (int fd : crowd) ::close(fd);

  // The silent client is closed after its time-out.
  timeval wait{8, 0};
  ::setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  EXPECT_EQ(ReadToClose(silent), "");
  const auto silentFor = std::chrono::steady_clock::now() - silentSince;
  EXPECT_GE(silentFor, std::chrono::milliseconds(4900));
  EXPECT_LT(silentFor, std::chrono::seconds(7));
  ::close(silent);
  ::close(talker);

  // Meanwhile the monitor polled the UPS as always, and kept its memory.
  Advance(10000);
  const std::size_t polls = simulator_->requests().size() - pollsBefore;
  EXPECT_GE(polls, 10u);
  EXPECT_LE(polls, 12u);
  EXPECT_TRUE(WaitUntil([this] {
    Advance(500);
    return MainForm->LaNetClients->Caption() == "Network: 0 clients";
  }, 5000));
  EXPECT_EQ(UpscList()["ups.status"], "OL");
  EXPECT_LT(RssKb() - rssBefore, 4096);
}

// A real upsmon, a secondary of this monitor, whose shutdown and notify
// commands only write to files in the test's folder.
TEST_F(NetworkServer, AFollowersUpsmonShutsDownOnTheForcedShutdownAndTheMonitorGoesOnWhenItLeft) {
  StartMonitor(Ini("hostsync=20\n"));
  testing_support::TempDir nut;
  const std::string notify = nut.file("notify.sh"), log = nut.file("events.log");
  testing_support::WriteFile(notify, "#!/bin/sh\necho \"$NOTIFYTYPE\" >> " + log + "\n");
  fs::permissions(notify, fs::perms::owner_all);
  testing_support::WriteFile(log, "");
  testing_support::WriteFile(
      nut.file("upsmon.conf"),
      "MONITOR ups@127.0.0.1:" + std::to_string(port) + " 1 monuser secret secondary\n"
      "MINSUPPLIES 1\n"
      "SHUTDOWNCMD \"/bin/sh -c 'echo SHUTDOWNCMD >> " + log + "'\"\n"
      "NOTIFYCMD " + notify + "\n"
      "NOTIFYFLAG ONLINE EXEC\nNOTIFYFLAG ONBATT EXEC\nNOTIFYFLAG FSD EXEC\nNOTIFYFLAG SHUTDOWN EXEC\n"
      "POLLFREQ 1\nPOLLFREQALERT 1\nHOSTSYNC 15\nDEADTIME 15\nFINALDELAY 0\n"
      "POWERDOWNFLAG " + nut.file("killpower") + "\n");
  fs::permissions(nut.file("upsmon.conf"), fs::perms::owner_read | fs::perms::owner_write);
  // Debian wraps the program in a script that runs it only when the system is set up for it.
  // One process (-p), so stopping it by its id stops all of it.
  ChildProcess upsmon({"/lib/nut/upsmon", "-F", "-p"}, nut.path(),
                      {{"NUT_CONFPATH", nut.path()}, {"NUT_STATEPATH", nut.path()}, {"NUT_ALTPIDPATH", nut.path()}});
  auto events = [&] { return testing_support::ReadFile(log); };
  // Virtual time keeps pace with the real time upsmon lives in (WaitUntil looks every 20 ms).
  auto tick = [this] { Advance(20); };

  ASSERT_TRUE(WaitUntil([&] { tick(); return MainForm->NetServer->State->NumLogins() == 1; }, 15000))
      << upsmon.Stdout() << upsmon.Stderr();
  simulator_->ups().SetMains(false);
  ASSERT_TRUE(WaitUntil([&] { tick(); return events().find("ONBATT") != std::string::npos; }, 15000)) << events();

  // The countdown (two minutes in the delivered settings) runs out and the shutdown sequence begins.
  for (int i = 0; i < 300 && !MainForm->NetServer->Forced; ++i) Advance(500);
  ASSERT_TRUE(MainForm->NetServer->Forced);
  EXPECT_EQ(MainForm->LaBTimeMin->Caption() + MainForm->LaBTimeSec->Caption(), "0000");
  EXPECT_EQ(MainForm->LaNetClients->Caption(), "Waiting for 1 computer to shut down: 20 s");
  EXPECT_FALSE(MainForm->TiCloseApps->Enabled());
  ASSERT_TRUE(WaitUntil([&] { tick(); return events().find("SHUTDOWNCMD") != std::string::npos; }, 20000))
      << events() << upsmon.Stderr();
  // upsmon runs its notify command beside the shutdown command, so its note may come a moment later.
  EXPECT_TRUE(WaitUntil([&] { return events().find("FSD") != std::string::npos; }, 5000)) << events();
  // It left before its time was up, and the monitor went on to close the applications.
  ASSERT_TRUE(WaitUntil([&] { tick(); return MainForm->TiCloseApps->Enabled(); }, 10000));
  EXPECT_EQ(MainForm->NetServer->State->NumLogins(), 0);
  EXPECT_EQ(MainForm->LaNetClients->Caption(), "Network: the other computers are down");
}

TEST_F(NetworkServer, AFollowerThatStaysIsWaitedForOnlyUntilHostsyncRunsOut) {
  StartMonitor(Ini("hostsync=3\n"));
  const int follower = Connect(port);
  Send(follower, "USERNAME monuser\nPASSWORD secret\nLOGIN ups\n");
  for (const char* answer : {"OK", "OK", "OK"}) EXPECT_EQ(ReadLine(follower), answer);

  MainForm->ForceFollowersDown();
  Send(follower, "GET VAR ups ups.status\n");
  EXPECT_EQ(ReadLine(follower), "VAR ups ups.status \"OL FSD\"");
  EXPECT_EQ(MainForm->LaNetClients->Caption(), "Waiting for 1 computer to shut down: 3 s");
  Advance(1500);
  EXPECT_EQ(MainForm->LaNetClients->Caption(), "Waiting for 1 computer to shut down: 2 s");
  EXPECT_FALSE(MainForm->TiCloseApps->Enabled());
  Advance(1000);
  EXPECT_FALSE(MainForm->TiCloseApps->Enabled());
  Advance(1000);  // the wait ends on the first tick after its 3 s
  EXPECT_TRUE(MainForm->TiCloseApps->Enabled());
  EXPECT_EQ(MainForm->LaNetClients->Caption(), "Network: 1 computer did not log out in time");
  ::close(follower);
}

TEST_F(NetworkServer, WithNoFollowerTheShutdownGoesOnAtOnce) {
  StartMonitor(Ini());
  MainForm->ForceFollowersDown();
  EXPECT_TRUE(MainForm->TiCloseApps->Enabled());
  EXPECT_EQ(UpscList()["ups.status"], "OL FSD");
}
