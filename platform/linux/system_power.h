#pragma once
#include <string>

#include "platform/power.h"

namespace platform {

// Powers the machine off through systemd-logind (PowerOff over D-Bus on the
// system bus, not interactive), falling back to "systemctl poweroff" when
// logind cannot be reached or refuses.
class SystemPower : public Power {
 public:
  // busAddress: empty for the system bus; tests name a bus of their own.
  // systemctl: a bare name is looked up in PATH.
  explicit SystemPower(std::string busAddress = {}, std::string systemctl = "systemctl", int systemctlWaitMs = 15000);
  ActionResult PowerOff() override;
  std::string Describe() const override;

 private:
  ActionResult AskLogind() const;
  ActionResult RunSystemctl() const;

  std::string busAddress_;
  std::string systemctl_;
  int systemctlWaitMs_;
};

}  // namespace platform
