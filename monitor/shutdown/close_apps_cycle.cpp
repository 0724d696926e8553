#include "monitor/shutdown/close_apps_cycle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "framework/message_box.h"

namespace fs = std::filesystem;
using platform::Key;

namespace {

constexpr int kPauseMs = 5;
constexpr double kSecondsPerDay = 86400;

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Every file name in the folder, lower case, without its extension.
std::set<std::string> Stems(const std::string& folder) {
  std::set<std::string> stems;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = Lower(it->path().filename().string());
    stems.insert(file.substr(0, file.find('.')));
  }
  return stems;
}

std::string Shown(const std::string& path) {
  std::error_code ec;
  auto abs = fs::absolute(path, ec);
  return ec ? path : abs.string();
}

}  // namespace

CloseAppsCycle::CloseAppsCycle(const Controls& controls, platform::WindowSystem& windows, platform::Clock& clock,
                               platform::FileSystem& files, const SettingsGroup& settings, Calls calls,
                               CloseAppsTrial trial)
    : c_(controls),
      windows_(windows),
      clock_(clock),
      files_(files),
      settings_(settings),
      calls_(std::move(calls)),
      trial_(trial) {}

double CloseAppsCycle::BudgetSeconds() const {
  const double batteryLow = settings_.BatteryLowShutdownTime * 60;
  return std::max(kBudgetFloorSeconds, std::min(kBudgetSeconds, batteryLow));
}

void CloseAppsCycle::Tick(std::uint32_t ownThreadId, const std::string& savesFolder) {
  if (Finished) return;
  own_ = ownThreadId;
  keyFailureShown_ = false;
  const double now = clock_.Now();
  if (StartedAt == 0) StartedAt = now;
  WriteLists();
  if ((now - StartedAt) * kSecondsPerDay >= BudgetSeconds()) {
    char text[96];
    std::snprintf(text, sizeof text, "time is up after %.0f s", (now - StartedAt) * kSecondsPerDay);
    Finish(text);
    return;
  }

  switch (CloseAppsState) {
    case 0:
      Step("Mainsguard to the front");
      if (!trial_.SendNothing) {
        if (auto outcome = windows_.RequestForeground(calls_.OwnWindow()); !outcome)
          calls_.Log("Closing apps: Mainsguard not brought to the front: " + outcome.error);
      }
      CloseAppsState = 1;
      break;

    case 1:
      PressAltTab();
      CloseAppsState = 2;
      break;

    case 2: {
      ConfirmLastSave();
      const platform::WindowId front = windows_.ForegroundWindow();
      const std::uint32_t owner = front ? windows_.WindowOwner(front) : 0;
      TargetThreadId = owner;
      if (!front || owner == own_) {
        OwnWindowInFront(front);
      } else if (LeftAlone.count(owner)) {
        if (Skip < static_cast<int>(LeftAlone.size())) {
          ++Skip;
          Step("\"" + windows_.WindowTitle(front) + "\" was left alone; looking past it");
          CloseAppsState = 0;
        } else {
          OwnWindowInFront(front);
        }
      } else if (Rounds[owner] >= (trial_.SendNothing ? 1 : kRoundsPerApplication)) {
        LeftAlone.insert(owner);
        calls_.Log("Closing apps: \"" + windows_.WindowTitle(front) + "\" (process " + std::to_string(owner) +
                   ") does not close; left alone");
        ++Skip;
        CloseAppsState = 0;
      } else {
        CloseFrontApplication(front, owner);
      }
      break;
    }

    case 3: {
      const platform::WindowId front = windows_.ForegroundWindow();
      const std::uint32_t owner = front ? windows_.WindowOwner(front) : 0;
      // The title of the application, not of its question.
      AppTitle = TopTitle(front);
      if (owner == TargetThreadId) {
        // Read before the answer, which may take the question away at once.
        QuestionWindow = front;
        QuestionTitle = windows_.WindowTitle(front);
        Questions = 1;
        Waits = 0;
        Step("\"" + AppTitle + "\" asks (\"" + QuestionTitle + "\"): Enter");
        Send({{Key::Return, true}, {Key::Return, false}});
        CloseAppsState = 4;
      } else {
        Step("closed");
        CloseAppsState = 0;
      }
      break;
    }

    case 4: {
      const platform::WindowId front = windows_.ForegroundWindow();
      if ((front ? windows_.WindowOwner(front) : 0) != TargetThreadId) {
        Step("saved and closed");
        CloseAppsState = 0;
        break;
      }
      // An editor with several changed documents asks once for each: the
      // answer took the question away and the same question, for the next
      // document, came in its place. A person answers it the same way; a
      // save dialog, which carries a title of its own, gets the name.
      if (front != QuestionWindow && !QuestionTitle.empty() && windows_.WindowTitle(front) == QuestionTitle &&
          Questions < kQuestionsPerClosing) {
        AppTitle = TopTitle(front);
        Step("\"" + AppTitle + "\" asks again: Enter");
        Send({{Key::Return, true}, {Key::Return, false}});
        QuestionWindow = front;
        ++Questions;
        Waits = 0;
        break;
      }
      // The answer takes a moment: while the question just answered, or the
      // application's own window, is in front, its save dialog has not come
      // yet. The name is never pasted into the application's own window,
      // where it would land in the document.
      if (!trial_.SendNothing) {
        const bool dialog = windows_.OwnerOrParent(front) != 0;
        if ((front == QuestionWindow || !dialog) && Waits < kWaitsForSaveDialog) {
          ++Waits;
          Step("waiting for the save dialog of \"" + TopTitle(front) + "\"");
          break;
        }
        if (!dialog) {
          Step("no save dialog came from \"" + windows_.WindowTitle(front) + "\"; it is asked again later");
          CloseAppsState = 0;
          break;
        }
      }
      const std::string name = NextSaveName(savesFolder);
      Step("save as " + name + " in \"" + windows_.WindowTitle(front) + "\": Ctrl+V, Alt+S");
      if (!trial_.SendNothing) {
        c_.Edit1->SetText(name);
        c_.Edit1->SelectAll();
        c_.Edit1->CutToClipboard();
      }
      Send({{Key::Control, true}, {Key::V, true}, {Key::V, false}, {Key::Control, false}});
      // The dialog asks the monitor for the pasted name and gets it only
      // while the monitor's event loop runs; an Alt+S that overtook the
      // name would press a Save button still greyed out for an empty name.
      if (!trial_.SendNothing && !framework::Edit::ServeClipboard(kClipboardPatienceMs))
        Step("the name was not taken from the clipboard within " + std::to_string(kClipboardPatienceMs) + " ms");
      Send({{Key::Alt, true}, {Key::S, true}, {Key::S, false}, {Key::Alt, false}});
      if (!trial_.SendNothing) {
        AppList.push_back(AppTitle);
        SavedFileNames.push_back(name);
        Unconfirmed = name;
        WriteLists();
      }
      CloseAppsState = 5;
      break;
    }

    case 5:
      Step("Alt+Y, Enter");
      Send({{Key::Alt, true}, {Key::Y, true}, {Key::Alt, false}, {Key::Y, false}});
      Send({{Key::Return, true}, {Key::Return, false}});
      CloseAppsState = 0;
      break;
  }
}

void CloseAppsCycle::OwnWindowInFront(platform::WindowId front) {
  ++OwnFrontCount;
  Step("no other application in front (" + std::to_string(OwnFrontCount) + " of 3" +
       (front ? ": \"" + windows_.WindowTitle(front) + "\")" : ": none)"));
  if (OwnFrontCount >= 3) {
    Finish("every application is closed");
    return;
  }
  // A window manager now and then lets an Alt+Tab pass without switching;
  // the application it missed would go down unsaved. So while waiting the
  // monitor asks once more, as a person would.
  PressAltTab();
}

void CloseAppsCycle::PressAltTab() {
  // Tab pressed once more for every window left alone that stands before the next one.
  Step(Skip ? "Alt+Tab, Tab x" + std::to_string(Skip + 1) : std::string("Alt+Tab"));
  SendEvent({Key::Alt, true}, true);
  for (int i = 0; i <= Skip; ++i) {
    SendEvent({Key::Tab, true}, true);
    SendEvent({Key::Tab, false}, true);
  }
  SendEvent({Key::Alt, false}, true);
}

void CloseAppsCycle::CloseFrontApplication(platform::WindowId front, std::uint32_t owner) {
  ++Rounds[owner];
  Skip = 0;
  Step("closing \"" + windows_.WindowTitle(front) + "\" (process " + std::to_string(owner) + "): Esc x5, Alt+F4");
  // Open menus and dialogs go first, so that Alt+F4 reaches the application.
  for (int i = 0; i < 5; ++i) SendEvent({Key::Escape, true}, i < 4);
  SendEvent({Key::Escape, false}, true);
  Send({{Key::Alt, true}, {Key::F4, true}, {Key::Alt, false}, {Key::F4, false}});
  CloseAppsState = 3;
  OwnFrontCount = 0;
}

void CloseAppsCycle::Finish(const std::string& why) {
  Finished = true;
  ConfirmLastSave();
  Step(why + "; shutting down");
  c_.TiCloseApps->SetEnabled(false);
  c_.TiCloseKeyStroke->SetEnabled(true);
  calls_.FinishShutdown();
}

void CloseAppsCycle::ConfirmLastSave() {
  if (Unconfirmed.empty()) return;
  const std::string name = std::exchange(Unconfirmed, std::string());
  const fs::path path(name);
  if (Stems(path.parent_path().string()).count(Lower(path.filename().string()))) return;
  // The keys went to something else than a save dialog (a question the
  // application asked instead, a dialog that would not take the name): the
  // list at the next start must not point to a document that is not there.
  for (std::size_t i = SavedFileNames.size(); i-- > 0;) {
    if (SavedFileNames[i] != name) continue;
    SavedFileNames.erase(SavedFileNames.begin() + static_cast<std::ptrdiff_t>(i));
    AppList.erase(AppList.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  calls_.Log("Closing apps: nothing was saved as " + name + "; taken off the list");
  WriteLists();
}

std::string CloseAppsCycle::TopTitle(platform::WindowId w) {
  for (int depth = 0; w && depth < 64; ++depth) {
    const platform::WindowId up = windows_.OwnerOrParent(w);
    if (!up) break;
    w = up;
  }
  return w ? windows_.WindowTitle(w) : std::string();
}

void CloseAppsCycle::KeyStrokeTick() {
  // A key pressed and never released would repeat on this desktop, and stay
  // held after the monitor has gone; so Enter is released as well.
  Step("Enter");
  keyFailureShown_ = false;
  Send({{Key::Return, true}, {Key::Return, false}});
}

std::string CloseAppsCycle::NextSaveName(const std::string& savesFolder) {
  const platform::Date date = platform::DecodeDate(clock_.Now());
  char yymmdd[16];
  std::snprintf(yymmdd, sizeof yymmdd, "%02d%02d%02d", date.year % 100, date.month, date.day);
  // Every name in the folder counts, whatever the extension the application
  // added and its case: a save under a name already there would replace an
  // earlier document.
  const std::set<std::string> taken = Stems(savesFolder);
  SaveNumber = 1;
  for (;;) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", SaveNumber);
    const std::string file = Upper(std::string("_") + yymmdd + "_" + number);
    ++SaveNumber;
    if (!taken.count(Lower(file))) return savesFolder + file;
  }
}

void CloseAppsCycle::WriteLists() {
  const bool written = files_.WriteFileAtomically(kAppListFile, Joined(AppList)) &&
                       files_.WriteFileAtomically(kSavedFileNamesFile, Joined(SavedFileNames));
  if (written || ListsUnwritable) return;
  // Said once; the lists stay in memory and the closing goes on, since the
  // documents matter more than the list of them.
  ListsUnwritable = true;
  const std::string message = "Cannot create file " + Shown(kAppListFile);
  calls_.Log("Closing apps: " + message);
  framework::MessageBox::ShowError(message);
}

void CloseAppsCycle::Step(const std::string& text) {
  if (trial_.LogSteps) calls_.Log("Closing apps: " + text);
}

void CloseAppsCycle::Send(std::initializer_list<KeyEvent> events) {
  for (const auto& event : events) SendEvent(event, false);
}

void CloseAppsCycle::SendEvent(KeyEvent event, bool pause) {
  if (!trial_.SendNothing) {
    if (auto outcome = windows_.SendKey(event.first, event.second); !outcome && !keyFailureShown_) {
      // Once a tick: the keys after it mostly fail the same way.
      keyFailureShown_ = true;
      calls_.Log(std::string("Closing apps: key ") + platform::KeyName(event.first) + " not pressed: " + outcome.error);
    }
  }
  if (!pause) return;
  if (!trial_.SendNothing) windows_.SettleKeys();
  clock_.Sleep(kPauseMs);
}
