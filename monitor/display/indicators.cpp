// The four status indicators: each code's icon, blink frame, text and block
// diagram. Loads happen in that order, so a missing picture leaves the text
// and the remembered code as they were.
#include <string>

#include "framework/exception.h"
#include "monitor/shell/main_form.h"

namespace {

struct IndicatorLook {
  int code;
  const char* text;
  const char* icon;
  const char* blink;
  const char* diagram;  // null: the diagram stays
};

constexpr IndicatorLook kUpsMode[] = {
    {1, "Normal", "1.bmp", "1.bmp", "bypass.jpg"}, {2, "Bypass", "1.bmp", "1.bmp", "bypass.jpg"},
    {3, "Boost", "2.bmp", "2_1.bmp", "boost.jpg"}, {4, "Buck", "3.bmp", "3_1.bmp", "buck.jpg"},
    {6, "Battery", "5.bmp", "5_1.bmp", "battery.jpg"},
};
constexpr IndicatorLook kUpsStatus[] = {
    {1, "Normal", "11.bmp", "11.bmp", nullptr},
    {2, "Testing", "9.bmp", "9_1.bmp", "battery_test.jpg"},
    {3, "Fault", "10.bmp", "10_1.bmp", nullptr},
    {4, "Shutdown", "12.bmp", "12_1.bmp", nullptr},
};
constexpr IndicatorLook kBattery[] = {
    {1, "Normal", "6.bmp", "6.bmp", nullptr},
    {2, "Empty", "8.bmp", "8_1.bmp", nullptr},
};
constexpr IndicatorLook kAc[] = {
    {1, "Normal", "13.bmp", "13.bmp", nullptr},
    {2, "Abnormal", "14.bmp", "14_1.bmp", "battery.jpg"},
};

template <size_t N>
const IndicatorLook& Find(const IndicatorLook (&table)[N], int code, const char* what) {
  for (const auto& look : table)
    if (look.code == code) return look;
  throw framework::Exception(std::string("No ") + what + " indicator for code " + std::to_string(code));
}

void ShowIndicator(TMainForm& f, const IndicatorLook& look, framework::Image* slot, framework::Picture& blink,
                   framework::Label* text, const char* diagram) {
  slot->LoadFromFile(look.icon);
  blink.LoadFromFile(look.blink);
  text->SetCaption(look.text);
  if (diagram) f.ImBlockDia->LoadFromFile(diagram);
}

}  // namespace

void TMainForm::ShowUpsMode(int code) {
  const auto& look = Find(kUpsMode, code, "UPS mode");
  ShowIndicator(*this, look, ImUpsMode, BlinkFrames[0], LaUpsMode, look.diagram);
}

void TMainForm::ShowUpsStatus(int code) {
  const auto& look = Find(kUpsStatus, code, "UPS status");
  ShowIndicator(*this, look, ImUpsStatus, BlinkFrames[1], LaUpsStatus, look.diagram);
}

void TMainForm::ShowBatteryStatus(int code) {
  const auto& look = Find(kBattery, code, "battery status");
  ShowIndicator(*this, look, ImBatteryStatus, BlinkFrames[2], LaBatteryStatus, look.diagram);
}

void TMainForm::ShowAcStatus(int code) {
  const auto& look = Find(kAc, code, "AC status");
  // Power back during a battery test: the diagram shows the test again.
  const char* diagram = code == 1 ? (UpsStatusState == 2 ? "battery_test.jpg" : nullptr) : look.diagram;
  ShowIndicator(*this, look, ImACStatus, BlinkFrames[3], LaACStatus, diagram);
}
