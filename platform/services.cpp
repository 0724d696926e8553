/*
 * Keeps one process-wide Services record. Install overwrites it, and ScopedServices swaps it for
 * one scope. Each accessor dereferences its pointer and throws std::logic_error naming the service
 * when that pointer is null.
 */
#include "platform/services.h"

#include <stdexcept>

namespace platform {

namespace {
Services g_services;

template <class T>
T& Need(T* service, const char* name) {
  if (!service) throw std::logic_error(std::string("platform service not installed: ") + name);
  return *service;
}
}  // namespace

const Services& Current() { return g_services; }
void Install(const Services& services) { g_services = services; }

Clock& clock() { return Need(g_services.clock, "clock"); }
Locale& locale() { return Need(g_services.locale, "locale"); }
WindowSystem& windows() { return Need(g_services.windows, "windows"); }
SystemInfo& system() { return Need(g_services.system, "system"); }
FileSystem& files() { return Need(g_services.files, "files"); }
SerialDriver& serial() { return Need(g_services.serial, "serial"); }
HidDevices& hid() { return Need(g_services.hid, "hid"); }
Network& network() { return Need(g_services.network, "network"); }
Power& power() { return Need(g_services.power, "power"); }
Processes& processes() { return Need(g_services.processes, "processes"); }
ShellOpen& shell() { return Need(g_services.shell, "shell"); }
// The flags are read as they stand and need no installed service.
bool dryRun() { return g_services.dryRun; }
bool powerDryRun() { return g_services.powerDryRun; }

// previous_ copies the record before the new one is written, so the destructor restores exactly
// what was there; nested scopes must end in reverse order for that to hold.
ScopedServices::ScopedServices(const Services& services) : previous_(g_services) { g_services = services; }
ScopedServices::~ScopedServices() { g_services = previous_; }

}  // namespace platform
