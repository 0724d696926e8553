// The three answers of the UPS, read into the data record, the battery
// voltage and the load through their noise filters.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "framework/exception.h"
#include "monitor/common/strtools.h"
#include "monitor/protocol/mega_data_form.h"

namespace {

// Identity answer to "I\r", 39 characters:
//  #MMMMMMMMMMMMMMM NNNNNNNNNN VVVVVVVVVV<cr>
//  123456789012345678901234567890123456789
//           1         2         3
//  M manufacturer, N model, V version, each space-padded. Positions 1, 17 and
//  28 are not examined.
constexpr std::size_t ManufacturerAt = 1, ManufacturerWidth = 15;  // 0-based
constexpr std::size_t ModelAt = 17, ModelWidth = 10;
constexpr std::size_t VersionAt = 28, VersionWidth = 10;

// Ratings answer to "F\r", 22 characters:
//  #MMM.M QQQ SS.SS RR.R<cr>
//  1234567890123456789012
//           1         2
//  M rated voltage, Q rated current, S rated battery voltage, R rated
//  frequency. Only the length is checked; the numbers are split at spaces.
constexpr std::size_t RatingsLength = 22;

// Status answer to "Q1\r", 47 characters, one character per flag bit:
//  (MMM.M NNN.N PPP.P QQQ RR.R S.SS TT.T 76543210<cr>
//  12345678901234567890123456789012345678901234567
//           1         2         3         4
//  M input voltage, N input fault voltage, P output voltage, Q load %,
//  R input frequency, S battery voltage, T temperature; flags from bit 7:
//  utility fail, battery low, boost/buck, UPS fault, standby type, test in
//  progress, shutdown active, beeper on ("1" is set, anything else clear).
//  Only the length is checked; each number ends at the next space.
constexpr std::size_t StatusLength = 47;

// Bytes a text field cannot hold become spaces, so they end up trimmed.
std::string CleanUp(std::string line) {
  for (char& c : line) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 0 || code >= 128) c = ' ';
  }
  return line;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The text before the first space, cut from the front of rest with that
// space. Without a space the token is empty and rest stays as it is.
std::string NextToken(std::string& rest) {
  const auto space = rest.find(' ');
  if (space == std::string::npos) return {};
  std::string token = rest.substr(0, space);
  rest.erase(0, space + 1);
  return token;
}

// Everything up to and including the first marker goes; nothing without one.
void DropThrough(std::string& rest, char marker) {
  const auto at = rest.find(marker);
  if (at != std::string::npos) rest.erase(0, at + 1);
}

// There is no trimming: two spaces in a row give an empty token.
double NextNumber(std::string& rest) { return Strtools::TextToNumber(NextToken(rest)); }

std::uint8_t Flag(char c) { return c == '1' ? 1 : 0; }

// The running load average is a 32-bit integer; a wild load value must not
// take the conversion out of range.
std::int32_t WholeInt32(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(truncated);
}

// Stores the rated battery voltage with the empty and full references derived
// from it, or the -2.0/-4.0 sentinels when it is not valid.
void StoreRatedBatteryVoltage(TBaseDataForm& record, double volts) {
  record.RatedBatteryVoltage = volts;
  record.BatteryEmptyVoltage = record.RatedBatteryVoltage * 5.0 / 6.0;
  record.BatteryFullVoltage = record.BatteryEmptyVoltage * 1.36;
  // Written as "not inside" so that anything that is not a plain number in
  // range also falls back to the sentinels.
  if (!(record.RatedBatteryVoltage > 0.0) || !(record.RatedBatteryVoltage < 999.0)) {
    record.RatedBatteryVoltage = 0.0;
    record.BatteryEmptyVoltage = -2.0;
    record.BatteryFullVoltage = -4.0;
  }
}

// Stores the standby-type flag and the type text that goes with it.
void StoreStandbyType(TBaseDataForm& record, std::uint8_t flag) {
  record.StandbyType = flag;
  record.UpsTypeText = record.StandbyType == 1 ? "Standby" : "On Line";
}

}  // namespace

bool TMegaDataForm::ParseIdentity(std::string line) {
  line = CleanUp(std::move(line));
  if (line.size() != kIdentityAnswerLength) return false;
  Manufacturer = Trim(line.substr(ManufacturerAt, ManufacturerWidth));
  ModelName = Trim(line.substr(ModelAt, ModelWidth));
  Version = Trim(line.substr(VersionAt, VersionWidth));
  return true;
}

bool TMegaDataForm::ParseRatings(std::string line) {
  line = CleanUp(std::move(line));
  if (line.size() != RatingsLength) return false;
  try {
    std::string rest = line;
    DropThrough(rest, '#');
    const double rated = NextNumber(rest);
    RatedVoltage = rated >= 0.0 ? rated : 0.0;
    rest = Trim(rest);
    std::string token = NextToken(rest);
    rest = Trim(rest);  // also takes the carriage return off the end
    RatedCurrent = Strtools::TextToNumber(token);
    StoreRatedBatteryVoltage(*this, NextNumber(rest));
    RatedFrequency = Strtools::TextToNumber(rest);
    return true;
  } catch (const framework::Exception&) {
    return false;  // what was stored before the bad number stays
  }
}

bool TMegaDataForm::ParseStatus(const std::string& line) {
  if (line.size() != StatusLength) return false;
  try {
    std::string rest = line;
    DropThrough(rest, '(');
    InputVoltage = NextNumber(rest);
    InputFaultVoltage = NextNumber(rest);
    OutputVoltage = NextNumber(rest);
    LoadPercent = SmoothLoad(NextNumber(rest));
    InputFrequency = NextNumber(rest);
    BatteryVoltage = BatteryVoltageFilter.Next(NextNumber(rest));
    Temperature = NextNumber(rest);
    // Flags are stored one by one; a short rest stops at the first missing one.
    std::size_t at = 0;
    auto next = [&](std::uint8_t& flag) {
      if (at >= rest.size()) return false;
      flag = Flag(rest[at++]);
      return true;
    };
    if (!next(UtilityFail) || !next(BatteryLow) || !next(BoostBuckActive) || !next(UpsFault)) return false;
    std::uint8_t standby = 0;
    if (!next(standby)) return false;
    StoreStandbyType(*this, standby);
    return next(TestInProgress) && next(ShutdownActive) && next(BeeperOn);
  } catch (const framework::Exception&) {
    return false;  // what was stored before the bad number stays
  }
}

double TMegaDataForm::SmoothLoad(double percent) {
  LoadAverage = WholeInt32((static_cast<double>(LoadAverage) + LoadFilter.Next(percent)) * 0.5);
  return LoadAverage;
}
