#pragma once

namespace platform {

// The user's regional number settings.
class Locale {
 public:
  virtual ~Locale() = default;
  // The decimal separator, for example '.' or ','.
  virtual char DecimalSeparator() = 0;
};

}  // namespace platform
