// The status refresh cycle: twice a second the UPS data record becomes what
// the user sees, and each change of an indicator code is a power event.
#include <algorithm>
#include <cmath>
#include <string>

#include "monitor/common/date_time.h"
#include "monitor/common/strtools.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/main_form.h"

void TMainForm::TiGuageTimer() {
  const TMegaDataForm& ups = *MegaData;

  if (!ups.UpsConnected) {
    Image5->Show();
    // The still bar takes the place of the light last painted over it.
    ClearSurfaceAt(Image5->Left(), Image5->Top());
    TiLinkAnim->SetEnabled(false);
    LaUPSConnect->SetLeft(56);
    LaUPSConnect->SetCaption("UPS Disconnected");
    Refresh.LinkWasDown = true;
    TiUPFault->SetEnabled(false);
    TiBatteryLow->SetEnabled(false);
    // The pictures stay until the next connection, which shows state 1 anew.
    UpsModeState = UpsMode::Normal;
    UpsStatusState = UpsStatus::Normal;
    BatteryStatusState = BatteryState::Normal;
    AcStatusState = AcState::Normal;
    return;
  }

  if (Refresh.LinkWasDown) {
    Refresh.LinkWasDown = false;
    Settings.ComPort = ups.FoundLink;
    const std::int32_t page = CurrentSettingsPage;
    CurrentSettingsPage = 1;
    BuSettingP1CancelClick();
    CurrentSettingsPage = page;
    ResetIndicators();
    BuBatteryTestStopClick();
    DischargeDisplayDelay = 3;
    ChargeDisplayDelay = 5;
  }

  TiLinkAnim->SetEnabled(true);
  LaUPSConnect->SetLeft(64);
  LaUPSConnect->SetCaption("UPS Connected");
  Image5->Hide();

  // The four codes; later rules override earlier ones.
  const AcState ac = ups.UtilityFail == 1 ? AcState::Abnormal : AcState::Normal;
  const BatteryState battery = ups.BatteryLow ? BatteryState::Empty : BatteryState::Normal;
  UpsStatus status = UpsStatus::Normal;
  if (ups.TestInProgress == 1) status = UpsStatus::Testing;
  if (ups.UpsFault == 1) status = UpsStatus::Fault;
  if (ups.ShutdownActive == 1) status = UpsStatus::Shutdown;
  UpsMode mode = ups.StandbyType ? UpsMode::Normal : UpsMode::Bypass;
  if (ups.UtilityFail == 1 || ups.TestInProgress == 1) mode = UpsMode::Battery;
  if (ups.BoostBuckActive == 1 && ups.InputVoltage > ups.RatedVoltage) mode = UpsMode::Buck;
  if (ups.BoostBuckActive == 1 && ups.InputVoltage < ups.RatedVoltage) mode = UpsMode::Boost;

  // Each code is remembered only after its pictures are shown, so a picture
  // that fails to load is tried again on the next tick.
  if (ac != AcStatusState) {
    ShowAcStatus(ac);
    if (ac == AcState::Abnormal) {
      RaisePowerAlarm(PowerEvent::UtilityFailure);
      if (battery == BatteryState::Empty) RaisePowerAlarm(PowerEvent::BatteryLow);
      if (Settings.SaveAuto) {
        StartUtilityFaultCountdown();
        TiUPFaultTimer();
        if (battery == BatteryState::Empty) StartBatteryLowCountdown();
      }
    } else {
      RaisePowerAlarm(PowerEvent::PowerRestored);
      TiUPFault->SetEnabled(false);
      TiBatteryLow->SetEnabled(false);
      ShowCountdownTime(MinutesToDays(Settings.UtilityFaultShutdownTime));
    }
    AcStatusState = ac;
  }

  if (battery != BatteryStatusState) {
    ShowBatteryStatus(battery);
    if (battery == BatteryState::Empty && ac == AcState::Abnormal) {
      RaisePowerAlarm(PowerEvent::BatteryLow);
      if (Settings.SaveAuto) StartBatteryLowCountdown();
    } else if (battery == BatteryState::Normal) {
      RaisePowerAlarm(PowerEvent::BatteryRecovered);
    }
    BatteryStatusState = battery;
  }

  if (mode != UpsModeState) {
    ShowUpsMode(mode);
    if (UpsModeState == UpsMode::Battery) {
      BatteryModel.HoldCountdown = ChargeDisplayDelay;
      DisableBeeperControl();
    }
    if (mode == UpsMode::Battery) {
      BatteryModel.HoldCountdown = DischargeDisplayDelay;
      EnableBeeperControl();
    }
    UpsModeState = mode;
  }

  if (status != UpsStatusState) {
    ShowUpsStatus(status);
    if (status != UpsStatus::Testing) ResetTestPanel();
    if (status == UpsStatus::Fault) RaisePowerAlarm(PowerEvent::UpsFailure);
    UpsStatusState = status;
  }

  // A test the UPS never reports undoes itself after about five seconds.
  if (status != UpsStatus::Testing && TestRequested) {
    if (TestWatchdogTicks-- <= 0) {
      BuBatteryTestStopClick();
      TestRequested = false;
    }
  }
  if (status == UpsStatus::Testing) TestRequested = false;

  if (UpsModeState == UpsMode::Battery && ups.BeeperOn != Refresh.LastBeeperBit) {
    Refresh.LastBeeperBit = ups.BeeperOn;
    ShowBeeperPicture(ups.BeeperOn != 0);
  }

  CapacityStep(mode);

  Label5->SetCaption(Strtools::FormatGeneral(ups.LoadPercent));
  ShowLoadBar(std::trunc(ups.LoadPercent));

  LaManufa->SetCaption(ups.Manufacturer);
  LaMode->SetCaption(ups.ModelName);
  LaVersion->SetCaption(ups.Version);
  LaUPSType->SetCaption(ups.UpsTypeText);
  LaRFreq->SetCaption(Strtools::FormatGeneral(ups.RatedFrequency));
  LaRVolt->SetCaption(Strtools::FormatGeneral(ups.RatedVoltage));
  LaRCurr->SetCaption(Strtools::FormatGeneral(ups.RatedCurrent));
  LaRBattV->SetCaption(Strtools::FormatGeneral(ups.RatedBatteryVoltage));
}

void TMainForm::ResetIndicators() {
  UpsModeState = UpsMode::Normal;
  UpsStatusState = UpsStatus::Normal;
  BatteryStatusState = BatteryState::Normal;
  AcStatusState = AcState::Normal;
  ShowUpsMode(UpsModeState);
  ShowUpsStatus(UpsStatusState);
  ShowBatteryStatus(BatteryStatusState);
  ShowAcStatus(AcStatusState);
}

namespace {

// Segments 1 to n + 1 for n = percent / 10, so the first always shows.
void ShowBar(const std::array<framework::Shape*, 11>& segments, double percent) {
  const int clamped = static_cast<int>(std::clamp(percent, 0.0, 100.0));
  const int lit = clamped / 10 + 1;
  for (int i = 0; i < 11; ++i) segments[i]->SetVisible(i < lit);
}

}  // namespace

void TMainForm::ShowCapacityBar(double percent) { ShowBar(SHBC, percent); }
void TMainForm::ShowLoadBar(double percent) { ShowBar(SHUOL, percent); }
