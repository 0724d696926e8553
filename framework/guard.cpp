#include "framework/guard.h"

#include <exception>

#include "framework/message_box.h"

namespace framework {

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // A monitor must keep running: whatever the error, show it and go on.
    MessageBox::ShowError(e.what());
  }
}

}  // namespace framework
