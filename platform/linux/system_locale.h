#pragma once
#include "platform/locale.h"

namespace platform {

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG).
class SystemLocale : public Locale {
 public:
  char DecimalSeparator() override;
};

}  // namespace platform
