/*
 * Tests of the main window as start-up leaves it. Each test builds a fresh ShellFixture, calls
 * StartForms, and reads the result back through the global MainForm: geometry and mask, control
 * placement, fonts and colours, timers and start state. Some tests edit Setting.env in the copied
 * pictures folder before starting, to steer what start-up reads. Virtual time moves only through
 * f.platform.Advance, so the start-up timer's effects can be checked on either side of its exact
 * tick.
 */
#include <gtest/gtest.h>

#include <QBitmap>
#include <QRegion>
#include <QWidget>
#include <filesystem>

#include "monitor/display/indicator_animation.h"
#include "monitor/display/indicators.h"
#include "monitor/display/status_refresh.h"
#include "monitor/display/ups_control_panel.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/settings/pages/settings_pages.h"
#include "monitor/shell/window_behaviour.h"
#include "monitor/shell/main_form.h"
#include "monitor/shutdown/close_apps_cycle.h"
#include "tests/shell/shell_fixture.h"

namespace fs = std::filesystem;
using framework::colors::Grey100;
using framework::colors::White;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// Returns whatever MainForm->FindControl gives for the name. Callers assert the result is non-null
// before using it, so a renamed control fails with its name in the message instead of crashing the
// loop.
framework::Control* Find(const std::string& name) { return MainForm->FindControl(name); }

}  // namespace

TEST(MainWindow, IsTheSkinnedRoundedWindowAtItsPlace) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms());
  QWidget* w = MainForm->Widget();
  EXPECT_EQ(MainForm->Caption(), "MainsguardRunning");
  // The window opens at a fixed screen position with a fixed 640 by 400 size.
  EXPECT_EQ(w->geometry(), QRect(93, 107, 640, 400));
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  // The mask gives the rounded shape. The centre and a point one pixel below the top edge at x 25
  // lie inside it. The four extreme corners and (5, 5) lie outside, so the corners are cut away
  // and the cut reaches at least five pixels in.
  const QRegion shape = w->mask();
  EXPECT_TRUE(shape.contains(QPoint(320, 200)));
  EXPECT_TRUE(shape.contains(QPoint(25, 1)));
  for (QPoint corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 399), QPoint(639, 399), QPoint(5, 5)})
    EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();

  // Start-up makes the pictures folder the current folder, so relative picture names resolve
  // there. SavesFolder keeps a trailing slash while StartFolder has none, and the Saves folder
  // must exist on disk.
  EXPECT_EQ(fs::current_path(), fs::path(f.Install("pictures")));
  EXPECT_EQ(MainForm->StartFolder, f.Install());
  EXPECT_EQ(MainForm->SavesFolder, f.Install("Saves") + "/");
  EXPECT_TRUE(fs::is_directory(f.Install("Saves")));
}

TEST(MainWindow, ControlsStandWhereTheDescriptionPutsThem) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms());
  struct Place {
    const char* name;
    int left, top, width, height;  // width/height 0: sized by its text
    bool visible;
  };
  // Each entry gives a control's position, size and visibility after construction. Of the four
  // pages, only PaInfo is visible, and of the settings sub-pages only PaSettingP1.
  const Place places[] = {
      {"Image1", 0, 0, 640, 400, true},
      {"Image3", 36, 0, 537, 20, true},
      {"Image8", 593, 4, 16, 13, true},
      {"Image9", 51, 23, 77, 13, true},
      {"Image2", 137, 23, 77, 13, true},
      {"Image4", 223, 23, 77, 13, true},
      {"Image7", 307, 23, 77, 13, true},
      {"LaPUPSInfo", 63, 23, 0, 0, true},
      {"LaPUPSControl", 143, 23, 0, 0, true},
      {"LaPSetting", 235, 23, 0, 0, true},
      {"LaPHelp", 335, 23, 0, 0, true},
      {"PaInfo", 31, 53, 291, 149, true},
      {"PaUPSControl", 31, 53, 291, 149, false},
      {"PaSetting", 31, 53, 291, 149, false},
      {"PaHelp", 31, 53, 291, 149, false},
      {"Image10", 0, 0, 292, 150, true},
      {"PaSettingP1", 104, 44, 187, 104, true},
      {"PaSettingP2", 104, 44, 187, 104, false},
      {"PaSettingP3", 104, 44, 187, 104, false},
      {"Image25", 0, 73, 49, 33, true},
      {"Label2", 40, 219, 0, 0, true},
      {"Label6", 130, 219, 0, 0, true},
      {"Label7", 39, 285, 0, 0, true},
      {"Label8", 133, 285, 0, 0, true},
      {"ImUpsMode", 53, 238, 26, 26, false},
      {"ImUpsStatus", 146, 238, 26, 26, false},
      {"ImBatteryStatus", 53, 304, 26, 26, false},
      {"ImACStatus", 146, 304, 26, 26, false},
      {"LaUpsMode", 40, 262, 55, 0, true},
      {"LaUpsStatus", 132, 262, 55, 0, true},
      {"LaBatteryStatus", 40, 328, 55, 0, true},
      {"LaACStatus", 132, 328, 55, 0, true},
      {"ImBlockDia", 266, 230, 343, 150, true},
      {"Image19", 276, 290, 0, 0, true},
      {"Image20", 580, 290, 0, 0, true},
      {"Image21", 570, 244, 0, 0, true},
      {"SHBC1", 390, 125, 12, 2, false},
      {"SHBC11", 555, 96, 12, 31, false},
      {"SHUOL1", 390, 172, 12, 2, false},
      {"SHUOL11", 555, 143, 12, 31, false},
      {"Label4", 571, 115, 0, 0, true},
      {"Label44", 592, 115, 0, 0, true},
      {"Label5", 571, 162, 0, 0, true},
      {"Label45", 592, 162, 0, 0, true},
      {"Image5", 54, 361, 102, 8, true},
      {"LaUPSConnect", 64, 368, 0, 0, true},
      {"Image18", 489, 348, 120, 29, true},
      {"LaBTimeHour", 539, 359, 0, 0, true},
      {"LaBTimeMin", 563, 359, 0, 0, true},
      {"LaBTimeSec", 587, 359, 0, 0, true},
      {"ImUPSBeeper", 268, 6, 16, 16, true},
      {"Edit1", 4, 4, 25, 22, false},
  };
  // A width or height of 0 in the table skips that check, because text-sized labels have no fixed
  // size to compare. Left, top and visibility are always checked.
  for (const auto& p : places) {
    auto* c = Find(p.name);
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ(c->Left(), p.left) << p.name;
    EXPECT_EQ(c->Top(), p.top) << p.name;
    if (p.width) {
      EXPECT_EQ(c->Width(), p.width) << p.name;
    }
    if (p.height) {
      EXPECT_EQ(c->Height(), p.height) << p.name;
    }
    EXPECT_EQ(c->Visible(), p.visible) << p.name;
    // Each control's widget carries the control's name as its Qt object name.
    EXPECT_EQ(c->Widget()->objectName().toStdString(), p.name);
  }
  // Every segment: 12 wide, bottoms on one line, growing heights.
  const int lefts[] = {390, 405, 422, 438, 455, 471, 488, 505, 522, 539, 555};
  // Heights grow by 2, then by 3 per bar. Example: SHBC1 has top 125 and height 2, and SHBC11 has
  // top 96 and height 31; both end at 127, which matches their table rows.
  const int heights[] = {2, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31};
  for (int i = 0; i < 11; ++i) {
    // SHBC and SHUOL are two rows of eleven bars. They share their left edges and heights and
    // differ only in the bottom line, 127 for one row and 174 for the other.
    for (auto [bar, bottom] : {std::pair{MainForm->SHBC[i], 127}, std::pair{MainForm->SHUOL[i], 174}}) {
      EXPECT_EQ(bar->Bounds().left, lefts[i]);
      EXPECT_EQ(bar->Bounds().top + bar->Bounds().height, bottom);
      EXPECT_EQ(bar->Bounds().height, heights[i]);
    }
  }
}

TEST(MainWindow, ColoursFontsAndDesignTexts) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms());
  // The cast is unchecked, so the loop below asserts non-null before reading any label.
  auto label = [](const char* name) { return static_cast<framework::Label*>(Find(name)); };
  struct Text {
    const char* name;
    const char* caption;
    framework::Color color;
    bool bold;
    int px;
  };
  const Text texts[] = {
      {"LaPUPSInfo", "UPS Info", White, false, 11},
      {"LaPUPSControl", "UPS Control", Grey100, false, 11},
      {"LaPSetting", "Setting", Grey100, false, 11},
      {"LaPHelp", "Help", Grey100, false, 11},
      {"LaTitleInfo", "UPS Information", White, false, 11},
      {"LaTitleControl", "Control UPS", White, false, 11},
      {"LaTitleSetting", "Software Setting", White, false, 11},
      {"LaTitleHelp", "HELP", White, false, 11},
      {"Label2", "UPS Mode", White, true, 11},
      {"Label6", "UPS Status", White, true, 11},
      {"Label7", "Batt Status", White, true, 11},
      {"Label8", "AC Status", White, true, 11},
      {"LaUpsMode", "Normal", White, false, 11},
      {"LaUpsStatus", "Normal", White, false, 11},
      {"LaBatteryStatus", "Normal", White, false, 11},
      {"LaACStatus", "Normal", White, false, 11},
      {"Label4", "0", White, true, 13},
      {"Label44", "%", White, true, 13},
      {"Label5", "0", White, true, 13},
      {"LaUPSConnect", "UPS Disconnect", White, true, 11},
      {"LaBTimeHour", "00", White, true, 13},
      {"LaBTimeMin", "02", White, true, 13},
      {"LaBTimeSec", "00", White, true, 13},
      {"Label1", "USB", Grey100, false, 11},
  };
  // Every listed label must use Arial. Caption, colour, weight and pixel size come from the table;
  // the countdown digits and the percentage use 13 px bold, the rest 11 px.
  for (const auto& t : texts) {
    auto* l = label(t.name);
    ASSERT_NE(l, nullptr) << t.name;
    EXPECT_EQ(l->Caption(), t.caption) << t.name;
    EXPECT_EQ(l->GetFont().color, t.color) << t.name;
    EXPECT_EQ(l->GetFont().bold, t.bold) << t.name;
    EXPECT_EQ(l->GetFont().pixelSize, t.px) << t.name;
    EXPECT_EQ(l->GetFont().family, "Arial") << t.name;
  }
  // One brush colour per capacity bar, compared index by index with SHBC.
  const framework::Color capacity[] = {0xD20000, 0xEE1228, 0xFD0011, 0xF94B16, 0xFE7F1D, 0xFEAB00,
                                       0xFFFC72, 0xFFFC21, 0xD9EA73, 0x35C700, 0x00FF00};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(MainForm->SHBC[i]->BrushColor(), capacity[i]);
    EXPECT_EQ(MainForm->SHBC[i]->PenColor(), framework::colors::Silver);
    // The first eight SHUOL bars share one brush colour. Bars 8, 9 and 10 each get their own.
    EXPECT_EQ(MainForm->SHUOL[i]->BrushColor(), i < 8    ? 0x00FF00u
                                                : i == 8 ? 0xFFFF80u
                                                : i == 9 ? 0xFF8040u
                                                         : 0xFF0000u);
    // Only bar 0's pen matches its brush; every other bar is outlined in Silver.
    EXPECT_EQ(MainForm->SHUOL[i]->PenColor(), i == 0 ? 0x00FF00u : framework::colors::Silver);
  }
  // The first settings page button starts pressed, which agrees with CurrentSettingsPage being 1
  // in the next test.
  EXPECT_TRUE(MainForm->SBSettingP1->Down());
  EXPECT_FALSE(MainForm->SBSettingP2->Down());
}

TEST(MainWindow, ConstructionLeavesTheStartState) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms());
  TMainForm& m = *MainForm;
  EXPECT_EQ(m.Refresh->Codes.UpsModeState, UpsMode::Normal);
  EXPECT_EQ(m.Refresh->Codes.AcStatusState, AcState::Normal);
  EXPECT_EQ(m.WindowsKind, SystemKind::ShutdownWithPowerOff);
  // The thread id comes from the fake platform, so the form records the id the platform reports.
  EXPECT_EQ(m.OwnThreadId, f.platform.system.threadId);
  EXPECT_EQ(m.Pages->CurrentSettingsPage, 1);
  EXPECT_EQ(m.Closing->SaveNumber, 0);
  EXPECT_FALSE(m.Window->Dragging || m.TestPanel->TestRequested);
  // The link-light frame is 102 by 8, the same size as Image5 in the placement table.
  EXPECT_EQ(m.Animation->LinkLightFrame.Width(), 102);
  EXPECT_EQ(m.Animation->LinkLightFrame.Height(), 8);
  EXPECT_TRUE(m.Animation->LinkLightFrame.IsBitmap());
  // The strip the frame is cut from must be at least 194 pixels wide.
  EXPECT_GE(m.Animation->LinkLightStrip.Width(), 194);
  for (auto& frame : m.Indicators->BlinkFrames) EXPECT_FALSE(frame.Empty());  // state-1 frames loaded
  EXPECT_FALSE(m.ImBlockDia->GetPicture().Empty());
  EXPECT_EQ(m.MegaData, nullptr);  // taken on the first start-up tick
  EXPECT_TRUE(m.ShSUSB1->Visible());
  EXPECT_EQ(m.ImUPSBeeper->GetPicture().Width(), 16);  // its own picture until the UPS is on battery
  EXPECT_EQ(m.ImUPSBeeper->GetPicture().Height(), 16);

  struct TimerSetting {
    framework::Timer* timer;
    int interval;
    bool enabled;
  };
  // Only TiInit and TiButtonLocker run after construction. The start-up tick enables TiGuage and
  // TiIconAnim, as the protocol-window test checks, and the rest stay off until their events.
  const TimerSetting timers[] = {{m.TiInit, 100, true},          {m.TiGuage, 500, false},
                                 {m.TiIconAnim, 500, false},     {m.TiLinkAnim, 50, false},
                                 {m.TiBackupTester, 500, false}, {m.TiButtonLocker, 1000, true},
                                 {m.TiUPFault, 330, false},      {m.TiBatteryLow, 330, false},
                                 {m.TiCloseApps, 2000, false},   {m.TiCloseKeyStroke, 3000, false},
                                 {m.TiTerm, 1000, false},        {m.TiCloseDelay, 1000, false},
                                 {m.TiEnableForm, 1000, false}};
  for (const auto& t : timers) {
    // The timer's name labels a failing check, since the table holds only pointers.
    EXPECT_EQ(t.timer->Interval(), t.interval) << t.timer->Name();
    EXPECT_EQ(t.timer->Enabled(), t.enabled) << t.timer->Name();
  }
}

TEST(MainWindow, TheSystemDecidesTheShutdownPathAndTheUsbChoice) {
  struct Case {
    platform::SystemVersion version;
    SystemKind kind;
    bool usb;
  };
  // A kernel's major number is no Windows version: 4.19 drives USB HID and
  // powers off like 6.1 does; only a system without both loses the USB choice.
  const Case cases[] = {{{"Linux", 2, 6, true, false}, SystemKind::ShutdownWithoutPowerOff, false},
                        {{"Linux", 4, 19, true, true}, SystemKind::ShutdownWithPowerOff, true},
                        {{"Linux", 6, 1, true, true}, SystemKind::ShutdownWithPowerOff, true},
                        {{"Linux", 6, 1, false, true}, SystemKind::LegacyHelper, true},
                        {{"Linux", 3, 2, false, false}, SystemKind::LegacyHelper, true}};
  // Each case needs its own fixture, because the version must be in place before StartForms reads
  // it.
  for (const auto& c : cases) {
    ShellFixture f;
    f.platform.system.version = c.version;
    ASSERT_TRUE(f.StartForms());
    EXPECT_EQ(MainForm->WindowsKind, c.kind);
    // The USB shape and its label Label1 are shown or hidden together.
    EXPECT_EQ(MainForm->ShSUSB1->Visible(), c.usb);
    EXPECT_EQ(MainForm->Label1->Visible(), c.usb);
  }
}

TEST(MainWindow, TheStartupTimerTakesTheProtocolWindowAndStartsTheCycleOnce) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms());
  const std::string settings = ReadFile(f.Picture("Setting.env"));
  // TiInit has a 100 ms interval, so after 99 ms it is still armed and MegaData is still null. One
  // more millisecond fires it.
  f.platform.Advance(99);
  EXPECT_TRUE(MainForm->TiInit->Enabled());
  EXPECT_EQ(MainForm->MegaData, nullptr);
  f.platform.Advance(1);
  // The tick turns TiInit off, so the protocol window is taken once and the refresh timers are
  // started once.
  EXPECT_FALSE(MainForm->TiInit->Enabled());
  EXPECT_EQ(MainForm->MegaData, MegaDataForm);
  EXPECT_TRUE(MainForm->TiGuage->Enabled());
  EXPECT_TRUE(MainForm->TiIconAnim->Enabled());
  EXPECT_EQ(MainForm->Widget()->windowState() & Qt::WindowMinimized, 0);
  EXPECT_EQ(ReadFile(f.Picture("Setting.env")), settings);  // not minimized: nothing written
}

TEST(MainWindow, StartsMinimizedWhenItWasLeftMinimized) {
  ShellFixture f;
  std::string s = ReadFile(f.Picture("Setting.env"));
  // 15 is the length of "Show Minimize=0", so only the value is replaced.
  s.replace(s.find("Show Minimize=0"), 15, "Show Minimize=2");
  WriteFile(f.Picture("Setting.env"), s);
  ASSERT_TRUE(f.StartForms());
  EXPECT_TRUE(MainForm->Visible());  // shown first
  f.platform.Advance(100);
  // The stored value 2 still counts as minimized: the window minimizes on the start-up tick.
  EXPECT_NE(MainForm->Widget()->windowState() & Qt::WindowMinimized, 0);
  EXPECT_TRUE(MainForm->Settings.ShowMinimize);
  // The file is rewritten with the value normalized to 1 and a CRLF line end.
  EXPECT_NE(ReadFile(f.Picture("Setting.env")).find("Show Minimize=1\r\n"), std::string::npos);  // rewritten
}

TEST(MainWindow, CountdownClockShowsHoursMinutesSeconds) {
  ShellFixture f;
  ASSERT_TRUE(f.StartForms());
  struct Case {
    double seconds;
    const char *h, *m, *s;
  };
  // ShowCountdownTime takes a fraction of a day, so each case's seconds are divided by 86400.
  // Worked values: 90 s gives 00:01:30. 36061 s gives 10:01:01. 172800 s gives 48:00:00, so hours
  // do not wrap at 24. A negative time shows zeros. 3599.9996 s rounds to 3600 and carries into
  // 01:00:00.
  const Case cases[] = {{2880 * 60, "48", "00", "00"},   {-5, "00", "00", "00"},        {90, "00", "01", "30"},
                        {120, "00", "02", "00"},         {3599.9996, "01", "00", "00"}, {36000 + 61, "10", "01", "01"},
                        {86400 - 1e-7, "24", "00", "00"}};  // a hair short of a day carries too
  for (const auto& c : cases) {
    MainForm->ShowCountdownTime(c.seconds / 86400.0);
    EXPECT_EQ(MainForm->LaBTimeHour->Caption(), c.h) << c.seconds;
    EXPECT_EQ(MainForm->LaBTimeMin->Caption(), c.m) << c.seconds;
    EXPECT_EQ(MainForm->LaBTimeSec->Caption(), c.s) << c.seconds;
  }
}

TEST(MainWindow, TheCountdownClockStartsWithTheConfiguredTime) {
  ShellFixture f;
  std::string s = ReadFile(f.Picture("Setting.env"));
  // 29 is the length of "Utility Fault Shutdown Time=2". The value is in minutes: 75.5 minutes is
  // 1 h 15 min 30 s, and the default 2 gives the 00:02:00 checked elsewhere.
  s.replace(s.find("Utility Fault Shutdown Time=2"), 29, "Utility Fault Shutdown Time=75.5");
  WriteFile(f.Picture("Setting.env"), s);
  ASSERT_TRUE(f.StartForms());
  EXPECT_EQ(MainForm->LaBTimeHour->Caption(), "01");
  EXPECT_EQ(MainForm->LaBTimeMin->Caption(), "15");
  EXPECT_EQ(MainForm->LaBTimeSec->Caption(), "30");
}
