#pragma once
#include "framework/form.h"

// The saved files list dialog.
class TSaveFilesMsg : public framework::Form {
 public:
  TSaveFilesMsg() : framework::Form("SaveFilesMsg") { SetCaption("Saved Files List"); }
};
