#pragma once

class TMainForm;
class TTransForm;
class TBaseDataForm;
class TSocketForm;
class TMegaDataForm;
class TSaveFilesMsg;
class TWarningDlg;
class TAboutForm;
class TBatteryAdjForm;
class TAPCloseMsg;

// The program's ten windows, created in this order at start-up and alive
// until the program ends; other parts reach them through these references.
extern TMainForm* MainForm;
extern TTransForm* TransForm;
extern TBaseDataForm* BaseDataForm;
extern TSocketForm* SocketForm;
extern TMegaDataForm* MegaDataForm;
extern TSaveFilesMsg* SaveFilesMsg;
extern TWarningDlg* WarningDlg;
extern TAboutForm* AboutForm;
extern TBatteryAdjForm* BatteryAdjForm;
extern TAPCloseMsg* APCloseMsg;
