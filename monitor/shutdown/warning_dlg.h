#pragma once
#include "framework/form.h"

// The power-event alarm pop-up.
class TWarningDlg : public framework::Form {
 public:
  TWarningDlg() : framework::Form("WarningDlg") {}
};
