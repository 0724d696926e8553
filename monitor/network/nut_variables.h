#pragma once
#include <optional>
#include <string>

#include "monitor/network/nut_protocol.h"
#include "monitor/protocol/base_data_form.h"

// What the window adds to the record.
struct NutExtras {
  std::optional<int> charge;    // the battery capacity the window shows, when it shows one
  bool forcedShutdown = false;  // the shutdown sequence has begun
};

// The record as the protocol's variables, each only where the monitor has a
// real value; stale while the link to the UPS is down.
NutSnapshot NutVariablesOf(const TBaseDataForm& ups, const NutExtras& extras);
// "OL", "OB LB", "OL BOOST CAL", ...
std::string NutStatusOf(const TBaseDataForm& ups, bool forcedShutdown);
// Dot decimal, no exponent, no trailing zeros: 230, 13.6, 2.27.
std::string NutNumber(double value);
