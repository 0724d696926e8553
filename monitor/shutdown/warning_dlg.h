#pragma once
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/timer.h"
#include "monitor/display/status_codes.h"
#include "monitor/settings/settings.h"

// The power-event alarm pop-up: a small picture window above every other
// window that blinks between the two pictures of its kind until the user
// closes it. Made hidden once and reused for every alarm.
class TWarningDlg : public framework::Form {
 public:
  TWarningDlg();

  framework::Image* Image1 = nullptr;  // the first picture
  framework::Image* Image3 = nullptr;  // the second picture, over the first: the blink shows and hides it
  framework::Image* Image2 = nullptr;  // hot spot on the close button (closes)
  framework::Image* Image4 = nullptr;  // hot spot on the minimize mark
  framework::Image* Image5 = nullptr;  // hot spot on the close mark
  framework::Timer* TiBlinkShow = nullptr;
  framework::Timer* TiDelayShow = nullptr;

  bool Dragging = false;
  int DragStartX = 0, DragStartY = 0;  // where the picture was grabbed
  bool RestorePending = false;         // TiDelayShow brings the pop-up back
  int BlinkPhase = 0;                  // kept across alarms: a new alarm may start on either picture

  // Shows the pop-up for the kind; a pop-up already up drops away and comes
  // back with the new pictures half a second later. A picture that cannot be
  // read is reported (naming the file) and never stops the caller: a missing
  // picture must not keep a countdown or a shutdown from going on.
  void ShowAlarm(PowerEvent kind);
  // Both pictures of the kind, read from disk now; all or nothing, so a half
  // loaded pair never mixes two kinds. A kind outside 1 to 5 changes nothing.
  void LoadAlarmPictures(PowerEvent kind);

  // Handlers, named as the description wires them.
  void TiBlinkShowTimer();
  void TiDelayShowTimer();
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp();
  void Image2MouseUp(int x, int y);
  void Image4Click();
  void Image5Click();

 private:
  void CreateControls();  // forms/warning_dlg_description.cpp
};

// Whether the user wants the pop-up for this kind of event.
bool AlarmSwitchedOn(const SettingsGroup& settings, PowerEvent kind);
