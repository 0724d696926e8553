#pragma once
#include "framework/form.h"

// The form that carries the UPS data record.
class TBaseDataForm : public framework::Form {
 public:
  explicit TBaseDataForm(std::string name = "BaseDataForm") : framework::Form(std::move(name)) {}
};
