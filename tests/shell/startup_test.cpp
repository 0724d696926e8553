/*
 * Tests of start-up. StartupRefused is the single-instance guard: it looks up window titles on a
 * fake platform and reports through the message recorder. StartForms, called through ShellFixture,
 * creates the ten forms. The failure test breaks one part of a copied installation per case and
 * expects exactly one message. It also requires that no form window exists while that message is
 * shown, that Setting.env is left unchanged, and that the Saves folder exists only where start-up
 * got that far.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>

#include "framework/form.h"
#include "framework/message_box.h"
#include "monitor/display/battery_adj_form.h"
#include "monitor/link/trans_form.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/about_form.h"
#include "monitor/shell/main_form.h"
#include "monitor/shell/socket_form.h"
#include "monitor/shutdown/ap_close_msg.h"
#include "monitor/shutdown/save_files_msg.h"
#include "monitor/shutdown/warning_dlg.h"
#include "tests/shell/shell_fixture.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST(Startup, LooksUpAllThreeTitlesBeforeRefusing) {
  // Any one of the three titles is enough to refuse, yet all three lookups are still made, in this
  // order.
  for (const std::string title : {"Mainsguard31", "Mainsguard20", "MainsguardRunning"}) {
    testing_support::TestPlatform p;
    testing_support::MessageRecorder messages;
    p.windows.titles = {title};
    EXPECT_TRUE(StartupRefused()) << title;
    EXPECT_EQ(p.windows.lookups, (std::vector<std::string>{"Mainsguard31", "Mainsguard20", "MainsguardRunning"}));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Can't Mutilplite Load Mainsguard"});
  }
  testing_support::TestPlatform p;
  testing_support::MessageRecorder messages;
  // Near misses in case, spacing or suffix must not match, and must produce no message.
  p.windows.titles = {"mainsguardrunning", "Mainsguard", "Mainsguard31 "};  // exact and case-sensitive
  EXPECT_FALSE(StartupRefused());
  EXPECT_TRUE(messages.messages.empty());
}

TEST(Startup, CreatesTheTenWindowsAndShowsOnlyTheMainWindow) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms()) << (f.messages.messages.empty() ? "" : f.messages.messages[0]);
  // The application's main form must be MainForm, not one of the other nine.
  EXPECT_EQ(f.app->MainForm(), static_cast<framework::Form*>(MainForm));
  // All ten global form pointers must be set once start-up succeeds.
  ASSERT_TRUE(MainForm && TransForm && BaseDataForm && SocketForm && MegaDataForm && SaveFilesMsg && WarningDlg &&
              AboutForm && BatteryAdjForm && APCloseMsg);
  EXPECT_TRUE(MainForm->Visible());
  const framework::Form* others[] = {TransForm,  BaseDataForm, SocketForm,     MegaDataForm, SaveFilesMsg,
                                     WarningDlg, AboutForm,    BatteryAdjForm, APCloseMsg};
  for (const auto* other : others) EXPECT_FALSE(other->Visible()) << other->Name();
  EXPECT_TRUE(f.messages.messages.empty());
  // The protocol window was made with the transport window and listens to it.
  EXPECT_TRUE(static_cast<bool>(TransForm->OnLineReceived));
}

namespace {

// Describes one way to break the installation. breakIt changes the copied files before start.
// message builds the expected text, taking the fixture so it can include file paths. savesCreated
// says whether the Saves folder should exist after the failure.
struct BrokenInstall {
  const char* what;
  std::function<void(ShellFixture&)> breakIt;
  std::function<std::string(ShellFixture&)> message;
  bool savesCreated;
};

}  // namespace

TEST(Startup, EachFailedStartShowsItsMessageWritesNothingAndLeavesNoWindow) {
  const BrokenInstall cases[] = {
      {"missing background", [](ShellFixture& f) { fs::remove(f.Picture("MainFrame.jpg")); },
       [](ShellFixture&) { return std::string("Cannot open picture \"MainFrame.jpg\": the file does not exist"); },
       true},
      {"unreadable indicator", [](ShellFixture& f) { WriteFile(f.Picture("13.bmp"), "garbage"); },
       [](ShellFixture&) { return std::string("Cannot load picture \"13.bmp\": not a valid bitmap"); }, false},
      {"no pictures folder", [](ShellFixture& f) { fs::remove_all(f.Install("pictures")); },
       [](ShellFixture&) { return std::string("Cannot open picture \"BarLight1.bmp\": the file does not exist"); },
       false},
      {"missing settings", [](ShellFixture& f) { fs::remove(f.Picture("Setting.env")); },
       [](ShellFixture& f) { return "Cannot open file " + f.Picture("Setting.env"); }, false},
      {"short settings", [](ShellFixture& f) { WriteFile(f.Picture("Setting.env"), "Com Port=1\r\nSave Auto=1\r\n"); },
       [](ShellFixture& f) {
         // The copied file has 2 lines but the settings need 13, so reading fails on the third
         // line.
         return "List index out of bounds (2)\n\n" + f.Picture("Setting.env") + " has 2 lines; the settings need 13";
       },
       false},
      {"malformed settings",
       [](ShellFixture& f) {
         std::string s = ReadFile(f.Picture("Setting.env"));
         // 10 is the length of "Com Port=1", so only the value becomes the non-number x.
         s.replace(s.find("Com Port=1"), 10, "Com Port=x");
         WriteFile(f.Picture("Setting.env"), s);
       },
       [](ShellFixture& f) { return "'x' is not a valid integer value\n\nline 1 of " + f.Picture("Setting.env"); },
       false},
      {"Saves blocked by a file", [](ShellFixture& f) { WriteFile(f.Install("Saves"), "not a folder"); },
       [](ShellFixture&) { return std::string("Cannot create Dirs"); }, false},
      {"missing about picture", [](ShellFixture& f) { fs::remove(f.Picture("About.jpg")); },
       [](ShellFixture&) { return std::string("Cannot open picture \"About.jpg\": the file does not exist"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShellFixture f;
    c.breakIt(f);
    // The file is read only if it exists; the missing-settings case skips the later comparison.
    const std::string settingsBefore = fs::exists(f.Picture("Setting.env")) ? ReadFile(f.Picture("Setting.env")) : "";
    // The message box runs the event loop: no window of the failed start may
    // still be there to run its timers or carry the guarded title meanwhile.
    int windowsWhileShown = -1;
    // The sink runs at the moment the message is shown. It counts the top-level widgets that carry
    // the "mgControl" property.
    framework::MessageBox::SetSink([&](const std::string& text) {
      f.messages.messages.push_back(text);
      // The count starts at -1, so a start that fails without showing a message also fails the
      // check that it is 0.
      windowsWhileShown = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        windowsWhileShown += w->property("mgControl").isValid() ? 1 : 0;
    });
    EXPECT_FALSE(f.StartForms());
    EXPECT_EQ(windowsWhileShown, 0);
    EXPECT_EQ(f.messages.messages, std::vector<std::string>{c.message(f)});
    // A failed start clears the global form pointers.
    EXPECT_EQ(MainForm, nullptr);
    if (fs::exists(f.Picture("Setting.env"))) {
      EXPECT_EQ(ReadFile(f.Picture("Setting.env")), settingsBefore);
    }
    // Missing MainFrame.jpg or About.jpg still leaves a Saves folder. The other failures happen
    // before the folder is created.
    EXPECT_EQ(fs::is_directory(f.Install("Saves")), c.savesCreated);
  }
}
