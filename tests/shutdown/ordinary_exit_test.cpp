#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/guard.h"
#include "monitor/shutdown/ap_close_msg.h"
#include "monitor/shutdown/ordinary_exit.h"
#include "monitor/shutdown/save_files_msg.h"
#include "tests/display/display_fixture.h"

namespace fs = std::filesystem;

namespace {

// A pictures folder the monitor may not write into (the tests run as root,
// for whom permissions do not stop a write): every whole-file write fails.
class ReadOnlyFolder : public platform::FileSystem {
 public:
  bool WriteFileAtomically(const std::string&, const std::string&) override {
    ++refused;
    return false;
  }
  int refused = 0;
};

}  // namespace

class Exit : public DisplayFixture {
 protected:
  void SetUp() override {
    Connect();
    Settle();
  }
  framework::Application& App() { return *framework::Application::Instance(); }
};

TEST_F(Exit, CancelsTheTestCountsDownThreeSecondsAndCloses) {
  // A battery test is running on the UPS when the user leaves.
  MegaDataForm->TestTenSeconds();
  Advance(1500);
  ASSERT_TRUE(Ups().Flags().testInProgress);
  MainForm->Settings.UtilityFaultShutdownTime = 7;  // changed since the last save
  const auto earlier = Commands();
  const auto cancelsBefore = std::count(earlier.begin(), earlier.end(), "CT\r");

  framework::RunGuarded([] { MainForm->Close1Click(); });
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_NE(testing_support::ReadFile(Picture("Setting.env")).find("Utility Fault Shutdown Time=7\r\n"),
            std::string::npos);
  EXPECT_TRUE(APCloseMsg->Visible());
  EXPECT_EQ(APCloseMsg->PB1->Max(), 3);

  std::vector<int> bar{APCloseMsg->PB1->Position()};
  std::vector<bool> open{MainForm->Visible()};
  for (int i = 0; i < 3; ++i) {
    Advance(1000);
    bar.push_back(APCloseMsg->PB1->Position());
    open.push_back(MainForm->Visible() && !App().Terminated());
  }
  EXPECT_EQ(bar, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(open, (std::vector<bool>{true, true, true, false}));
  // The test was ended on the UPS before the monitor went.
  const auto commands = Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "CT\r"), cancelsBefore + 1);
  EXPECT_FALSE(Ups().Flags().testInProgress);
  EXPECT_FALSE(MainForm->TiCloseDelay->Enabled());

  // The end of the program writes the saved-files list's display flag.
  ASSERT_EQ(testing_support::ReadFile(Picture("SaveListDlg.ini")), "AutoDisplay=0\r\n");  // as delivered
  SaveFilesMsg->CBShowNextTime->SetChecked(true);
  DestroyWindows();
  EXPECT_EQ(testing_support::ReadFile(Picture("SaveListDlg.ini")), "AutoDisplay=1\r\n");
}

// The bar stops at empty whatever the count it started from.
TEST_F(Exit, TheBarNeverGoesBelowEmpty) {
  APCloseMsg->ShowClosing(1);
  Advance(5000);
  EXPECT_EQ(APCloseMsg->PB1->Position(), 0);
  EXPECT_TRUE(APCloseMsg->Timer1->Enabled());
}

TEST_F(Exit, ASettingsFileThatCannotBeWrittenKeepsTheProgramOpen) {
  const std::string before = testing_support::ReadFile(Picture("Setting.env"));
  ReadOnlyFolder readOnly;
  auto services = platform_.services();
  services.files = &readOnly;
  platform::ScopedServices scope(services);
  MainForm->Settings.UtilityFaultShutdownTime = 7;
  const auto commandsBefore = Commands().size();

  framework::RunGuarded([] { MainForm->Close1Click(); });
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], "Cannot create file " + fs::absolute(Picture("Setting.env")).string());
  Advance(5000);
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_FALSE(App().Terminated());
  EXPECT_FALSE(APCloseMsg->Visible());
  EXPECT_EQ(Commands().size(), commandsBefore);  // no cancel-test either
  // Every write went through the whole-file service: the old file is untouched.
  EXPECT_EQ(testing_support::ReadFile(Picture("Setting.env")), before);
  EXPECT_GE(readOnly.refused, 1);
}
