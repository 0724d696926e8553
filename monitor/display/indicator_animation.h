#pragma once
#include <array>
#include <cstdint>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/picture.h"

// The two animations of the status area: the indicators' blink, and the link
// light that sweeps while the UPS answers. Both paint straight onto the
// window's surface.
class StatusAnimation {
 public:
  struct Controls {
    framework::Form* window;                           // the surface painted on
    std::array<framework::Image*, 4> indicatorImages;  // UPS mode, UPS status, battery, AC
    framework::Image* Image5;                          // the still link bar the light runs over
    framework::Timer* TiIconAnim;                      // the two timers, for the ticks they left out
    framework::Timer* TiLinkAnim;                      // while the window was off the screen
  };

  // blinkFrames: the indicators' second pictures, in the order of the slots.
  StatusAnimation(const Controls& controls, const std::array<framework::Picture, 4>& blinkFrames)
      : c_(controls), blinkFrames_(blinkFrames) {}

  // Loads the light's strip "BarLight1.bmp" and makes the frame it is copied
  // into; a strip too small for the light is refused.
  void LoadLinkLight();

  void TiIconAnimTick();
  void TiLinkAnimTick();

  // Moves the light one step without painting it.
  void StepLinkLight();

  bool BlinkPhase = false;
  std::int32_t LinkLightPos = 0;  // 0..23
  bool LinkLightRising = true;
  framework::Picture LinkLightStrip;  // "BarLight1.bmp"
  framework::Picture LinkLightFrame;  // 102 by 8, 24-bit

 private:
  Controls c_;
  const std::array<framework::Picture, 4>& blinkFrames_;
};
