/*
 * Checks how the window queues UPS commands. Each command call stores its text in PendingCommand,
 * and the link sees it through SendCommand exactly 1000 ms later, after which the delay timer is
 * off. A second call within that second replaces the first text without moving the write time, and
 * the write pauses polling, including during a forced rescan. Destroying the window sends the test
 * cancel at once and detaches the line receiver.
 */
#include <functional>

#include "tests/protocol/protocol_fixture.h"

using namespace protocol_test;

namespace {

using CommandTest = ProtocolTest;

// Minute counts of 0 and 100 leave an empty text, and the rows still expect one write of it.
// Shutdown times below 1 keep one truncated tenth digit (0.25 gives S.2, -0.02 gives S.0), times
// from 1 to below 10 become two truncated digits (9.99 gives S09), and larger times are written
// whole, beyond 32 bits.
TEST_F(CommandTest, EachCommandIsWrittenOneSecondLaterWithItsText) {
  Start();
  struct Row {
    const char* what;
    std::function<void(TMegaDataForm&)> send;
    std::string text;
  } rows[] = {
      {"ten seconds", [](auto& f) { f.TestTenSeconds(); }, "T\r"},
      {"5 minutes", [](auto& f) { f.TestMinutes(5); }, "T05\r"},
      {"10 minutes", [](auto& f) { f.TestMinutes(10); }, "T10\r"},
      {"99 minutes", [](auto& f) { f.TestMinutes(99); }, "T99\r"},
      {"0 minutes", [](auto& f) { f.TestMinutes(0); }, ""},
      {"100 minutes", [](auto& f) { f.TestMinutes(100); }, ""},
      {"until low", [](auto& f) { f.TestUntilLow(); }, "TL\r"},
      {"cancel", [](auto& f) { f.CancelTest(); }, "CT\r"},
      {"beeper", [](auto& f) { f.ToggleBeeper(); }, "Q\r"},
      {"shutdown 0.2", [](auto& f) { f.ShutdownUps(0.2); }, "S.2\r"},
      {"shutdown 0.25", [](auto& f) { f.ShutdownUps(0.25); }, "S.2\r"},
      {"shutdown 0.9", [](auto& f) { f.ShutdownUps(0.9); }, "S.9\r"},
      {"shutdown 1", [](auto& f) { f.ShutdownUps(1); }, "S01\r"},
      {"shutdown 9", [](auto& f) { f.ShutdownUps(9); }, "S09\r"},
      {"shutdown 9.99", [](auto& f) { f.ShutdownUps(9.99); }, "S09\r"},
      {"shutdown 10", [](auto& f) { f.ShutdownUps(10); }, "S10\r"},
      {"shutdown 12.7", [](auto& f) { f.ShutdownUps(12.7); }, "S12\r"},
      {"shutdown far beyond 32 bits", [](auto& f) { f.ShutdownUps(1e10); }, "S10000000000\r"},
      {"shutdown just below 0", [](auto& f) { f.ShutdownUps(-0.02); }, "S.0\r"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto written = link.Commands().size();
    const auto queuedAt = Now();
    row.send(*form);
    EXPECT_EQ(form->PendingCommand, row.text);
    // At 999 ms nothing new has been written; the write is due at exactly 1000 ms.
    AdvanceTo(queuedAt + 999);
    EXPECT_EQ(link.Commands().size(), written);
    AdvanceTo(queuedAt + 1000);
    const auto commands = link.CallsOf("SendCommand ");
    ASSERT_EQ(commands.size(), written + 1);
    EXPECT_EQ(commands.back().what, "SendCommand " + row.text);
    EXPECT_FALSE(form->TiDelayWrite->Enabled());
    // Moves half a second past the write so that each row starts with nothing pending.
    AdvanceTo(queuedAt + 1500);
  }
}

TEST_F(CommandTest, TwoCommandsWithinASecondWriteOnlyTheSecondAtTheFirstsTime) {
  UpsOn("COM1");
  Start();
  AdvanceTo(9200);  // polling: polls at 6, 7, 8 and 9 s
  form->TestTenSeconds();
  AdvanceTo(9900);
  // Queued 700 ms after the first command, the beeper text replaces it but is still written at
  // 10200, one second after the first call.
  form->ToggleBeeper();
  AdvanceTo(15000);
  const auto commands = link.CallsOf("SendCommand ");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].what, "SendCommand Q\r");
  EXPECT_EQ(commands[0].atMs, 10200);
  // The poll due at 10 s is skipped; polling resumes one tick after the write
  // where it stopped, and the UPS stays connected.
  std::vector<std::int64_t> pollTimes;
  // Only the last five query times are compared; 10000 is missing because the pending write
  // stopped the poll timer, and 11200 is one second after the write.
  for (const auto& call : link.CallsOf("SendQuery ")) pollTimes.push_back(call.atMs);
  EXPECT_EQ(std::vector<std::int64_t>(pollTimes.end() - 5, pollTimes.end()),
            (std::vector<std::int64_t>{9000, 11200, 12200, 13200, 14200}));
  EXPECT_EQ(form->UpsConnected, 1);
}

// After a forced rescan the write turns the poll timer on beside the scan;
// its first tick finds MissedPolls at 3, declares the link lost again, sends
// one identity request and switches itself off.
TEST_F(CommandTest, ACommandDuringARescanEndsWithOnePollAndTheTimerOff) {
  Start();  // nothing attached
  AdvanceTo(500);
  form->RestartScan();
  form->CancelTest();
  AdvanceTo(1500);
  EXPECT_EQ(link.Commands(), std::vector<std::string>{"CT\r"});
  EXPECT_TRUE(form->TiQueryCom->Enabled());
  EXPECT_TRUE(form->TiPortScan->Enabled());
  AdvanceTo(2500);
  const auto queries = link.CallsOf("SendQuery ");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].what, "SendQuery I\r");
  EXPECT_EQ(queries[0].atMs, 2500);
  EXPECT_FALSE(form->TiQueryCom->Enabled());
  EXPECT_EQ(form->UpsConnected, 0);
  AdvanceTo(12000);
  const auto later = link.CallsOf("SendQuery ");
  ASSERT_GT(later.size(), 1u);
  // Later queries all fall on whole seconds, which here means they come from the scan and not from
  // the poll timer.
  for (std::size_t i = 1; i < later.size(); ++i) EXPECT_EQ(later[i].atMs % 1000, 0) << "only scan probes follow";
}

TEST_F(CommandTest, DestroyingTheWindowCancelsATestAndStopsTheLines) {
  UpsOn("COM1");
  Start();
  AdvanceTo(9500);
  form->TestUntilLow();
  AdvanceTo(9700);
  form.reset();
  // A test running when the window is destroyed is cancelled straight away, and the cancel is the
  // last call on the link.
  EXPECT_EQ(link.calls.back().what, "SendCommand CT\r") << "at once, not queued";
  EXPECT_EQ(link.calls.back().atMs, 9700);
  // The receiver is cleared, so an answer arriving after destruction cannot reach the freed
  // window.
  EXPECT_FALSE(link.OnLineReceived);
  AdvanceTo(20000);  // an answer still on its way finds no receiver
  EXPECT_EQ(link.Commands(), std::vector<std::string>{"CT\r"});
}

}  // namespace
