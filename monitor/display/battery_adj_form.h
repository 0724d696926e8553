#pragma once
#include "framework/form.h"

// The battery table adjustment form; no control of the user interface opens it.
class TBatteryAdjForm : public framework::Form {
 public:
  TBatteryAdjForm() : framework::Form("BatteryAdjForm") {}
};
