/*
 * Definitions of the ten window pointers declared in forms.h; each stays null until start-up
 * creates its window.
 */
#include "monitor/forms/forms.h"

TMainForm* MainForm = nullptr;
TTransForm* TransForm = nullptr;
TBaseDataForm* BaseDataForm = nullptr;
TSocketForm* SocketForm = nullptr;
TMegaDataForm* MegaDataForm = nullptr;
TSaveFilesMsg* SaveFilesMsg = nullptr;
TWarningDlg* WarningDlg = nullptr;
TAboutForm* AboutForm = nullptr;
TBatteryAdjForm* BatteryAdjForm = nullptr;
TAPCloseMsg* APCloseMsg = nullptr;
