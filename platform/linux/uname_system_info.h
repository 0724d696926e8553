#pragma once
#include "platform/system_info.h"

namespace platform {

class UnameSystemInfo : public SystemInfo {
 public:
  SystemVersion Version() override;
  unsigned CurrentThreadId() override;
};

}  // namespace platform
