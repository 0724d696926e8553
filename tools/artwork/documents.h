#pragma once
#include <QString>

namespace art {

// "Setting.env" with every page default and "SaveListDlg.ini", each written
// only when missing: they hold the user's choices.
bool WriteDataFiles(const QString& picturesFolder);
// The help document, rewritten every time.
bool WriteHelp(const QString& helpFolder);

}  // namespace art
