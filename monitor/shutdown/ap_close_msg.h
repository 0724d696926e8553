#pragma once
#include "framework/form.h"

// The "is Shutting-down" progress pop-up of the ordinary exit.
class TAPCloseMsg : public framework::Form {
 public:
  TAPCloseMsg() : framework::Form("APCloseMsg") {}
};
