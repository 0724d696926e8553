/*
 * Turns one text command into a call on the Ups or on a hook, and returns the reply text. Execute
 * splits the line into words and first moves the UPS clock to the given time. It then matches the
 * first word and checks the second against keywords or as a number. A bad argument yields a usage
 * line and changes nothing. Summary and Printable render the state for "status", with control
 * bytes shown as escapes. Quit only sets a flag that QuitRequested reports, so the caller decides
 * when to stop.
 */
#include "sim/console.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

namespace sim {

namespace {

// Stream extraction splits on any whitespace, so runs of spaces or tabs and a trailing newline
// collapse: "  load   45\n" gives {"load", "45"}.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// from_chars must consume the whole text, so "45%" or "4 5" is rejected while "45" gives 45.0.
// Empty text also fails, which turns a missing argument into a usage reply.
std::optional<double> Number(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A missing word at `at` means a count of 1. Otherwise the word must be a whole number from 1 to
// 1000, so "0", "2.5" and "1001" give nothing and the caller prints usage.
std::optional<int> Count(const std::vector<std::string>& w, std::size_t at) {
  if (w.size() <= at) return 1;
  const std::optional<double> n = Number(w[at]);
  if (!n || *n < 1 || *n > 1000 || *n != static_cast<int>(*n)) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace

// Bytes 32..126 are copied as they are. A carriage return becomes the two characters "\r", and any
// other byte becomes "\x" plus two upper-case hex digits, so a status answer prints on one line.
std::string Printable(std::string_view line) {
  std::string out;
  for (unsigned char c : line) {
    if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c >= 127) {
      // Holds the five characters of "\xNN" plus the terminator.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Console::Console(Ups& ups, Hooks hooks) : ups_(ups), hooks_(std::move(hooks)) {}

const char* Console::HelpText() {
  return "commands:\n"
         "  mains off|on          pull the plug / restore the mains\n"
         "  input VOLTS           mains voltage (boost, buck or battery outside the band)\n"
         "  load PERCENT          load on the output, 0..100\n"
         "  battery low|full|PCT  drain to the low mark, fill, or set the charge in percent\n"
         "  fault on|off          the UPS fault flag\n"
         "  cable pull|plug       disconnect / reconnect the link\n"
         "  port remove|add       the serial adapter unplugged (its terminal hangs up and\n"
         "                        the link path goes) / plugged in again on a new terminal\n"
         "  inject KIND [N]       spoil the next N answers: short long nul split multi nocr silence\n"
         "  inject clear          forget injected faults\n"
         "  speed FACTOR          battery time runs FACTOR times faster\n"
         "  delay MS              answer delay\n"
         "  nak on|off            answer unknown requests with (NAK\n"
         "  quirk NAME on|off     answer like some real units do: no-temperature pack-voltage\n"
         "                        short-status identity-34 identity-nak identity-silent\n"
         "                        ratings-nocr echo; quirk clear forgets them\n"
         "  answer REQ TEXT       serve TEXT for request REQ (\\r, \\xNN escapes; no \\r at the end\n"
         "                        sends none); answer REQ silent, answer REQ model, answer clear\n"
         "  status                the status answer and what it says\n"
         "  help                  this text\n"
         "  quit                  end the simulator\n";
}

// The whole first block is formatted into a fixed 512-byte buffer; snprintf truncates rather than
// overruns if the status line were ever that long.
std::string Console::Summary() const {
  const StatusFlags f = ups_.Flags();
  char text[512];
  std::snprintf(text, sizeof text,
                "status  %s\n"
                "mains %s, input %.1f V, output %s, load %.0f %%, battery %.0f %% (%.2f V)\n"
                "flags: utility fail %d, battery low %d, boost/buck %d, UPS fault %d, standby %d, test %d, "
                "shutdown %d, beeper %d\n",
                Printable(ups_.StatusLine()).c_str(), ups_.MainsPresent() ? "on" : "off", ups_.InputVoltage(),
                ups_.Asleep()     ? "off (UPS asleep)"
                : ups_.OutputOn() ? "on"
                                  : "off",
                ups_.Load(), ups_.Charge() * 100, ups_.BatteryVoltage(), f.utilityFail, f.batteryLow, f.boostBuckActive,
                f.upsFault, f.standbyType, f.testInProgress, f.shutdownActive, f.beeperOn);
  std::string out = text;
  // CablePlugged is true when no cablePlugged hook was given, so this line appears only when a
  // hook reports the cable unplugged.
  if (!CablePlugged()) out += "cable pulled\n";
  if (!ups_.config().quirks.empty()) {
    out += "quirks:";
    for (Quirk quirk : ups_.config().quirks) out += std::string(" ") + QuirkName(quirk);
    out += "\n";
  }
  // A request mapped to an empty optional is answered with nothing at all, so it is shown as
  // "(silent)".
  for (const auto& [request, answer] : ups_.config().answers)
    out += "answer " + request + ": " + (answer ? Printable(*answer) : std::string("(silent)")) + "\n";
  if (ups_.faults().Queued() > 0) out += "faults queued: " + std::to_string(ups_.faults().Queued()) + "\n";
  return out;
}

// A blank line returns "" before the clock is touched.
std::string Console::Execute(std::string_view line, std::int64_t nowMs) {
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return "";
  // Advancing first means the battery drain up to now is computed under the old load and mains,
  // before this command changes them.
  ups_.AdvanceTo(nowMs);
  const std::string& cmd = w[0];
  // With no second word arg is empty, Number("") fails, and every numeric command falls into its
  // usage reply.
  const std::string arg = w.size() > 1 ? w[1] : "";
  // Only exactly "on" or "off" calls set; anything else, including nothing, returns usage.
  const auto onOff = [&](auto set) -> std::string {
    if (arg != "on" && arg != "off") return "usage: " + cmd + " on|off\n";
    set(arg == "on");
    return "ok\n";
  };
  const std::optional<double> value = Number(arg);

  if (cmd == "mains") return onOff([&](bool on) { ups_.SetMains(on); });
  if (cmd == "fault") return onOff([&](bool on) { ups_.SetFault(on); });
  if (cmd == "nak") return onOff([&](bool on) { ups_.SetNakUnknown(on); });
  if (cmd == "input") {
    if (!value || *value < 0 || *value > 999) return "usage: input VOLTS (0..999)\n";
    ups_.SetInputVoltage(*value);
    return "ok\n";
  }
  if (cmd == "load") {
    if (!value || *value < 0 || *value > 100) return "usage: load PERCENT (0..100)\n";
    ups_.SetLoad(*value);
    return "ok\n";
  }
  // "battery 40" becomes SetCharge(0.4), while "low" places the charge just under the low mark
  // instead.
  if (cmd == "battery") {
    if (arg == "low") {
      ups_.ForceBatteryLow();
    } else if (arg == "full") {
      ups_.SetCharge(1.0);
    } else if (value && *value >= 0 && *value <= 100) {
      ups_.SetCharge(*value / 100);
    } else {
      return "usage: battery low|full|PERCENT\n";
    }
    return "ok\n";
  }
  if (cmd == "cable") {
    // Without a setCablePlugged hook even a valid word gets the usage reply.
    if ((arg != "pull" && arg != "plug") || !hooks_.setCablePlugged) return "usage: cable pull|plug\n";
    hooks_.setCablePlugged(arg == "plug");
    return "ok\n";
  }
  if (cmd == "port") {
    if ((arg != "remove" && arg != "add") || !hooks_.setPortPresent) return "usage: port remove|add\n";
    // The hook returns false when there is no serial port, giving for example "no serial port to
    // remove".
    if (!hooks_.setPortPresent(arg == "add")) return "no serial port to " + arg + "\n";
    return "ok\n";
  }
  if (cmd == "inject") {
    if (arg == "clear") {
      ups_.faults().Clear();
      return "ok\n";
    }
    const std::optional<Fault> fault = FaultFromName(arg);
    // The count is the third word: "inject split 3" queues three Split faults, "inject split"
    // queues one. Injections beyond the queue limit are dropped without a message.
    const std::optional<int> count = Count(w, 2);
    if (!fault || !count) return "usage: inject short|long|nul|split|multi|nocr|silence [COUNT] | inject clear\n";
    ups_.faults().Inject(*fault, *count);
    return "ok\n";
  }
  if (cmd == "speed") {
    // A factor of 0 stops battery time altogether.
    if (!value || *value < 0 || *value > 10000) return "usage: speed FACTOR (0..10000)\n";
    ups_.SetSpeed(*value);
    return "ok\n";
  }
  if (cmd == "delay") {
    if (!value || *value < 0 || *value > 60000) return "usage: delay MS (0..60000)\n";
    // The delay is truncated to whole milliseconds: "delay 12.7" sets 12.
    ups_.SetAnswerDelay(static_cast<int>(*value));
    return "ok\n";
  }
  if (cmd == "quirk") {
    if (arg == "clear") {
      // Every listed name is in the quirk table, so each lookup yields a value and the dereference
      // holds.
      for (const auto& name : {"no-temperature", "pack-voltage", "short-status", "identity-34", "identity-nak",
                               "identity-silent", "ratings-nocr", "echo"})
        ups_.SetQuirk(*QuirkFromName(name), false);
      return "ok\n";
    }
    const std::optional<Quirk> quirk = QuirkFromName(arg);
    // The state defaults to on, so "quirk echo" turns echo on.
    const std::string state = w.size() > 2 ? w[2] : "on";
    if (!quirk || (state != "on" && state != "off"))
      return "usage: quirk " + QuirkNames() + " [on|off] | quirk clear\n";
    ups_.SetQuirk(*quirk, state == "on");
    return "ok\n";
  }
  if (cmd == "answer") {
    if (arg == "clear") {
      ups_.ClearAnswers();
      return "ok\n";
    }
    // The text is the rest of the line after the request, spaces and all.
    const std::size_t at = line.find(arg, line.find(cmd) + cmd.size());
    // Exactly one separator after the request is skipped. With "answer Q1   hi" the text is "
    // hi", and the extra spaces become part of the answer.
    std::string_view rest = w.size() > 2 ? line.substr(at + arg.size() + 1) : std::string_view();
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    if (arg.empty() || rest.empty()) return "usage: answer REQUEST TEXT|silent|model | answer clear\n";
    // "model" drops the override so the built-in answer returns; "silent" stores an empty optional
    // so the request goes unanswered.
    if (rest == "model") {
      ups_.ClearAnswer(arg);
    } else {
      ups_.SetAnswer(arg, rest == "silent" ? std::nullopt : std::optional<std::string>(Unescape(rest)));
    }
    return "ok\n";
  }
  if (cmd == "status") return Summary();
  if (cmd == "help") return HelpText();
  // "exit" is accepted as well as "quit"; only the flag is set here.
  if (cmd == "quit" || cmd == "exit") {
    quit_ = true;
    return "bye\n";
  }
  return "unknown command '" + cmd + "' (try help)\n";
}

}  // namespace sim
