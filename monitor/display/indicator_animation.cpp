// The two animations of the status area: the indicator blink frames and the
// link light that sweeps while the UPS answers.
#include <cstring>

#include "monitor/shell/main_form.h"

void TMainForm::TiIconAnimTimer() {
  if (Animation.BlinkPhase) {
    // The slots are hidden: asking them to repaint changes nothing on screen.
    for (auto* slot : {ImUpsMode, ImUpsStatus, ImBatteryStatus, ImACStatus}) slot->Repaint();
    Animation.BlinkPhase = false;
    return;
  }
  Animation.BlinkPhase = true;
  framework::Image* slots[] = {ImUpsMode, ImUpsStatus, ImBatteryStatus, ImACStatus};
  for (int i = 0; i < 4; ++i)
    if (!BlinkFrames[i].Empty()) DrawOnSurface(slots[i]->Left(), slots[i]->Top(), &BlinkFrames[i]);
}

void TMainForm::TiLinkAnimTimer() {
  if (Animation.LinkLightRising) {
    if (++Animation.LinkLightPos > 22) Animation.LinkLightRising = false;
  } else {
    if (--Animation.LinkLightPos <= 0) Animation.LinkLightRising = true;
  }
  // A window of the strip, copied row by row into the frame made at start-up:
  // nothing is allocated or loaded twenty times a second.
  constexpr int kFrameBytes = 102 * 3;
  const int offset = Animation.LinkLightPos * 12;
  for (int row = 0; row < 8; ++row)
    std::memcpy(LinkLightFrame.ScanLine(row), LinkLightStrip.ScanLine(row) + offset, kFrameBytes);
  DrawOnSurface(Image5->Left(), Image5->Top(), &LinkLightFrame);
}
