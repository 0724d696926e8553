/*
 * Checks the Strtools number conversions under a test platform whose locale separator each test
 * sets: text to floating point number, the comma-to-point rewrite, the general number format and
 * strict text to integer. Failed conversions arrive as framework::Exception, with a message that
 * quotes the input.
 */
#include <gtest/gtest.h>

#include <optional>

#include "framework/exception.h"
#include "monitor/common/strtools.h"
#include "tests/support/test_platform.h"

using testing_support::TestPlatform;

namespace {

// One row of the conversion table: the separator in force, the text converted and the expected
// result.
struct ConversionCase {
  char separator;
  std::string text;
  std::optional<double> value;  // nullopt: the conversion error
};

}  // namespace

TEST(Strtools, TextToNumberFollowsTheSeparatorRules) {
  // With "." as separator, text that is not all digits and holds no "." gives 0 rather than an
  // error ("-5", "1,5"). Text holding the separator must convert fully or fail. With "," the empty
  // string fails and "12.5abc" gives its leading number.
  const ConversionCase cases[] = {
      // "." as separator
      {'.', "13.6", 13.6},
      {'.', "034", 34},
      {'.', "", 0},
      {'.', "-5", 0},  // no ".", not all digits
      {'.', "1,5", 0},
      {'.', "13.6\r", std::nullopt},
      {'.', " -2.5E2 ", -250},
      {'.', ".", 0},  // a lone separator
      {'.', "1.", 1},
      {'.', "--.-", std::nullopt},
      {'.', "1.2.3", std::nullopt},
      {'.', "1.5e", std::nullopt},
      // "," as separator
      {',', "13.6", 13.6},  // the plain conversion
      {',', "13,6", 13.6},
      {',', "", std::nullopt},
      {',', "045", 45},
      {',', "12.5abc", 12.5},  // plain: the leading number
      {',', "abc", 0},
      {',', "1,5,2", std::nullopt},
      // any other separator
      {'\'', "3'5", 3.5},
      {'\'', "12", 12},
      {'\'', "2.25", 2.25},
      {'\'', "x", 0},
  };
  for (const auto& c : cases) {
    // Each row gets its own platform, so its separator does not carry over to the next row.
    TestPlatform p;
    p.locale.separator = c.separator;
    SCOPED_TRACE(std::string("separator ") + c.separator + " text '" + c.text + "'");
    if (c.value) {
      EXPECT_DOUBLE_EQ(Strtools::TextToNumber(c.text), *c.value);
    } else {
      try {
        Strtools::TextToNumber(c.text);
        ADD_FAILURE() << "no error";
      } catch (const framework::Exception& e) {
        // The message quotes the text unchanged, a trailing "\r" included.
        EXPECT_EQ(e.Message(), "'" + c.text + "' is not a valid floating point value");
      }
    }
  }
}

TEST(Strtools, DotDecimalDigitsAndGeneralFormat) {
  TestPlatform p;
  p.locale.separator = ',';
  EXPECT_EQ(Strtools::DecimalSeparatorText(), ",");
  EXPECT_EQ(Strtools::ToDotDecimal("1,5"), "1.5");
  // Only the first comma becomes a point: "1,5,2" gives "1.5,2".
  EXPECT_EQ(Strtools::ToDotDecimal("1,5,2"), "1.5,2");
  EXPECT_EQ(Strtools::FormatGeneral(2.5), "2,5");
  p.locale.separator = '.';
  EXPECT_EQ(Strtools::ToDotDecimal("1,5"), "1,5");
  EXPECT_TRUE(Strtools::IsAllDigits(""));
  EXPECT_TRUE(Strtools::IsAllDigits("0123"));
  EXPECT_FALSE(Strtools::IsAllDigits("12 "));
  EXPECT_FALSE(Strtools::IsAllDigits("-1"));

  // Values are rounded to 15 significant digits (0.1 + 0.2 gives "0.3"), and very large or very
  // small values are written with an E exponent.
  const std::pair<double, const char*> formats[] = {
      {2, "2"},           {2880, "2880"},
      {0.5, "0.5"},       {230.0, "230"},
      {49.9, "49.9"},     {0.1 + 0.2, "0.3"},
      {-0.0, "0"},        {1e20, "1E20"},
      {1.5e-7, "1.5E-7"}, {123456789012345678.0, "1.23456789012346E17"},
  };
  for (const auto& [value, text] : formats) EXPECT_EQ(Strtools::FormatGeneral(value), text) << value;
}

TEST(Strtools, TextToIntAcceptsLeadingBlanksAndASignOnly) {
  TestPlatform p;
  EXPECT_EQ(Strtools::TextToInt("7"), 7);
  EXPECT_EQ(Strtools::TextToInt("  -12"), -12);
  EXPECT_EQ(Strtools::TextToInt("+5"), 5);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int;
  // "2147483648", one past the largest int, must fail.
  EXPECT_EQ(Strtools::TextToInt("-2147483648"), -2147483647 - 1);
  for (const std::string bad : {"1 ", "1=2", "", " ", "x", "1.0", "2147483648", "0x10", "-"}) {
    try {
      Strtools::TextToInt(bad);
      ADD_FAILURE() << "'" << bad << "' converted";
    } catch (const framework::Exception& e) {
      EXPECT_EQ(e.Message(), "'" + bad + "' is not a valid integer value");
    }
  }
}
