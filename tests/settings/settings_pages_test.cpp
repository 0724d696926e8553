// The three settings pages on the whole monitor, driven through their
// controls as a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "monitor/settings/pages/settings_pages.h"
#include "tests/display/display_fixture.h"

namespace {

using framework::Shape;

void Release(Shape* mark) { mark->OnMouseUp(framework::MouseButton::Left, {}, 5, 5); }

void PressEnter(framework::Edit* edit) {
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(edit->Widget(), &enter);
}

std::string Marks(std::initializer_list<Shape*> marks) {
  std::string s;
  for (auto* m : marks) s += IsChosen(m) ? 'X' : '.';
  return s;
}

std::string SettingsFileText() {
  std::ifstream in("Setting.env", std::ios::binary);  // the current folder is the pictures folder
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class SettingsPagesTest : public DisplayFixture {
 protected:
  SettingsPagesTest() {
    MainForm->Image4Click();  // the Setting tab
  }
  TMainForm& m = *MainForm;
  std::string LinkMarks() { return Marks({m.ShSCom1, m.ShSCom2, m.ShSCom3, m.ShSCom4, m.ShSUSB1}); }
  std::string PowerMarks() { return Marks({m.ShSAY, m.ShSAN, m.ShSUY, m.ShSUN}); }
  bool Edited(framework::Button* apply, framework::Button* cancel) {
    EXPECT_EQ(apply->Enabled(), cancel->Enabled());
    return apply->Enabled();
  }
};

TEST_F(SettingsPagesTest, TheTabOpensPageOneShowingTheSettings) {
  EXPECT_TRUE(m.PaSettingP1->Visible());
  EXPECT_FALSE(m.PaSettingP2->Visible() || m.PaSettingP3->Visible());
  EXPECT_TRUE(m.SBSettingP1->Down());
  // The delivered settings: COM1, automatic shutdown and UPS shutdown on.
  EXPECT_EQ(LinkMarks(), "X....");
  EXPECT_EQ(PowerMarks(), "X.X.");
  EXPECT_FALSE(Edited(m.BuSettingP1Apply, m.BuSettingP1Cancel));
  EXPECT_TRUE(m.BuSettingP1Default->Enabled());
}

// A caption drawn wider than its label, or a label reaching past the edge of
// a panel it sits in, is cut off on the screen ("Com" for "Com3"). Measured
// in the caption's own font, as it is drawn.
TEST_F(SettingsPagesTest, EveryCaptionOnThePagesHasTheRoomItsTextNeeds) {
  int labels = 0;
  for (framework::Panel* page : {m.PaSetting, m.PaInfo, m.PaUPSControl, m.PaHelp}) {
    for (QWidget* w : page->Widget()->findChildren<QWidget*>()) {
      auto* label = dynamic_cast<framework::Label*>(m.FindControl(w->objectName().toStdString()));
      if (!label || label->Widget() != w || label->Caption().empty()) continue;
      ++labels;
      const int textWidth = QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(label->Caption()));
      EXPECT_LE(textWidth, w->width()) << label->Name() << " \"" << label->Caption() << "\"";
      // Each panel up to the page shows only what lies inside it.
      QRect r = w->geometry();
      for (QWidget* parent = w->parentWidget(); parent; parent = parent->parentWidget()) {
        EXPECT_TRUE(parent->rect().contains(r)) << label->Name() << " \"" << label->Caption() << "\" at "
                                                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                                << " in " << parent->objectName().toStdString() << " of "
                                                << parent->width() << "x" << parent->height();
        if (parent == page->Widget()) break;
        r.translate(parent->pos());
      }
    }
  }
  EXPECT_GT(labels, 40);  // the check reached the pages' labels
}

TEST_F(SettingsPagesTest, TheShutdownChoicesAreLinked) {
  const struct {
    bool saveAuto, shutdownUps;
    Shape* TMainForm::*clicked;
    const char* after;
  } cases[] = {
      {true, true, &TMainForm::ShSAN, ".X.X"},   // no automatic shutdown, no UPS shutdown
      {false, false, &TMainForm::ShSUY, "X.X."},  // UPS shutdown needs the automatic shutdown
      {true, true, &TMainForm::ShSUN, "X..X"},   // the other way round they are free
      {false, false, &TMainForm::ShSAY, "X..X"},
  };
  for (const auto& c : cases) {
    m.Settings.SaveAuto = c.saveAuto;
    m.Settings.ShutdownUPS = c.shutdownUps;
    m.BuSettingP1Cancel->Widget()->setEnabled(true);
    m.BuSettingP1CancelClick();
    Release(m.*c.clicked);
    EXPECT_EQ(PowerMarks(), c.after) << (m.*c.clicked)->Name();
    EXPECT_TRUE(Edited(m.BuSettingP1Apply, m.BuSettingP1Cancel));
  }
}

TEST_F(SettingsPagesTest, PageOneApplyWritesTheSettingsAndSwitchesTheLinkOnlyWhenThePortChanged) {
  Connect();  // found on COM1
  Settle(3);
  const auto opens = platform_.serial.Opens().size();

  // Same port, other choices: saved, link untouched.
  Release(m.ShSCom1);
  Release(m.ShSUN);
  m.BuSettingP1Apply->Click();
  EXPECT_FALSE(m.Settings.ShutdownUPS);
  EXPECT_NE(SettingsFileText().find("Shutdown UPS=0\r\n"), std::string::npos);
  EXPECT_FALSE(Edited(m.BuSettingP1Apply, m.BuSettingP1Cancel));
  Advance(3000);
  EXPECT_EQ(platform_.serial.Opens().size(), opens);
  EXPECT_EQ(m.LaUPSConnect->Caption(), "UPS Connected");

  // COM2: the link moves there (and loses the UPS, which is on COM1).
  Release(m.ShSCom2);
  m.BuSettingP1Apply->Click();
  EXPECT_EQ(m.Settings.ComPort, 2);
  ASSERT_GT(platform_.serial.Opens().size(), opens);
  EXPECT_EQ(platform_.serial.Opens().back(), "COM2");
  EXPECT_NE(SettingsFileText().find("Com Port=2\r\n"), std::string::npos);

  // USB: the scan looks for the UPS again and finds it on COM1.
  Release(m.ShSUSB1);
  m.BuSettingP1Apply->Click();
  EXPECT_EQ(m.Settings.ComPort, 5);
  EXPECT_TRUE(MegaDataForm->TiPortScan->Enabled());
  Advance(10000);
  EXPECT_EQ(m.LaUPSConnect->Caption(), "UPS Connected");
  EXPECT_EQ(m.Settings.ComPort, 1);
  EXPECT_EQ(LinkMarks(), "X....");  // page 1 follows the port found
}

TEST_F(SettingsPagesTest, ChoosingUsbWhenUsbIsThePortLeavesTheLinkAlone) {
  Connect();
  m.Settings.ComPort = 5;
  m.BuSettingP1CancelClick();
  EXPECT_EQ(LinkMarks(), "....X");
  Release(m.ShSUSB1);
  m.BuSettingP1Apply->Click();
  EXPECT_FALSE(MegaDataForm->TiPortScan->Enabled());
  EXPECT_EQ(m.LaUPSConnect->Caption(), "UPS Connected");
}

TEST_F(SettingsPagesTest, DefaultAndCancelOnPageOne) {
  m.Settings.ComPort = 7;  // no mark for a port the pages do not know
  m.Settings.SaveAuto = m.Settings.ShutdownUPS = false;
  m.BuSettingP1CancelClick();
  EXPECT_EQ(LinkMarks(), ".....");
  EXPECT_EQ(PowerMarks(), ".X.X");
  m.BuSettingP1Default->Click();
  EXPECT_EQ(LinkMarks(), "X....");
  EXPECT_EQ(PowerMarks(), "X.X.");
  EXPECT_TRUE(Edited(m.BuSettingP1Apply, m.BuSettingP1Cancel));
  EXPECT_FALSE(m.Settings.SaveAuto);  // nothing applied yet
  m.BuSettingP1Cancel->Click();
  EXPECT_EQ(PowerMarks(), ".X.X");
  EXPECT_FALSE(Edited(m.BuSettingP1Apply, m.BuSettingP1Cancel));
}

TEST_F(SettingsPagesTest, PageTwoTogglesAppliesAndDefaults) {
  m.SBSettingP2->Click();
  ASSERT_TRUE(m.PaSettingP2->Visible());
  EXPECT_EQ(Marks({m.ShUF, m.ShBL, m.ShUR, m.ShBR, m.ShUPSF}), "XXXXX");
  Release(m.ShBL);
  Release(m.ShUPSF);
  Release(m.ShUPSF);
  Release(m.ShUR);
  EXPECT_EQ(Marks({m.ShUF, m.ShBL, m.ShUR, m.ShBR, m.ShUPSF}), "X..XX");
  EXPECT_TRUE(Edited(m.BuSettingP2Apply, m.BuSettingP2Cancel));
  m.BuSettingP2Apply->Click();
  EXPECT_FALSE(m.Settings.ShowBatteryLowDialog || m.Settings.ShowUtilityResumeDialog);
  EXPECT_TRUE(m.Settings.ShowUtilityFaultDialog && m.Settings.ShowBatteryResumeDialog && m.Settings.ShowUPSFaultDialog);
  EXPECT_NE(SettingsFileText().find("Show Battery Low Dialog=0\r\nShow Utility Resume Dialog=0\r\n"),
            std::string::npos);
  EXPECT_FALSE(Edited(m.BuSettingP2Apply, m.BuSettingP2Cancel));
  m.BuSettingP2Default->Click();
  EXPECT_EQ(Marks({m.ShUF, m.ShBL, m.ShUR, m.ShBR, m.ShUPSF}), "XXXXX");
  EXPECT_TRUE(Edited(m.BuSettingP2Apply, m.BuSettingP2Cancel));
  EXPECT_FALSE(m.Settings.ShowBatteryLowDialog);
}

TEST_F(SettingsPagesTest, SwitchingPagesKeepsOrDiscardsEdits) {
  m.SBSettingP2->Click();
  Release(m.ShUF);
  m.SBSettingP2->Click();  // the page on view: its edits stay
  EXPECT_FALSE(IsChosen(m.ShUF));
  EXPECT_TRUE(Edited(m.BuSettingP2Apply, m.BuSettingP2Cancel));
  m.SBSettingP1->Click();
  m.SBSettingP2->Click();  // chosen anew: reloaded
  EXPECT_TRUE(IsChosen(m.ShUF));
  EXPECT_FALSE(Edited(m.BuSettingP2Apply, m.BuSettingP2Cancel));

  // Page 3 edited, then the Setting tab: page 1 reloaded; page 3's edits go
  // when it is next chosen.
  m.SBSettingP3->Click();
  m.EdUFShutdownTime->SetText("15");
  Release(m.ShSCom3);
  m.Image9Click();
  m.Image4Click();
  EXPECT_TRUE(m.PaSettingP1->Visible() && m.SBSettingP1->Down());
  EXPECT_EQ(LinkMarks(), "X....");
  m.SBSettingP3->Click();
  EXPECT_EQ(m.EdUFShutdownTime->Text(), "2");
  EXPECT_FALSE(Edited(m.BuSettingP3Apply, m.BuSettingP3Cancel));
}

TEST_F(SettingsPagesTest, TheTimesAreCheckedWhenAFieldIsLeftOrConfirmed) {
  m.SBSettingP3->Click();
  ASSERT_EQ(m.EdUFShutdownTime->Text(), "2");
  ASSERT_EQ(m.EdBLShutdownTime->Text(), "1");
  ASSERT_EQ(m.EdUPSShutdownGapTime->Text(), "1");
  const struct {
    framework::Edit* TMainForm::*field;
    const char* typed;
    const char* message;  // nullptr: accepted
    const char* shown;    // the field afterwards
  } cases[] = {
      {&TMainForm::EdUFShutdownTime, "3000", "Input 1 - 2880", "2"},
      {&TMainForm::EdUFShutdownTime, "1.5", "Please Input Integer", "2"},
      {&TMainForm::EdUFShutdownTime, "0", "Input 1 - 2880", "2"},
      {&TMainForm::EdUFShutdownTime, "2880", nullptr, "2880"},
      {&TMainForm::EdUFShutdownTime, "", "", "2"},  // no number: put back without a message
      {&TMainForm::EdBLShutdownTime, "0", nullptr, "0"},
      {&TMainForm::EdBLShutdownTime, "601", "Input 0 - 600", "1"},
      {&TMainForm::EdBLShutdownTime, "-1", "Please Input Integer", "1"},
      {&TMainForm::EdUPSShutdownGapTime, "0.57", nullptr, "0.5"},
      {&TMainForm::EdUPSShutdownGapTime, "0.99", nullptr, "0.9"},
      {&TMainForm::EdUPSShutdownGapTime, "0.2", nullptr, "0.2"},
      {&TMainForm::EdUPSShutdownGapTime, "10", nullptr, "10"},
      {&TMainForm::EdUPSShutdownGapTime, "10.5", "Input 0.2 - 0.9 OR Integer 1 - 10", "1"},
      {&TMainForm::EdUPSShutdownGapTime, "0.1", "Input 0.2 - 0.9 OR Integer 1 - 10", "1"},
      {&TMainForm::EdUPSShutdownGapTime, "2.5", "Input Integer 1 - 10", "1"},
      {&TMainForm::EdUPSShutdownGapTime, "x", "Input 0.2 - 0.9 OR Integer 1 - 10", "1"},  // no number is 0
      {&TMainForm::EdUPSShutdownGapTime, "1.2.", "", "1"},
  };
  for (bool byEnter : {true, false}) {
    for (const auto& c : cases) {
      framework::Edit* field = m.*c.field;
      m.BuSettingP3Cancel->Click();
      messages.messages.clear();
      field->SetFocus();
      field->SetText(c.typed);
      const std::string what = field->Name() + " '" + c.typed + (byEnter ? "' Enter" : "' Cancel clicked");
      EXPECT_TRUE(Edited(m.BuSettingP3Apply, m.BuSettingP3Cancel)) << what;
      // Clicking another button leaves the field first.
      if (byEnter) PressEnter(field);
      else m.BuSettingP3Default->Click();
      if (!c.message)
        EXPECT_TRUE(messages.messages.empty()) << what;
      else if (*c.message)
        EXPECT_EQ(messages.messages, std::vector<std::string>{c.message}) << what;
      else
        EXPECT_TRUE(messages.messages.empty()) << what;
      if (byEnter) {
        EXPECT_EQ(field->Text(), c.shown) << what;
        // A refused value resets the page, which is then in line with the settings.
        EXPECT_EQ(Edited(m.BuSettingP3Apply, m.BuSettingP3Cancel), c.message == nullptr) << what;
      }
    }
  }
  // Nothing reached the settings without Apply.
  EXPECT_EQ(m.Settings.UtilityFaultShutdownTime, 2);
}

TEST_F(SettingsPagesTest, PageThreeApplyTakesTheTimesAfterTheCheckOfTheFieldBeingLeft) {
  m.SBSettingP3->Click();
  m.EdUFShutdownTime->SetFocus();
  m.EdUFShutdownTime->SetText("45");
  m.EdUPSShutdownGapTime->SetFocus();  // leaves the first field
  m.EdUPSShutdownGapTime->SetText("0.75");
  m.BuSettingP3Apply->Click();  // leaves the gap field: cut to 0.7 before Apply reads it
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(m.Settings.UtilityFaultShutdownTime, 45);
  EXPECT_DOUBLE_EQ(m.Settings.UPSShutdownGap, 0.7);
  EXPECT_EQ(m.LaBTimeMin->Caption(), "45");
  const std::string file = SettingsFileText();
  EXPECT_NE(file.find("Utility Fault Shutdown Time=45\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("UPS Shutdown gap=0.7\r\n"), std::string::npos) << file;
  EXPECT_FALSE(Edited(m.BuSettingP3Apply, m.BuSettingP3Cancel));

  // A refused value: the page is reset and Apply, now off, does nothing.
  m.EdBLShutdownTime->SetFocus();
  m.EdBLShutdownTime->SetText("900");
  m.BuSettingP3Apply->Click();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Input 0 - 600"});
  EXPECT_EQ(m.EdBLShutdownTime->Text(), "1");
  EXPECT_EQ(m.Settings.BatteryLowShutdownTime, 1);
}

TEST_F(SettingsPagesTest, WithACommaLocaleTheGapShowsAPointAndTheTimesWholeNumbers) {
  platform_.locale.separator = ',';
  m.Settings.UPSShutdownGap = 0.5;
  m.SBSettingP3->Click();
  EXPECT_EQ(m.EdUFShutdownTime->Text(), "2");
  EXPECT_EQ(m.EdBLShutdownTime->Text(), "1");
  EXPECT_EQ(m.EdUPSShutdownGapTime->Text(), "0.5");
  for (const char* typed : {"0,57", "0.57"}) {
    m.EdUPSShutdownGapTime->SetFocus();
    m.EdUPSShutdownGapTime->SetText(typed);
    PressEnter(m.EdUPSShutdownGapTime);
    EXPECT_EQ(m.EdUPSShutdownGapTime->Text(), "0.5") << typed;
  }
  m.EdUPSShutdownGapTime->SetText("0.3");
  m.BuSettingP3Apply->Click();
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_DOUBLE_EQ(m.Settings.UPSShutdownGap, 0.3);
  EXPECT_NE(SettingsFileText().find("UPS Shutdown gap=0.3\r\n"), std::string::npos);
}

TEST_F(SettingsPagesTest, ApplyDuringACountdownRestartsOrStopsIt) {
  auto& codes = m.Refresh->Codes;
  codes.AcStatusState = AcState::Abnormal;
  codes.BatteryStatusState = BatteryState::Empty;
  codes.UpsModeState = UpsMode::Battery;
  m.TiBatteryLow->SetEnabled(true);  // a battery-low countdown runs
  // Automatic shutdown on: the utility-failure countdown starts again from the
  // full time, followed by the battery-low one.
  Release(m.ShSCom1);
  recorded.calls.clear();
  m.BuSettingP1Apply->Click();
  EXPECT_EQ(recorded.calls,
            (std::vector<std::string>{"StartUtilityFaultCountdown", "TiUPFaultTimer", "StartBatteryLowCountdown"}));

  // Not in battery mode: no battery-low countdown is started.
  codes.UpsModeState = UpsMode::Normal;
  Release(m.ShSCom1);
  recorded.calls.clear();
  m.BuSettingP1Apply->Click();
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"StartUtilityFaultCountdown", "TiUPFaultTimer"}));

  // Automatic shutdown off: both countdowns stop and the clock shows the full time.
  m.TiUPFault->SetEnabled(true);
  m.LaBTimeMin->SetCaption("01");
  Release(m.ShSAN);
  recorded.calls.clear();
  m.BuSettingP1Apply->Click();
  EXPECT_TRUE(recorded.calls.empty());
  EXPECT_FALSE(m.TiUPFault->Enabled() || m.TiBatteryLow->Enabled());
  EXPECT_EQ(m.LaBTimeMin->Caption(), "02");

  // Page 3 Apply during a countdown shows the new full time at once.
  m.SBSettingP3->Click();
  m.EdUFShutdownTime->SetText("5");
  m.BuSettingP3Apply->Click();
  EXPECT_EQ(m.LaBTimeMin->Caption(), "05");
}

TEST_F(SettingsPagesTest, AFailedSaveShowsTheErrorAndLeavesApplyEnabled) {
  std::filesystem::remove("Setting.env");
  std::filesystem::create_directory("Setting.env");  // cannot be written, even by root
  m.Refresh->Codes.AcStatusState = AcState::Abnormal;
  Release(m.ShSUN);
  recorded.calls.clear();
  m.BuSettingP1Apply->Click();
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].rfind("Cannot create file", 0), 0u) << messages.messages[0];
  EXPECT_TRUE(Edited(m.BuSettingP1Apply, m.BuSettingP1Cancel));
  EXPECT_TRUE(recorded.calls.empty());  // no countdown adjusted
}
