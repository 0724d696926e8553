#include "platform/linux/system_locale.h"

#include <QLocale>

namespace platform {

char SystemLocale::DecimalSeparator() {
  // Asked each time: the user may change the setting while the program runs.
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 && point.at(0).unicode() < 128 ? static_cast<char>(point.at(0).unicode()) : '.';
}

}  // namespace platform
