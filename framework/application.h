#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/form.h"

namespace framework {

class QtScheduler;

// The application object: creates the forms in order (the first becomes the
// main form; a form whose description marks it visible is shown), runs the
// event loop until the main form closes, and destroys the forms at the end,
// the last created first. The toolkit's application object must exist first.
class Application {
 public:
  explicit Application(std::string title);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Arguments go to the form's constructor: what the form needs from forms made before it.
  template <class T, class... Args>
  void CreateForm(T*& reference, Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    reference = form.get();
    Adopt(std::move(form));
  }

  // Destroys the forms made so far, the last created first.
  void DestroyForms();

  // Runs the event loop; returns when the main form has closed.
  void Run();
  // Ends the event loop (closing the main form does this).
  void Terminate();
  Form* MainForm() const { return mainForm_; }
  // Whether the event loop has been told to end (the main form closed).
  bool Terminated() const { return terminated_; }
  const std::string& Title() const { return title_; }

  // Minimizes or restores the main form.
  void Minimize();
  void Restore();

  // Shows an error in the standard error display and waits until it is closed.
  static void ShowException(const std::exception& e);

  static Application* Instance();

 private:
  void Adopt(std::unique_ptr<Form> form);

  std::string title_;
  std::vector<std::unique_ptr<Form>> forms_;
  Form* mainForm_ = nullptr;
  std::unique_ptr<QtScheduler> scheduler_;
  bool terminated_ = false;
};

}  // namespace framework
