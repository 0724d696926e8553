#include "monitor/shell/window_behaviour.h"

void WindowBehaviour::DragStart(int x, int y, framework::Point screen) {
  Dragging = true;
  DragStartX = x;
  DragStartY = y;
  c_.window->DragFrom(screen);
}

void WindowBehaviour::DragMove(framework::Point screen) {
  if (!Dragging) return;
  // By the mouse's way on the screen, so the grabbed point stays under the
  // mouse even while the window manager has yet to catch up.
  c_.window->DragTo(screen);
}

void WindowBehaviour::DragEnd() { Dragging = false; }

void WindowBehaviour::Minimize() {
  c_.TrayIcon1->MinimizeApplication();
  settings_.ShowMinimize = true;
  calls_.SaveSettings();
}

void WindowBehaviour::Restored() {
  settings_.ShowMinimize = false;
  calls_.SaveSettings();
}

void WindowBehaviour::SavedFilesListChosen() {
  c_.TrayIcon1->RestoreApplication();
  calls_.ShowSavedFilesList();
}

void WindowBehaviour::RestoreChosen() {
  c_.TrayIcon1->RestoreApplication();
  settings_.ShowMinimize = false;
  calls_.SaveSettings();
}

void WindowBehaviour::OpenMenu(int x, int y) { c_.PopupMenu1->Popup(x, y); }

void WindowBehaviour::StripRightClick(int screenX, int screenY) {
  if (!c_.TrayIcon1->Shown()) OpenMenu(screenX, screenY);
}

void WindowBehaviour::Hover(const framework::Label* link) {
  for (auto* l : {c_.LaViewHelp, c_.LaAbout, c_.LaViewFile})
    l->SetColor(l == link ? framework::colors::White : framework::colors::Grey100);
}

void WindowBehaviour::OpenHelp(const std::string& helpDocument) { shell_.OpenDocument(helpDocument); }

void WindowBehaviour::KeyDown(int, framework::ShiftState shift) {
  // Keeps Alt+F4 and the window menu's keys from reaching the window.
  if (shift.alt) c_.window->SetEnabled(false);
  c_.TiEnableForm->SetEnabled(true);
}

void WindowBehaviour::TiEnableFormTick() {
  c_.window->SetEnabled(true);
  c_.TiEnableForm->SetEnabled(false);
}
