/*
 * Builds the about box: a borderless, always-on-top picture window with three small hot spots laid
 * over its background, clipped to rounded corners. Pressing on the background starts a drag that
 * follows the mouse until release. The two top spots minimize or hide the box, and the lower spot
 * hides it when the mouse is released.
 */
#include "monitor/shell/about_form.h"

TAboutForm::TAboutForm() : framework::Form("AboutForm") {
  SetBorderless(true);
  SetStayOnTop(true);
  SetClientSize(264, 144);
  SetPosition(180, 139);
  Image1 = Make<framework::Image>("Image1");
  Image1->SetBounds(0, 0, 264, 144);
  Image2 = Make<framework::Image>("Image2");
  Image2->SetBounds(233, 2, 9, 9);
  Image3 = Make<framework::Image>("Image3");
  Image3->SetBounds(244, 2, 9, 9);
  Image4 = Make<framework::Image>("Image4");
  Image4->SetBounds(203, 113, 37, 17);
  SetRoundedRegion(15, 15);
  Image1->LoadFromFile("About.jpg");

  Image1->OnMouseDown = [this](framework::MouseButton, framework::ShiftState, int x, int y) { Image1MouseDown(x, y); };
  Image1->OnMouseMove = [this](framework::ShiftState, int x, int y) { Image1MouseMove(x, y); };
  Image1->OnMouseUp = [this](framework::MouseButton, framework::ShiftState, int, int) { Image1MouseUp(); };
  Image2->OnClick = [this] { Image2Click(); };
  Image3->OnClick = [this] { Image3Click(); };
  Image4->OnMouseUp = [this](framework::MouseButton, framework::ShiftState, int, int) { Image4MouseUp(); };
}

void TAboutForm::Image1MouseDown(int x, int y) {
  Dragging = true;
  DragStartX = x;
  DragStartY = y;
  DragFrom(framework::MouseScreenPos());
}

void TAboutForm::Image1MouseMove(int, int) {
  // Mouse moves with no press on the picture are ignored.
  if (!Dragging) return;
  DragTo(framework::MouseScreenPos());
}

void TAboutForm::Image1MouseUp() { Dragging = false; }
void TAboutForm::Image2Click() { SetWindowState(framework::WindowState::Minimized); }
void TAboutForm::Image3Click() { Hide(); }
void TAboutForm::Image4MouseUp() { Hide(); }
