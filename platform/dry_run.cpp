#include "platform/dry_run.h"

#include <cstring>

namespace platform {

DryRunLevel ParseDryRunLevel(const char* value) {
  if (!value || !*value || std::strcmp(value, "0") == 0) return DryRunLevel::Off;
  if (std::strcmp(value, "power") == 0) return DryRunLevel::PowerOnly;
  return DryRunLevel::All;
}

ActionResult DryRunPower::PowerOff() {
  // The real service's own description names what would have been powered off.
  return {ActionResult::Outcome::DryRun, "dry run: would power off: " + real_.Describe()};
}

std::string DryRunPower::Describe() const { return "dry run of: " + real_.Describe(); }

ActionResult DryRunProcesses::Start(const std::string& program, const std::vector<std::string>& arguments) {
  return {ActionResult::Outcome::DryRun, "dry run: would start " + CommandLineText(program, arguments)};
}

std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments) {
  std::string text = program;
  // Each argument follows after one space, as it stands; with no arguments the text is the program
  // alone.
  for (const auto& argument : arguments) text += " " + argument;
  return text;
}

}  // namespace platform
