// Operations of parts of the program that are still to come. Each records
// its call in RecordedCalls and does nothing else until its part lands.
#include <string>

#include "monitor/shell/main_form.h"

void TMainForm::RaisePowerAlarm(int kind) { RecordedCalls.push_back("RaisePowerAlarm " + std::to_string(kind)); }
void TMainForm::StartUtilityFaultCountdown() { RecordedCalls.push_back("StartUtilityFaultCountdown"); }
void TMainForm::TiUPFaultTimer() { RecordedCalls.push_back("TiUPFaultTimer"); }
void TMainForm::StartBatteryLowCountdown() { RecordedCalls.push_back("StartBatteryLowCountdown"); }
void TMainForm::BuSettingP1CancelClick() { RecordedCalls.push_back("BuSettingP1CancelClick"); }
void TMainForm::SBSettingP1Click() { RecordedCalls.push_back("SBSettingP1Click"); }
void TMainForm::SBSettingP2Click() { RecordedCalls.push_back("SBSettingP2Click"); }
