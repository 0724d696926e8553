#pragma once

namespace platform {

class Clock;
class Locale;
class WindowSystem;
class SystemInfo;
class FileSystem;
class SerialDriver;
class HidDevices;
class Network;
class Power;
class Processes;
class ShellOpen;

// The operating-system services the program reaches, installed once by the
// program's entry point (real ones) or by a test (fakes).
struct Services {
  Clock* clock = nullptr;
  Locale* locale = nullptr;
  WindowSystem* windows = nullptr;
  SystemInfo* system = nullptr;
  FileSystem* files = nullptr;
  SerialDriver* serial = nullptr;
  HidDevices* hid = nullptr;
  Network* network = nullptr;
  ShellOpen* shell = nullptr;
  Power* power = nullptr;
  Processes* processes = nullptr;
  // Every action outside the monitor becomes a logged, visible no-op. (Power
  // and processes are then dry-run stand-ins already, whatever this says.)
  bool dryRun = false;
  // Power-off and program starts are pretended (in every dry run, and alone
  // in the trial of the closing inside a private X server): the steps of an
  // unattended shutdown are then written out for whoever watches.
  bool powerDryRun = false;
};

const Services& Current();
void Install(const Services& services);

Clock& clock();
Locale& locale();
WindowSystem& windows();
SystemInfo& system();
FileSystem& files();
SerialDriver& serial();
HidDevices& hid();
Network& network();
Power& power();
Processes& processes();
ShellOpen& shell();
bool dryRun();
bool powerDryRun();

// Installs services for a scope and puts the earlier ones back after it.
class ScopedServices {
 public:
  explicit ScopedServices(const Services& services);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services previous_;
};

}  // namespace platform
