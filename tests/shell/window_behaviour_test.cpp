// The main window as a window: dragging, minimizing and restoring, the tray
// menu, the help page and the keyboard guard, on the whole monitor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "monitor/shell/about_form.h"
#include "monitor/shell/window_behaviour.h"
#include "tests/display/display_fixture.h"

namespace {

std::string SettingsFileText() {
  std::ifstream in("Setting.env", std::ios::binary);  // the current folder is the pictures folder
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class WindowBehaviourTest : public DisplayFixture {
 protected:
  TMainForm& m = *MainForm;
};

TEST_F(WindowBehaviourTest, DraggingTheStripMovesTheWindowByTheMouseDelta) {
  const int left = m.Left(), top = m.Top();
  m.Image3MouseDown(100, 10);
  // The strip moves with the window: each move is measured from the grabbed point.
  m.Image3MouseMove(130, 5);
  EXPECT_EQ(m.Left(), left + 30);
  EXPECT_EQ(m.Top(), top - 5);
  m.Image3MouseMove(100, 10);  // back over the grabbed point: no further move
  EXPECT_EQ(m.Left(), left + 30);
  m.Image3MouseUp(framework::MouseButton::Left, 100, 10);
  m.Image3MouseMove(150, 50);  // released: the mouse moves alone
  EXPECT_EQ(m.Left(), left + 30);
  EXPECT_FALSE(m.Window->Dragging);
}

TEST_F(WindowBehaviourTest, MinimizeAndRestoreRewriteTheSettings) {
  Advance(200);
  const struct {
    const char* how;
    std::function<void()> minimize, restore;
  } ways[] = {
      {"picture and menu Restore", [&] { m.Image8->OnClick(); }, [&] { m.PopupMenu1->Click("Restore1"); }},
      {"menu Minimize and tray double click", [&] { m.PopupMenu1->Click("Minimize1"); },
       [&] { m.TrayIcon1->RestoreApplication(); }},
      {"menu Minimize and Saved Files List", [&] { m.PopupMenu1->Click("Minimize1"); },
       [&] { m.PopupMenu1->Click("SavedFilesList1"); }},
  };
  for (const auto& way : ways) {
    way.minimize();
    EXPECT_TRUE(m.TrayIcon1->ApplicationMinimized()) << way.how;
    EXPECT_TRUE(m.Settings.ShowMinimize) << way.how;
    EXPECT_NE(SettingsFileText().find("Show Minimize=1\r\n"), std::string::npos) << way.how;
    way.restore();
    EXPECT_FALSE(m.TrayIcon1->ApplicationMinimized()) << way.how;
    EXPECT_EQ(m.GetWindowState(), framework::WindowState::Normal) << way.how;
    EXPECT_NE(SettingsFileText().find("Show Minimize=0\r\n"), std::string::npos) << way.how;
  }
}

TEST_F(WindowBehaviourTest, TheTrayMenuHasItsItemsInOrder) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : m.PopupMenu1->Items()) items.emplace_back(item->Name, item->Caption);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"SavedFilesList1", "Saved Files List"},
                                                                      {"Restore1", "Restore"},
                                                                      {"Minimize1", "Minimize"},
                                                                      {"Close1", "Exit"}}));
}

TEST_F(WindowBehaviourTest, ExitFromTheMenuSavesAndEndsThroughTheOrdinaryExit) {
  Connect();
  m.Settings.ShowMinimize = false;
  std::filesystem::remove("Setting.env");
  m.PopupMenu1->Click("Close1");
  EXPECT_TRUE(std::filesystem::exists("Setting.env"));
  EXPECT_TRUE(m.TiCloseDelay->Enabled());
}

TEST_F(WindowBehaviourTest, StartingMinimizedLeavesOnlyTheIconAndRewritesTheSettings) {
  // A 14th line goes at the next save: it shows the file was written.
  {
    std::string text = SettingsFileText();
    text.replace(text.find("Show Minimize=0"), 15, "Show Minimize=1");
    std::ofstream("Setting.env", std::ios::binary) << text << "extra\r\n";
  }
  RestartMonitor();
  TMainForm& fresh = *MainForm;
  EXPECT_FALSE(fresh.TrayIcon1->ApplicationMinimized());
  Advance(100);  // the start-up tick
  EXPECT_TRUE(fresh.TrayIcon1->ApplicationMinimized());
  EXPECT_EQ(SettingsFileText().find("extra"), std::string::npos);
  EXPECT_NE(SettingsFileText().find("Show Minimize=1\r\n"), std::string::npos);
}

TEST_F(WindowBehaviourTest, TheHelpLinks) {
  m.Image7Click();
  m.LaAboutMouseMove();
  EXPECT_EQ(m.LaAbout->GetFont().color, framework::colors::White);
  EXPECT_EQ(m.LaViewHelp->GetFont().color, framework::colors::Grey100);
  m.LaViewHelpMouseMove();
  EXPECT_EQ(m.LaViewHelp->GetFont().color, framework::colors::White);
  EXPECT_EQ(m.LaAbout->GetFont().color, framework::colors::Grey100);
  m.Image26MouseMove();
  for (auto* l : {m.LaViewHelp, m.LaAbout, m.LaViewFile}) EXPECT_EQ(l->GetFont().color, framework::colors::Grey100);

  m.LaViewHelp->OnClick();
  ASSERT_EQ(platform_.shell.opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(platform_.shell.opened[0]),
            std::filesystem::path(Install()) / "Mainsguard Help" / "Index.htm");
  EXPECT_TRUE(std::filesystem::exists(platform_.shell.opened[0]));

  m.LaAbout->OnClick();
  EXPECT_TRUE(AboutForm->Visible());
  AboutForm->Image3Click();
  EXPECT_FALSE(AboutForm->Visible());
  m.LaAbout->OnClick();  // the same window again
  EXPECT_TRUE(AboutForm->Visible());
  AboutForm->Image4MouseUp();
  EXPECT_FALSE(AboutForm->Visible());
}

TEST_F(WindowBehaviourTest, AltTurnsTheWindowsInputOffForASecond) {
  framework::ShiftState alt;
  alt.alt = true;
  const struct {
    int key;
    framework::ShiftState shift;
    bool disabled;
  } cases[] = {{framework::keys::Alt, alt, true}, {framework::keys::F4, alt, true}, {'A', {}, false}};
  for (const auto& c : cases) {
    m.FormKeyDown(c.key, c.shift);
    EXPECT_EQ(!m.Enabled(), c.disabled) << c.key;
    EXPECT_TRUE(m.TiEnableForm->Enabled());
    Advance(600);
    m.FormKeyDown('B', {});  // a running timer is not restarted
    Advance(450);
    EXPECT_TRUE(m.Enabled()) << c.key;
    EXPECT_FALSE(m.TiEnableForm->Enabled());
  }
}
