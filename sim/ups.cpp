/*
 * Models the UPS on a virtual clock that callers move forward with AdvanceTo or Handle. Time
 * passes in bounded steps that drain or recharge the battery; after each step CheckThresholds
 * fires due timers and latches or clears the low-battery flag. Answers to protocol requests are
 * built from that state, with quirks and per-request overrides applied. Setters change the mains,
 * load or battery and then re-run the threshold checks, so their effects show at once. Every
 * change is recorded as an event text until TakeEvents collects it.
 */
#include "sim/ups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sim {

namespace {

// Small enough that the low-battery mark is seen within a quarter second of
// real time, large enough that hours of virtual time pass quickly.
constexpr std::int64_t kMaxStepMs = 250;

// The inverter's own draw: even without load a battery does not last for ever.
constexpr double kIdleLoadPercent = 5.0;

// Loaded battery voltage per block when full, falling with the load.
constexpr double kFullVoltsPerBlockUnloaded = 12.8;
constexpr double kSagVoltsPerLoadPercent = 0.006;

// Voltage per block while the charger works: rises with the charge to the
// float voltage.
constexpr double kChargeStartVoltsPerBlock = 12.2;

// The low flag stays until the charger has put back this much.
constexpr double kLowRecoveryCharge = 0.05;

// A zero-padded fixed-point number that always takes `width` characters.
std::string Fixed(double value, int width, int decimals) {
  // The largest value that fits: width 5 with 1 decimal gives 10^3 - 0.1 = 999.9, and width 4 with
  // 2 decimals gives 9.99. Negatives clamp to 0, so 5.5 at width 5 prints "005.5".
  const double max = std::pow(10.0, width - (decimals > 0 ? decimals + 1 : 0)) - std::pow(10.0, -decimals);
  value = std::clamp(value, 0.0, max);
  char text[32];
  std::snprintf(text, sizeof text, "%0*.*f", width, decimals, value);
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  // resize both pads and cuts: "Mainsguard" padded to 15 gains five spaces, and a longer text
  // would lose its tail.
  text.resize(width, ' ');
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct NamedQuirk {
  const char* name;
  Quirk quirk;
};

constexpr NamedQuirk kQuirks[] = {
    {"no-temperature", Quirk::NoTemperature}, {"pack-voltage", Quirk::PackVoltage},
    {"short-status", Quirk::ShortStatus},     {"identity-34", Quirk::Identity34},
    {"identity-nak", Quirk::IdentityNak},     {"identity-silent", Quirk::IdentitySilent},
    {"ratings-nocr", Quirk::RatingsNoCr},     {"echo", Quirk::Echo},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Quirk> QuirkFromName(std::string_view name) {
  for (const auto& q : kQuirks)
    if (name == q.name) return q.quirk;
  return std::nullopt;
}

const char* QuirkName(Quirk quirk) {
  for (const auto& q : kQuirks)
    if (q.quirk == quirk) return q.name;
  return "?";
}

std::string QuirkNames() {
  std::string names;
  for (const auto& q : kQuirks) names += std::string(names.empty() ? "" : " ") + q.name;
  return names;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that is the last character is kept as a literal backslash.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') {
      out += '\r';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Ups::Ups(UpsConfig config, std::int64_t startMs) : config_(config), nowMs_(startMs), load_(config.loadPercent) {
  // Rounded down to a multiple of 12 and held to 12..48: 30 becomes 24, 50 becomes 48, and 5
  // becomes 12.
  config_.batteryVolts = std::clamp(config_.batteryVolts / 12 * 12, 12, 48);
  config_.ratedVoltage = std::clamp(config_.ratedVoltage, 50.0, 300.0);
  config_.speed = std::max(config_.speed, 0.0);
  config_.answerDelayMs = std::max(config_.answerDelayMs, 0);
  inputSetting_ = config_.ratedVoltage;
  load_ = std::clamp(load_, 0.0, 100.0);
  // Until a first transfer, the status fault-voltage field reports the rated voltage.
  lastTransferVoltage_ = inputSetting_;
}

// --- time ---------------------------------------------------------------

void Ups::AdvanceTo(std::int64_t nowMs) {
  // Steps of at most kMaxStepMs, each ending early at a pending test end, shutdown or restore
  // time, so those fire at their exact moment.
  while (nowMs_ < nowMs) {
    std::int64_t next = std::min(nowMs, nowMs_ + kMaxStepMs);
    if (test_ == Test::Timed) next = std::min(next, std::max(testEndMs_, nowMs_));
    if (shutdownAtMs_) next = std::min(next, std::max(*shutdownAtMs_, nowMs_));
    if (restoreAtMs_) next = std::min(next, std::max(*restoreAtMs_, nowMs_));
    // Forces at least 1 ms of progress when a timer is already due at nowMs_, so the loop cannot
    // stall.
    if (next == nowMs_) next = nowMs_ + 1;
    Step(next - nowMs_);
    nowMs_ = next;
    CheckThresholds();
  }
}

void Ups::Step(std::int64_t ms) {
  const double batteryMs = static_cast<double>(ms) * config_.speed;
  if (OnBattery()) {
    // Drain scales with speed and falls with load. At 25% load the runtime is (100/25)^1.2, about
    // 5.3 times the full-load runtime.
    charge_ = std::max(0.0, charge_ - batteryMs / RuntimeMs());
  } else if (LineGood()) {
    // Charging needs a good line. A sleeping UPS (output off, bad line) keeps its charge
    // unchanged.
    charge_ = std::min(1.0, charge_ + batteryMs / (kRechargeHours * 3'600'000.0));
  }
}

// Runtime from full at the present load: five minutes at full load, longer
// than proportionally at lower loads as a lead-acid battery gives more of its
// capacity to a small current.
double Ups::RuntimeMs() const {
  // Loads below kIdleLoadPercent count as 5%, giving at most (100/5)^1.2, about 36 times the
  // full-load runtime.
  const double load = std::max(load_, kIdleLoadPercent);
  return kFullLoadRuntimeMinutes * std::pow(100.0 / load, 1.2) * 60'000.0;
}

// Everything that follows from the present state: timers that ran out, the
// low-battery mark, an empty battery.
void Ups::CheckThresholds() {
  if (test_ == Test::Timed && nowMs_ >= testEndMs_) EndTest("ended");
  if (shutdownAtMs_ && nowMs_ >= *shutdownAtMs_) {
    shutdownAtMs_.reset();
    offByShutdown_ = true;
    OutputOff("output off (shutdown)");
  }
  if (restoreAtMs_ && nowMs_ >= *restoreAtMs_) {
    restoreAtMs_.reset();
    outputOn_ = true;
    offByShutdown_ = false;
    Event("output on");
  }
  if (OnBattery()) {
    // The flag latches once per discharge, and the threshold for clearing it is set 5 points of
    // charge above the charge at the latch.
    if (!lowLatched_ && VoltsPerBlock() <= kLowVoltsPerBlock) {
      lowLatched_ = true;
      lowClearCharge_ = charge_ + kLowRecoveryCharge;
      Event("battery low");
      if (test_ != Test::None) EndTest("ended (battery low)");
    }
    // OnBattery is checked again because the EndTest above returns a UPS on a good line to mains.
    if (OnBattery() && charge_ <= 0.0) OutputOff("battery exhausted, output off");
  } else if (lowLatched_ && LineGood() && charge_ >= lowClearCharge_) {
    lowLatched_ = false;
    Event("battery recovered");
  }
}

// --- the line and the battery -------------------------------------------

bool Ups::LineGood() const {
  const double v = InputVoltage();
  return mainsPresent_ && v >= config_.ratedVoltage * kTransferLow && v <= config_.ratedVoltage * kTransferHigh;
}

bool Ups::Boosting() const { return LineGood() && InputVoltage() < config_.ratedVoltage * kBoostBelow; }
bool Ups::Bucking() const { return LineGood() && InputVoltage() > config_.ratedVoltage * kBuckAbove; }

// A test puts the UPS on battery even from a good line, but only while the output is on.
bool Ups::OnBattery() const { return outputOn_ && (!LineGood() || test_ != Test::None); }

// While asleep Handle answers nothing, so the host sees silence.
bool Ups::Asleep() const { return !outputOn_ && !LineGood(); }

double Ups::DischargeVoltsPerBlock(double charge) const {
  const double full = kFullVoltsPerBlockUnloaded - kSagVoltsPerLoadPercent * load_;
  // Linear from the cutoff voltage at charge 0 to the full voltage at charge 1. At 50% load, full
  // is 12.8 - 0.3 = 12.5 V per block.
  return kCutoffVoltsPerBlock + (full - kCutoffVoltsPerBlock) * charge;
}

double Ups::VoltsPerBlock() const {
  if (OnBattery()) return DischargeVoltsPerBlock(charge_);
  if (LineGood()) return kChargeStartVoltsPerBlock + (kFloatVoltsPerBlock - kChargeStartVoltsPerBlock) * charge_;
  // Adding the sag back gives the resting curve, which reaches 12.8 V per block when full.
  return DischargeVoltsPerBlock(charge_) + kSagVoltsPerLoadPercent * load_;  // resting, nothing drawn
}

double Ups::BatteryVoltage() const { return VoltsPerBlock() * Blocks(); }

double Ups::OutputVoltage() const {
  if (!outputOn_) return 0.0;
  // An on-line unit, or any unit on battery, gives the rated voltage; otherwise the output follows
  // the input, raised 13% when boosting or lowered 12% when bucking.
  if (OnBattery() || config_.type == UpsType::OnLine) return config_.ratedVoltage;
  if (Boosting()) return InputVoltage() * 1.13;
  if (Bucking()) return InputVoltage() * 0.88;
  return InputVoltage();
}

StatusFlags Ups::Flags() const {
  StatusFlags f;
  f.utilityFail = !LineGood();
  f.batteryLow = lowLatched_;
  // Boost or buck is reported only while the output is on and no test runs.
  f.boostBuckActive = outputOn_ && test_ == Test::None && (Boosting() || Bucking());
  f.upsFault = fault_;
  f.standbyType = config_.type == UpsType::Standby;
  f.testInProgress = test_ != Test::None;
  // The flag stays set after a shutdown has turned the output off, until a restore clears
  // offByShutdown_.
  f.shutdownActive = shutdownAtMs_.has_value() || offByShutdown_;
  f.beeperOn = beeper_;
  return f;
}

// --- answers --------------------------------------------------------------

std::string Ups::IdentityLine() const {
  const bool standby = config_.type == UpsType::Standby;
  // The fields add up to 39 bytes with the carriage return. Identity34 cuts the version field from
  // 10 to 5 characters, giving 34.
  return "#" + Padded("Mainsguard", 15) + " " + Padded(standby ? "SIM-600S" : "SIM-1000OL", 10) + " " +
         Padded("2.10", HasQuirk(Quirk::Identity34) ? 5 : 10) + "\r";
}

std::string Ups::RatingsLine() const {
  // With a 2-block on-line unit rated 230 V, 2000 / 230 = 8.7 rounds to "009".
  const double va = (config_.type == UpsType::Standby ? 600.0 : 1000.0) * Blocks();
  return "#" + Fixed(config_.ratedVoltage, 5, 1) + " " + Fixed(std::round(va / config_.ratedVoltage), 3, 0) + " " +
         Fixed(config_.batteryVolts, 5, 2) + " " + Fixed(RatedFrequency(), 4, 1) + "\r";
}

std::string Ups::StatusLine() const {
  const StatusFlags f = Flags();
  const double load = outputOn_ ? std::round(load_) : 0.0;
  const bool pack = config_.type == UpsType::Standby || HasQuirk(Quirk::PackVoltage);
  // A standby unit or the PackVoltage quirk shows the pack voltage; otherwise per-block volts
  // divided by 6 are shown, so 13.5 gives "2.25".
  const std::string battery = pack ? Fixed(BatteryVoltage(), 4, 1) : Fixed(VoltsPerBlock() / 6.0, 4, 2);
  // While the line is bad, this field keeps the input voltage recorded at the last transfer.
  const double faultVoltage = LineGood() ? InputVoltage() : lastTransferVoltage_;
  std::string line = "(" + Fixed(InputVoltage(), 5, 1) + " " + Fixed(faultVoltage, 5, 1) + " " +
                     Fixed(OutputVoltage(), 5, 1) + " " + Fixed(load, 3, 0) + " " +
                     Fixed(mainsPresent_ ? RatedFrequency() : 0.0, 4, 1) + " " + battery + " " +
                     (HasQuirk(Quirk::NoTemperature) ? std::string("--.-") : Fixed(25.0 + 0.1 * load, 4, 1)) + " ";
  for (bool flag : {f.utilityFail, f.batteryLow, f.boostBuckActive, f.upsFault, f.standbyType, f.testInProgress,
                    f.shutdownActive, f.beeperOn})
    line += flag ? '1' : '0';
  // ShortStatus removes the first digit of the input voltage.
  if (HasQuirk(Quirk::ShortStatus)) line.erase(1, 1);  // "(30.0 ..." for "(230.0 ..."
  return line + "\r";
}

// Moves the clock to nowMs first. Overrides are checked before any built-in request, so an
// overridden "T" starts no test.
std::optional<std::string> Ups::Handle(std::string_view request, std::int64_t nowMs) {
  AdvanceTo(nowMs);
  if (Asleep()) return std::nullopt;

  if (const auto fixed = config_.answers.find(std::string(request)); fixed != config_.answers.end())
    return fixed->second;
  if (request == "Q1") return StatusLine();
  if (request == "I") {
    if (HasQuirk(Quirk::IdentityNak)) return std::string("(NAK\r");
    if (HasQuirk(Quirk::IdentitySilent)) return std::nullopt;
    return IdentityLine();
  }
  if (request == "F") {
    std::string line = RatingsLine();
    if (HasQuirk(Quirk::RatingsNoCr)) line.pop_back();
    return line;
  }

  const auto twoDigits = [&](std::size_t from) {
    return request.size() == from + 2 && IsDigit(request[from]) && IsDigit(request[from + 1]);
  };
  const auto number = [&](std::size_t from) {
    int n = 0;
    // Assumes the callers already checked that these characters are digits.
    for (std::size_t i = from; i < request.size(); ++i) n = n * 10 + (request[i] - '0');
    return n;
  };

  if (request == "Q") {
    beeper_ = !beeper_;
    Event(beeper_ ? "beeper on" : "beeper off");
  } else if (request == "T") {
    StartTest(Test::Timed, kQuickTestMs, "10 s");
  } else if (request == "TL") {
    StartTest(Test::UntilLow, 0, "until low");
  } else if (request.size() == 3 && request[0] == 'T' && twoDigits(1) && number(1) > 0) {
    StartTest(Test::Timed, number(1) * 60'000LL, std::to_string(number(1)) + " min");
  } else if (request == "CT") {
    if (test_ != Test::None) EndTest("cancelled");
  } else if (request.size() == 3 && request[0] == 'S' && request[1] == '.' && IsDigit(request[2])) {
    // "S.5" means 0.5 minute, that is 5 × 6000 = 30 s. "S.0" turns the output off at once through
    // CheckThresholds.
    ScheduleShutdown(number(2) * 6'000LL);
  } else if (request.size() == 3 && request[0] == 'S' && twoDigits(1)) {
    ScheduleShutdown(number(1) * 60'000LL);
  } else if (request == "C") {
    if (shutdownAtMs_) {
      shutdownAtMs_.reset();
      Event("shutdown cancelled");
    }
  } else if (config_.nakUnknown) {
    return std::string("(NAK\r");
  }
  return std::nullopt;
}

// --- commands -------------------------------------------------------------

void Ups::StartTest(Test kind, std::int64_t durationMs, const std::string& what) {
  // A UPS tests its battery only from a good mains, and not a battery it
  // already knows to be low.
  if (test_ != Test::None || !outputOn_ || !LineGood() || lowLatched_) {
    Event("test " + what + " refused");
    return;
  }
  test_ = kind;
  testEndMs_ = nowMs_ + durationMs;
  Event("test " + what + " started");
  // The test switches the battery to its discharge curve at once, which may already lie below the
  // low mark.
  CheckThresholds();
}

void Ups::EndTest(const char* why) {
  test_ = Test::None;
  Event(std::string("test ") + why);
}

void Ups::ScheduleShutdown(std::int64_t delayMs) {
  // Without output there is nothing to shut down, so no event is recorded.
  if (!outputOn_) return;
  shutdownAtMs_ = nowMs_ + delayMs;
  char text[64];
  std::snprintf(text, sizeof text, "shutdown in %.1f min", delayMs / 60'000.0);
  Event(text);
  CheckThresholds();
}

void Ups::OutputOff(const char* why) {
  outputOn_ = false;
  test_ = Test::None;
  shutdownAtMs_.reset();
  restoreAtMs_.reset();
  // With a good line the restore is set here; with a bad one LineChanged sets it when the mains
  // returns.
  if (LineGood()) restoreAtMs_ = nowMs_ + kRestoreDelayMs;
  Event(why);
}

// --- the world around the UPS --------------------------------------------

void Ups::SetMains(bool present) {
  const bool wasGood = LineGood();
  mainsPresent_ = present;
  LineChanged(wasGood);
}

void Ups::SetInputVoltage(double volts) {
  const bool wasGood = LineGood();
  const bool wasBoost = Boosting(), wasBuck = Bucking();
  inputSetting_ = std::clamp(volts, 0.0, 999.9);
  // A boost, buck or normal event is recorded only when the line stays on the same side of its
  // good band.
  if (mainsPresent_ && LineGood() == wasGood && (Boosting() != wasBoost || Bucking() != wasBuck))
    Event(Boosting() ? "boost" : Bucking() ? "buck" : "input normal");
  LineChanged(wasGood);
}

void Ups::LineChanged(bool wasGood) {
  const bool good = LineGood();
  if (wasGood && !good) {
    // Records the input voltage at the moment of transfer for the status fault-voltage field.
    lastTransferVoltage_ = InputVoltage();
    Event(mainsPresent_ ? "input out of range, on battery" : "mains failed");
  } else if (!wasGood && good) {
    Event("mains restored");
  }
  // Output that is off comes back on a while after a good mains returns.
  if (!outputOn_ && good && !restoreAtMs_) restoreAtMs_ = nowMs_ + kRestoreDelayMs;
  if (!good) restoreAtMs_.reset();
  CheckThresholds();
}

void Ups::SetLoad(double percent) {
  load_ = std::clamp(percent, 0.0, 100.0);
  CheckThresholds();
}

void Ups::SetCharge(double fraction) {
  charge_ = std::clamp(fraction, 0.0, 1.0);
  // The latch is cleared unconditionally; the CheckThresholds call below latches it again if on
  // battery and under the mark.
  if (lowLatched_) {
    lowLatched_ = false;
    Event("battery recovered");
  }
  CheckThresholds();
}

void Ups::ForceBatteryLow() {
  const double full = kFullVoltsPerBlockUnloaded - kSagVoltsPerLoadPercent * load_;
  const double target = kLowVoltsPerBlock - 0.05;
  // Solves the discharge line for a voltage 0.05 V per block below the low mark at the present
  // load.
  charge_ = std::clamp((target - kCutoffVoltsPerBlock) / (full - kCutoffVoltsPerBlock), 0.0, 1.0);
  if (!lowLatched_) {
    lowLatched_ = true;
    Event("battery low");
  }
  lowClearCharge_ = charge_ + kLowRecoveryCharge;
  if (test_ != Test::None) EndTest("ended (battery low)");
  CheckThresholds();
}

void Ups::SetFault(bool fault) {
  if (fault != fault_) Event(fault ? "UPS fault" : "UPS fault cleared");
  fault_ = fault;
}

void Ups::SetSpeed(double speed) { config_.speed = std::max(speed, 0.0); }
void Ups::SetAnswerDelay(int ms) { config_.answerDelayMs = std::max(ms, 0); }
void Ups::SetNakUnknown(bool nak) { config_.nakUnknown = nak; }

void Ups::SetQuirk(Quirk quirk, bool on) {
  if (on)
    config_.quirks.insert(quirk);
  else
    config_.quirks.erase(quirk);
}

void Ups::SetAnswer(const std::string& request, std::optional<std::string> line) {
  config_.answers[request] = std::move(line);
}

void Ups::Event(std::string text) {
  // Bounded: nobody may be collecting them.
  if (events_.size() >= 256) events_.erase(events_.begin());
  events_.push_back(std::move(text));
}

// Hands over all events and leaves the list empty.
std::vector<std::string> Ups::TakeEvents() { return std::exchange(events_, {}); }

}  // namespace sim
