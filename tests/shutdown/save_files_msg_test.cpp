/*
 * Tests of the saved-files dialog against a temporary folder of the test's own, made the current
 * directory, where the dialog finds its flag and list files. Each test writes SaveListDlg.ini and,
 * if needed, AppList.lst and SavedFileNames.lst, opens a fresh dialog, then advances the test
 * platform's virtual clock so the dialog's timer can decide whether to show. Destroying the dialog
 * writes the flag back from its checkbox. The message recorder lets tests check that no message
 * was raised.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "monitor/shutdown/save_files_msg.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// A pictures folder whose whole-file writes all fail (the tests run as root,
// for whom permissions do not stop a write).
class RefusingFiles : public platform::FileSystem {
 public:
  // Fails without writing anything, so the test can check that the flag file keeps its earlier
  // bytes.
  bool WriteFileAtomically(const std::string&, const std::string&) override { return false; }
};

}  // namespace

// The dialog alone on a pictures folder of the test's own.
class SavedFilesList : public ::testing::Test {
 protected:
  // folder_ is declared before cwd_, so the folder exists before cwd_ is built from its path and
  // is destroyed only after cwd_.
  SavedFilesList() : cwd_(folder_.path()) {}
  std::string File(const std::string& name) const { return folder_.file(name); }
  void Flag(const std::string& bytes) { WriteFile(File("SaveListDlg.ini"), bytes); }
  std::unique_ptr<TSaveFilesMsg> Open() { return std::make_unique<TSaveFilesMsg>(); }
  // Row 0 holds the heading, so a grid with two entries gives three cells.
  std::vector<std::string> Column(const TSaveFilesMsg& dlg, int col) const {
    std::vector<std::string> cells;
    for (int row = 0; row < dlg.StringGrid1->RowCount(); ++row) cells.push_back(dlg.StringGrid1->Cell(col, row));
    return cells;
  }

  testing_support::TestPlatform platform_;
  testing_support::MessageRecorder messages;

 private:
  testing_support::TempDir folder_;
  testing_support::ScopedCurrentDir cwd_;
};

TEST_F(SavedFilesList, TheFlagFileDecidesWhetherItShowsAndIsWrittenBackAtTheEnd) {
  struct Case {
    const char* bytes;  // nullptr: no file
    bool ticked, shows;
    const char* written;
  };
  // Only a first line whose value, with spaces trimmed, is exactly "1" ticks the box, and a later
  // duplicate line is ignored. A file without the key leaves the box ticked but the dialog hidden.
  // Whatever was read, the flag is written back in the single form "AutoDisplay=N" with CR LF.
  const Case cases[] = {
      {"AutoDisplay=1\r\n", true, true, "AutoDisplay=1\r\n"},
      {"AutoDisplay= 1 \r\n", true, true, "AutoDisplay=1\r\n"},
      {"AutoDisplay=1\nAutoDisplay=0\n", true, true, "AutoDisplay=1\r\n"},
      {"AutoDisplay=0\r\n", false, false, "AutoDisplay=0\r\n"},
      {"AutoDisplay=yes\r\n", false, false, "AutoDisplay=0\r\n"},
      {"AutoDisplay\r\n", false, false, "AutoDisplay=0\r\n"},  // no "=": the whole line is not "1"
      {"Display=1\r\n", true, false, "AutoDisplay=1\r\n"},     // not the flag: nothing read
      {"", true, false, "AutoDisplay=1\r\n"},
      {nullptr, true, false, "AutoDisplay=1\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove(File("SaveListDlg.ini"));
    if (c.bytes) Flag(c.bytes);
    auto dlg = Open();
    EXPECT_EQ(dlg->CBShowNextTime->Checked(), c.ticked) << (c.bytes ? c.bytes : "(none)");
    EXPECT_FALSE(dlg->Visible());
    // One second lets Timer1 fire once; it switches itself off whether or not the dialog shows.
    platform_.Advance(1000);
    EXPECT_EQ(dlg->Visible(), c.shows) << (c.bytes ? c.bytes : "(none)");
    EXPECT_FALSE(dlg->Timer1->Enabled());
    // Destruction is what writes the flag, so the file is read only after the reset.
    dlg.reset();
    EXPECT_EQ(ReadFile(File("SaveListDlg.ini")), c.written) << (c.bytes ? c.bytes : "(none)");
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SavedFilesList, UntickingTheBoxEndsTheShowingAtStartButNotTheList) {
  Flag("AutoDisplay=1\r\n");
  WriteFile(File("AppList.lst"), "Notes - Editor\r\n");
  WriteFile(File("SavedFileNames.lst"), "/home/u/Saves/_261213_01.txt\r\n");
  auto dlg = Open();
  platform_.Advance(1000);
  ASSERT_TRUE(dlg->Visible());
  dlg->CBShowNextTime->SetChecked(false);
  dlg->Button1->Click();
  EXPECT_FALSE(dlg->Visible());
  dlg.reset();
  EXPECT_EQ(ReadFile(File("SaveListDlg.ini")), "AutoDisplay=0\r\n");

  // With AutoDisplay=0 the dialog stays hidden, but the grid is filled all the same.
  dlg = Open();
  platform_.Advance(3000);
  EXPECT_FALSE(dlg->Visible());
  EXPECT_EQ(Column(*dlg, 0), (std::vector<std::string>{"Apps", "Notes - Editor"}));
  EXPECT_EQ(Column(*dlg, 1), (std::vector<std::string>{"Files", "/home/u/Saves/_261213_01.txt"}));
  // The unattended shutdown ticks it again for the next start.
  dlg->CBShowNextTime->SetChecked(true);
  dlg.reset();
  EXPECT_EQ(ReadFile(File("SaveListDlg.ini")), "AutoDisplay=1\r\n");
}

TEST_F(SavedFilesList, TheGridFollowsTheListFiles) {
  Flag("AutoDisplay=0\r\n");
  // No list files: the headings over four empty rows.
  auto dlg = Open();
  // Without list files the grid keeps a heading row plus four empty rows, with fixed column widths
  // of 141 and 376.
  EXPECT_EQ(Column(*dlg, 0), (std::vector<std::string>{"Apps", "", "", "", ""}));
  EXPECT_EQ(Column(*dlg, 1), (std::vector<std::string>{"Files", "", "", "", ""}));
  EXPECT_EQ(dlg->StringGrid1->ColWidth(0), 141);
  EXPECT_EQ(dlg->StringGrid1->ColWidth(1), 376);

  // A shutdown that saved nothing: both files empty, the headings alone.
  WriteFile(File("AppList.lst"), "");
  WriteFile(File("SavedFileNames.lst"), "");
  dlg = Open();
  // Empty files shrink the grid to the heading row alone.
  EXPECT_EQ(dlg->StringGrid1->RowCount(), 1);
  EXPECT_EQ(dlg->StringGrid1->Cell(1, 0), "Files");

  // Lines ended by CR LF, LF or CR alone, side by side.
  WriteFile(File("AppList.lst"), "Editor\r\nSheet\nDraw\r");
  WriteFile(File("SavedFileNames.lst"), "a.txt\r\nb.ods\nc.odg\r");
  dlg = Open();
  EXPECT_EQ(Column(*dlg, 0), (std::vector<std::string>{"Apps", "Editor", "Sheet", "Draw"}));
  EXPECT_EQ(Column(*dlg, 1), (std::vector<std::string>{"Files", "a.txt", "b.ods", "c.odg"}));

  // Only the file names (the application list lost): every name still shows.
  fs::remove(File("AppList.lst"));
  // Six names with no application list give seven rows, more than the four empty rows the grid
  // starts with.
  WriteFile(File("SavedFileNames.lst"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  dlg = Open();
  EXPECT_EQ(dlg->StringGrid1->RowCount(), 7);
  EXPECT_EQ(dlg->StringGrid1->Cell(1, 6), "6");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SavedFilesList, TemporariesOfWritesCutShortAreRemovedAtStartAndNothingElse) {
  WriteFile(File("AppList.lst"), "Editor\r\n");
  // Each leftover is one of the dialog's three file names, then ".saving-", then six letters or
  // digits. Each kept name breaks one part of that pattern: the suffix length, the ending, or the
  // file it belongs to.
  const std::vector<std::string> leftovers = {"SaveListDlg.ini.saving-a1B2c3", "AppList.lst.saving-000000",
                                              "SavedFileNames.lst.saving-Zz9Zz9"};
  const std::vector<std::string> kept = {"AppList.lst.saving-1", "AppList.lst.bak", "Setting.env.saving-abcdef"};
  for (const auto& name : leftovers) WriteFile(File(name), "half");
  for (const auto& name : kept) WriteFile(File(name), "mine");

  auto dlg = Open();
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(File(name))) << name;
  for (const auto& name : kept) EXPECT_EQ(ReadFile(File(name)), "mine") << name;
  EXPECT_EQ(dlg->StringGrid1->Cell(0, 1), "Editor");
}

TEST_F(SavedFilesList, AFlagThatCannotBeWrittenLeavesTheOldFileWhole) {
  Flag("AutoDisplay=1\r\n");
  RefusingFiles refusing;
  auto services = platform_.services();
  services.files = &refusing;
  platform::ScopedServices scope(services);
  auto dlg = Open();
  dlg->CBShowNextTime->SetChecked(false);
  // The write reports failure as false rather than by throwing.
  EXPECT_FALSE(dlg->WriteDisplayFlag());
  dlg.reset();  // ends quietly, without an error escaping the end of the program
  EXPECT_EQ(ReadFile(File("SaveListDlg.ini")), "AutoDisplay=1\r\n");
}
