#include "monitor/display/status_refresh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "monitor/common/date_time.h"
#include "monitor/common/strtools.h"

namespace {

// Segments 1 to n + 1 for n = percent / 10, so the first always shows.
void ShowBar(const std::array<framework::Shape*, 11>& segments, double percent) {
  const int clamped = static_cast<int>(std::clamp(percent, 0.0, 100.0));
  const int lit = clamped / 10 + 1;
  for (int i = 0; i < 11; ++i) segments[i]->SetVisible(i < lit);
}

}  // namespace

IndicatorCodes DecideIndicatorCodes(const TBaseDataForm& ups) {
  IndicatorCodes codes;
  codes.AcStatusState = ups.UtilityFail == 1 ? AcState::Abnormal : AcState::Normal;
  codes.BatteryStatusState = ups.BatteryLow ? BatteryState::Empty : BatteryState::Normal;
  if (ups.TestInProgress == 1) codes.UpsStatusState = UpsStatus::Testing;
  if (ups.UpsFault == 1) codes.UpsStatusState = UpsStatus::Fault;
  if (ups.ShutdownActive == 1) codes.UpsStatusState = UpsStatus::Shutdown;
  codes.UpsModeState = ups.StandbyType ? UpsMode::Normal : UpsMode::Bypass;
  if (ups.UtilityFail == 1 || ups.TestInProgress == 1) codes.UpsModeState = UpsMode::Battery;
  if (ups.BoostBuckActive == 1 && ups.InputVoltage > ups.RatedVoltage) codes.UpsModeState = UpsMode::Buck;
  if (ups.BoostBuckActive == 1 && ups.InputVoltage < ups.RatedVoltage) codes.UpsModeState = UpsMode::Boost;
  return codes;
}

void StatusRefreshCycle::Tick(const TMegaDataForm& ups) {
  FollowAnswers();
  if (!ups.UpsConnected) {
    ShowLinkDown();
    return;
  }
  if (LinkWasDown) LinkRestored(ups);

  c_.TiLinkAnim->SetEnabled(true);
  c_.LaUPSConnect->SetLeft(64);
  c_.LaUPSConnect->SetCaption("UPS Connected");
  c_.Image5->Hide();

  const IndicatorCodes now = DecideIndicatorCodes(ups);
  const AcState ac = now.AcStatusState;
  const BatteryState battery = now.BatteryStatusState;
  const UpsMode mode = now.UpsModeState;
  const UpsStatus status = now.UpsStatusState;

  if (ac != Codes.AcStatusState) {
    indicators_.ShowAcStatus(ac, Codes.UpsStatusState);
    if (ac == AcState::Abnormal) {
      calls_.RaisePowerAlarm(PowerEvent::UtilityFailure);
      if (battery == BatteryState::Empty) calls_.RaisePowerAlarm(PowerEvent::BatteryLow);
      if (settings_.SaveAuto) {
        calls_.StartUtilityFaultCountdown();
        calls_.TiUPFaultTimer();
        if (battery == BatteryState::Empty) calls_.StartBatteryLowCountdown();
      }
    } else {
      calls_.RaisePowerAlarm(PowerEvent::PowerRestored);
      c_.TiUPFault->SetEnabled(false);
      c_.TiBatteryLow->SetEnabled(false);
      calls_.ShowCountdownTime(MinutesToDays(settings_.UtilityFaultShutdownTime));
    }
    Codes.AcStatusState = ac;
  }

  if (battery != Codes.BatteryStatusState) {
    indicators_.ShowBatteryStatus(battery);
    if (battery == BatteryState::Empty && ac == AcState::Abnormal) {
      calls_.RaisePowerAlarm(PowerEvent::BatteryLow);
      if (settings_.SaveAuto) calls_.StartBatteryLowCountdown();
    } else if (battery == BatteryState::Normal) {
      calls_.RaisePowerAlarm(PowerEvent::BatteryRecovered);
    }
    Codes.BatteryStatusState = battery;
  }

  if (mode != Codes.UpsModeState) {
    indicators_.ShowUpsMode(mode);
    if (Codes.UpsModeState == UpsMode::Battery) {
      capacity_.LeaveBatteryMode();
      testPanel_.DisableBeeperControl();
    }
    if (mode == UpsMode::Battery) {
      capacity_.EnterBatteryMode();
      testPanel_.EnableBeeperControl();
    }
    Codes.UpsModeState = mode;
  }

  if (status != Codes.UpsStatusState) {
    indicators_.ShowUpsStatus(status);
    if (status != UpsStatus::Testing) testPanel_.Reset();
    if (status == UpsStatus::Fault) calls_.RaisePowerAlarm(PowerEvent::UpsFailure);
    Codes.UpsStatusState = status;
  }

  if (testPanel_.TestWatchdogTick(status)) calls_.BuBatteryTestStopClick();

  if (Codes.UpsModeState == UpsMode::Battery && ups.BeeperOn != LastBeeperBit) {
    LastBeeperBit = ups.BeeperOn;
    testPanel_.ShowBeeperPicture(ups.BeeperOn != 0);
  }

  ShowCapacity(capacity_.Step(ups, mode));

  c_.Label5->SetCaption(Strtools::FormatAvailable(ups.LoadPercent));
  ShowBar(c_.SHUOL, Available(ups.LoadPercent) ? std::trunc(ups.LoadPercent) : 0.0);

  // A unit found by its status answer alone never tells who it is.
  auto text = [](const std::string& value) { return value.empty() ? std::string("NA") : value; };
  c_.LaManufa->SetCaption(text(ups.Manufacturer));
  c_.LaMode->SetCaption(text(ups.ModelName));
  c_.LaVersion->SetCaption(text(ups.Version));
  c_.LaUPSType->SetCaption(ups.UpsTypeText);
  c_.LaRFreq->SetCaption(Strtools::FormatAvailable(ups.RatedFrequency));
  c_.LaRVolt->SetCaption(Strtools::FormatAvailable(ups.RatedVoltage));
  c_.LaRCurr->SetCaption(Strtools::FormatAvailable(ups.RatedCurrent));
  c_.LaRBattV->SetCaption(Strtools::FormatGeneral(ups.RatedBatteryVoltage));
}

// Left to itself the tick would see a status answer anywhere from at once to
// half a second later (and with the poll on the same whole half second as the
// tick, always a quarter of a second later): that much of every alarm's
// delay. Following the answers instead keeps two ticks for each answer and
// what each tick does, and moves only where in the second they fall. A tick
// that comes too soon after the one before is never made: an answer that
// arrives just after a tick waits at most kShortestTickGapMs.
void StatusRefreshCycle::StatusAnswered() {
  framework::Timer* tick = c_.TiGuage;
  if (!tick || !tick->Enabled()) return;
  const std::int64_t now = tick->NowMs();
  lastAnswerMs_ = now;
  ticksSinceAnswer_ = 0;
  const std::int64_t at = std::max(now, tick->LastTickMs() + kShortestTickGapMs);
  if (tick->NextTickMs() != at) tick->NextTickIn(static_cast<int>(at - now));
}

void StatusRefreshCycle::FollowAnswers() {
  if (!c_.TiGuage || ticksSinceAnswer_ < 0) return;
  if (++ticksSinceAnswer_ == 2) {
    // Half a second after the answer's tick: the next one goes by the next
    // answer, which comes a second after the last, give or take.
    const std::int64_t wait = lastAnswerMs_ + 1000 + kWaitForAnswerMs - c_.TiGuage->NowMs();
    c_.TiGuage->NextTickIn(static_cast<int>(std::max<std::int64_t>(wait, 0)));
  } else if (ticksSinceAnswer_ > 2) {
    ticksSinceAnswer_ = -1;  // no answer came: plain half seconds until one does
  }
}

void StatusRefreshCycle::ShowLinkDown() {
  c_.Image5->Show();
  // The still bar takes the place of the light last painted over it.
  c_.window->ClearSurfaceAt(c_.Image5->Left(), c_.Image5->Top());
  c_.TiLinkAnim->SetEnabled(false);
  c_.LaUPSConnect->SetLeft(56);
  c_.LaUPSConnect->SetCaption("UPS Disconnected");
  LinkWasDown = true;
  c_.TiUPFault->SetEnabled(false);
  c_.TiBatteryLow->SetEnabled(false);
  // The pictures stay until the next connection, which shows state 1 anew.
  Codes = IndicatorCodes{};
}

void StatusRefreshCycle::LinkRestored(const TMegaDataForm& ups) {
  LinkWasDown = false;
  settings_.ComPort = ups.FoundLink;
  calls_.ReloadLinkSettingsPage();
  ResetIndicators();
  calls_.BuBatteryTestStopClick();
  capacity_.LinkRestored();
}

void StatusRefreshCycle::ResetIndicators() {
  Codes = IndicatorCodes{};
  indicators_.ShowUpsMode(Codes.UpsModeState);
  indicators_.ShowUpsStatus(Codes.UpsStatusState);
  indicators_.ShowBatteryStatus(Codes.BatteryStatusState);
  indicators_.ShowAcStatus(Codes.AcStatusState, Codes.UpsStatusState);
}

void StatusRefreshCycle::ShowCapacity(const CapacityShown& shown) {
  if (shown.hint) c_.TrayIcon1->SetHint(*shown.hint);
  if (!shown.text) return;
  c_.Label4->SetCaption(*shown.text);
  ShowBar(c_.SHBC, shown.bar);
}
