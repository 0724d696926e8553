#include "monitor/shutdown/save_files_msg.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "monitor/settings/settings_file.h"
#include "platform/file_system.h"
#include "platform/services.h"

namespace fs = std::filesystem;

namespace {

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

TSaveFilesMsg::TSaveFilesMsg() : framework::Form("SaveFilesMsg") {
  CreateControls();
  std::error_code ec;
  flagPath_ = fs::absolute(kFlagFile, ec).string();
  if (ec) flagPath_ = kFlagFile;
  // These three files are replaced through a temporary file beside them; a
  // power cut in the middle of a write leaves that temporary behind, and the
  // next start is the first moment nobody is writing them.
  for (const char* name : {kFlagFile, kAppListFile, kFileNamesFile}) platform::files().RemoveLeftovers(name);
  FillGrid();
  ReadDisplayFlag();
}

TSaveFilesMsg::~TSaveFilesMsg() {
  // Nothing can be shown any more while the program ends; the old flag stays whole.
  if (!WriteDisplayFlag()) std::fprintf(stderr, "Mainsguard: Cannot create file %s\n", flagPath_.c_str());
}

void TSaveFilesMsg::FillGrid() {
  StringGrid1->SetCurrentCell(0, 0);
  StringGrid1->SetCell(0, 0, "Apps");
  StringGrid1->SetCell(1, 0, "Files");
  if (fs::exists(kAppListFile)) {
    const auto apps = SettingsFile::ReadLines(kAppListFile);
    StringGrid1->SetRowCount(static_cast<int>(apps.size()) + 1);
    for (size_t i = 0; i < apps.size(); ++i) StringGrid1->SetCell(0, static_cast<int>(i) + 1, apps[i]);
  }
  if (fs::exists(kFileNamesFile)) {
    const auto names = SettingsFile::ReadLines(kFileNamesFile);
    // The two files are written together and have as many lines; a file
    // name without its application line (a list cut short) still shows.
    if (static_cast<int>(names.size()) + 1 > StringGrid1->RowCount())
      StringGrid1->SetRowCount(static_cast<int>(names.size()) + 1);
    for (size_t i = 0; i < names.size(); ++i) StringGrid1->SetCell(1, static_cast<int>(i) + 1, names[i]);
  }
}

void TSaveFilesMsg::ReadDisplayFlag() {
  // A missing or empty flag file reads as no flag: the monitor must start
  // whatever became of a display preference, and the end of the program
  // writes the file anew.
  if (!fs::exists(flagPath_)) return;
  const auto lines = SettingsFile::ReadLines(flagPath_);
  if (lines.empty()) return;
  const std::string& line = lines.front();
  if (line.find("AutoDisplay") == std::string::npos) return;
  const auto eq = line.find('=');
  const std::string value = Trimmed(eq == std::string::npos ? line : line.substr(eq + 1));
  if (value == "1")
    Timer1->SetEnabled(true);
  else
    CBShowNextTime->SetChecked(false);
}

bool TSaveFilesMsg::WriteDisplayFlag() const {
  return platform::files().WriteFileAtomically(flagPath_,
                                               std::string("AutoDisplay=") + (CBShowNextTime->Checked() ? "1" : "0") + "\r\n");
}

void TSaveFilesMsg::Timer1Timer() {
  Timer1->SetEnabled(false);
  Show();
}

void TSaveFilesMsg::Button1Click() { Hide(); }
