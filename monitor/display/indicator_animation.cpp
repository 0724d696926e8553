#include "monitor/display/indicator_animation.h"

#include <cstring>
#include <utility>

#include "framework/exception.h"

namespace {
constexpr int kFrameWidth = 102, kFrameHeight = 8;
constexpr int kStepBytes = 4 * 3;  // the light moves four pixels a step
}  // namespace

void StatusAnimation::LoadLinkLight() {
  LinkLightStrip.LoadFromFile("BarLight1.bmp");
  // The light is copied out of the strip twenty times a second, rows of 102
  // pixels from as far as pixel 92: a smaller strip is refused here.
  if (LinkLightStrip.Width() < 194 || LinkLightStrip.Height() < kFrameHeight)
    throw framework::Exception("Picture \"BarLight1.bmp\" is too small for the link light: it needs 194 by 8 pixels");
  LinkLightFrame = framework::Picture::NewBitmap(kFrameWidth, kFrameHeight);
}

void StatusAnimation::TiIconAnimTick() {
  // Back in view after ticks left out: the blink keeps the phase it would have.
  if (c_.TiIconAnim && c_.TiIconAnim->Skipped() % 2 == 1) BlinkPhase = !BlinkPhase;
  if (BlinkPhase) {
    // The slots are hidden: asking them to repaint changes nothing on screen.
    for (auto* slot : c_.indicatorImages) slot->Repaint();
    BlinkPhase = false;
    return;
  }
  BlinkPhase = true;
  for (std::size_t i = 0; i < c_.indicatorImages.size(); ++i)
    if (!blinkFrames_[i].Empty())
      c_.window->DrawOnSurface(c_.indicatorImages[i]->Left(), c_.indicatorImages[i]->Top(), &blinkFrames_[i]);
}

void StatusAnimation::StepLinkLight() {
  if (LinkLightRising) {
    if (++LinkLightPos > 22) LinkLightRising = false;
  } else {
    if (--LinkLightPos <= 0) LinkLightRising = true;
  }
}

void StatusAnimation::TiLinkAnimTick() {
  // The light was not painted while nobody could see it; it comes back where
  // it would be had it been. One sweep there and back takes 46 steps.
  constexpr std::int64_t kSweepSteps = 46;
  const std::int64_t skipped = c_.TiLinkAnim ? c_.TiLinkAnim->Skipped() % kSweepSteps : 0;
  for (std::int64_t i = 0; i < skipped; ++i) StepLinkLight();
  StepLinkLight();
  // A window of the strip, copied row by row into the frame made at start-up:
  // nothing is allocated or loaded twenty times a second.
  constexpr int kFrameBytes = kFrameWidth * 3;
  const int offset = LinkLightPos * kStepBytes;
  for (int row = 0; row < kFrameHeight; ++row)
    std::memcpy(LinkLightFrame.ScanLine(row), std::as_const(LinkLightStrip).ScanLine(row) + offset, kFrameBytes);
  // Straight to the screen, as the light has always been painted: twenty
  // repaints of the window a second would cost more than the rest of the
  // program together.
  c_.window->PaintOnScreen(c_.Image5->Left(), c_.Image5->Top(), &LinkLightFrame);
}
