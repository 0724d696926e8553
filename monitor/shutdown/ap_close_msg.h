#pragma once
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/progress_bar.h"
#include "framework/static_text.h"
#include "framework/timer.h"

// The "is Shutting-down" pop-up of the ordinary exit: a bar that empties one
// step a second until the main window closes.
class TAPCloseMsg : public framework::Form {
 public:
  TAPCloseMsg();

  framework::Panel* Panel1 = nullptr;
  framework::StaticText* StaticText1 = nullptr;
  framework::ProgressBar* PB1 = nullptr;
  framework::Timer* Timer1 = nullptr;

  // Shows the pop-up with a full bar of n steps and starts emptying it.
  void ShowClosing(int n);
  void Timer1Timer();

 private:
  void CreateControls();  // forms/ap_close_msg_description.cpp
};
