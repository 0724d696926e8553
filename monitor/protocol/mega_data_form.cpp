#include "monitor/protocol/mega_data_form.h"

#include "framework/guard.h"

TMegaDataForm::TMegaDataForm(UpsTransport& transport) : TBaseDataForm("MegaDataForm"), transport_(transport) {
  TiQueryCom = MakeTimer("TiQueryCom", 1000, false);
  TiQueryCom->SetOnTimer([this] { TiQueryComTimer(); });
  TiDelayWrite = MakeTimer("TiDelayWrite", 1000, false);
  TiDelayWrite->SetOnTimer([this] { TiDelayWriteTimer(); });
  TiPortScan = MakeTimer("TiPortScan", 1000, false);
  TiPortScan->SetOnTimer([this] { TiPortScanTimer(); });
  TiBetweenPolls = MakeTimer("TiBetweenPolls", kBetweenPollsPauseMs, false);
  TiBetweenPolls->SetOnTimer([this] { TiBetweenPollsTimer(); });

  transport_.OnLineReceived = [this](std::string line) { ReceiveLine(line); };
  try {
    UpsConnected = 0;
    PortName = "COM1";
    InitLink();
  } catch (...) {
    // A port that raises on opening ends the construction: the transport
    // must not keep calling into an object that never came to be.
    transport_.OnLineReceived = nullptr;
    throw;
  }
  TiPortScan->SetEnabled(true);
}

TMegaDataForm::~TMegaDataForm() {
  framework::RunGuarded([this] { FormDestroy(); });
  // The transport outlives this window; no line may reach it afterwards.
  transport_.OnLineReceived = nullptr;
}
