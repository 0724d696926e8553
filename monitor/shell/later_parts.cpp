// Operations of parts of the program that are still to come. Each reports
// its call to the observer, when there is one, and does nothing else until
// its part lands.
#include <string>

#include "monitor/shell/main_form.h"

namespace {

[[maybe_unused]] void Report(LaterPartsObserver* observer, const std::string& call) {
  if (observer) observer->Called(call);
}

}  // namespace

