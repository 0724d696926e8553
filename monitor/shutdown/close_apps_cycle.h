#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls.h"
#include "framework/timer.h"
#include "monitor/settings/settings.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/window_system.h"

// Dry runs of the closing: Log shows every step; with SendNothing no key is
// pressed, the front window and the clipboard stay as they are, and nothing is
// listed as saved, since nothing was.
struct CloseAppsTrial {
  bool LogSteps = false;
  bool SendNothing = false;
};

// The closing of the user's applications before the system goes down: with
// the keys a person would press, one application after the other, saving
// unnamed documents under generated names in the Saves folder and listing
// what was saved for the next start. It tells an application that has gone
// from one still asking only by the process owning the window in front.
//
// No application may keep the system up: one still in front after its save
// attempt and one more round is left alone, and the whole closing ends after
// a fixed time, so the shutdown happens before the battery is exhausted.
class CloseAppsCycle {
 public:
  struct Controls {
    framework::Timer* TiCloseApps;       // one step every 2 s
    framework::Timer* TiCloseKeyStroke;  // Enter for questions still shown at the end
    framework::Edit* Edit1;              // hidden; puts the generated name on the clipboard
  };
  struct Calls {
    std::function<void()> FinishShutdown;
    // The monitor's main window, which is brought to the front between applications.
    std::function<platform::WindowId()> OwnWindow;
    // A line in the transport window's log.
    std::function<void(const std::string&)> Log;
  };
  // The list files, in the current folder.
  static constexpr const char* kAppListFile = "AppList.lst";
  static constexpr const char* kSavedFileNamesFile = "SavedFileNames.lst";
  // The closing never takes longer than this, nor longer than the battery-low
  // time if that is shorter; but never less than the floor, so that a few
  // applications can still be saved.
  static constexpr double kBudgetSeconds = 180;
  static constexpr double kBudgetFloorSeconds = 60;
  // Rounds (closing attempts) an application is given before it is left alone.
  static constexpr int kRoundsPerApplication = 2;
  // Questions one after the other that one closing answers (an editor with
  // several changed documents asks for each).
  static constexpr int kQuestionsPerClosing = 20;
  // Ticks the save dialog is waited for after a question was answered.
  static constexpr int kWaitsForSaveDialog = 2;
  // How long the save dialog is given to take the name from the clipboard.
  static constexpr int kClipboardPatienceMs = 1500;

  CloseAppsCycle(const Controls& controls, platform::WindowSystem& windows, platform::Clock& clock,
                 platform::FileSystem& files, const SettingsGroup& settings, Calls calls, CloseAppsTrial trial = {});

  // One step (TiCloseApps). ownThreadId: the monitor's own owner id; savesFolder ends in '/'.
  void Tick(std::uint32_t ownThreadId, const std::string& savesFolder);
  // TiCloseKeyStroke: answers a question still shown with its default button.
  void KeyStrokeTick();
  // The name for the next saved document: savesFolder, "_yymmdd_NN", the
  // first number whose name no file in the folder has yet, whatever its
  // extension and case. Moves SaveNumber on.
  std::string NextSaveName(const std::string& savesFolder);
  // How long the closing may take, in seconds.
  double BudgetSeconds() const;

  // State of the cycle: 0 own window to the front, 1 next application,
  // 2 close it or finish, 3 does it ask, 4 save under a new name, 5 confirm.
  std::int32_t CloseAppsState = 0;
  std::int32_t OwnFrontCount = 0;
  std::uint32_t TargetThreadId = 0;
  std::string AppTitle;
  std::int32_t SaveNumber = 0;
  // Kept in step: line i of AppList saved the document named on line i of SavedFileNames.
  std::vector<std::string> AppList, SavedFileNames;

  // Bounds.
  double StartedAt = 0;                 // date-time of the first tick; 0 before
  std::map<std::uint32_t, int> Rounds;  // closing attempts per owner
  std::set<std::uint32_t> LeftAlone;
  // Extra Tabs in the next Alt+Tab, to pass windows left alone.
  int Skip = 0;
  bool Finished = false;
  bool ListsUnwritable = false;

  // The question answered with Enter, to tell the next document's question
  // (a new window with the same title) from the save dialog the answer opened.
  platform::WindowId QuestionWindow = 0;
  std::string QuestionTitle;
  int Questions = 0;
  int Waits = 0;
  // The name listed last, until a file under it is seen in the folder.
  std::string Unconfirmed;

 private:
  using KeyEvent = std::pair<platform::Key, bool>;
  // Sends the events one after the other; a key that did not go is logged.
  void Send(std::initializer_list<KeyEvent> events);
  // One event, then a 5 ms pause if asked.
  void SendEvent(KeyEvent event, bool pause);
  void Step(const std::string& text);
  void WriteLists();
  void OwnWindowInFront(platform::WindowId front);
  void PressAltTab();
  void CloseFrontApplication(platform::WindowId front, std::uint32_t owner);
  void Finish(const std::string& why);
  // Takes the last listed name off the lists when nothing was saved under it.
  void ConfirmLastSave();
  // The title of the top-level window the window belongs to.
  std::string TopTitle(platform::WindowId window);

  Controls c_;
  platform::WindowSystem& windows_;
  platform::Clock& clock_;
  platform::FileSystem& files_;
  const SettingsGroup& settings_;
  Calls calls_;
  CloseAppsTrial trial_;
  std::uint32_t own_ = 0;
  bool keyFailureShown_ = false;
};
