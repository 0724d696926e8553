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
    int patch = 0;
    std::sscanf(u.release, "%d.%d.%d", &v.major, &v.minor, &patch);
    // hidraw arrived with 2.6.24; the kernel's own major number says nothing
    // else about what the monitor can use.
    v.usbHidAndPowerDown = v.major > 2 || (v.major == 2 && (v.minor > 6 || (v.minor == 6 && patch >= 24)));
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
