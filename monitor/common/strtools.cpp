/*
 * Converts numbers to and from text in either the locale's decimal separator or ".", and quotes
 * bad text in error messages. TextToNumber chooses, by the separator and the characters the text
 * holds, between a strict whole-text parse that raises framework::Exception and a lenient
 * leading-number parse that never raises. Both end in std::from_chars on dot-decimal text.
 * FormatGeneral goes the other way through std::to_chars, then puts the locale's separator back.
 */
#include "monitor/common/strtools.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "framework/exception.h"
#include "platform/locale.h"
#include "platform/services.h"

namespace Strtools {

std::string QuotedInMessage(const std::string& text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return text;
  // Stepping back over bytes of the form 10xxxxxx keeps the cut at the start of a UTF-8 sequence.
  // The length given is text.size(), so a 100-byte text shows at most its first 40 bytes and "...
  // (100 characters)".
  std::size_t cut = kShown;
  // Not inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " characters)";
}

namespace {

[[noreturn]] void NotAFloat(const std::string& text) {
  throw framework::Exception("'" + QuotedInMessage(text) + "' is not a valid floating point value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits with "." as decimal point; from_chars ignores the C locale,
// which the toolkit sets from the user's environment.
double ParseDotted(const std::string& s) {
  if (s.empty()) return 0.0;
  double value = 0.0;
  auto first = s.data();
  // from_chars takes no leading '+', so it is skipped here; an out-of-range or unparsable text
  // gives 0 rather than an error.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) return 0.0;
  return ec == std::errc() ? value : 0.0;
}

// Optional spaces, sign, digits, separator and digits, exponent, spaces; the
// part before the exponent needs a digit or the separator.
double LocaleConversion(const std::string& text, char sep) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  // mantissa: a digit or the separator was seen; digits: at least one digit was, so "," alone
  // passes the check below but converts to 0.
  bool mantissa = false, digits = false;
  while (i < n && IsDigit(text[i])) {
    number += text[i++];
    mantissa = digits = true;
  }
  if (i < n && text[i] == sep) {
    ++i;
    mantissa = true;
    number += '.';
    while (i < n && IsDigit(text[i])) {
      number += text[i++];
      digits = true;
    }
  }
  if (!mantissa) NotAFloat(text);
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    std::string exponent;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') exponent += '-';
      ++i;
    }
    bool expDigits = false;
    while (i < n && IsDigit(text[i])) {
      exponent += text[i++];
      expDigits = true;
    }
    if (!expDigits) NotAFloat(text);
    number += 'e' + exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  // Anything left after the trailing spaces raises. With sep ',' the text " -1,5e3 " becomes
  // "-1.5e3" and gives -1500, but "1,5x" or "1e" raises.
  if (i != n) NotAFloat(text);
  if (!digits) return 0.0;  // a lone separator
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) NotAFloat(text);
  return value;
}

// The longest leading number with "." as decimal point, after white space.
double PlainConversion(const std::string& text) {
  size_t i = 0, n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < n && IsDigit(text[i])) ++i, digits = true;
  if (i < n && text[i] == '.') {
    size_t j = i + 1;
    bool frac = false;
    while (j < n && IsDigit(text[j])) ++j, frac = true;
    // A '.' joins the number only with a digit on one side, and an exponent only with digits after
    // it; whatever follows is ignored, so "3.5kg" gives 3.5 and "abc" gives 0.
    if (digits || frac) i = j, digits = true;
  }
  if (!digits) return 0.0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    size_t k = j;
    while (k < n && IsDigit(text[k])) ++k;
    if (k > j) i = k;
  }
  return ParseDotted(text.substr(start, i - start));
}

bool Contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

std::string DecimalSeparatorText() { return std::string(1, platform::locale().DecimalSeparator()); }

bool IsAllDigits(const std::string& text) {
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

std::string ToDotDecimal(const std::string& text) {
  const std::string sep = DecimalSeparatorText();
  const auto pos = text.find(sep);
  if (pos == std::string::npos) return text;
  return text.substr(0, pos) + "." + text.substr(pos + sep.size());
}

// Empty text counts as all digits: with '.' as separator it gives 0, with ',' it goes to
// LocaleConversion and raises. With ',' a text holding '.' but no ',' is read leniently, so "1.5"
// is 1.5; under '.' a text like "12 " matches no rule and gives 0.
double TextToNumber(const std::string& text) {
  const char sep = DecimalSeparatorText()[0];
  if (sep == '.') {
    if (Contains(text, '.')) return LocaleConversion(text, sep);
    if (IsAllDigits(text)) return PlainConversion(text);
    return 0.0;
  }
  if (sep == ',') {
    if (IsAllDigits(text) || Contains(text, ',')) return LocaleConversion(text, sep);
    if (Contains(text, '.')) return PlainConversion(text);
    return 0.0;
  }
  if (Contains(text, sep)) return LocaleConversion(text, sep);
  if (IsAllDigits(text)) return PlainConversion(text);
  if (Contains(text, '.')) return PlainConversion(text);
  return 0.0;
}

std::string FormatGeneral(double value) {
  if (value == 0.0) return "0";  // also for -0
  char buffer[64];
  // With 15 significant digits, 1e20 comes out as "1e+20" and 1e-5 as "1e-05", which the next step
  // rewrites as "1E20" and "1E-5". The dot is swapped only after that, so 1.5e20 under ',' gives
  // "1,5E20".
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, ptr);
  // Exponents as "1E20" and "1E-5".
  auto e = text.find('e');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    text = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  const auto dot = text.find('.');
  if (dot == std::string::npos) return text;
  return text.substr(0, dot) + DecimalSeparatorText() + text.substr(dot + 1);
}

std::string FormatAvailable(double value) { return std::isnan(value) ? "NA" : FormatGeneral(value); }

int TextToInt(const std::string& text) {
  auto bad = [&]() -> int {
    throw framework::Exception("'" + QuotedInMessage(text) + "' is not a valid integer value");
  };
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A lone sign or blank text raises, and so do trailing blanks, as only digits may follow the
  // sign.
  if (i == n) return bad();
  // The loop stops once the value passes INT_MAX + 1, so long long cannot overflow however many
  // digits follow. INT_MAX + 1 itself is let through so that "-2147483648" gives INT_MIN, while
  // "2147483648" fails the range check after the sign.
  long long value = 0;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) return bad();
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return bad();
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return bad();
  return static_cast<int>(value);
}

}  // namespace Strtools
