#pragma once
#include <string>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/string_grid.h"
#include "framework/timer.h"

// The saved files list: which documents the last unattended shutdown saved,
// and under which names. Filled once at start-up from the two list files;
// "SaveListDlg.ini" says whether it shows itself then, and is written anew
// whenever the program ends.
class TSaveFilesMsg : public framework::Form {
 public:
  static constexpr const char* kAppListFile = "AppList.lst";
  static constexpr const char* kFileNamesFile = "SavedFileNames.lst";
  static constexpr const char* kFlagFile = "SaveListDlg.ini";

  TSaveFilesMsg();
  ~TSaveFilesMsg() override;

  framework::StringGrid* StringGrid1 = nullptr;
  framework::Panel* Panel1 = nullptr;
  framework::CheckBox* CBShowNextTime = nullptr;
  framework::Button* Button1 = nullptr;
  framework::Timer* Timer1 = nullptr;

  // Writes the display flag from the check box. Returns false, leaving the
  // old file whole, when it cannot be written.
  bool WriteDisplayFlag() const;

  void Timer1Timer();
  void Button1Click();

 private:
  void CreateControls();  // forms/save_files_msg_description.cpp
  void FillGrid();
  void ReadDisplayFlag();
  std::string flagPath_;  // where the flag was read, whatever the current folder is at the end
};
