// The transport window's serial half: how received bursts become lines, what
// is logged, and the window itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <atomic>
#include <filesystem>
#include <thread>

#include "monitor/link/trans_form.h"
#include "platform/linux/termios_serial.h"
#include "tests/link/pty_pair.h"
#include "tests/support/test_platform.h"

using link_test::PtyPair;
using link_test::SettleUntil;
using testing_support::FakeSerialLine;
using testing_support::TestPlatform;

namespace {

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    RxText.clear();
    form = std::make_unique<TTransForm>();
    form->OnLineReceived = [this](std::string line) { lines.push_back(line); };
    form->SetPortName("COM1");
    form->SetBaud(2400);
    form->OpenLink();
  }
  void TearDown() override {
    form.reset();
    tp.scheduler.Settle();
  }
  // One burst: one notification of the port.
  void Burst(FakeSerialLine& port, const std::string& bytes) {
    port.Inject(bytes);
    tp.scheduler.Settle();
  }
  const std::string& LastReceivedLog() { return form->Memo2->Lines().back(); }

  TestPlatform tp;
  FakeSerialLine& com1 = tp.serial.AddPort("COM1");
  FakeSerialLine& com2 = tp.serial.AddPort("COM2");
  std::unique_ptr<TTransForm> form;
  std::vector<std::string> lines;
};

TEST_F(Transport, WindowAndStatusRow) {
  EXPECT_EQ(form->Caption(), "TransForm");
  EXPECT_EQ(form->Width(), 511);
  EXPECT_EQ(form->Height(), 215);
  EXPECT_EQ(form->StaticText1->Caption(), "Send");
  EXPECT_EQ(form->StaticText2->Caption(), "Received");
  EXPECT_EQ(form->Label2->Caption(), "Connected device");
  EXPECT_EQ(form->Label1->Caption(), "Work Under");
  EXPECT_EQ(form->Label5->Caption(), "Linux");
  EXPECT_EQ(form->Label3->Caption(), "6");
  EXPECT_EQ(form->Label4->Caption(), "1");
  EXPECT_EQ(form->LaConnectedDevice->Caption(), "COM1");
  EXPECT_EQ(form->Comm1->BaudRate(), Comm::br2400);
  EXPECT_EQ(com1.Settings().baudRate, 2400u);
  EXPECT_EQ(com1.WatchMask(), platform::serial_api::EV_RXCHAR);
  // Moving the splitter shares the width between the logs.
  form->Splitter1->MoveTo(300);
  EXPECT_EQ(form->Memo1->Width(), 300);
  EXPECT_EQ(form->Panel3->Left(), 303);
  EXPECT_EQ(form->Memo2->Width(), 511 - 303);
}

TEST_F(Transport, OneCompleteLineIsDeliveredWholeAndLogged) {
  Burst(com1, "#220.0 000 024.0 50.0\r");
  EXPECT_EQ(lines, (std::vector<std::string>{"#220.0 000 024.0 50.0\r"}));
  EXPECT_EQ(RxText, "");
  EXPECT_EQ(LastReceivedLog(), "12:00:00>#220.0 000 024.0 50.0\r");
}

TEST_F(Transport, EveryLineOfABurstIsDeliveredAtOnceInOrder) {
  // A late answer and the next one, or an echo and its answer, in one burst:
  // both go on now, so the monitor never falls an answer behind.
  Burst(com1, "A1\rB2\rC");
  EXPECT_EQ(lines, (std::vector<std::string>{"A1\r", "B2\r"}));
  EXPECT_EQ(RxText, "C");
  EXPECT_EQ(form->Memo2->Lines().size(), 2u) << "each line logged";
  // A line in three bursts: delivered with the burst holding its carriage return.
  Burst(com1, "(2");
  Burst(com1, "30.");
  Burst(com1, "0\r");
  EXPECT_EQ(lines, (std::vector<std::string>{"A1\r", "B2\r", "C(230.0\r"}));
  EXPECT_EQ(RxText, "");
}

// A complete answer followed by a long run of noise in the same burst: the
// answer is taken out before the rest is cut down to its bound.
TEST_F(Transport, AnAnswerBeforeLongNoiseInOneBurstIsDelivered) {
  const std::string answer = "(230.0 140.0 229.0 030 50.0 13.6 25.0 00001001\r";
  Burst(com1, answer + std::string(4500, 'n'));
  EXPECT_EQ(lines, (std::vector<std::string>{answer}));
  EXPECT_EQ(RxText, std::string(kRxTextLimit, 'n'));
}

// Some units end an answer without a carriage return. Once a query waits and
// the line has been quiet for 300 ms after bytes came, they are the answer.
TEST_F(Transport, AnAnswerWithoutCarriageReturnIsTakenAfterTheLineIsQuiet) {
  form->SendQuery("F\r");
  Burst(com1, "#220.0 000 0");
  tp.Advance(200);
  Burst(com1, "24.0 50.0");  // every burst restarts the wait
  tp.Advance(299);
  EXPECT_TRUE(lines.empty());
  tp.Advance(1);
  EXPECT_EQ(lines, (std::vector<std::string>{"#220.0 000 024.0 50.0\r"}));
  EXPECT_EQ(RxText, "");
  EXPECT_EQ(LastReceivedLog(), "12:00:00>#220.0 000 024.0 50.0\r");

  // With no query waiting, bytes without an end wait as before.
  Burst(com1, "stray");
  tp.Advance(5000);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(RxText, "stray");
  // An answer that ends properly is not delivered twice.
  form->SendQuery("Q1\r");
  Burst(com1, "\r");
  tp.Advance(1000);
  EXPECT_EQ(lines, (std::vector<std::string>{"#220.0 000 024.0 50.0\r", "stray\r"}));
}

TEST_F(Transport, AZeroByteDropsTheRestOfItsBurst) {
  Burst(com1, std::string("AB\0lost\r", 8));
  EXPECT_TRUE(lines.empty());
  Burst(com1, "C\r");
  EXPECT_EQ(lines, (std::vector<std::string>{"ABC\r"}));
}

TEST_F(Transport, BytesLeftOnOnePortLeadTheFirstLineOfTheNext) {
  Burst(com1, "XY");
  form->CloseLink();
  EXPECT_EQ(form->LaConnectedDevice->Caption(), "NA");
  EXPECT_FALSE(com1.IsOpen());
  form->SetPortName("COM2");
  form->OpenLink();
  EXPECT_EQ(form->LaConnectedDevice->Caption(), "COM2");
  Burst(com2, "Z\r");
  EXPECT_EQ(lines, (std::vector<std::string>{"XYZ\r"}));
}

TEST_F(Transport, WithoutAReceiverLinesAreStillCutAndLogged) {
  form->OnLineReceived = nullptr;
  Burst(com1, "A\rB");
  EXPECT_EQ(RxText, "B");
  EXPECT_EQ(LastReceivedLog(), "12:00:00>A\r");
}

TEST_F(Transport, SetBaudTakesOnlyTheListedSpeeds) {
  struct Case {
    int bps;
    Comm::TBaudRate expected;
  } cases[] = {{19200, Comm::br2400}, {110, Comm::br2400},  {0, Comm::br2400},
               {300, Comm::br300},    {600, Comm::br600},   {1200, Comm::br1200},
               {4800, Comm::br4800},  {9600, Comm::br9600}, {115200, Comm::br115200}};
  for (auto& c : cases) {
    form->SetBaud(2400);
    form->SetBaud(c.bps);
    EXPECT_EQ(form->Comm1->BaudRate(), c.expected) << c.bps;
  }
  form->SetBaud(9600);
  EXPECT_EQ(com1.Settings().baudRate, 9600u) << "an open port changes speed at once";
}

TEST_F(Transport, SendingWritesTheTextAndLogsItEvenOnAClosedPort) {
  form->SendQuery("Q1\r");
  form->SendCommand("T\r");
  EXPECT_EQ(com1.Written(), "Q1\rT\r");
  form->CloseLink();
  form->SendQuery("I\r");
  EXPECT_EQ(com1.Written(), "Q1\rT\r");
  // The first entry is the USB half's: this machine has no HID support.
  EXPECT_EQ(form->Memo1->Lines(),
            (std::vector<std::string>{"Load Library Faild", "12:00:00>Q1\r", "12:00:00>T\r", "12:00:00>I\r"}));
  form->SetLinkKind(static_cast<LinkKind>(7));  // no such link: nothing at all
  form->SendQuery("F\r");
  EXPECT_EQ(form->Memo1->Count(), 4);
}

TEST_F(Transport, EachLogEmptiesItselfAtAHundredLines) {
  form->Memo1->Clear();
  for (int i = 0; i < 99; ++i) form->SendQuery("Q1\r");
  EXPECT_EQ(form->Memo1->Count(), 99);
  form->SendQuery("Q1\r");
  EXPECT_EQ(form->Memo1->Count(), 0);
  form->SendQuery("Q1\r");
  EXPECT_EQ(form->Memo1->Count(), 1);

  for (int i = 0; i < 99; ++i) Burst(com1, "L\r");
  EXPECT_EQ(form->Memo2->Count(), 99);
  Burst(com1, "L\r");
  EXPECT_EQ(form->Memo2->Count(), 0);
  EXPECT_EQ(lines.size(), 100u);
}

// Someone watching the window sees the newest entries, from their start,
// whether the lines came while it was hidden or while it is shown.
TEST_F(Transport, AShownLogFollowsItsNewestEntry) {
  auto view = [](framework::Memo* memo) {
    auto* text = qobject_cast<QPlainTextEdit*>(memo->Widget());
    QCoreApplication::processEvents();
    return std::pair{text->verticalScrollBar(), text->horizontalScrollBar()};
  };
  const std::string status = "(230.0 230.0 230.0 030 50.0 13.6 28.0 00001001\r";
  for (int i = 0; i < 30; ++i) Burst(com1, status);
  form->Show();
  for (int i = 0; i < 30; ++i) Burst(com1, status);
  auto [vertical, horizontal] = view(form->Memo2);
  EXPECT_GT(vertical->maximum(), 0);
  EXPECT_EQ(vertical->value(), vertical->maximum());
  EXPECT_EQ(horizontal->value(), 0) << "the time in front stays in sight";
  form->Hide();
}

TEST_F(Transport, ALineWithoutEndKeepsOnlyItsNewestBytes) {
  std::string chunk(4000, 'x');
  for (int i = 0; i < 10; ++i) {
    chunk[0] = static_cast<char>('a' + i);
    Burst(com1, chunk);
    EXPECT_LE(RxText.size(), kRxTextLimit);
  }
  Burst(com1, "END\r");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kRxTextLimit);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 4), "END\r");
  // Carriage returns alone cannot pile up lines without limit either.
  Burst(com1, std::string(4000, '\r'));
  EXPECT_LE(RxText.size(), kRxTextLimit);
}

// The whole way on a real line: a megabyte without a carriage return passes
// through in bounded memory, and the next real line still arrives.
TEST(TransportOnPty, AMegabyteWithoutCarriageReturnStaysBounded) {
  TestPlatform tp;
  testing_support::TempDir folder;
  platform::TermiosSerialDriver driver{folder.path()};
  auto services = tp.services();
  services.serial = &driver;
  platform::ScopedServices installed(services);
  PtyPair pty;
  RxText.clear();
  auto form = std::make_unique<TTransForm>();
  std::vector<std::string> lines;
  form->OnLineReceived = [&](std::string line) { lines.push_back(line); };
  form->SetPortName(pty.SlavePath());
  form->OpenLink();
  ASSERT_TRUE(form->Comm1->Enabled());

  std::atomic<bool> sent{false};
  std::thread device([&] {
    std::string block(64 * 1024, 'z');
    for (int i = 0; i < 16; ++i) pty.Send(block);
    pty.Send("(tail\r");
    sent = true;
  });
  std::size_t largest = 0;
  bool done = SettleUntil(
      tp,
      [&] {
        largest = std::max(largest, RxText.size());
        return !lines.empty();
      },
      30000);
  device.join();
  ASSERT_TRUE(done);
  EXPECT_TRUE(sent);
  EXPECT_LE(largest, kRxTextLimit);
  EXPECT_EQ(lines[0].size(), kRxTextLimit);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 6), "(tail\r");
  form.reset();
  EXPECT_TRUE(SettleUntil(tp, [] { return Comm::TCommEventThread::LiveCount() == 0; }));
}

}  // namespace
