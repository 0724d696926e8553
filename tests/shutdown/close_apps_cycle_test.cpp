// The closing of applications against a desktop in memory: applications that
// close, ask to save a named or an unnamed document, or never close, behind
// a window manager whose Alt+Tab goes to the most recently used window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <filesystem>

#include "framework/form.h"
#include "monitor/shutdown/close_apps_cycle.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;
using platform::Key;
using platform::WindowId;
using testing_support::ReadFile;

namespace {

constexpr std::uint32_t kOwnPid = 4242;
constexpr WindowId kOwnWindow = 0x1;

// What an application does when asked to close.
enum class Kind {
  ClosesAtOnce,
  Named,    // asks to save; Enter saves in place and it closes
  Unnamed,  // asks to save; Enter opens Save As; Alt+S saves (Alt+Y replaces)
  Stuck,    // takes no notice
  // A named and an unnamed document in one window: asks for each in turn, a
  // new question each time; Enter in its Save As saves under its own default
  // name in its own folder.
  TwoDocuments,
  DeafSaveAs,  // like Unnamed, but its Save As takes no Alt+S
  SlowSaveAs,  // like Unnamed, but its Save As comes only when the test says so
};

struct App {
  std::uint32_t pid;
  std::string title;
  Kind kind;
  WindowId main = 0;
  WindowId dialog = 0;  // the question or the Save As dialog in front of it
  enum { None, Question, SaveAs, Replace } asking = None;
  std::string field;  // the Save As dialog's file name
  bool savedInPlace = false;
  bool namedLeft = true;  // TwoDocuments: the named document is still to be asked for
  bool saveAsDue = false;  // SlowSaveAs: the question has gone, the Save As not come yet
};

// The desktop: windows in most-recently-used order (front first), Alt+Tab
// and Alt+F4 as a window manager does them, and the applications' answers.
class Desktop {
 public:
  Desktop(testing_support::FakeWindowSystem& ws, std::string saves) : ws_(ws), saves_(std::move(saves)) {
    ws_.windows[kOwnWindow] = {kOwnPid, "MainsguardRunning", 0};
    mru_.push_back(kOwnWindow);
    ws_.onForeground = [this](WindowId w) { Raise(w); };
    ws_.onKey = [this](Key k, bool down) { OnKey(k, down); };
    Sync();
  }

  App& Open(std::uint32_t pid, const std::string& title, Kind kind) {
    App& a = apps_.emplace_back();
    a.pid = pid;
    a.title = title;
    a.kind = kind;
    a.main = next_++;
    ws_.windows[a.main] = {pid, title, 0};
    mru_.insert(mru_.begin(), a.main);
    Sync();
    return a;
  }
  // Alt+Tabs the window manager lets pass without switching.
  int lostAltTabs = 0;

  // The Save As a SlowSaveAs application owes comes to the front.
  void ShowDueSaveAs(std::uint32_t pid) {
    for (auto& a : apps_)
      if (a.pid == pid && a.saveAsDue) {
        a.saveAsDue = false;
        Ask(a, App::SaveAs, "Save As");
      }
  }

  bool Running(std::uint32_t pid) const {
    return std::any_of(apps_.begin(), apps_.end(), [&](const App& a) { return a.pid == pid; });
  }

 private:
  void Sync() { ws_.foreground = mru_.empty() ? 0 : mru_.front(); }
  void Raise(WindowId w) {
    auto it = std::find(mru_.begin(), mru_.end(), w);
    if (it != mru_.end()) mru_.erase(it);
    mru_.insert(mru_.begin(), w);
    Sync();
  }
  App* FrontApp() {
    for (auto& a : apps_)
      if (ws_.foreground == a.main || (a.dialog && ws_.foreground == a.dialog)) return &a;
    return nullptr;
  }
  // Each question and dialog is a window of its own, as toolkits make them.
  void Ask(App& a, int kind, const std::string& title) {
    if (a.dialog) {
      mru_.erase(std::remove(mru_.begin(), mru_.end(), a.dialog), mru_.end());
      ws_.windows.erase(a.dialog);
    }
    a.dialog = next_++;
    mru_.insert(mru_.begin(), a.dialog);
    ws_.windows[a.dialog] = {a.pid, title, a.main};
    a.asking = static_cast<decltype(a.asking)>(kind);
    Raise(a.dialog);
  }
  void Close(App& a) {
    for (WindowId w : {a.main, a.dialog}) {
      mru_.erase(std::remove(mru_.begin(), mru_.end(), w), mru_.end());
      ws_.windows.erase(w);
    }
    const std::uint32_t pid = a.pid;
    apps_.erase(std::remove_if(apps_.begin(), apps_.end(), [&](const App& x) { return x.pid == pid; }), apps_.end());
    Sync();
  }
  void Save(App& a) {
    std::string path = a.field;
    if (fs::path(path).extension().empty()) path += ".txt";
    testing_support::WriteFile(path, a.title);
    Close(a);
  }

  void OnKey(Key k, bool down) {
    if (k == Key::Alt) {
      alt_ = down;
      if (!down && tabs_) {
        if (lostAltTabs > 0)
          --lostAltTabs;
        else
          Raise(mru_[tabs_ % mru_.size()]);
        tabs_ = 0;
      }
      return;
    }
    if (k == Key::Control) {
      ctrl_ = down;
      return;
    }
    if (!down) return;
    if (k == Key::Tab && alt_) {
      ++tabs_;
      return;
    }
    App* a = FrontApp();
    if (!a || a->kind == Kind::Stuck) return;
    if (k == Key::Escape) return;
    if (k == Key::F4 && alt_) {
      if (a->kind == Kind::ClosesAtOnce)
        Close(*a);
      else if (a->asking == App::None)
        Ask(*a, App::Question, "Save changes?");
    } else if (k == Key::Return && a->asking == App::Question) {
      if (a->kind == Kind::Named) {
        a->savedInPlace = true;
        Close(*a);
      } else if (a->kind == Kind::SlowSaveAs) {
        // The question goes, and for now the main window is in front.
        mru_.erase(std::remove(mru_.begin(), mru_.end(), a->dialog), mru_.end());
        ws_.windows.erase(a->dialog);
        a->dialog = 0;
        a->asking = App::None;
        a->saveAsDue = true;
        Sync();
      } else if (a->kind == Kind::TwoDocuments && a->namedLeft) {
        a->savedInPlace = true;
        a->namedLeft = false;
        Ask(*a, App::Question, "Save changes?");
      } else {
        Ask(*a, App::SaveAs, "Save As");
      }
    } else if (k == Key::Return && a->asking == App::SaveAs && a->kind == Kind::TwoDocuments) {
      a->field = (fs::path(saves_).parent_path().parent_path() / "Untitled").string();
      Save(*a);
    } else if (k == Key::V && ctrl_ && a->asking == App::SaveAs) {
      a->field = QApplication::clipboard()->text().toStdString();
    } else if (k == Key::S && alt_ && a->asking == App::SaveAs && a->kind != Kind::DeafSaveAs) {
      std::string path = a->field + (fs::path(a->field).extension().empty() ? ".txt" : "");
      if (fs::exists(path))
        Ask(*a, App::Replace, "Replace?");
      else
        Save(*a);
    } else if (k == Key::Y && alt_ && a->asking == App::Replace) {
      Save(*a);
    }
  }

  testing_support::FakeWindowSystem& ws_;
  std::string saves_;
  std::vector<WindowId> mru_;
  std::vector<App> apps_;
  WindowId next_ = 0x10;
  bool alt_ = false, ctrl_ = false;
  int tabs_ = 0;
};

class ClosingApps : public ::testing::Test {
 protected:
  ClosingApps() {
    fs::create_directory(saves_);
    platform.system.threadId = kOwnPid;
    settings.BatteryLowShutdownTime = 10;
    Make({});
  }
  void Make(CloseAppsTrial trial) {
    cycle = std::make_unique<CloseAppsCycle>(
        CloseAppsCycle::Controls{TiCloseApps, TiCloseKeyStroke, Edit1}, platform.windows, platform.clock,
        platform.files, settings,
        CloseAppsCycle::Calls{
            .FinishShutdown = [this] { finishedAtMs.push_back(platform.scheduler.NowMs()); },
            .OwnWindow = [] { return kOwnWindow; },
            .Log = [this](const std::string& line) { log.push_back(line); },
        },
        trial);
    TiCloseApps->SetOnTimer([this] { cycle->Tick(kOwnPid, Saves()); });
    TiCloseKeyStroke->SetOnTimer([this] { cycle->KeyStrokeTick(); });
  }
  std::string Saves() const { return saves_.string() + "/"; }
  // Starts the cycle as the shutdown sequence does and runs it for the time given.
  void Run(std::int64_t ms) {
    TiCloseApps->SetEnabled(true);
    platform.Advance(ms);
  }
  std::vector<std::string> SavedFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(saves_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TestPlatform platform;
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir inDir{dir.path()};
  testing_support::MessageRecorder messages;
  SettingsGroup settings;
  fs::path saves_ = fs::path(dir.path()) / "Saves";
  Desktop desktop{platform.windows, Saves()};
  framework::Form window{"Scratch"};
  framework::Timer* TiCloseApps = window.MakeTimer("TiCloseApps", 2000, false);
  framework::Timer* TiCloseKeyStroke = window.MakeTimer("TiCloseKeyStroke", 3000, false);
  framework::Edit* Edit1 = window.Make<framework::Edit>("Edit1");
  std::unique_ptr<CloseAppsCycle> cycle;
  std::vector<std::int64_t> finishedAtMs;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(ClosingApps, WithNoOtherApplicationItEndsAtTheFifthTickWithEmptyLists) {
  Run(9000);
  EXPECT_TRUE(finishedAtMs.empty());
  EXPECT_EQ(cycle->CloseAppsState, 2);
  EXPECT_EQ(cycle->OwnFrontCount, 2);
  Run(1000);
  EXPECT_EQ(finishedAtMs, std::vector<std::int64_t>{10000});
  EXPECT_FALSE(TiCloseApps->Enabled());
  EXPECT_TRUE(TiCloseKeyStroke->Enabled());
  EXPECT_EQ(platform.windows.actions.front(), "front 0x1");
  // Alt+Tab once more after each look that found no other application, but the last.
  EXPECT_EQ(platform.windows.KeysSince(0), "Alt+ Tab+ Tab- Alt- Alt+ Tab+ Tab- Alt- Alt+ Tab+ Tab- Alt-");
  EXPECT_EQ(platform.clock.sleeps, std::vector<int>(12, 5));
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), "");

  // Questions still shown at the end are answered; the key is released each time.
  const auto before = platform.windows.actions.size();
  platform.Advance(6000);
  EXPECT_EQ(platform.windows.KeysSince(before), "Enter+ Enter- Enter+ Enter-");
  EXPECT_EQ(finishedAtMs.size(), 1u);
}

TEST_F(ClosingApps, AnUnnamedDocumentIsSavedUnderTheFirstFreeNameAndListed) {
  desktop.Open(501, "Untitled - Notes", Kind::Unnamed);
  Run(12000);  // states 0 to 5, two seconds apart
  EXPECT_FALSE(desktop.Running(501));
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"_261212_01.txt"});
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "Untitled - Notes\r\n");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), Saves() + "_261212_01\r\n");
  // The name went through the hidden field and the clipboard, which keeps it.
  EXPECT_EQ(Edit1->Text(), "");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Saves() + "_261212_01");

  // One application's keys, as the user would press them.
  EXPECT_EQ(platform.windows.KeysSince(0),
            "Alt+ Tab+ Tab- Alt- "
            "Esc+ Esc+ Esc+ Esc+ Esc+ Esc- Alt+ F4+ Alt- F4- "
            "Enter+ Enter- "
            "Ctrl+ V+ V- Ctrl- Alt+ S+ S- Alt- "
            "Alt+ Y+ Alt- Y- Enter+ Enter-");
  // 5 ms after each Alt+Tab event and after each Escape but the fifth down.
  EXPECT_EQ(platform.clock.sleeps, std::vector<int>(9, 5));

  Run(10000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "Untitled - Notes\r\n");
}

TEST_F(ClosingApps, TheNextNameSkipsEveryNameAlreadyInTheFolderWhateverItsExtensionOrCase) {
  struct Case {
    std::vector<std::string> present;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "_261212_01"},
      {{"_261212_01.DOC"}, "_261212_02"},
      {{"_261212_01.txt"}, "_261212_02"},  // an editor's own lower-case extension
      {{"_261212_01"}, "_261212_02"},
      {{"_261212_01.odt", "_261212_02.BAK", "_261212_04.RTF"}, "_261212_03"},
      {{"_261211_01.DOC", "notes.txt"}, "_261212_01"},  // another day's
  };
  for (const auto& c : cases) {
    fs::remove_all(saves_);
    fs::create_directory(saves_);
    for (const auto& f : c.present) testing_support::WriteFile((saves_ / f).string(), "x");
    EXPECT_EQ(cycle->NextSaveName(Saves()), Saves() + c.expected) << c.present.size();
  }
  // Only the generated name is in capitals: the folder's own name stays as it is.
  const std::string mixed = dir.path() + "/My Saves/";
  EXPECT_EQ(cycle->NextSaveName(mixed), mixed + "_261212_01");
}

TEST_F(ClosingApps, TwoUnnamedDocumentsGetConsecutiveNames) {
  testing_support::WriteFile((saves_ / "_261212_01.DOC").string(), "earlier");
  desktop.Open(501, "Untitled - Notes", Kind::Unnamed);
  desktop.Open(502, "Untitled - Sketch", Kind::Unnamed);
  Run(40000);
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"_261212_01.DOC", "_261212_02.txt", "_261212_03.txt"}));
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "Untitled - Sketch\r\nUntitled - Notes\r\n");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), Saves() + "_261212_02\r\n" + Saves() + "_261212_03\r\n");
  EXPECT_EQ(finishedAtMs.size(), 1u);
}

TEST_F(ClosingApps, ANamedDocumentIsSavedInPlaceAndNothingIsListed) {
  desktop.Open(501, "report.txt - Notes", Kind::Named);
  Run(10000);  // states 0 to 4
  EXPECT_FALSE(desktop.Running(501));
  EXPECT_EQ(cycle->CloseAppsState, 0);
  EXPECT_TRUE(SavedFiles().empty());
  EXPECT_EQ(platform.windows.KeysSince(0).find("Ctrl+"), std::string::npos);
  Run(10000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), "");
}

TEST_F(ClosingApps, AWindowComingToTheFrontWhileWaitingIsClosedAndTheCountStartsAgain) {
  Run(8000);  // the fourth tick found the monitor in front a second time
  EXPECT_EQ(cycle->OwnFrontCount, 2);
  desktop.Open(601, "Late arrival", Kind::ClosesAtOnce);
  Run(2000);
  EXPECT_EQ(cycle->OwnFrontCount, 0);
  EXPECT_EQ(cycle->CloseAppsState, 3);
  EXPECT_FALSE(desktop.Running(601));
  EXPECT_TRUE(finishedAtMs.empty());
  // 3 (gone), 0, 1, then three times the monitor in front.
  Run(10000);
  EXPECT_TRUE(finishedAtMs.empty());
  Run(2000);
  EXPECT_EQ(finishedAtMs, std::vector<std::int64_t>{22000});
}

TEST_F(ClosingApps, AnApplicationThatNeverClosesIsLeftAloneAndTheOneBehindItIsStillSaved) {
  desktop.Open(701, "Untitled - Notes", Kind::Unnamed);
  desktop.Open(702, "Frozen", Kind::Stuck);
  Run(120000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_TRUE(desktop.Running(702));
  EXPECT_FALSE(desktop.Running(701));
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"_261212_01.txt"});
  EXPECT_EQ(cycle->LeftAlone, std::set<std::uint32_t>{702});
  EXPECT_EQ(cycle->Rounds[702], CloseAppsCycle::kRoundsPerApplication);
  EXPECT_NE(
      std::find_if(log.begin(), log.end(),
                   [](const std::string& l) { return l.find("\"Frozen\" (process 702) does not close") != l.npos; }),
      log.end());
}

TEST_F(ClosingApps, TheClosingEndsWhenItsTimeIsUpAndTheShutdownGoesOn) {
  struct Case {
    double batteryLowMinutes;
    double budgetSeconds;
  };
  for (const Case c : {Case{10, 180}, Case{2, 120}, Case{0.5, 60}, Case{0, 60}}) {
    settings.BatteryLowShutdownTime = c.batteryLowMinutes;
    EXPECT_EQ(cycle->BudgetSeconds(), c.budgetSeconds) << c.batteryLowMinutes;
  }
  // Applications that keep coming: each closes, a new one takes its place.
  settings.BatteryLowShutdownTime = 2;
  std::uint32_t pid = 800;
  desktop.Open(pid, "Spawner", Kind::ClosesAtOnce);
  platform.windows.onKey = [&, inner = platform.windows.onKey](Key k, bool down) {
    inner(k, down);
    if (!desktop.Running(pid)) desktop.Open(++pid, "Spawner", Kind::ClosesAtOnce);
  };
  Run(120000);  // the time counts from the first tick, at 2 s
  EXPECT_TRUE(finishedAtMs.empty());
  Run(2000);
  EXPECT_EQ(finishedAtMs, std::vector<std::int64_t>{122000});
  EXPECT_FALSE(TiCloseApps->Enabled());
}

TEST_F(ClosingApps, ListFilesThatCannotBeWrittenAreReportedOnceAndTheClosingGoesOn) {
  fs::create_directory(dir.file("AppList.lst"));  // even root cannot replace a folder by a file
  desktop.Open(501, "Untitled - Notes", Kind::Unnamed);
  Run(30000);
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Cannot create file " + dir.file("AppList.lst")});
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"_261212_01.txt"});
  EXPECT_EQ(cycle->AppList, std::vector<std::string>{"Untitled - Notes"});
  EXPECT_EQ(cycle->SavedFileNames, std::vector<std::string>{Saves() + "_261212_01"});
}

TEST_F(ClosingApps, AKeyThatWasNotPressedIsLoggedAndTheShutdownStillHappens) {
  platform.windows.failure = "BadAccess (request 132)";
  desktop.Open(501, "Untitled - Notes", Kind::Unnamed);
  Run(200000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(
      std::find(log.begin(), log.end(), "Closing apps: Mainsguard not brought to the front: BadAccess (request 132)"),
      log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Closing apps: key Alt not pressed: BadAccess (request 132)"), log.end());
}

TEST_F(ClosingApps, ADryRunLogsEveryStepButPressesNothingAndListsNothing) {
  Make({.LogSteps = true, .SendNothing = true});
  desktop.Open(501, "Untitled - Notes", Kind::Unnamed);
  Run(60000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_TRUE(platform.windows.actions.empty());
  EXPECT_TRUE(desktop.Running(501));
  EXPECT_TRUE(SavedFiles().empty());
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "");
  const std::vector<std::string> expected = {
      "Closing apps: Mainsguard to the front",
      "Closing apps: Alt+Tab",
      "Closing apps: closing \"Untitled - Notes\" (process 501): Esc x5, Alt+F4",
      "Closing apps: \"Untitled - Notes\" asks (\"Untitled - Notes\"): Enter",
      "Closing apps: save as " + Saves() + "_261212_01 in \"Untitled - Notes\": Ctrl+V, Alt+S",
      "Closing apps: Alt+Y, Enter",
  };
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6), expected);
  EXPECT_NE(std::find(log.begin(), log.end(), "Closing apps: every application is closed; shutting down"), log.end());
}

TEST_F(ClosingApps, AnAltTabThatDidNotSwitchIsPressedAgainWhileWaiting) {
  desktop.Open(501, "Untitled - Notes", Kind::Unnamed);
  desktop.lostAltTabs = 2;
  Run(60000);
  EXPECT_FALSE(desktop.Running(501));
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"_261212_01.txt"});
  EXPECT_EQ(finishedAtMs.size(), 1u);
}

TEST_F(ClosingApps, AnEditorAskingForEachOfItsDocumentsIsAnsweredEachTimeAndTheUnnamedOneGetsTheGeneratedName) {
  Make({.LogSteps = true});
  const App& editor = desktop.Open(501, "Notes", Kind::TwoDocuments);
  Run(14000);  // 0, 1, 2, 3 (Enter: the named one), 4 (Enter: the unnamed one), 4 (the name), 5
  EXPECT_FALSE(desktop.Running(501));
  EXPECT_TRUE(editor.savedInPlace);
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"_261212_01.txt"});
  EXPECT_FALSE(fs::exists(dir.file("Untitled.txt")));  // not under the editor's own name, elsewhere
  EXPECT_NE(std::find(log.begin(), log.end(), "Closing apps: \"Notes\" asks again: Enter"), log.end());
  Run(20000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "Notes\r\n");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), Saves() + "_261212_01\r\n");
}

TEST_F(ClosingApps, ANameUnderWhichNothingWasSavedIsTakenOffTheList) {
  desktop.Open(501, "Untitled - Notes", Kind::DeafSaveAs);
  Run(12000);  // the name went to a dialog that did not take it; listed for now
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), Saves() + "_261212_01\r\n");
  Run(100000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_TRUE(SavedFiles().empty());
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), "");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Closing apps: nothing was saved as " + Saves() + "_261212_01; taken off the list"),
            log.end());
}

TEST_F(ClosingApps, TheSaveDialogIsWaitedForAndTheNameNeverGoesIntoTheApplicationsOwnWindow) {
  desktop.Open(501, "Untitled - Notes", Kind::SlowSaveAs);
  Run(12000);  // the question answered at 8 s; at 10 and 12 s only the main window is in front
  EXPECT_EQ(platform.windows.KeysSince(0).find("Ctrl+"), std::string::npos);
  desktop.ShowDueSaveAs(501);
  Run(4000);
  EXPECT_FALSE(desktop.Running(501));
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"_261212_01.txt"});

  // One whose dialog never comes is asked again in a later round, and at
  // last left alone; nothing is pasted or listed.
  desktop.Open(502, "Untitled - Sketch", Kind::SlowSaveAs);
  const auto before = platform.windows.actions.size();
  Run(120000);
  EXPECT_EQ(finishedAtMs.size(), 1u);
  EXPECT_EQ(platform.windows.KeysSince(before).find("Ctrl+"), std::string::npos);
  EXPECT_EQ(cycle->LeftAlone, std::set<std::uint32_t>{502});
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), Saves() + "_261212_01\r\n");
}
