#pragma once
#include "monitor/protocol/base_data_form.h"

// Port scan, query cycle, parsing and commands; never shown.
class TMegaDataForm : public TBaseDataForm {
 public:
  TMegaDataForm() : TBaseDataForm("MegaDataForm") {}
};
