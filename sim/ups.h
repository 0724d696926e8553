#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/faults.h"

namespace sim {

enum class UpsType { Standby, OnLine };

// Ways real units of this protocol family answer differently from the
// well-behaved one, to show how a host copes with each.
enum class Quirk {
  NoTemperature,   // no sensor: the temperature field reads "--.-"
  PackVoltage,     // an on-line unit that reports the whole pack, not one cell
  ShortStatus,     // status answers one character short (46)
  Identity34,      // a 34-character identity answer
  IdentityNak,     // "I" answered with "(NAK"
  IdentitySilent,  // "I" not answered at all
  RatingsNoCr,     // the ratings answer without its carriage return
  Echo,            // every request echoed before its answer
};

std::optional<Quirk> QuirkFromName(std::string_view name);
const char* QuirkName(Quirk quirk);
// The names, space-separated, for help texts.
std::string QuirkNames();

// Turns "\r", "\n", "\\" and "\xNN" into the bytes they stand for.
std::string Unescape(std::string_view text);

struct UpsConfig {
  UpsType type = UpsType::Standby;
  int batteryVolts = 12;        // 12, 24, 36 or 48: one to four 12 V blocks
  double ratedVoltage = 230.0;  // also picks the frequency: 60 Hz below 180 V, else 50 Hz
  double speed = 1.0;           // how much faster than real time the battery charges and drains
  int answerDelayMs = 50;       // from a request's carriage return to the first answer byte
  bool nakUnknown = false;      // answer unknown requests with "(NAK\r" instead of silence
  double loadPercent = 30.0;
  std::set<Quirk> quirks;
  // Fixed answer lines by request (without its "\r"); no line means silence.
  std::map<std::string, std::optional<std::string>> answers;
};

// The eight status flags, first to last as they stand in the status answer.
struct StatusFlags {
  bool utilityFail = false;
  bool batteryLow = false;
  bool boostBuckActive = false;
  bool upsFault = false;
  bool standbyType = false;
  bool testInProgress = false;
  bool shutdownActive = false;
  bool beeperOn = false;
};

// A small UPS as its host sees it: requests in, answer lines out, and a
// battery, mains input and output that change with time. No I/O and no clock
// of its own: every time is passed in (milliseconds on any monotonic scale),
// so it runs the same in virtual-time tests and in real time.
class Ups {
 public:
  // Thresholds per 12 V block and the fractions of the rated voltage that
  // decide what the UPS does with its input.
  static constexpr double kFloatVoltsPerBlock = 13.6;
  static constexpr double kLowVoltsPerBlock = 10.8;
  static constexpr double kCutoffVoltsPerBlock = 10.5;
  static constexpr double kTransferLow = 0.75, kBoostBelow = 0.92, kBuckAbove = 1.05, kTransferHigh = 1.20;
  static constexpr std::int64_t kQuickTestMs = 10'000;
  static constexpr std::int64_t kRestoreDelayMs = 10'000;
  static constexpr double kRechargeHours = 4.0;
  static constexpr double kFullLoadRuntimeMinutes = 5.0;

  explicit Ups(UpsConfig config = {}, std::int64_t startMs = 0);

  // Lets time pass up to nowMs (earlier times are ignored).
  void AdvanceTo(std::int64_t nowMs);
  std::int64_t Now() const { return nowMs_; }

  // One request as received, without its carriage return: its answer line
  // (ending in "\r"), or nothing for commands, for unknown requests (unless
  // NAK is chosen) and while the UPS is switched off.
  std::optional<std::string> Handle(std::string_view request, std::int64_t nowMs);

  // Identity answer, 39 characters with the carriage return:
  //          1         2         3
  // 123456789012345678901234567890123456789
  // #Mainsguard      SIM-600S   2.10      <cr>
  // manufacturer (15), model (10), version (10), each space-padded.
  std::string IdentityLine() const;
  // Ratings answer, 22 characters:
  //          1         2
  // 1234567890123456789012
  // #230.0 003 12.00 50.0<cr>
  // rated voltage, current, battery voltage, frequency.
  std::string RatingsLine() const;
  // Status answer, 47 characters:
  //          1         2         3         4
  // 12345678901234567890123456789012345678901234567
  // (230.0 230.0 230.0 030 50.0 13.6 28.0 00001001<cr>
  // input, input fault, output, load %, input Hz, battery (whole battery
  // "NN.N" on a standby UPS, volts per cell "N.NN" on an on-line one),
  // temperature, then the eight flags; every field keeps its width.
  std::string StatusLine() const;

  // The world around the UPS. They act at the model's current time: call
  // AdvanceTo first.
  void SetMains(bool present);
  void SetInputVoltage(double volts);  // the mains voltage while the mains is present
  void SetLoad(double percent);
  void SetCharge(double fraction);  // 0 empty .. 1 full
  void ForceBatteryLow();           // drains the battery to just below the low mark
  void SetFault(bool fault);
  void SetSpeed(double speed);
  void SetAnswerDelay(int ms);
  void SetNakUnknown(bool nak);
  void SetQuirk(Quirk quirk, bool on);
  bool HasQuirk(Quirk quirk) const { return config_.quirks.count(quirk) > 0; }
  // Serves `line` (or silence) for `request` instead of what the model says.
  void SetAnswer(const std::string& request, std::optional<std::string> line);
  void ClearAnswers() { config_.answers.clear(); }
  void ClearAnswer(const std::string& request) { config_.answers.erase(request); }

  const UpsConfig& config() const { return config_; }
  bool MainsPresent() const { return mainsPresent_; }
  double InputVoltage() const { return mainsPresent_ ? inputSetting_ : 0.0; }
  double Load() const { return load_; }
  double Charge() const { return charge_; }
  double BatteryVoltage() const;  // of the whole battery
  double OutputVoltage() const;
  bool OutputOn() const { return outputOn_; }
  bool Asleep() const;  // output off with no usable mains: nothing answers
  bool OnBattery() const;
  StatusFlags Flags() const;
  int AnswerDelayMs() const { return config_.answerDelayMs; }
  int Blocks() const { return config_.batteryVolts / 12; }
  double RatedFrequency() const { return config_.ratedVoltage < 180.0 ? 60.0 : 50.0; }

  Faults& faults() { return faults_; }

  // What happened since the last call, as short texts ("mains failed", ...).
  std::vector<std::string> TakeEvents();

 private:
  enum class Test { None, Timed, UntilLow };

  bool LineGood() const;
  bool Boosting() const;
  bool Bucking() const;
  bool Discharging() const { return OnBattery(); }
  double VoltsPerBlock() const;
  double DischargeVoltsPerBlock(double charge) const;
  double RuntimeMs() const;
  void Step(std::int64_t ms);
  void CheckThresholds();
  void LineChanged(bool wasGood);
  void StartTest(Test kind, std::int64_t durationMs, const std::string& what);
  void EndTest(const char* why);
  void ScheduleShutdown(std::int64_t delayMs);
  void OutputOff(const char* why);
  void Event(std::string text);

  UpsConfig config_;
  std::int64_t nowMs_;
  Faults faults_;
  std::vector<std::string> events_;

  bool mainsPresent_ = true;
  double inputSetting_;
  double load_;
  double charge_ = 1.0;
  bool fault_ = false;
  bool beeper_ = true;
  bool outputOn_ = true;
  bool lowLatched_ = false;
  double lowClearCharge_ = 0.0;
  double lastTransferVoltage_;
  Test test_ = Test::None;
  std::int64_t testEndMs_ = 0;
  std::optional<std::int64_t> shutdownAtMs_;
  bool offByShutdown_ = false;
  std::optional<std::int64_t> restoreAtMs_;
};

}  // namespace sim
