#pragma once
#include <cstdint>

#include "framework/controls.h"
#include "framework/picture.h"
#include "framework/timer.h"
#include "monitor/display/status_codes.h"
#include "monitor/protocol/ups_commands.h"
#include "platform/clock.h"

// The "UPS Control" page: the UPS's battery tests, the elapsed-time clock and
// the beeper switch. The panel never assumes a command worked: it follows the
// codes the refresh cycle derives from the UPS's own flags, and a watchdog
// there withdraws a request the UPS never takes up.
class UpsControlPanel {
 public:
  struct Controls {
    framework::RadioButton *RBTest10, *RBTestN, *RBTestL;
    framework::Edit* EdTN;  // minutes for RBTestN
    framework::Button *BuBatteryTestRun, *BuBatteryTestStop;
    framework::Label* LaTestingTime;
    framework::Timer* TiBackupTester;  // the elapsed-time clock
    framework::Shape* ShUPSTA;         // the beeper button
    framework::Label* LaUPSBeeper;
    framework::Image* ImUPSBeeper;
  };

  UpsControlPanel(const Controls& controls, platform::Clock& clock) : c_(controls), clock_(clock) {}

  // "Beeper1.bmp" and "Beeper2.bmp".
  void LoadBeeperPictures();

  // A test was chosen: Run is offered and the minutes are checked at once.
  void ChooseTest();
  // The minutes field, left or confirmed: whole numbers from 1 to 99.
  void CheckMinutes();
  void MinutesKeyPress(char key);
  void Run(UpsCommands& ups);
  // current: the codes the refresh cycle shows now.
  void Stop(UpsCommands& ups, UpsStatus currentStatus, UpsMode currentMode);
  // The panel back to no test chosen.
  void Reset();
  void TiBackupTesterTick(UpsStatus current);
  // Once per connected refresh tick: true when a requested test the UPS has
  // not taken up for about five seconds must be withdrawn.
  bool TestWatchdogTick(UpsStatus current);

  void BeeperMouseDown();
  void BeeperMouseUp(UpsCommands& ups);
  void TiButtonLockerTick();
  void EnableBeeperControl();
  void DisableBeeperControl();
  void ShowBeeperPicture(bool on);

  framework::Picture BeeperOnPicture, BeeperOffPicture;
  std::int32_t BeeperLockTicks = 0;  // the beeper button takes no click while above 0
  double TestStartTime = 0, TestElapsed = 0;
  bool TestRequested = false;
  std::int32_t TestWatchdogTicks = 0;
  // The elapsed-time clock: waiting for the UPS to report the test, running, ended.
  enum class ClockPhase : std::int32_t { Waiting = 1, Running = 2, Ended = 3 };
  ClockPhase TestClockPhase = ClockPhase::Waiting;

 private:
  Controls c_;
  platform::Clock& clock_;
};
