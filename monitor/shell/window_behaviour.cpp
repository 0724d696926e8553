#include "monitor/shell/window_behaviour.h"

void WindowBehaviour::DragStart(int x, int y) {
  Dragging = true;
  DragStartX = x;
  DragStartY = y;
}

void WindowBehaviour::DragMove(int x, int y) {
  if (!Dragging) return;
  // The strip moves with the window, so the grabbed point stays under the mouse.
  c_.window->SetBounds(c_.window->Left() + (x - DragStartX), c_.window->Top() + (y - DragStartY),
                       c_.window->Width(), c_.window->Height());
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
