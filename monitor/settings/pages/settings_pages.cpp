/*
 * Runs the three settings pages. Choosing a mark or editing a field changes only the screen and
 * enables that page's Apply and Cancel. Apply copies the page's marks or fields into the shared
 * SettingsGroup and saves it through calls_. Cancel reloads the page from SettingsGroup, and
 * Default sets the factory values without saving them. Showing another page reloads that page,
 * dropping any unsaved edits on it. The page-3 fields are checked through Check, and a failed
 * check puts all three fields back from the settings.
 */
#include "monitor/settings/pages/settings_pages.h"

#include <cmath>

#include "framework/exception.h"
#include "framework/message_box.h"
#include "monitor/common/date_time.h"
#include "monitor/common/strtools.h"

namespace colors = framework::colors;

namespace {

// The fill is the only record of a choice: IsChosen tests for Lime exactly, so any other colour
// reads as not chosen.
void Mark(framework::Shape* mark, bool chosen) { mark->SetBrushColor(chosen ? colors::Lime : colors::White); }

// A message the check raises on purpose, apart from the conversion errors.
struct CheckFailed {
  const char* message;
};

}  // namespace

bool IsChosen(const framework::Shape* mark) { return mark->BrushColor() == colors::Lime; }

void SettingsPages::Edited(int page, bool edited) {
  // Pages are numbered from 1, and the button arrays are indexed from 0.
  c_.Apply[page - 1]->SetEnabled(edited);
  c_.Cancel[page - 1]->SetEnabled(edited);
}

void SettingsPages::ShowPage(std::int32_t n) {
  // Pressing the button of the page already on view returns here, so edits on that page survive.
  if (n < 1 || n > 3 || CurrentSettingsPage == n) return;
  for (int i = 0; i < 3; ++i) c_.Pages[i]->SetVisible(i == n - 1);
  CurrentSettingsPage = n;
  switch (n) {
    case 1:
      CancelLinkPage();
      break;
    case 2:
      CancelAlarmPage();
      break;
    default:
      CancelTimesPage();
      break;
  }
}

// ---- Page 1

void SettingsPages::ChoosePort(std::int32_t port) {
  // Exactly one mark is lit; a port outside 1..5 lights none, and ApplyLinkPage then keeps the old
  // port.
  for (std::int32_t p = 1; p <= 5; ++p) Mark(c_.PortMarks[p - 1], p == port);
  Edited(1, true);
}

void SettingsPages::ChooseSaveAuto(bool yes) {
  Mark(c_.ShSAY, yes);
  Mark(c_.ShSAN, !yes);
  // Without the automatic shutdown there is no shutdown of the UPS either.
  if (!yes) {
    Mark(c_.ShSUY, false);
    Mark(c_.ShSUN, true);
  }
  Edited(1, true);
}

void SettingsPages::ChooseShutdownUps(bool yes) {
  Mark(c_.ShSUY, yes);
  Mark(c_.ShSUN, !yes);
  // Switching the UPS off belongs to the automatic shutdown.
  if (yes) {
    Mark(c_.ShSAY, true);
    Mark(c_.ShSAN, false);
  }
  Edited(1, true);
}

void SettingsPages::ApplyLinkPage(const IndicatorCodes& codes) {
  const std::int32_t oldPort = settings_.ComPort;
  for (std::int32_t p = 1; p <= 5; ++p) {
    // The first lit mark wins; if none is lit, ComPort keeps its old value.
    if (IsChosen(c_.PortMarks[p - 1])) {
      settings_.ComPort = p;
      break;
    }
  }
  // The link is touched only when the port changes. Port 5 (USB) restarts the scan instead of
  // opening a serial port.
  if (settings_.ComPort != oldPort) {
    if (settings_.ComPort == 5)
      calls_.RestartScan();
    else
      calls_.SelectSerialPort(settings_.ComPort);
  }
  settings_.SaveAuto = IsChosen(c_.ShSAY);
  settings_.ShutdownUPS = IsChosen(c_.ShSUY);
  calls_.SaveSettings();  // a failed save ends here: the buttons stay enabled

  // With the automatic shutdown off, both countdowns stop and the display shows the full
  // utility-fault time in days. With it on and the mains abnormal now, the utility countdown
  // restarts and runs one tick at once. The battery-low countdown starts as well only when the
  // battery is empty and the UPS runs on it.
  if (!settings_.SaveAuto) {
    c_.TiUPFault->SetEnabled(false);
    c_.TiBatteryLow->SetEnabled(false);
    calls_.ShowCountdownTime(MinutesToDays(settings_.UtilityFaultShutdownTime));
  } else if (codes.AcStatusState == AcState::Abnormal) {
    calls_.StartUtilityFaultCountdown();
    calls_.TiUPFaultTimer();
    if (codes.BatteryStatusState == BatteryState::Empty && codes.UpsModeState == UpsMode::Battery)
      calls_.StartBatteryLowCountdown();
  }
  Edited(1, false);
}

void SettingsPages::CancelLinkPage() {
  for (std::int32_t p = 1; p <= 5; ++p) Mark(c_.PortMarks[p - 1], p == settings_.ComPort);
  Mark(c_.ShSAY, settings_.SaveAuto);
  Mark(c_.ShSAN, !settings_.SaveAuto);
  Mark(c_.ShSUY, settings_.ShutdownUPS);
  Mark(c_.ShSUN, !settings_.ShutdownUPS);
  Edited(1, false);
}

void SettingsPages::DefaultLinkPage() {
  for (std::int32_t p = 1; p <= 5; ++p) Mark(c_.PortMarks[p - 1], p == 1);
  Mark(c_.ShSAY, true);
  Mark(c_.ShSAN, false);
  Mark(c_.ShSUY, true);
  Mark(c_.ShSUN, false);
  Edited(1, true);
}

// ---- Page 2

void SettingsPages::ToggleAlarm(framework::Shape* mark) {
  // Inverts one alarm mark; an unlit mark becomes lime and a lime one white.
  Mark(mark, !IsChosen(mark));
  Edited(2, true);
}

void SettingsPages::ApplyAlarmPage() {
  settings_.ShowUtilityFaultDialog = IsChosen(c_.ShUF);
  settings_.ShowBatteryLowDialog = IsChosen(c_.ShBL);
  settings_.ShowUtilityResumeDialog = IsChosen(c_.ShUR);
  settings_.ShowBatteryResumeDialog = IsChosen(c_.ShBR);
  settings_.ShowUPSFaultDialog = IsChosen(c_.ShUPSF);
  calls_.SaveSettings();
  Edited(2, false);
}

void SettingsPages::CancelAlarmPage() {
  Mark(c_.ShUF, settings_.ShowUtilityFaultDialog);
  Mark(c_.ShBL, settings_.ShowBatteryLowDialog);
  Mark(c_.ShUR, settings_.ShowUtilityResumeDialog);
  Mark(c_.ShBR, settings_.ShowBatteryResumeDialog);
  Mark(c_.ShUPSF, settings_.ShowUPSFaultDialog);
  Edited(2, false);
}

void SettingsPages::DefaultAlarmPage() {
  for (auto* mark : {c_.ShUF, c_.ShBL, c_.ShUR, c_.ShBR, c_.ShUPSF}) Mark(mark, true);
  Edited(2, true);
}

// ---- Page 3

void SettingsPages::TimesChanged() { Edited(3, true); }

// A null message shows no box, but the page still reverts all three fields from the settings.
void SettingsPages::FailCheck(const char* message) {
  if (message) framework::MessageBox::Show(message);
  CancelTimesPage();
}

// Only CheckFailed and framework::Exception are caught; any other exception leaves this method.
void SettingsPages::Check(const std::function<void()>& check) {
  try {
    check();
  } catch (const CheckFailed& failed) {
    FailCheck(failed.message);
  } catch (const framework::Exception&) {
    FailCheck(nullptr);
  }
}

namespace {

void CheckWholeMinutes(const framework::Edit* edit, int low, int high, const char* range) {
  const std::string text = edit->Text();
  if (!Strtools::IsAllDigits(text)) throw CheckFailed{"Please Input Integer"};
  const int minutes = Strtools::TextToInt(text);  // empty text raises here
  if (minutes < low || minutes > high) throw CheckFailed{range};
}

}  // namespace

void SettingsPages::CheckUtilityFaultTime() {
  Check([this] { CheckWholeMinutes(c_.EdUFShutdownTime, 1, 2880, "Input 1 - 2880"); });
}

void SettingsPages::CheckBatteryLowTime() {
  Check([this] { CheckWholeMinutes(c_.EdBLShutdownTime, 0, 600, "Input 0 - 600"); });
}

void SettingsPages::CheckShutdownGap() {
  Check([this] {
    const std::string text = c_.EdUPSShutdownGapTime->Text();
    const double gap = Strtools::TextToNumber(text);
    // Written as a negation so that a NaN also fails; "0.1" and "11" fail, "0.2" and "10" pass.
    if (!(gap >= 0.2 && gap <= 10)) throw CheckFailed{"Input 0.2 - 0.9 OR Integer 1 - 10"};
    // A gap of a minute or more must be plain digits, so "1.5" fails with the integer message.
    if (gap >= 1) {
      if (!Strtools::IsAllDigits(text)) throw CheckFailed{"Input Integer 1 - 10"};
      return;
    }
    // Below a minute the UPS counts in tenths: the rest is cut off.
    const double tenths = std::floor(gap * 10 + 0.00000000001) / 10;
    // The field is rewritten only when its text differs from the cut value, e.g. "0.25" becomes
    // "0.2"; the tiny addition keeps a product that lands just under a whole number of tenths from
    // losing a tenth.
    const std::string shown = Strtools::ToDotDecimal(Strtools::FormatGeneral(tenths));
    if (shown != text) c_.EdUPSShutdownGapTime->SetText(shown);
  });
}

void SettingsPages::ApplyTimesPage() {
  // The fields are not checked again here; they hold whatever the Check handlers left in them.
  settings_.UtilityFaultShutdownTime = Strtools::TextToNumber(c_.EdUFShutdownTime->Text());
  settings_.BatteryLowShutdownTime = Strtools::TextToNumber(c_.EdBLShutdownTime->Text());
  settings_.UPSShutdownGap = Strtools::TextToNumber(c_.EdUPSShutdownGapTime->Text());
  // The countdown display takes the new utility-fault time before the save.
  calls_.ShowCountdownTime(MinutesToDays(settings_.UtilityFaultShutdownTime));
  calls_.SaveSettings();
  Edited(3, false);
}

void SettingsPages::CancelTimesPage() {
  c_.EdUFShutdownTime->SetText(Strtools::FormatGeneral(settings_.UtilityFaultShutdownTime));
  c_.EdBLShutdownTime->SetText(Strtools::FormatGeneral(settings_.BatteryLowShutdownTime));
  // The gap is shown with a dot, as CheckShutdownGap compares it, so a reloaded value is not
  // rewritten.
  c_.EdUPSShutdownGapTime->SetText(Strtools::ToDotDecimal(Strtools::FormatGeneral(settings_.UPSShutdownGap)));
  Edited(3, false);
}

void SettingsPages::DefaultTimesPage() {
  // The factory times are 2 and 1 minutes and a gap of 1; Apply stays enabled until they are
  // saved.
  c_.EdUFShutdownTime->SetText("2");
  c_.EdBLShutdownTime->SetText("1");
  c_.EdUPSShutdownGapTime->SetText("1");
  Edited(3, true);
}
