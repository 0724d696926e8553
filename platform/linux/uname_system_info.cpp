#include "platform/linux/uname_system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

SystemVersion UnameSystemInfo::Version() {
  SystemVersion v;
  utsname u{};
  if (uname(&u) == 0) {
    v.name = u.sysname;
    std::sscanf(u.release, "%d.%d", &v.major, &v.minor);
  } else {
    v.name = "Linux";
  }
  // logind or systemctl can power the machine off directly.
  v.directPowerOff = access("/run/systemd/system", F_OK) == 0 || access("/usr/bin/systemctl", X_OK) == 0 ||
                     access("/bin/systemctl", X_OK) == 0;
  return v;
}

unsigned UnameSystemInfo::CurrentThreadId() { return static_cast<unsigned>(getpid()); }

}  // namespace platform
