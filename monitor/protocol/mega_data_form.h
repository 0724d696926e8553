#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/timer.h"
#include "monitor/link/ups_transport.h"
#include "monitor/protocol/base_data_form.h"
#include "monitor/protocol/spike_filter.h"
#include "monitor/protocol/ups_commands.h"

// Where the UPS was found (FoundLink), and the link choice of the settings
// (ComPort): serial ports COM1 to COM4 are 1 to 4.
constexpr std::int32_t kNoLink = 0;
constexpr std::int32_t kUsbLink = 5;

// An identity answer is this long, its carriage return counted; units that
// answer with another length are taken by the answer's shape.
constexpr std::size_t kIdentityAnswerLength = 39;

// The protocol window, never shown: finds the UPS (port scan), polls it once a
// second (query cycle), parses its answers into the data record it inherits,
// and sends its commands. It reaches the UPS only through UpsTransport.
class TMegaDataForm : public TBaseDataForm, public UpsCommands {
 public:
  // Talks through the transport, which must outlive the window.
  explicit TMegaDataForm(UpsTransport& transport);
  ~TMegaDataForm() override;

  // ---- Protocol state
  // The next poll: identity "I", ratings "F" or status "Q1".
  enum class Query : std::int32_t { Identity = 1, Ratings = 2, Status = 3 };
  Query QueryStep = Query::Identity;
  std::int32_t MissedPolls = 0;  // polls sent since the last answer while polling
  std::string PortName = "COM1";
  // Probing: the port scan owns the link; polling: the query cycle does.
  enum class Phase : std::int32_t { Probing = 1, Polling = 2 };
  Phase LinkPhase = Phase::Probing;
  std::uint8_t ProbeValid = 0;      // the last probe answer was one a UPS gives
  std::string SentQuery;            // the last request or probe sent, to know its echo
  bool IdentityRefused = false;     // the UPS was found by "Q1": it does not answer "I"
  std::int32_t RejectedStatus = 0;  // unreadable status answers in a row
  std::uint8_t ProbeAnswered = 0;   // something arrived since the last probe
  std::string PendingCommand;
  std::int32_t FoundLink = kNoLink;
  // The identity or ratings request went out between two status polls and
  // has not been answered yet: it stands for the next poll tick's request.
  bool BetweenPollsQueryOut = false;
  // Runs after each status answer has been taken into the record.
  std::function<void()> OnStatusTaken;

  // Noise filters of two live values. They live as long as the window and are
  // never reset, so a reconnection continues from the last values seen.
  SpikeFilter BatteryVoltageFilter{0.05, 10};  // volts, the mean in tenths
  SpikeFilter LoadFilter{2, 1};                // percent, the mean whole
  std::int32_t LoadAverage = 0;                // the load's running average

  framework::Timer* TiQueryCom = nullptr;
  framework::Timer* TiDelayWrite = nullptr;
  framework::Timer* TiPortScan = nullptr;
  // The pause after a status answer before the identity or ratings request
  // goes out, so that the status poll keeps its once-a-second place.
  static constexpr int kBetweenPollsPauseMs = 100;
  framework::Timer* TiBetweenPolls = nullptr;

  // ---- Port scan and query cycle
  void InitLink();
  // Switches to serial port COMn (1..4; another n keeps the port), keeping the phase.
  void SelectSerialPort(std::int32_t n);
  // Drops the link and scans again from USB.
  void RestartScan();
  // The transport's line receiver; the line ends in "\r".
  void ReceiveLine(const std::string& line);
  void TiPortScanTimer();
  void TiQueryComTimer();
  void TiBetweenPollsTimer();

  // ---- Answer parsers; each answers whether the line was accepted
  bool ParseIdentity(std::string line);
  bool ParseRatings(std::string line);
  bool ParseStatus(const std::string& line);
  // Whether a line has the shape of these answers, without storing anything.
  static bool LooksLikeIdentity(const std::string& line);
  static bool LooksLikeStatus(const std::string& line);
  // The load after the spike filter and the running average: a whole number.
  double SmoothLoad(double percent);

  // ---- Commands: queued, written on the next TiDelayWrite tick
  void TestTenSeconds() override;
  void TestMinutes(std::int32_t minutes) override;
  void TestUntilLow() override;
  void CancelTest() override;
  void ToggleBeeper() override;
  void ShutdownUps(double minutes) override;
  void QueueCommand(const std::string& text);
  void TiDelayWriteTimer();
  void FormDestroy();

 private:
  void Probe(const char* request = "I\r");
  void SendPoll(const char* request);
  void LoseLink();
  void Found(std::int32_t link);
  void ProbeNextPort(std::int32_t port);
  void SkipRefusedIdentity();
  void DropBetweenPollsQuery();

  UpsTransport& transport_;
};

// Program-wide protocol variables: they outlive every reconnection.
extern std::int32_t StatusPollCount;  // status answers since the last ratings refresh (0..19)
extern std::int32_t ScanState;        // the port scan's next step
extern std::int32_t UsbProbeRetries;  // probes left on USB; may go below 0
