#include "monitor/link/trans_form.h"

TTransForm::TTransForm() : framework::Form("TransForm") {
  SetCaption("TransForm");
  SetClientSize(511, 215);
}

void TTransForm::SetLinkKind(int kind) {
  LinkKind = kind;
  Calls.push_back("SetLinkKind " + std::to_string(kind));
}
void TTransForm::SetPortName(const std::string& name) { Calls.push_back("SetPortName " + name); }
void TTransForm::SetBaud(int bitsPerSecond) { Calls.push_back("SetBaud " + std::to_string(bitsPerSecond)); }
void TTransForm::OpenLink() { Calls.push_back("OpenLink"); }
void TTransForm::CloseLink() { Calls.push_back("CloseLink"); }
void TTransForm::SendQuery(const std::string& text) { Calls.push_back("SendQuery " + text); }
void TTransForm::SendCommand(const std::string& text) { Calls.push_back("SendCommand " + text); }
bool TTransForm::ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) {
  Calls.push_back("ConnectUsb " + std::to_string(vendorId) + " " + std::to_string(productId) + " " +
                  std::to_string(version));
  return false;
}
bool TTransForm::UsbConnected() const { return false; }
