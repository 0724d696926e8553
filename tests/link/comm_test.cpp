// The serial port component: on real pseudo-terminals where the line matters,
// on the fake driver where a test must decide exactly what the driver reports.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "monitor/link/comm.h"
#include "platform/linux/termios_serial.h"
#include "tests/link/pty_pair.h"
#include "tests/support/test_platform.h"

using namespace Comm;
using namespace platform::serial_api;
using link_test::PtyPair;
using link_test::SettleUntil;
using testing_support::FakeSerialLine;
using testing_support::TempDir;
using testing_support::TestPlatform;

namespace {

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Collects what OnRxChar reads.
struct Receiver {
  std::string bytes;
  std::vector<std::uint32_t> counts;
  void Attach(TThreadComm& comm) {
    comm.OnRxChar = [this](TThreadComm* sender, std::uint32_t count) {
      counts.push_back(count);
      std::string chunk(count, '\0');
      int n = sender->Read(chunk.data(), count);
      chunk.resize(static_cast<std::size_t>(std::max(n, 0)));
      bytes += chunk;
    };
  }
};

// ---- Real pseudo-terminals

class PtyComm : public ::testing::Test {
 protected:
  platform::Services WithTermios() {
    auto s = tp.services();
    s.serial = &driver;
    return s;
  }
  void TearDown() override {
    comm.reset();
    EXPECT_TRUE(SettleUntil(tp, [] { return TCommEventThread::LiveCount() == 0; }));
  }
  speed_t LineSpeed(const PtyPair& pty) {
    termios t{};
    ::tcgetattr(pty.Master(), &t);  // a master reports its slave's settings
    return cfgetospeed(&t);
  }
  void LinkPort(int n, const std::string& target) {
    std::filesystem::create_directories(folder.path() + "/ports");
    std::string link = folder.path() + "/ports/com" + std::to_string(n);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
  }

  TestPlatform tp;
  TempDir folder;
  platform::TermiosSerialDriver driver{folder.path()};
  platform::ScopedServices services{WithTermios()};
  std::unique_ptr<TComm> comm = std::make_unique<TComm>();
  Receiver rx;
};

TEST_F(PtyComm, BytesTravelBothWaysAndBurstCountsAreQueuedBytes) {
  PtyPair pty;
  rx.Attach(*comm);
  comm->SetDeviceName(pty.SlavePath());
  comm->Open();
  ASSERT_TRUE(comm->Enabled());

  const std::string answer = "#220.0 000 024.0 50.0\r";
  pty.Send(answer);
  ASSERT_TRUE(SettleUntil(tp, [&] { return rx.bytes.size() >= answer.size(); }));
  EXPECT_EQ(rx.bytes, answer);
  for (auto c : rx.counts) EXPECT_GT(c, 0u);

  EXPECT_EQ(comm->Write("Q1\r", 3), 3);
  EXPECT_EQ(pty.Receive(3), "Q1\r");
  EXPECT_EQ(comm->InQueCount(), 0);
}

TEST_F(PtyComm, NameThatDoesNotExistLeavesThePortClosedWithoutError) {
  comm->SetDeviceName(folder.path() + "/no-such-tty");
  EXPECT_EQ(ErrorOf([&] { comm->Open(); }), "");
  EXPECT_FALSE(comm->Enabled());
  char buffer[4];
  EXPECT_EQ(comm->Write("x", 1), -1);
  EXPECT_EQ(comm->Read(buffer, 4), -1);
  EXPECT_EQ(comm->InQueCount(), -1);
  EXPECT_EQ(comm->OutQueCount(), -1);
  EXPECT_EQ(ErrorOf([&] { comm->CheckOpen(); }), "");

  // A plain file opens but is no serial line: closed again, no error.
  testing_support::WriteFile(folder.file("plain"), "x");
  comm->SetDeviceName(folder.file("plain"));
  EXPECT_EQ(ErrorOf([&] { comm->Open(); }), "");
  EXPECT_FALSE(comm->Enabled());
}

TEST_F(PtyComm, SecondOpenRaisesAndLeavesThePortWorking) {
  PtyPair pty;
  rx.Attach(*comm);
  comm->SetDeviceName(pty.SlavePath());
  comm->Open();
  EXPECT_EQ(ErrorOf([&] { comm->Open(); }), "Port already assigned (open) (Error: -1)");
  EXPECT_EQ(ErrorOf([&] { comm->CheckOpen(); }), "Port already assigned (open) (Error: -1)");
  EXPECT_TRUE(comm->Enabled());
  pty.Send("ok\r");
  EXPECT_TRUE(SettleUntil(tp, [&] { return rx.bytes == "ok\r"; }));

  // The port is ours alone: a second component cannot take it, and other
  // programs are kept out too until it is closed.
  TComm other;
  other.SetDeviceName(pty.SlavePath());
  other.Open();
  EXPECT_FALSE(other.Enabled());
  auto exclusive = [&] {
    int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    int excl = -1;
    ::ioctl(fd, TIOCGEXCL, &excl);
    ::close(fd);
    return excl;
  };
  EXPECT_EQ(exclusive(), 1);
  comm->Close();
  EXPECT_EQ(exclusive(), 0);
  other.Open();
  EXPECT_TRUE(other.Enabled());
}

// Closing while the event thread still waits on the line must free the port
// at once: the port scan closes and reopens the same port back to back.
TEST_F(PtyComm, APortClosedUnderAWaitingThreadCanBeReopenedAtOnce) {
  PtyPair pty;
  int error = 0;
  auto port = driver.Open(pty.SlavePath(), error);
  ASSERT_TRUE(port) << error;
  ASSERT_EQ(port->SetWatchMask(platform::serial_api::EV_RXCHAR), 0);
  ASSERT_EQ(port->SetupQueues(4096, 2048), 0);
  std::thread waiter([&] {
    std::uint32_t mask = 0;
    port->WaitEvent(mask);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // inside poll()
  port->Close();
  auto again = driver.Open(pty.SlavePath(), error);
  EXPECT_TRUE(again) << "reopen failed with " << error;
  waiter.join();
}

TEST_F(PtyComm, DeviceNameSetWhileOpenIsDroppedAndTheOldOneStaysInForce) {
  PtyPair first, second;
  rx.Attach(*comm);
  comm->SetDeviceName(first.SlavePath());
  comm->Open();
  comm->SetDeviceName(second.SlavePath());
  EXPECT_EQ(comm->DeviceName(), first.SlavePath());
  comm->Close();
  EXPECT_FALSE(comm->Enabled());
  comm->Open();
  first.Send("A\r");
  EXPECT_TRUE(SettleUntil(tp, [&] { return rx.bytes == "A\r"; }));
}

TEST_F(PtyComm, BaudRateAppliesAtOpenAndAtOnceWhileOpen) {
  PtyPair pty;
  comm->SetDeviceName(pty.SlavePath());
  comm->SetBaudRate(br2400);
  comm->Open();
  EXPECT_EQ(LineSpeed(pty), B2400);
  comm->SetBaudRate(br19200);
  EXPECT_EQ(LineSpeed(pty), B19200);
  comm->Close();
  comm->SetBaudRate(br4800);  // closed: stored for the next open
  EXPECT_EQ(LineSpeed(pty), B19200);
  comm->Open();
  EXPECT_EQ(LineSpeed(pty), B4800);
}

TEST_F(PtyComm, PortNamesMapIntoThePortsFolderOrTheSystemPorts) {
  const std::string root = folder.path();
  LinkPort(1, "/dev/whatever");
  std::filesystem::create_directories(root + "/ports");
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"COM1", root + "/ports/com1"},
      {"Com1", root + "/ports/com1"},
      {"com2", "/dev/ttyS1"},
      {"COM4", "/dev/ttyS3"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"COM5", ""},
      {"", ""},
      {"COM", ""},
  };
  for (auto& c : cases) EXPECT_EQ(platform::ResolvePortName(c.name, root), c.expected) << c.name;

  PtyPair pty;
  LinkPort(1, pty.SlavePath());
  rx.Attach(*comm);
  comm->SetDeviceName("Com1");
  comm->Open();
  ASSERT_TRUE(comm->Enabled());
  pty.Send("via link\r");
  EXPECT_TRUE(SettleUntil(tp, [&] { return rx.bytes == "via link\r"; }));
}

// An adapter pulled out: the wait fails at once, every time. The component
// must neither spin on it nor give the port up for good.
TEST_F(PtyComm, PulledPortDoesNotSpinAndIsTakenAgainWhenItReturns) {
  auto first = std::make_unique<PtyPair>();
  LinkPort(1, first->SlavePath());
  rx.Attach(*comm);
  comm->SetDeviceName("COM1");
  comm->Open();
  ASSERT_TRUE(comm->Enabled());

  // The adapter is pulled: its device goes, and its name leads nowhere (the
  // number of a closed pseudo-terminal may be handed to another program at
  // once, which is not this port coming back).
  first->CloseMaster();
  LinkPort(1, folder.path() + "/no-such-device");
  ASSERT_TRUE(SettleUntil(tp, [&] { return comm->PortGone(); }));
  const long before = TCommEventThread::WaitRounds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long rounds = TCommEventThread::WaitRounds() - before;
  EXPECT_GE(rounds, 1) << "the gone port is not tried again";
  EXPECT_LE(rounds, 20) << "the event thread spins on a gone port";
  EXPECT_TRUE(comm->Enabled());
  EXPECT_EQ(comm->Write("x", 1), 0);

  PtyPair second;
  LinkPort(1, second.SlavePath());
  ASSERT_TRUE(SettleUntil(
      tp, [&] { return !comm->PortGone(); }, 5000));
  second.Send("back\r");
  EXPECT_TRUE(SettleUntil(tp, [&] { return rx.bytes == "back\r"; }));
  EXPECT_EQ(comm->Write("I\r", 2), 2);
  EXPECT_EQ(second.Receive(2), "I\r");
}

// ---- Fake driver: exact control of what the driver reports

class FakeComm : public ::testing::Test {
 protected:
  void SetUp() override { comm->SetDeviceName("COM1"); }
  void TearDown() override {
    comm.reset();
    tp.scheduler.Settle();
    EXPECT_TRUE(SettleUntil(tp, [] { return TCommEventThread::LiveCount() == 0; }));
  }
  void RecordAll() {
    auto note = [this](const char* what) { return [this, what](TThreadComm*) { calls.push_back(what); }; };
    comm->OnBreak = note("Break");
    comm->OnCts = note("Cts");
    comm->OnDsr = note("Dsr");
    comm->OnError = [this](TThreadComm*, int index) { calls.push_back("Error " + std::to_string(index)); };
    comm->OnRing = note("Ring");
    comm->OnRlsd = note("Rlsd");
    comm->OnRxChar = [this](TThreadComm*, std::uint32_t count) { calls.push_back("RxChar " + std::to_string(count)); };
    comm->OnRxFlag = note("RxFlag");
    comm->OnTxEmpty = note("TxEmpty");
    comm->OnComStatEvent = [this](TThreadComm*, std::uint32_t status, TComStat stat) {
      calls.push_back("ComStat " + std::to_string(status) + " " + std::to_string(stat.cbInQue));
    };
  }

  TestPlatform tp;
  FakeSerialLine& line = tp.serial.AddPort("COM1");
  std::unique_ptr<TComm> comm = std::make_unique<TComm>();
  std::vector<std::string> calls;
};

TEST_F(FakeComm, HandlersRunInTheFixedOrderWithComStatLast) {
  RecordAll();
  comm->Open();
  EXPECT_EQ(line.WatchMask(), EV_ALL);
  line.AddLineErrors(CE_FRAME | CE_OVERRUN);
  line.Inject("abc", EV_ALL);
  tp.scheduler.Settle();
  EXPECT_EQ(calls, (std::vector<std::string>{"Break", "Cts", "Dsr", "Error 10", "Ring", "Rlsd", "RxChar 3", "RxFlag",
                                             "TxEmpty", "ComStat 511 3"}));
}

TEST_F(FakeComm, OnlyMonitoredEventsArriveAndAnEmptyQueueRaisesNoRxChar) {
  RecordAll();
  comm->SetMonitorEvents({evRxChar});
  comm->Open();
  EXPECT_EQ(line.WatchMask(), EV_RXCHAR);
  line.InjectEvent(EV_BREAK | EV_CTS | EV_RING);
  tp.scheduler.Settle();
  EXPECT_TRUE(calls.empty());

  // A receive event whose bytes are already gone.
  line.InjectEvent(EV_RXCHAR);
  tp.scheduler.Settle();
  EXPECT_EQ(calls, (std::vector<std::string>{"ComStat 1 0"}));
}

TEST_F(FakeComm, NothingRunsAfterCloseEvenWithANotificationPending) {
  RecordAll();
  comm->Open();
  line.Inject("abc");
  // The event thread has taken the event and is handing it over; nothing runs it yet.
  for (int i = 0; i < 2000 && !line.InFlight(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(line.InFlight());
  comm->Close();
  EXPECT_FALSE(line.IsOpen());
  tp.scheduler.Settle();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(SettleUntil(tp, [] { return TCommEventThread::LiveCount() == 0; }));
}

TEST_F(FakeComm, AHandlerThatClosesThePortEndsTheDispatch) {
  RecordAll();
  comm->OnBreak = [this](TThreadComm* sender) {
    calls.push_back("Break");
    sender->Close();
  };
  comm->Open();
  line.Inject("abc", EV_BREAK);
  tp.scheduler.Settle();
  EXPECT_EQ(calls, (std::vector<std::string>{"Break"}));
  EXPECT_FALSE(comm->Enabled());
}

TEST_F(FakeComm, LineSettingsAtOpenAndChangesWhileOpen) {
  comm->SetBaudRate(br2400);
  comm->Open();
  auto s = line.Settings();
  EXPECT_EQ(s.baudRate, 2400u);
  EXPECT_EQ(s.byteSize, 8);
  EXPECT_EQ(s.parity, NOPARITY);
  EXPECT_EQ(s.stopBits, ONESTOPBIT);
  EXPECT_EQ(s.xonChar, 17);
  EXPECT_EQ(s.xoffChar, 19);
  EXPECT_EQ(s.xonLim, 1024);
  EXPECT_EQ(s.xoffLim, 1024);
  EXPECT_EQ(line.Timeouts(), (platform::SerialTimeouts{0xFFFFFFFFu, 0, 1000, 8, 0}));

  const int applied = line.SetStateCalls();
  comm->SetBaudRate(br2400);
  comm->SetParity(paNone);
  comm->EventChars().SetXOnChar(17);
  EXPECT_EQ(line.SetStateCalls(), applied) << "an unchanged value is applied again";

  comm->SetBaudRate(br9600);
  EXPECT_EQ(line.Settings().baudRate, 9600u);
  EXPECT_EQ(line.Timeouts().writeTotalMultiplier, 8u) << "time-outs are computed at open only";
  comm->SetParity(paOdd);
  EXPECT_EQ(line.Settings().parity, ODDPARITY);
  comm->SetParity(paEven);
  EXPECT_EQ(line.Settings().parity, EVENPARITY);
  comm->SetOptions({coNullStrip, coParityCheck});
  EXPECT_TRUE(line.Settings().fNull);
  EXPECT_TRUE(line.Settings().fParity);
  comm->EventChars().SetEvtChar('\r');
  EXPECT_EQ(line.Settings().evtChar, '\r');
  comm->SetFlowControl(fcSoftware);
  EXPECT_TRUE(line.Settings().fOutX);
  EXPECT_TRUE(line.Settings().fInX);

  // Closed-only settings are dropped while open.
  comm->SetReadBufSize(100);
  comm->SetMonitorEvents({evRxChar});
  EXPECT_EQ(comm->ReadBufSize(), 4096);
  EXPECT_EQ(comm->MonitorEvents(),
            (TCommEventTypes{evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty}));
}

TEST_F(FakeComm, FailuresInsideOpenRaiseTheirMessagesAndLeaveAConsistentState) {
  struct Case {
    const char* name;
    void (FakeSerialLine::*fail)(int);
    int code;
    std::string message;
    bool staysOpen;
  } cases[] = {
      {"queues", &FakeSerialLine::FailSetupQueues, 22, "Error initializing Read/Write Buffers (Error: 22)", true},
      {"settings", &FakeSerialLine::FailSetState, 22, "Error updating DataControlBlock (Error: 22)", false},
      {"timeouts", &FakeSerialLine::FailSetTimeouts, 5, "Error updating CommTimeouts (Error: 5)", false},
  };
  Receiver rx;
  rx.Attach(*comm);
  for (auto& c : cases) {
    (line.*c.fail)(c.code);
    EXPECT_EQ(ErrorOf([&] { comm->Open(); }), c.message) << c.name;
    EXPECT_EQ(comm->Enabled(), c.staysOpen) << c.name;
    EXPECT_EQ(line.IsOpen(), c.staysOpen) << c.name;
    if (c.staysOpen) {
      rx.bytes.clear();
      line.Inject("running");
      tp.scheduler.Settle();
      EXPECT_EQ(rx.bytes, "running") << c.name;
    }
    comm->Close();
    (line.*c.fail)(0);
    // Whatever failed, the next open is clean.
    EXPECT_EQ(ErrorOf([&] { comm->Open(); }), "") << c.name;
    EXPECT_TRUE(comm->Enabled()) << c.name;
    comm->Close();
  }
}

TEST_F(FakeComm, EscapeFunctionsAndTheirErrors) {
  using Setter = void (TThreadComm::*)(bool);
  for (Setter setter :
       {&TThreadComm::SetDTRState, &TThreadComm::SetRTSState, &TThreadComm::SetBREAKState, &TThreadComm::SetXONState})
    EXPECT_EQ(ErrorOf([&] { (comm.get()->*setter)(true); }), "Port not open (Error: -1)");

  comm->Open();
  comm->SetDTRState(true);
  comm->SetDTRState(false);
  comm->SetRTSState(true);
  comm->SetRTSState(false);
  comm->SetXONState(true);
  comm->SetXONState(false);
  comm->SetBREAKState(true);
  comm->SetBREAKState(false);
  EXPECT_EQ(line.Escapes(),
            (std::vector<std::uint32_t>{SETDTR, CLRDTR, SETRTS, CLRRTS, SETXON, SETXOFF, SETBREAK, CLRBREAK}));
  EXPECT_EQ(line.Purges(), (std::vector<std::uint32_t>{0x0F, 0x0F}));

  line.FailEscape(25);
  EXPECT_EQ(ErrorOf([&] { comm->SetDTRState(true); }), "EscapeCommFunction failure (Error: 25)");
}

TEST_F(FakeComm, ModemAndHoldStates) {
  EXPECT_FALSE(comm->GetModemState(1));
  EXPECT_FALSE(comm->GetComState(1));
  comm->Open();
  line.SetModemStatus(MS_CTS_ON | MS_RLSD_ON);
  EXPECT_TRUE(comm->GetModemState(1));
  EXPECT_FALSE(comm->GetModemState(2));
  EXPECT_FALSE(comm->GetModemState(3));
  EXPECT_TRUE(comm->GetModemState(4));
  EXPECT_FALSE(comm->GetModemState(9));
  platform::SerialStatus holds;
  holds.fCtsHold = true;
  holds.fXoffSent = true;
  line.SetHolds(holds);
  EXPECT_TRUE(comm->GetComState(1));
  EXPECT_TRUE(comm->GetComState(7)) << "any other selector answers the CTS hold";
  EXPECT_FALSE(comm->GetComState(2));
  EXPECT_FALSE(comm->GetComState(4));
  EXPECT_TRUE(comm->GetComState(5));
}

}  // namespace
