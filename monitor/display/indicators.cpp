/*
 * Shows each of the four indicator codes by finding its row in a fixed table. It loads that row's
 * icon into the slot and its blink picture into the matching BlinkFrames entry (0 mode, 1 status,
 * 2 battery, 3 AC), then sets its caption and, when a diagram is given, the block diagram. Find
 * raises for a code absent from its table.
 */
#include "monitor/display/indicators.h"

#include <string>

#include "framework/exception.h"

namespace {

template <class Code>
struct IndicatorLook {
  Code code;
  const char* text;
  const char* icon;
  const char* blink;
  const char* diagram;  // null: the diagram stays
};

// Where icon and blink name the same file, the blink paints the same picture and the indicator
// looks steady.
constexpr IndicatorLook<UpsMode> kUpsMode[] = {
    {UpsMode::Normal, "Normal", "1.bmp", "1.bmp", "bypass.jpg"},
    {UpsMode::Bypass, "Bypass", "1.bmp", "1.bmp", "bypass.jpg"},
    {UpsMode::Boost, "Boost", "2.bmp", "2_1.bmp", "boost.jpg"},
    {UpsMode::Buck, "Buck", "3.bmp", "3_1.bmp", "buck.jpg"},
    {UpsMode::Battery, "Battery", "5.bmp", "5_1.bmp", "battery.jpg"},
};
// Of the statuses, only Testing replaces the block diagram.
constexpr IndicatorLook<UpsStatus> kUpsStatus[] = {
    {UpsStatus::Normal, "Normal", "11.bmp", "11.bmp", nullptr},
    {UpsStatus::Testing, "Testing", "9.bmp", "9_1.bmp", "battery_test.jpg"},
    {UpsStatus::Fault, "Fault", "10.bmp", "10_1.bmp", nullptr},
    {UpsStatus::Shutdown, "Shutdown", "12.bmp", "12_1.bmp", nullptr},
};
constexpr IndicatorLook<BatteryState> kBattery[] = {
    {BatteryState::Normal, "Normal", "6.bmp", "6.bmp", nullptr},
    {BatteryState::Empty, "Empty", "8.bmp", "8_1.bmp", nullptr},
};
constexpr IndicatorLook<AcState> kAc[] = {
    {AcState::Normal, "Normal", "13.bmp", "13.bmp", nullptr},
    {AcState::Abnormal, "Abnormal", "14.bmp", "14_1.bmp", "battery.jpg"},
};

template <class Code, size_t N>
const IndicatorLook<Code>& Find(const IndicatorLook<Code> (&table)[N], Code code, const char* what) {
  for (const auto& look : table)
    if (look.code == code) return look;
  // A value outside the table, such as UpsMode 5, raises "No UPS mode indicator for code 5".
  throw framework::Exception(std::string("No ") + what + " indicator for code " +
                             std::to_string(static_cast<int>(code)));
}

template <class Code>
void ShowIndicator(const IndicatorLook<Code>& look, framework::Image* slot, framework::Picture& blink,
                   framework::Label* text, framework::Image* diagramSlot, const char* diagram) {
  slot->LoadFromFile(look.icon);
  blink.LoadFromFile(look.blink);
  text->SetCaption(look.text);
  if (diagram) diagramSlot->LoadFromFile(diagram);
}

}  // namespace

void StatusIndicators::ShowUpsMode(UpsMode code) {
  const auto& look = Find(kUpsMode, code, "UPS mode");
  ShowIndicator(look, c_.ImUpsMode, BlinkFrames[0], c_.LaUpsMode, c_.ImBlockDia, look.diagram);
}

void StatusIndicators::ShowUpsStatus(UpsStatus code) {
  const auto& look = Find(kUpsStatus, code, "UPS status");
  ShowIndicator(look, c_.ImUpsStatus, BlinkFrames[1], c_.LaUpsStatus, c_.ImBlockDia, look.diagram);
}

void StatusIndicators::ShowBatteryStatus(BatteryState code) {
  const auto& look = Find(kBattery, code, "battery status");
  ShowIndicator(look, c_.ImBatteryStatus, BlinkFrames[2], c_.LaBatteryStatus, c_.ImBlockDia, look.diagram);
}

void StatusIndicators::ShowAcStatus(AcState code, UpsStatus current) {
  const auto& look = Find(kAc, code, "AC status");
  // Power back reloads the test diagram only while the status passed in is Testing, and otherwise
  // leaves the diagram as it is; power lost always shows battery.jpg.
  const char* diagram =
      code == AcState::Normal ? (current == UpsStatus::Testing ? "battery_test.jpg" : nullptr) : look.diagram;
  ShowIndicator(look, c_.ImACStatus, BlinkFrames[3], c_.LaACStatus, c_.ImBlockDia, diagram);
}
