#pragma once
#include <functional>
#include <string>

namespace framework {

// The plain message box with one OK button; its caption is the application's
// title. Every message is also written to standard error, so a run without a
// screen still says what happened.
class MessageBox {
 public:
  // Blocks until the user has closed it (start-up refusal and failures,
  // the program's own questions).
  static void Show(const std::string& text);
  // Errors that escaped an event handler: shown without blocking the event
  // loop, and a message already on screen is not stacked a second time.
  static void ShowError(const std::string& text);

  // The seam for tests: while a sink is set, messages go to it instead of the
  // screen.
  using Sink = std::function<void(const std::string& text)>;
  static void SetSink(Sink sink);
  static bool HasSink();
};

}  // namespace framework
