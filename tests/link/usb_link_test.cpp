// The transport window's USB half over hidraw, on a device tree laid out in a
// temporary folder whose device nodes are pseudo-terminals: the test plays
// the UPS on the master side, reading 9-byte output reports and writing
// 64-byte input reports.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "monitor/link/trans_form.h"
#include "tests/link/pty_pair.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;
using link_test::PtyPair;
using testing_support::TempDir;
using testing_support::TestPlatform;
using testing_support::WriteFile;

namespace {

// <root>/sys/class/hidraw/hidrawN/device/uevent and <root>/dev/hidrawN.
class HidTree {
 public:
  // Lays out empty class and device folders so that a form built over this root finds no hidraw
  // entry until Add or Point creates one.
  HidTree() {
    fs::create_directories(root.path() + "/sys/class/hidraw");
    fs::create_directories(root.path() + "/dev");
  }
  // Writes a uevent whose HID_ID field holds the vendor and product as eight hex digits each,
  // ahead of any extra lines, then links the device node to the given path.
  void Add(int n, std::uint32_t vendor, std::uint32_t product, const std::string& node, const std::string& extra = "") {
    const std::string dir = root.path() + "/sys/class/hidraw/hidraw" + std::to_string(n) + "/device";
    fs::create_directories(dir);
    char id[64];
    std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", vendor, product);
    WriteFile(dir + "/uevent", std::string("DRIVER=hid-generic\n") + id + "HID_NAME=UPS USB MON\n" + extra);
    Point(n, node);
  }
  // The old link is removed first, so a node can be pointed at a new pseudo-terminal for a replug.
  void Point(int n, const std::string& node) {
    const std::string link = root.path() + "/dev/hidraw" + std::to_string(n);
    fs::remove(link);
    fs::create_symlink(node, link);
  }
  TempDir root;
};

// An input report of 64 bytes: the first byte stays zero and the text starts at the second. Texts
// longer than 63 bytes would make the string longer than 64.
std::string Report(const std::string& text) {
  std::string report(64, '\0');
  report.replace(1, text.size(), text);
  return report;
}

class UsbLink : public ::testing::Test {
 protected:
  // The root must be set before Start, because building the form searches this tree at once.
  void SetUp() override { tp.hid.SetRoot(tree.root.path()); }
  // Call only after the tree is laid out, since the constructor's search decides what is detected
  // and logged first.
  void Start() {
    form = std::make_unique<TTransForm>();
    form->OnLineReceived = [this](std::string line) { lines.push_back(line); };
  }
  std::vector<std::string> Memo1() const { return form->Memo1->Lines(); }

  TestPlatform tp;
  HidTree tree;
  std::unique_ptr<PtyPair> ups = std::make_unique<PtyPair>();
  std::unique_ptr<TTransForm> form;
  std::vector<std::string> lines;
};

TEST_F(UsbLink, UpsPluggedInAtStartIsOpenAndAnsweredQueriesBecomeLines) {
  tree.Add(0, 0x0F03, 0x0001, ups->SlavePath());
  Start();
  EXPECT_EQ(Memo1(), (std::vector<std::string>{"USB Device detected"}));
  EXPECT_TRUE(form->HidAvailable);
  EXPECT_TRUE(form->UsbConnected());
  EXPECT_EQ(form->LaConnectedDevice->Caption(), "USB");
  EXPECT_EQ(form->UsbVendorId, 65536u);

  form->SetLinkKind(LinkKind::UsbHid);
  form->SendQuery("Q1\r");
  // The 9-byte output report carries the query after a zero byte, with one more carriage return
  // and zero padding.
  EXPECT_EQ(ups->Receive(9), std::string("\x00\x51\x31\x0D\x0D\x00\x00\x00\x00", 9));
  EXPECT_EQ(Memo1().back(), "12:00:00>Q1\r");
  EXPECT_TRUE(form->TiReadUSB->Enabled());

  ups->Send(Report("#220.0 000 024.0 50.0\r"));
  // The read waits 500 ms after the query, so at 499 ms nothing has arrived and at 500 ms the line
  // comes and the read timer stops.
  tp.Advance(499);
  EXPECT_TRUE(lines.empty());
  tp.Advance(1);
  EXPECT_EQ(lines, (std::vector<std::string>{"#220.0 000 024.0 50.0\r"}));
  EXPECT_EQ(form->Memo2->Lines().back(), "12:00:00>#220.0 000 024.0 50.0\r");
  EXPECT_FALSE(form->TiReadUSB->Enabled());

  // Without a carriage return nothing is delivered, and nothing is kept.
  form->SendQuery("Q1\r");
  ups->Receive(9);
  ups->Send(Report("abc"));
  tp.Advance(500);
  EXPECT_EQ(lines.size(), 1u);
  // The text of the last report stays in UsbLine, but it does not lead the next line: the next
  // answer arrives as "d\r" alone.
  EXPECT_EQ(form->UsbLine, "abc");
  form->SendQuery("Q1\r");
  ups->Receive(9);
  ups->Send(Report("d\r"));
  tp.Advance(500);
  EXPECT_EQ(lines.back(), "d\r");

  // A command goes out without a read; a text too long for one report not at all.
  form->SendCommand("T\r");
  EXPECT_EQ(ups->Receive(9), std::string("\x00T\r\r\x00\x00\x00\x00\x00", 9));
  EXPECT_FALSE(form->TiReadUSB->Enabled());
  // Eight bytes with the zero in front and the added carriage return no longer fit in 9 bytes, so
  // nothing is written. The 100 ms wait only shows that nothing came, and the device stays
  // connected.
  form->SendCommand("12345678");
  EXPECT_EQ(ups->Receive(9, 100), "");
  EXPECT_TRUE(form->UsbConnected());
}

// The second query comes 200 ms after the first, inside its read delay, so only one read is made,
// 500 ms after the first query. The second report is never read, even 2000 ms later.
TEST_F(UsbLink, TwoQueriesWithinTheReadDelayGetOneReadAfterTheFirst) {
  tree.Add(0, 0x0F03, 0x0001, ups->SlavePath());
  Start();
  form->SetLinkKind(LinkKind::UsbHid);
  form->SendQuery("Q1\r");
  tp.Advance(200);
  form->SendQuery("Q1\r");
  EXPECT_EQ(ups->Receive(18).size(), 18u);
  ups->Send(Report("A\r"));
  ups->Send(Report("B\r"));
  tp.Advance(300);
  EXPECT_EQ(lines, (std::vector<std::string>{"A\r"}));
  tp.Advance(2000);
  EXPECT_EQ(lines, (std::vector<std::string>{"A\r"}));
}

// With nothing found at start the filter is cleared, and a cleared filter matches no device, not
// even one that is plugged in later.
TEST_F(UsbLink, SearchesUseTheRememberedFilterUntilAConnectSucceeds) {
  Start();  // nothing plugged in
  EXPECT_EQ(Memo1(), (std::vector<std::string>{"USB Device not detected"}));
  tree.Add(0, 0x1234, 0x0001, ups->SlavePath());
  PtyPair other;
  tree.Add(1, 0x0F03, 0x0001, other.SlavePath(), "HID_VERSION=0100\n");

  form->SetLinkKind(LinkKind::UsbHid);
  form->SendQuery("I\r");  // the cleared filter matches no device
  EXPECT_EQ(Memo1().back(), "USB Device not detected");
  EXPECT_FALSE(form->TiReadUSB->Enabled());

  struct Case {
    std::uint32_t vendor, product, version;
    bool found;
  } cases[] = {{0x0F03, 0x0002, 0, false},
               {0x0F03, 0x0001, 0x0200, false},
               {0x0F03, 0x0001, 0x0100, true},
               {0, 0, 0, true},
               {0x0F03, 0x0001, 0, true}};
  // A wrong product or a version other than the entry's HID_VERSION fails. Version 0 is taken for
  // a device that states its version, as the last case shows.
  for (auto& c : cases)
    EXPECT_EQ(form->ConnectUsb(c.vendor, c.product, c.version), c.found)
        << std::hex << c.vendor << ":" << c.product << " v" << c.version;
  // Each success keeps its filter, so the last case leaves vendor 0x0F03 with version 0.
  EXPECT_EQ(form->UsbVendorId, 0x0F03u);
  EXPECT_EQ(form->UsbVersion, 0u);

  // The UPS (the second device) is the one taken.
  form->SendQuery("I\r");
  // The remembered filter picks hidraw1, not hidraw0 whose vendor differs, so only the second
  // pseudo-terminal gets the report.
  EXPECT_EQ(other.Receive(9).substr(1, 3), "I\r\r");
  EXPECT_EQ(ups->Receive(9, 100), "");
}

TEST_F(UsbLink, ReleaseNumberComesFromTheUsbDeviceWhenTheHidEntryHasNone) {
  // The uevent has no HID_VERSION, so the release number must come from bcdDevice two folders up
  // in the USB device, reached through the device symlink.
  const std::string devices = tree.root.path() + "/sys/devices/usb1/1-1/1-1:1.0/0003:0F03:0001.0001";
  fs::create_directories(devices);
  WriteFile(tree.root.path() + "/sys/devices/usb1/1-1/bcdDevice", "0210\n");
  WriteFile(devices + "/uevent", "HID_ID=0003:00000F03:00000001\n");
  fs::create_directories(tree.root.path() + "/sys/class/hidraw/hidraw0");
  fs::create_directory_symlink(devices, tree.root.path() + "/sys/class/hidraw/hidraw0/device");
  tree.Point(0, ups->SlavePath());
  Start();
  EXPECT_FALSE(form->ConnectUsb(0x0F03, 0x0001, 0x0200));
  EXPECT_TRUE(form->ConnectUsb(0x0F03, 0x0001, 0x0210));
}

// A fake or odd device tree must neither hold the start-up nor match a
// device by accident. The search runs in a child with a time and memory
// ceiling, so a hang or an endless read shows as a failure.
TEST_F(UsbLink, AnOddDeviceTreeNeitherHangsNorMatches) {
  const std::string cls = tree.root.path() + "/sys/class/hidraw/";
  auto deviceDir = [&](int n) {
    const std::string dir = cls + "hidraw" + std::to_string(n) + "/device";
    fs::create_directories(dir);
    return dir;
  };
  // Each entry is odd in its own way: a FIFO that blocks on open, a uevent that reads without end,
  // a vendor or product field one digit too long, and a sign in place of a digit.
  ASSERT_EQ(::mkfifo((deviceDir(0) + "/uevent").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", deviceDir(1) + "/uevent");
  WriteFile(deviceDir(2) + "/uevent", "HID_ID=0003:100000F03:00000001\n");
  WriteFile(deviceDir(3) + "/uevent", "HID_ID=0003:00000F03:000000001\n");
  WriteFile(deviceDir(4) + "/uevent", "HID_ID=0003:+0000F03:00000001\n");
  // The UPS last, found after all of them.
  tree.Add(5, 0x0F03, 0x0001, ups->SlavePath());

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // In the child an alarm ends the search after ten seconds and the address space is capped at 512
  // MiB. Either ceiling shows as an abnormal exit in the parent.
  if (child == 0) {
    ::close(out[0]);
    alarm(10);
    rlimit memory{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &memory);
    std::string found;
    for (const auto& d : tp.hid.Enumerate())
      if (d.attributesRead && d.vendorId == 0x0F03 && d.productId == 0x0001) found += fs::path(d.path).filename().string() + " ";
    [[maybe_unused]] auto w = ::write(out[1], found.data(), found.size());
    // _exit leaves the child without running the parent's exit handlers or test teardown.
    _exit(0);
  }
  ::close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  char buffer[256];
  // A single read is enough for a short list of names; no output or a failed read is treated as an
  // empty list.
  const ssize_t n = ::read(out[0], buffer, sizeof buffer);
  ::close(out[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the search hung or ran out of memory";
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "hidraw5 ");
}

TEST_F(UsbLink, AFailedWriteDropsTheDeviceAndTheNextQuerySearchesAgain) {
  tree.Add(0, 0x0F03, 0x0001, ups->SlavePath());
  Start();
  ASSERT_TRUE(form->ConnectUsb(0x0F03, 0x0001, 0));
  form->SetLinkKind(LinkKind::UsbHid);

  // Closing the master makes the next write to the slave fail, much as an unplugged device would.
  ups.reset();  // unplugged
  form->SendQuery("Q1\r");
  auto memo = Memo1();
  ASSERT_GE(memo.size(), 2u);
  // The write failure is logged before the query's own log entry.
  EXPECT_EQ(memo[memo.size() - 2], "Can't write to device");
  EXPECT_EQ(memo.back(), "12:00:00>Q1\r");
  EXPECT_FALSE(form->UsbConnected());
  const std::size_t logged = memo.size();
  // The read armed by the failed query finds no device and logs nothing.
  tp.Advance(500);  // the read armed by that query does nothing
  EXPECT_EQ(Memo1().size(), logged);

  // The next query searches again; the node still points at the closed pseudo-terminal, so nothing
  // is found.
  form->SendQuery("Q1\r");
  EXPECT_EQ(Memo1().back(), "USB Device not detected");

  PtyPair back;  // plugged in again
  // With the node pointing at a new pair, the next query connects and writes its report there.
  tree.Point(0, back.SlavePath());
  form->SendQuery("Q1\r");
  EXPECT_TRUE(form->UsbConnected());
  EXPECT_EQ(back.Receive(9).substr(1, 4), "Q1\r\r");
}

TEST_F(UsbLink, AnUnansweredReadTimesOutAndDropsTheDevice) {
  tree.Add(0, 0x0F03, 0x0001, ups->SlavePath());
  Start();
  form->SetLinkKind(LinkKind::UsbHid);
  form->SendQuery("Q1\r");
  ups->Receive(9);
  const auto before = std::chrono::steady_clock::now();
  // The read blocks in real time until it times out, so advancing the virtual clock takes at least
  // about 450 ms.
  tp.Advance(500);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(450));
  auto memo = Memo1();
  ASSERT_GE(memo.size(), 2u);
  EXPECT_EQ(memo[memo.size() - 2], "ReadFile timeout");
  EXPECT_EQ(memo.back(), "Can't read from device");
  EXPECT_FALSE(form->UsbConnected());
  EXPECT_TRUE(lines.empty());
}

// A read that fails rather than times out keeps the device; the next write
// finds out whether it is really gone.
TEST_F(UsbLink, AFailedReadIsAnUndefinedErrorAndKeepsTheDevice) {
  tree.Add(0, 0x0F03, 0x0001, ups->SlavePath());
  Start();
  form->SetLinkKind(LinkKind::UsbHid);
  form->SendQuery("Q1\r");
  ups->Receive(9);
  // After a hang-up the read fails rather than timing out, so the device is kept until a write
  // fails.
  ups->CloseMaster();  // the device hangs up before answering
  tp.Advance(500);
  EXPECT_EQ(Memo1().back(), "Undefined error");
  EXPECT_TRUE(form->UsbConnected());
  EXPECT_TRUE(lines.empty());
  form->SendQuery("Q1\r");
  auto memo = Memo1();
  EXPECT_EQ(memo[memo.size() - 2], "Can't write to device");
  EXPECT_FALSE(form->UsbConnected());
}

TEST_F(UsbLink, WithoutHidrawSupportOnlyTheSerialLinkWorks) {
  // A missing root stands for no hidraw support: USB queries then log nothing and arm no read, and
  // ConnectUsb fails without logging.
  tp.hid.SetRoot(tree.root.path() + "/missing");
  Start();
  EXPECT_EQ(Memo1(), (std::vector<std::string>{"Load Library Faild"}));
  EXPECT_FALSE(form->HidAvailable);
  form->SetLinkKind(LinkKind::UsbHid);
  form->SendQuery("Q1\r");
  EXPECT_EQ(Memo1().size(), 1u);
  EXPECT_FALSE(form->TiReadUSB->Enabled());
  EXPECT_FALSE(form->ConnectUsb(0x0F03, 0x0001, 0));
  EXPECT_EQ(Memo1().size(), 1u);
  form->SendCommand("CT\r");
  EXPECT_EQ(form->LaConnectedDevice->Caption(), "NA");
}

}  // namespace
