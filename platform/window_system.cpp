/*
 * Gives each Key a short label, such as "Ctrl" or "Enter" rather than the enumerator's name; a
 * value outside the enumeration falls through to "?".
 */
#include "platform/window_system.h"

namespace platform {

const char* KeyName(Key key) {
  switch (key) {
    case Key::Alt:
      return "Alt";
    case Key::Control:
      return "Ctrl";
    case Key::Tab:
      return "Tab";
    case Key::Escape:
      return "Esc";
    case Key::F4:
      return "F4";
    case Key::Return:
      return "Enter";
    case Key::V:
      return "V";
    case Key::S:
      return "S";
    case Key::Y:
      return "Y";
  }
  return "?";
}

}  // namespace platform
