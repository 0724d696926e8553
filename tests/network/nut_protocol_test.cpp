// The protocol engine, the variables and the settings file, without sockets.
#include <gtest/gtest.h>

#include <memory>

#include "monitor/network/nut_protocol.h"
#include "monitor/network/nut_variables.h"
#include "monitor/settings/network_settings.h"
#include "platform/linux/linux_platform.h"
#include "tests/support/test_platform.h"

namespace {

// TwoVariables publishes a device.mfr value that holds a double quote and a backslash, so the
// tests can check escaping: Say "hi" \o/ must come back inside the quotes as Say \"hi\" \\o/.
NutSnapshot TwoVariables() {
  NutSnapshot s;
  s.stale = false;
  s.variables = {{"device.mfr", "Say \"hi\" \\o/"}, {"ups.status", "OL"}};
  return s;
}

// Exchange pairs one request line, given without its newline, with the exact text the session must
// return, newline included; an empty answer means the request gets no reply at all.
struct Exchange {
  const char* request;
  const char* answer;
};

// Converse sends every request to the same session in turn, so what earlier lines set up
// (username, password, login) holds for later ones; close starts false for each line and is not
// checked, and the request is printed on a mismatch to show which step failed.
void Converse(NutSession& session, const std::vector<Exchange>& exchanges) {
  for (const auto& e : exchanges) {
    bool close = false;
    EXPECT_EQ(session.Line(e.request, close), e.answer) << e.request;
  }
}

}  // namespace

// The state holds the UPS name, its description and a user table, empty here; the session answers
// from whatever was last published to that state, so Publish comes before any request.
TEST(NutProtocol, ReadOnlyRequestsAndTheirErrors) {
  NutState state({"ups", "Office UPS", {}});
  state.Publish(TwoVariables());
  NutSession session(state, "127.0.0.1");
  Converse(session, {
                        {"NETVER", "1.3\n"},
                        {"LIST UPS", "BEGIN LIST UPS\nUPS ups \"Office UPS\"\nEND LIST UPS\n"},
                        {"GET UPSDESC ups", "UPSDESC ups \"Office UPS\"\n"},
                        {"GET VAR ups ups.status", "VAR ups ups.status \"OL\"\n"},
                        {"get var UPS ups.status", "VAR ups ups.status \"OL\"\n"},
                        {"GET VAR \"ups\" device.mfr", "VAR ups device.mfr \"Say \\\"hi\\\" \\\\o/\"\n"},
                        {"LIST VAR ups",
                         "BEGIN LIST VAR ups\nVAR ups device.mfr \"Say \\\"hi\\\" \\\\o/\"\n"
                         "VAR ups ups.status \"OL\"\nEND LIST VAR ups\n"},
                        {"LIST RW ups", "BEGIN LIST RW ups\nEND LIST RW ups\n"},
                        {"LIST CMD ups", "BEGIN LIST CMD ups\nEND LIST CMD ups\n"},
                        {"LIST ENUM ups ups.status", "BEGIN LIST ENUM ups ups.status\nEND LIST ENUM ups ups.status\n"},
                        {"GET TYPE ups ups.status", "TYPE ups ups.status STRING:2\n"},
                        {"GET DESC ups ups.status", "DESC ups ups.status \"UPS status\"\n"},
                        {"GET DESC ups no.such", "DESC ups no.such \"Unavailable\"\n"},
                        {"GET NUMLOGINS ups", "NUMLOGINS ups 0\n"},
                        {"GET VAR ups battery.charge", "ERR VAR-NOT-SUPPORTED\n"},
                        {"GET VAR other ups.status", "ERR UNKNOWN-UPS\n"},
                        {"LIST VAR other", "ERR UNKNOWN-UPS\n"},
                        {"GET VAR ups", "ERR INVALID-ARGUMENT\n"},
                        {"GET FOO ups", "ERR INVALID-ARGUMENT\n"},
                        {"LIST", "ERR INVALID-ARGUMENT\n"},
                        {"GET VAR ups \"ups.status", "ERR INVALID-ARGUMENT\n"},
                        {"GET VAR ups ups.status\\", "ERR INVALID-ARGUMENT\n"},
                        {"FROB", "ERR UNKNOWN-COMMAND\n"},
                        {"", ""},
                        {"STARTTLS", "ERR FEATURE-NOT-CONFIGURED\n"},
                        // Nothing can be changed from the network.
                        {"SET VAR ups ups.status \"OB\"", "ERR READONLY\n"},
                        {"SET VAR ups no.such 1", "ERR VAR-NOT-SUPPORTED\n"},
                        {"INSTCMD ups shutdown.return", "ERR CMD-NOT-SUPPORTED\n"},
                        {"FSD ups", "ERR ACCESS-DENIED\n"},
                        {"PRIMARY ups", "ERR ACCESS-DENIED\n"},
                        {"MASTER ups", "ERR ACCESS-DENIED\n"},
                    });
  // VER is matched only on a substring because the rest of its answer is not fixed here; LOGOUT is
  // the one request in this test that is checked to set close.
  bool close = false;
  EXPECT_NE(session.Line("VER", close).find("Network UPS Tools protocol 1.3"), std::string::npos);
  EXPECT_EQ(session.Line("LOGOUT", close), "OK Goodbye\n");
  EXPECT_TRUE(close);
}

// With a stale snapshot only the variable reads are refused, while NUMLOGINS and LIST UPS still
// answer, because they come from the state and not from the snapshot's variables.
TEST(NutProtocol, StaleDataIsRefusedNotServed) {
  NutState state({"ups", "d", {}});
  NutSnapshot stale = TwoVariables();
  stale.stale = true;
  state.Publish(stale);
  NutSession session(state, "127.0.0.1");
  Converse(session, {
                        {"GET VAR ups ups.status", "ERR DATA-STALE\n"},
                        {"LIST VAR ups", "ERR DATA-STALE\n"},
                        {"GET NUMLOGINS ups", "NUMLOGINS ups 0\n"},
                        {"LIST UPS", "BEGIN LIST UPS\nUPS ups \"d\"\nEND LIST UPS\n"},
                    });
}

// A login needs USERNAME, then PASSWORD, then LOGIN; each of the first two can be set once per
// session, and LIST CLIENT reports the address the session was created with.
TEST(NutProtocol, LoginNeedsAKnownUserAndItsPasswordAndCountsUntilTheClientLeaves) {
  NutState state({"ups", "d", {{"monuser", "secret"}}});
  auto first = std::make_unique<NutSession>(state, "10.0.0.7");
  Converse(*first, {
                       {"LOGIN ups", "ERR USERNAME-REQUIRED\n"},
                       {"USERNAME monuser", "OK\n"},
                       {"USERNAME other", "ERR ALREADY-SET-USERNAME\n"},
                       {"LOGIN ups", "ERR PASSWORD-REQUIRED\n"},
                       {"PASSWORD secret", "OK\n"},
                       {"PASSWORD again", "ERR ALREADY-SET-PASSWORD\n"},
                       {"LOGIN other", "ERR UNKNOWN-UPS\n"},
                       {"LOGIN ups", "OK\n"},
                       {"LOGIN ups", "ERR ALREADY-LOGGED-IN\n"},
                       {"GET NUMLOGINS ups", "NUMLOGINS ups 1\n"},
                       {"LIST CLIENT ups", "BEGIN LIST CLIENT ups\nCLIENT ups 10.0.0.7\nEND LIST CLIENT ups\n"},
                   });
  // Wrong password, unknown user, a password that is only the start of the right one.
  for (auto [user, password] : {std::pair{"monuser", "wrong"}, {"nobody", "secret"}, {"monuser", "secre"}}) {
    // A fresh session at another address for each attempt, so no username or password carries
    // over; "secre" checks that only the whole password is accepted, not one of its prefixes.
    NutSession other(state, "10.0.0.8");
    bool close = false;
    other.Line(std::string("USERNAME ") + user, close);
    other.Line(std::string("PASSWORD ") + password, close);
    EXPECT_EQ(other.Line("LOGIN ups", close), "ERR ACCESS-DENIED\n") << user << " " << password;
  }
  // The three refused logins leave the count at the first session's one.
  EXPECT_EQ(state.NumLogins(), 1);
  // Destroying the session gives its login back, so the count follows the session's lifetime even
  // when no LOGOUT is sent.
  first.reset();  // the connection dropped without LOGOUT
  EXPECT_EQ(state.NumLogins(), 0);
}

// fail, low, boostBuck, test and shutdown are the UPS's flags, input is compared against the rated
// 230 V and forced adds FSD; for example boostBuck with 200 V gives BOOST, with 250 V TRIM, and
// with exactly 230 V neither.
TEST(NutVariables, StatusFollowsTheFlagsAndTheWindowsBoostRule) {
  struct Case {
    int fail, low, boostBuck, test, shutdown;
    double input;
    bool forced;
    const char* status;
  } cases[] = {
      {0, 0, 0, 0, 0, 230, false, "OL"},      {1, 0, 0, 0, 0, 0, false, "OB"},
      {1, 1, 0, 0, 0, 0, false, "OB LB"},     {0, 0, 1, 0, 0, 200, false, "OL BOOST"},
      {0, 0, 1, 0, 0, 250, false, "OL TRIM"}, {0, 0, 1, 0, 0, 230, false, "OL"},
      {0, 0, 0, 1, 0, 230, false, "OL CAL"},  {1, 1, 0, 0, 1, 0, true, "OB LB OFF FSD"},
  };
  // A new TBaseDataForm for each case, so no flag from one case leaks into the next.
  for (const auto& c : cases) {
    TBaseDataForm ups;
    ups.RatedVoltage = 230;
    ups.InputVoltage = c.input;
    ups.UtilityFail = c.fail;
    ups.BatteryLow = c.low;
    ups.BoostBuckActive = c.boostBuck;
    ups.TestInProgress = c.test;
    ups.ShutdownActive = c.shutdown;
    EXPECT_EQ(NutStatusOf(ups, c.forced), c.status) << c.status;
  }
}

TEST(NutVariables, OnlyRealValuesAndStaleWithoutTheLink) {
  TBaseDataForm ups;
  EXPECT_TRUE(NutVariablesOf(ups, {}).stale) << "never connected";
  ups.UpsConnected = 1;
  EXPECT_TRUE(NutVariablesOf(ups, {}).stale) << "no status answer parsed yet";
  ups.UpsTypeText = "Standby";
  ups.StandbyType = 1;
  ups.InputVoltage = 229.5;
  ups.BatteryVoltage = 13.6;
  ups.LoadPercent = 30;
  // names joins each name=value with a trailing space; the expected strings list the variables in
  // name order.
  auto names = [](const NutSnapshot& s) {
    std::string all;
    for (const auto& [n, v] : s.variables) all += n + "=" + v + " ";
    return all;
  };
  // Identity and ratings are left out until the UPS has told them, the charge until the window shows one.
  EXPECT_EQ(names(NutVariablesOf(ups, {})),
            "battery.voltage=13.6 driver.name=mainsguard input.frequency=0 input.voltage=229.5 "
            "input.voltage.fault=0 output.voltage=0 ups.beeper.status=disabled ups.load=30 ups.status=OL "
            "ups.temperature=0 ups.type=Standby ");
  // Setting Manufacturer and RatedBatteryVoltage and passing a charge adds device.mfr,
  // battery.voltage.nominal and battery.charge, while device.model stays out because no model was
  // set.
  ups.Manufacturer = "Maker";
  ups.RatedBatteryVoltage = 12;
  const std::string full = names(NutVariablesOf(ups, {.charge = 72}));
  EXPECT_NE(full.find("battery.charge=72 "), std::string::npos);
  EXPECT_NE(full.find("battery.voltage.nominal=12 "), std::string::npos);
  EXPECT_NE(full.find("device.mfr=Maker "), std::string::npos);
  EXPECT_EQ(full.find("device.model"), std::string::npos);

  // A reading the unit does not have ("--.-") is left out, not served as 0.
  ups.Temperature = kNotAvailable;
  // kNotAvailable drops a variable from the list instead of serving it as 0, and this affects only
  // the readings set to it.
  ups.LoadPercent = kNotAvailable;
  const std::string partial = names(NutVariablesOf(ups, {}));
  EXPECT_EQ(partial.find("ups.temperature"), std::string::npos);
  EXPECT_EQ(partial.find("ups.load"), std::string::npos);
  EXPECT_NE(partial.find("input.voltage=229.5 "), std::string::npos);

  // Losing the link makes the snapshot stale again, even though every reading set above is still
  // in the form.
  ups.UpsConnected = 0;
  EXPECT_TRUE(NutVariablesOf(ups, {}).stale);
  // At shutdown the followers still learn of it, with nothing else passed off as current.
  const NutSnapshot forced = NutVariablesOf(ups, {.charge = std::nullopt, .forcedShutdown = true});
  // A forced shutdown produces a snapshot that is not stale, so followers can still read it, and
  // its only variable is the status with FSD added.
  EXPECT_FALSE(forced.stale);
  EXPECT_EQ(names(forced), "ups.status=OL FSD ");
}

// A dot is always the decimal sign, trailing zeros are dropped (230.0 gives "230"), two decimals
// survive (2.27), -0.001 rounds to "0" rather than "-0", and 1e7 is written out in full.
TEST(NutVariables, NumbersUseADotAndNoExponent) {
  for (auto [value, text] : {std::pair{230.0, "230"},
                             {13.6, "13.6"},
                             {2.27, "2.27"},
                             {0.0, "0"},
                             {-0.001, "0"},
                             {49.95, "49.95"},
                             {1e7, "10000000"}})
    EXPECT_EQ(NutNumber(value), text) << value;
}

TEST(NetworkSettingsFile, TheIssuesExampleAndTheDefaults) {
  const auto read = ParseNetworkSettings(
      "[server]\nenabled=true\n; comma-separated addresses\nlisten=127.0.0.1, ::1\nport=3493\nname=ups\n"
      "; seconds to wait for secondaries at shutdown\nhostsync=15\n[users]\n; name=password\nmonuser=secret\n",
      "Network.ini");
  ASSERT_EQ(read.error, "");
  EXPECT_TRUE(read.settings.enabled);
  EXPECT_EQ(read.settings.listen, (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_EQ(read.settings.port, 3493);
  EXPECT_EQ(read.settings.hostsync, 15);
  EXPECT_EQ(read.settings.users.at("monuser"), "secret");

  // A missing file is not an error: it gives the defaults, with the server off and sixteen clients
  // at most.
  testing_support::TempDir dir;
  const auto missing = ReadNetworkSettings(dir.file("Network.ini"));
  EXPECT_EQ(missing.error, "");
  EXPECT_FALSE(missing.settings.enabled);
  EXPECT_EQ(missing.settings.maxclients, 16);
}

// Each error only has to start with the expected text, so messages may go on after it; the server
// must come out off even when enabled=true was read before the bad line.
TEST(NetworkSettingsFile, AMalformedFileNamesItsLineAndSwitchesTheServerOff) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"enabled=true\n", "Network.ini line 1: \"enabled\" comes before any [server] or [users] section"},
      {"[server]\nenabled=true\nport=70000\n", "Network.ini line 3: port must be a whole number from 1 to 65535"},
      {"[server]\nenabled=true\nenable=true\n", "Network.ini line 3: unknown setting \"enable\""},
      {"[server]\nenabled=maybe\n", "Network.ini line 2: enabled must be true or false"},
      {"[server]\nenabled=true\nlisten=localhost\n", "Network.ini line 3: listen: \"localhost\" is not a numeric"},
      {"[server]\nenabled=true\nname=my ups\n", "Network.ini line 3: name may hold only"},
      {"[server]\nenabled=true\nhostsync=-1\n", "Network.ini line 3: hostsync must be"},
      {"[server\nenabled=true\n", "Network.ini line 1: a section name must end with ']'"},
      {"[server]\nenabled=true\n[user]\n", "Network.ini line 3: unknown section [user]"},
      {"[server]\nenabled=true\n[users]\nmonuser=\n", "Network.ini line 4: user monuser has no password"},
      {"[server]\nenabled=true\n[users]\na=b\na=c\n", "Network.ini line 5: user a is listed twice"},
      {"[server]\nenabled=true\njunk\n", "Network.ini line 3: expected name=value"},
  };
  for (const auto& c : cases) {
    const auto read = ParseNetworkSettings(c.text, "Network.ini");
    EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << read.error;
    EXPECT_FALSE(read.settings.enabled) << c.text;
  }
  // The password is never part of a message.
  const auto bad = ParseNetworkSettings("[users]\nmonuser=top secret\n", "Network.ini");
  EXPECT_EQ(bad.error.find("top"), std::string::npos);
  EXPECT_NE(bad.error.find("line 2"), std::string::npos);
}

// The demo runs dry: its server may not be reached from other computers.
TEST(NetworkServerPlatform, ADryRunListensOnLoopbackOnly) {
  // The test's comment calls this platform a dry run, and its line servers accept only loopback
  // addresses.
  platform::LinuxPlatform dry(true);
  NutState state({});
  NutSessionFactory sessions(state);
  platform::LineServerOptions options;
  options.addresses = {"127.0.0.1", "0.0.0.0"};
  auto server = dry.services().network->MakeLineServer();
  // One address that is not loopback rejects the whole list and names the offending address, and
  // no client is being served afterwards.
  EXPECT_EQ(server->Start(options, sessions), "0.0.0.0 is not a loopback address, and only loopback is allowed here");
  EXPECT_EQ(server->Clients(), 0);
  // The same server object can be started again after a refused Start, and once it listens Port
  // reports a real port.
  options.addresses = {"127.0.0.1"};
  EXPECT_EQ(server->Start(options, sessions), "");
  EXPECT_NE(server->Port(), 0);
}
