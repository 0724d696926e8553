// The three answer parsers and the receiver that picks one, on any line.
#include <cstdint>
#include <string>

#include "monitor/protocol/mega_data_form.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_transport.h"
#include "tests/support/test_platform.h"

namespace {

// What must hold of the record whatever the UPS sent.
void CheckRecord(const TBaseDataForm& r, const std::string& line) {
  const std::string shown = fuzz::Visible(line);
  struct Text {
    const std::string& value;
    std::size_t width;
  };
  for (const Text& t : {Text{r.Manufacturer, 15}, Text{r.ModelName, 10}, Text{r.Version, 10}}) {
    if (t.value.size() > t.width) fuzz::Broken("text field wider than its column", shown);
    for (char c : t.value)
      if (c == 0 || static_cast<unsigned char>(c) >= 128) fuzz::Broken("unprintable byte in a text field", shown);
    if (!t.value.empty() && (static_cast<unsigned char>(t.value.front()) <= 32 ||
                             static_cast<unsigned char>(t.value.back()) <= 32))
      fuzz::Broken("text field not trimmed", shown);
  }
  for (auto flag : {r.UtilityFail, r.BatteryLow, r.BoostBuckActive, r.UpsFault, r.StandbyType, r.TestInProgress,
                    r.ShutdownActive, r.BeeperOn})
    if (flag > 1) fuzz::Broken("flag beyond 1", shown);
  if (!r.UpsTypeText.empty() && r.UpsTypeText != (r.StandbyType ? "Standby" : "On Line"))
    fuzz::Broken("type text does not follow the standby flag", shown);
  const double v = r.RatedBatteryVoltage;
  if (v > 0 && v < 999) {
    if (r.BatteryEmptyVoltage != v * 5.0 / 6.0 || r.BatteryFullVoltage != r.BatteryEmptyVoltage * 1.36)
      fuzz::Broken("battery references not derived from the rated voltage", shown);
  } else {
    const bool initial = v == 0.0 && r.BatteryEmptyVoltage == 0.0 && r.BatteryFullVoltage == 0.0;
    const bool sentinels = v == 0.0 && r.BatteryEmptyVoltage == -2.0 && r.BatteryFullVoltage == -4.0;
    if (!initial && !sentinels) fuzz::Broken("invalid rated battery voltage kept", shown);
  }
  // Never negative; a unit that has no reading for it ("-") leaves it not available.
  if (r.RatedVoltage < 0.0) fuzz::Broken("negative rated voltage", shown);
  if (r.LoadPercent != static_cast<double>(static_cast<std::int64_t>(r.LoadPercent)))
    fuzz::Broken("load not whole", shown);
  if (r.UpsConnected > 1) fuzz::Broken("connected beyond 1", shown);
}

// The window and its transport, kept from one input to the next.
struct Rig {
  testing_support::TestPlatform platform;
  testing_support::FakeTransport link{platform.scheduler};
  TMegaDataForm form{link};
  // Never fed: what every input starts from.
  TMegaDataForm pristine{link};
};

// Every input starts from a fresh window, so that a finding replays alone:
// the record, the state the receiver keeps between lines, the noise filters.
void Reset(Rig& rig) {
  TMegaDataForm& f = rig.form;
  const TMegaDataForm& p = rig.pristine;
  static_cast<UpsRecord&>(f) = p;
  f.QueryStep = p.QueryStep;
  f.MissedPolls = p.MissedPolls;
  f.LinkPhase = p.LinkPhase;
  f.ProbeValid = p.ProbeValid;
  f.SentQuery = p.SentQuery;
  f.IdentityRefused = p.IdentityRefused;
  f.RejectedStatus = p.RejectedStatus;
  f.ProbeAnswered = p.ProbeAnswered;
  f.PendingCommand = p.PendingCommand;
  f.FoundLink = p.FoundLink;
  f.BetweenPollsQueryOut = p.BetweenPollsQueryOut;
  f.BatteryVoltageFilter = p.BatteryVoltageFilter;
  f.LoadFilter = p.LoadFilter;
  f.LoadAverage = p.LoadAverage;
  StatusPollCount = 0;
  ScanState = 1;
  UsbProbeRetries = 0;
  rig.link.calls.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig& rig = fuzz::KeptRig<Rig>();
  Reset(rig);
  TMegaDataForm& form = rig.form;
  const std::string line(reinterpret_cast<const char*>(data), size);

  form.ParseIdentity(line);
  CheckRecord(form, line);
  form.ParseRatings(line);
  CheckRecord(form, line);
  form.ParseStatus(line);
  CheckRecord(form, line);

  // As the query cycle hands it over, at each of its steps, and while probing.
  using Query = TMegaDataForm::Query;
  for (Query step : {Query::Identity, Query::Ratings, Query::Status}) {
    form.LinkPhase = TMegaDataForm::Phase::Polling;
    form.QueryStep = step;
    form.ReceiveLine(line);
    CheckRecord(form, line);
  }
  form.LinkPhase = TMegaDataForm::Phase::Probing;
  form.ReceiveLine(line);
  CheckRecord(form, line);
  rig.platform.scheduler.Settle();
  return 0;
}
