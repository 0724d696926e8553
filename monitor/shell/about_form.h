#pragma once
#include "framework/controls.h"
#include "framework/form.h"

// The about box: a borderless picture window, always on top.
class TAboutForm : public framework::Form {
 public:
  TAboutForm();
  framework::Image* Image1 = nullptr;  // "About.jpg"
  framework::Image* Image2 = nullptr;  // minimize spot
  framework::Image* Image3 = nullptr;  // close spot
  framework::Image* Image4 = nullptr;  // OK spot
  bool Dragging = false;
  int DragStartX = 0, DragStartY = 0;

  // Dragged by its picture as the main window is by its strip.
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp();
  void Image2Click();  // minimize
  void Image3Click();  // close: hidden, never destroyed before the program ends
  void Image4MouseUp();
};
