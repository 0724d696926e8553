/*
 * Keeps the current application object in a file-level pointer and installs a toolkit scheduler
 * only when none is current. It owns every adopted form, and the first one becomes the main form.
 * Run returns at once when there is no main form or after Terminate.
 */
#include "framework/application.h"

#include <QApplication>

#include "framework/message_box.h"
#include "framework/qt_private.h"
#include "framework/qt_scheduler.h"

namespace framework {

namespace {
Application* g_instance = nullptr;
}

Application::Application(std::string title) : title_(std::move(title)) {
  g_instance = this;
  QCoreApplication::setApplicationName(ToQString(title_));
  // Closing the last window would otherwise end the event loop; Terminate ends it instead. A
  // non-GUI core application skips this.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  // A scheduler that is already current is kept, and this object neither owns it nor clears it at
  // destruction.
  if (!Scheduler::HasCurrent()) {
    scheduler_ = std::make_unique<QtScheduler>();
    Scheduler::SetCurrent(scheduler_.get());
  }
}

Application::~Application() {
  DestroyForms();
  if (scheduler_) Scheduler::SetCurrent(nullptr);
  if (g_instance == this) g_instance = nullptr;
}

Application* Application::Instance() { return g_instance; }

// pop_back destroys the last adopted form first, so later forms, built from earlier ones, go
// before them.
void Application::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
  mainForm_ = nullptr;
}

void Application::Adopt(std::unique_ptr<Form> form) {
  Form* f = form.get();
  forms_.push_back(std::move(form));
  if (!mainForm_) mainForm_ = f;
  if (f->VisibleAtCreate()) f->Show();
}

void Application::Run() {
  if (!mainForm_ || terminated_) return;
  QCoreApplication::exec();
}

void Application::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

void Application::Minimize() {
  if (mainForm_) mainForm_->SetWindowState(WindowState::Minimized);
}

void Application::Restore() {
  if (!mainForm_) return;
  mainForm_->SetWindowState(WindowState::Normal);
  mainForm_->Activate();
}

void Application::ShowException(const std::exception& e) { MessageBox::Show(e.what()); }

}  // namespace framework
