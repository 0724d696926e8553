#include "monitor/forms/startup.h"

#include <exception>

#include "framework/application.h"
#include "monitor/display/battery_adj_form.h"
#include "monitor/forms/forms.h"
#include "monitor/link/trans_form.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/about_form.h"
#include "monitor/shell/main_form.h"
#include "monitor/shell/socket_form.h"
#include "monitor/shutdown/ap_close_msg.h"
#include "monitor/shutdown/save_files_msg.h"
#include "monitor/shutdown/warning_dlg.h"

void CreateForms(framework::Application& app) {
  app.CreateForm(MainForm);
  app.CreateForm(TransForm);
  app.CreateForm(BaseDataForm);
  app.CreateForm(SocketForm);
  app.CreateForm(MegaDataForm, *TransForm);
  app.CreateForm(SaveFilesMsg);
  app.CreateForm(WarningDlg);
  app.CreateForm(AboutForm);
  app.CreateForm(BatteryAdjForm);
  app.CreateForm(APCloseMsg);
}

void ClearFormReferences() {
  MainForm = nullptr;
  TransForm = nullptr;
  BaseDataForm = nullptr;
  SocketForm = nullptr;
  MegaDataForm = nullptr;
  SaveFilesMsg = nullptr;
  WarningDlg = nullptr;
  AboutForm = nullptr;
  BatteryAdjForm = nullptr;
  APCloseMsg = nullptr;
}

bool CreateFormsOrReport(framework::Application& app) {
  try {
    CreateForms(app);
    return true;
  } catch (const std::exception& e) {
    // The windows made so far go before the message is shown: its box runs
    // the event loop, where their timers would drive a half-started monitor
    // and the main window's title would refuse a new start.
    app.DestroyForms();
    ClearFormReferences();
    framework::Application::ShowException(e);
    return false;
  }
}

int RunMainsguard() {
  if (StartupRefused()) return 0;
  {
    framework::Application app("Mainsguard");
    if (CreateFormsOrReport(app)) app.Run();
  }
  ClearFormReferences();
  return 0;
}
