// The status refresh cycle: twice a second the UPS data record becomes what
// the user sees, and each change of an indicator code is a power event.
#include <algorithm>
#include <cmath>
#include <string>

#include "monitor/protocol/mega_data_form.h"
#include "monitor/settings/strtools.h"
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
    UpsModeState = UpsStatusState = BatteryStatusState = AcStatusState = 1;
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
  const int ac = ups.UtilityFail == 1 ? 2 : 1;
  const int battery = ups.BatteryLow ? 2 : 1;
  int status = 1;
  if (ups.TestInProgress == 1) status = 2;
  if (ups.UpsFault == 1) status = 3;
  if (ups.ShutdownActive == 1) status = 4;
  int mode = ups.StandbyType ? 1 : 2;
  if (ups.UtilityFail == 1 || ups.TestInProgress == 1) mode = 6;
  if (ups.BoostBuckActive == 1 && ups.InputVoltage > ups.RatedVoltage) mode = 4;
  if (ups.BoostBuckActive == 1 && ups.InputVoltage < ups.RatedVoltage) mode = 3;

  // Each code is remembered only after its pictures are shown, so a picture
  // that fails to load is tried again on the next tick.
  if (ac != AcStatusState) {
    ShowAcStatus(ac);
    if (ac == 2) {
      RaisePowerAlarm(1);
      if (battery == 2) RaisePowerAlarm(2);
      if (Settings.SaveAuto) {
        StartUtilityFaultCountdown();
        TiUPFaultTimer();
        if (battery == 2) StartBatteryLowCountdown();
      }
    } else {
      RaisePowerAlarm(3);
      TiUPFault->SetEnabled(false);
      TiBatteryLow->SetEnabled(false);
      ShowCountdownTime(Settings.UtilityFaultShutdownTime / 1440);
    }
    AcStatusState = static_cast<std::int8_t>(ac);
  }

  if (battery != BatteryStatusState) {
    ShowBatteryStatus(battery);
    if (battery == 2 && ac == 2) {
      RaisePowerAlarm(2);
      if (Settings.SaveAuto) StartBatteryLowCountdown();
    } else if (battery == 1) {
      RaisePowerAlarm(4);
    }
    BatteryStatusState = static_cast<std::int8_t>(battery);
  }

  if (mode != UpsModeState) {
    ShowUpsMode(mode);
    if (UpsModeState == 6) {
      BatteryModel.HoldCountdown = ChargeDisplayDelay;
      DisableBeeperControl();
    }
    if (mode == 6) {
      BatteryModel.HoldCountdown = DischargeDisplayDelay;
      EnableBeeperControl();
    }
    UpsModeState = static_cast<std::int8_t>(mode);
  }

  if (status != UpsStatusState) {
    ShowUpsStatus(status);
    if (status != 2) ResetTestPanel();
    if (status == 3) RaisePowerAlarm(5);
    UpsStatusState = static_cast<std::int8_t>(status);
  }

  // A test the UPS never reports undoes itself after about five seconds.
  if (status != 2 && TestRequested) {
    if (TestWatchdogTicks-- <= 0) {
      BuBatteryTestStopClick();
      TestRequested = false;
    }
  }
  if (status == 2) TestRequested = false;

  if (UpsModeState == 6 && ups.BeeperOn != Refresh.LastBeeperBit) {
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
  UpsModeState = UpsStatusState = BatteryStatusState = AcStatusState = 1;
  ShowUpsMode(1);
  ShowUpsStatus(1);
  ShowBatteryStatus(1);
  ShowAcStatus(1);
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
