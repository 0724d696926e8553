#include "monitor/network/nut_variables.h"

#include <cmath>
#include <cstdio>

std::string NutNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string NutStatusOf(const TBaseDataForm& ups, bool forcedShutdown) {
  std::string s = ups.UtilityFail ? "OB" : "OL";
  if (ups.BatteryLow) s += " LB";
  // The same rule as the window's mode: the input against the rating.
  if (ups.BoostBuckActive && ups.InputVoltage < ups.RatedVoltage) s += " BOOST";
  if (ups.BoostBuckActive && ups.InputVoltage > ups.RatedVoltage) s += " TRIM";
  if (ups.TestInProgress) s += " CAL";
  if (ups.ShutdownActive) s += " OFF";
  if (forcedShutdown) s += " FSD";
  return s;
}

NutSnapshot NutVariablesOf(const TBaseDataForm& ups, const NutExtras& extras) {
  NutSnapshot s;
  // The status answer sets the type text; until one has parsed, the live values are not real.
  const bool live = !ups.UpsTypeText.empty();
  s.stale = ups.UpsConnected == 0 || !live;
  if (s.stale) {
    // A follower must learn of the forced shutdown even if the link to the UPS
    // went at the last moment: the status alone, nothing else as if it were current.
    if (extras.forcedShutdown) {
      s.stale = false;
      s.variables.emplace_back("ups.status", NutStatusOf(ups, true));
    }
    return s;
  }
  auto add = [&](const char* name, std::string value) { s.variables.emplace_back(name, std::move(value)); };
  // Ratings and identity only once the UPS has told them.
  auto addRating = [&](const char* name, double value) {
    if (value > 0) add(name, NutNumber(value));
  };
  auto addText = [&](const char* name, const std::string& value) {
    if (!value.empty()) add(name, value);
  };
  // A reading the unit does not have (it answers "--.-") is left out, as a
  // variable the UPS does not support, rather than served as 0.
  auto addReading = [&](const char* name, double value) {
    if (Available(value)) add(name, NutNumber(value));
  };
  if (extras.charge) add("battery.charge", std::to_string(*extras.charge));
  addReading("battery.voltage", ups.BatteryVoltage);
  addRating("battery.voltage.nominal", ups.RatedBatteryVoltage);
  addText("device.mfr", ups.Manufacturer);
  addText("device.model", ups.ModelName);
  add("driver.name", "mainsguard");
  addReading("input.frequency", ups.InputFrequency);
  addReading("input.voltage", ups.InputVoltage);
  addReading("input.voltage.fault", ups.InputFaultVoltage);
  addRating("input.voltage.nominal", ups.RatedVoltage);
  addRating("output.current.nominal", ups.RatedCurrent);
  addRating("output.frequency.nominal", ups.RatedFrequency);
  addReading("output.voltage", ups.OutputVoltage);
  add("ups.beeper.status", ups.BeeperOn ? "enabled" : "disabled");
  addText("ups.firmware", ups.Version);
  addReading("ups.load", ups.LoadPercent);
  add("ups.status", NutStatusOf(ups, extras.forcedShutdown));
  addReading("ups.temperature", ups.Temperature);
  add("ups.type", ups.UpsTypeText);
  return s;
}
