#pragma once
#include <string>

// Number text conversion that works whatever decimal separator the user's
// locale uses: the UPS and the settings file always write ".".
namespace Strtools {

// The user's decimal separator as a one-character text, worked out anew on
// every call.
std::string DecimalSeparatorText();
// True when every character is a digit; true for empty text.
bool IsAllDigits(const std::string& text);
// Replaces the first decimal separator of the locale by ".".
std::string ToDotDecimal(const std::string& text);
// The number a text stands for; 0 for texts no rule converts. Raises
// framework::Exception "'<text>' is not a valid floating point value".
double TextToNumber(const std::string& text);

// The general number format: the shortest text giving the value with up to
// 15 significant digits, the user's decimal separator, no thousands separators.
std::string FormatGeneral(double value);
// A text as the conversion errors quote it: a long one is cut, with its
// length said, so the message still fits on the screen.
std::string QuotedInMessage(const std::string& text);
// FormatGeneral, or "NA" for a value that is not a number (a reading the UPS
// does not have).
std::string FormatAvailable(double value);
// A decimal integer: leading blanks and a sign allowed, nothing else. Raises
// framework::Exception "'<text>' is not a valid integer value".
int TextToInt(const std::string& text);

}  // namespace Strtools
