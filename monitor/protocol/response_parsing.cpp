// The three answers of the UPS, read into the data record, the battery
// voltage and the load through their noise filters.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "framework/exception.h"
#include "monitor/common/strtools.h"
#include "monitor/protocol/mega_data_form.h"

namespace {

// Identity answer to "I\r", 39 characters:
//  #MMMMMMMMMMMMMMM NNNNNNNNNN VVVVVVVVVV<cr>
//  123456789012345678901234567890123456789
//           1         2         3
//  M manufacturer, N model, V version, each space-padded. Positions 17 and 28
//  are not examined. Some units answer with 34 to 38 characters: the fields
//  stand where they always do, as far as the line reaches.
constexpr std::size_t ManufacturerAt = 1, ManufacturerWidth = 15;  // 0-based
constexpr std::size_t ModelAt = 17, ModelWidth = 10;
constexpr std::size_t VersionAt = 28, VersionWidth = 10;

// Ratings answer to "F\r", 22 characters:
//  #MMM.M QQQ SS.SS RR.R<cr>
//  1234567890123456789012
//           1         2
//  M rated voltage, Q rated current, S rated battery voltage, R rated
//  frequency: "#", then four numbers separated by single spaces. Units differ
//  in the widths of the numbers, so only the order is fixed, not the columns.
constexpr std::size_t RatingsLength = 22;
constexpr std::size_t RatingsNumbers = 4;

// Status answer to "Q1\r", 47 characters, one character per flag bit:
//  (MMM.M NNN.N PPP.P QQQ RR.R S.SS TT.T 76543210<cr>
//  12345678901234567890123456789012345678901234567
//           1         2         3         4
//  M input voltage, N input fault voltage, P output voltage, Q load %,
//  R input frequency, S battery voltage, T temperature; flags from bit 7:
//  utility fail, battery low, boost/buck, UPS fault, standby type, test in
//  progress, shutdown active, beeper on.
// Every unit of this family keeps these columns, so a line of the right
// length with a separator out of place is line noise, not a status.
constexpr std::size_t StatusLength = 47;
constexpr std::size_t StatusSpaces[] = {6, 12, 18, 22, 27, 32, 37};  // 0-based
constexpr std::size_t FlagsAt = 38, FlagCount = 8;

// An identity answer of another length is still taken when it is shaped like
// one; longer than a USB report can carry, it is not an answer.
constexpr std::size_t IdentityMinLength = 3, IdentityMaxLength = 64;

enum class FieldShape { Number, NotAvailable, Bad };

// A number field holds digits with at most one decimal point (a sign in
// front is allowed, for temperatures); units without a sensor or a reading
// fill the field with "-" (as "--.-" or "---"). Anything else is noise.
FieldShape ShapeOf(std::string_view field) {
  if (field.empty()) return FieldShape::Bad;
  bool dashesOnly = true;
  for (char c : field)
    if (c != '-' && c != '.') dashesOnly = false;
  if (dashesOnly) return field.find('-') != std::string_view::npos ? FieldShape::NotAvailable : FieldShape::Bad;
  std::size_t at = field[0] == '-' || field[0] == '+' ? 1 : 0;
  int digits = 0, points = 0;
  for (; at < field.size(); ++at) {
    const char c = field[at];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return FieldShape::Bad;
  }
  return digits > 0 && points <= 1 ? FieldShape::Number : FieldShape::Bad;
}

// The value of a field already known to be well shaped.
double FieldValue(const std::string& field) {
  if (ShapeOf(field) == FieldShape::NotAvailable) return kNotAvailable;
  return Strtools::TextToNumber(field);
}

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

bool TMegaDataForm::LooksLikeIdentity(const std::string& line) {
  return line.size() >= IdentityMinLength && line.size() <= IdentityMaxLength && line.front() == '#' &&
         line.back() == '\r';
}

bool TMegaDataForm::ParseIdentity(std::string line) {
  line = CleanUp(std::move(line));
  if (!LooksLikeIdentity(line)) return false;
  // A shorter answer holds the fields as far as it reaches; the carriage
  // return is never part of one.
  const std::string body = line.substr(0, line.size() - 1);
  auto field = [&](std::size_t at, std::size_t width) {
    return at < body.size() ? Trim(body.substr(at, width)) : std::string();
  };
  Manufacturer = field(ManufacturerAt, ManufacturerWidth);
  ModelName = field(ModelAt, ModelWidth);
  Version = field(VersionAt, VersionWidth);
  return true;
}

bool TMegaDataForm::ParseRatings(std::string line) {
  line = CleanUp(std::move(line));
  if (line.size() != RatingsLength || line.front() != '#' || line.back() != '\r') return false;
  std::vector<std::string> fields;
  std::size_t from = 1;
  const std::size_t end = line.size() - 1;
  while (from <= end) {
    const std::size_t space = std::min(line.find(' ', from), end);
    fields.push_back(line.substr(from, space - from));
    from = space + 1;
  }
  if (fields.size() != RatingsNumbers) return false;
  for (const auto& field : fields)
    if (ShapeOf(field) == FieldShape::Bad) return false;
  try {
    double values[RatingsNumbers];
    for (std::size_t i = 0; i < RatingsNumbers; ++i) values[i] = FieldValue(fields[i]);
    RatedVoltage = !Available(values[0]) || values[0] >= 0.0 ? values[0] : 0.0;
    RatedCurrent = values[1];
    StoreRatedBatteryVoltage(*this, values[2]);
    RatedFrequency = values[3];
    return true;
  } catch (const framework::Exception&) {
    return false;
  }
}

namespace {

// The number fields of a status answer, empty when the line is not shaped
// like one.
std::vector<std::string> StatusFields(const std::string& line) {
  if (line.size() != StatusLength || line.front() != '(' || line.back() != '\r') return {};
  for (std::size_t at : StatusSpaces)
    if (line[at] != ' ') return {};
  std::vector<std::string> fields;
  std::size_t from = 1;
  for (std::size_t at : StatusSpaces) {
    fields.push_back(line.substr(from, at - from));
    if (ShapeOf(fields.back()) == FieldShape::Bad) return {};
    from = at + 1;
  }
  for (std::size_t i = 0; i < FlagCount; ++i)
    if (line[FlagsAt + i] != '0' && line[FlagsAt + i] != '1') return {};
  return fields;
}

}  // namespace

bool TMegaDataForm::LooksLikeStatus(const std::string& line) { return !StatusFields(line).empty(); }

bool TMegaDataForm::ParseStatus(const std::string& line) {
  // The whole line is checked before anything is stored: noise of the right
  // length must not touch a single field, least of all the flags.
  const std::vector<std::string> fields = StatusFields(line);
  if (fields.empty()) return false;

  double values[std::size(StatusSpaces)];
  try {
    for (std::size_t i = 0; i < std::size(StatusSpaces); ++i) values[i] = FieldValue(fields[i]);
  } catch (const framework::Exception&) {
    return false;
  }
  InputVoltage = values[0];
  InputFaultVoltage = values[1];
  OutputVoltage = values[2];
  // A reading the unit does not have stays out of the filters, so it cannot
  // pull the next real readings towards anything.
  LoadPercent = Available(values[3]) ? SmoothLoad(values[3]) : kNotAvailable;
  InputFrequency = values[4];
  BatteryVoltage = Available(values[5]) ? BatteryVoltageFilter.Next(values[5]) : kNotAvailable;
  Temperature = values[6];
  const char* flags = line.data() + FlagsAt;
  UtilityFail = Flag(flags[0]);
  BatteryLow = Flag(flags[1]);
  BoostBuckActive = Flag(flags[2]);
  UpsFault = Flag(flags[3]);
  StoreStandbyType(*this, Flag(flags[4]));
  TestInProgress = Flag(flags[5]);
  ShutdownActive = Flag(flags[6]);
  BeeperOn = Flag(flags[7]);
  return true;
}

double TMegaDataForm::SmoothLoad(double percent) {
  LoadAverage = WholeInt32((static_cast<double>(LoadAverage) + LoadFilter.Next(percent)) * 0.5);
  return LoadAverage;
}
