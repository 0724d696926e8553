// The main window as a window: dragging, minimizing and restoring, the tray
// menu, the help page and the keyboard guard, on the whole monitor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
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

// Positions print as such when a check fails.
void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }

namespace {

// A mouse event on the drag strip as the window system reports it: at a
// point of the screen, and inside the strip as measured from where the window
// stands on the screen, which, while a window manager catches up, is not yet
// where the program asked it to be.
void StripEvent(TMainForm& m, QEvent::Type type, QPoint screen, QPoint windowOnScreen) {
  const QPoint local = screen - windowOnScreen - QPoint(m.Image3->Left(), m.Image3->Top());
  const bool up = type == QEvent::MouseButtonRelease;
  QMouseEvent e(type, QPointF(local), QPointF(screen), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m.Image3->Widget(), &e);
}

}  // namespace

TEST_F(WindowBehaviourTest, DraggingTheStripMovesTheWindowByTheMouseDelta) {
  const QPoint start(m.Left(), m.Top());
  const QPoint grab = start + QPoint(m.Image3->Left() + 100, 10);
  StripEvent(m, QEvent::MouseButtonPress, grab, start);
  // Three moves arrive before the window manager has moved the window at all:
  // the window follows the mouse, not ahead of it.
  for (int i = 1; i <= 3; ++i) StripEvent(m, QEvent::MouseMove, grab + QPoint(10 * i, -2 * i), start);
  EXPECT_EQ(QPoint(m.Left(), m.Top()), start + QPoint(30, -6));
  // Back over the grabbed point, the window where it was asked to be.
  StripEvent(m, QEvent::MouseMove, grab, QPoint(m.Left(), m.Top()));
  EXPECT_EQ(QPoint(m.Left(), m.Top()), start);
  StripEvent(m, QEvent::MouseMove, grab + QPoint(25, 40), start);
  StripEvent(m, QEvent::MouseButtonRelease, grab + QPoint(25, 40), start + QPoint(25, 40));
  EXPECT_EQ(QPoint(m.Left(), m.Top()), start + QPoint(25, 40));
  EXPECT_FALSE(m.Window->Dragging);
  // Released: the mouse moves alone.
  StripEvent(m, QEvent::MouseMove, grab + QPoint(80, 80), start + QPoint(25, 40));
  EXPECT_EQ(QPoint(m.Left(), m.Top()), start + QPoint(25, 40));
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
