#pragma once
#include <functional>

namespace framework {

// Every event handler runs through this: an error that escapes it is shown in
// the message box and the rest of the handler is skipped; it never crosses
// into the toolkit's event dispatch.
void RunGuarded(const std::function<void()>& handler);

}  // namespace framework
