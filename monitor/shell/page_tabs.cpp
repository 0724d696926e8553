// The four page tabs over the background picture.
#include "monitor/shell/main_form.h"

namespace {

void ShowPage(TMainForm& f, framework::Panel* page, framework::Label* tab) {
  for (auto* p : {f.PaInfo, f.PaUPSControl, f.PaSetting, f.PaHelp}) p->SetVisible(p == page);
  for (auto* l : {f.LaPUPSInfo, f.LaPUPSControl, f.LaPSetting, f.LaPHelp})
    l->SetColor(l == tab ? framework::colors::White : framework::colors::Grey100);
}

}  // namespace

void TMainForm::Image9Click() { ShowPage(*this, PaInfo, LaPUPSInfo); }

void TMainForm::Image2Click() {
  if (PaUPSControl->Visible()) return;
  ShowPage(*this, PaUPSControl, LaPUPSControl);
  // No test requested: the panel starts clean.
  if (!BuBatteryTestStop->Enabled()) ResetTestPanel();
}

void TMainForm::Image4Click() {
  ShowPage(*this, PaSetting, LaPSetting);
  // Page 1, freshly reloaded from the settings.
  SBSettingP2Click();
  SBSettingP1Click();
  SBSettingP1->SetDown(true);
}

void TMainForm::Image7Click() { ShowPage(*this, PaHelp, LaPHelp); }
