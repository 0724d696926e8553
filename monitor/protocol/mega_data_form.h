#pragma once
#include <cstdint>
#include <string>

#include "framework/timer.h"
#include "monitor/link/ups_transport.h"
#include "monitor/protocol/base_data_form.h"

// The protocol window, never shown: finds the UPS (port scan), polls it once a
// second (query cycle), parses its answers into the data record it inherits,
// and sends its commands. It reaches the UPS only through UpsTransport.
class TMegaDataForm : public TBaseDataForm {
 public:
  // Talks through the program's transport window, which must exist already.
  TMegaDataForm();
  explicit TMegaDataForm(UpsTransport& transport);
  ~TMegaDataForm() override;

  // ---- Protocol state
  std::int32_t QueryStep = 1;    // next poll: 1 identity "I", 2 ratings "F", 3 status "Q1"
  std::int32_t MissedPolls = 0;  // polls sent since the last answer while polling
  std::string PortName = "COM1";
  std::int32_t LinkPhase = 1;      // 1 probing (the scan owns the link), 2 polling
  std::uint8_t ProbeValid = 0;     // the last probe answer had the identity length
  std::uint8_t ProbeAnswered = 0;  // something arrived since the last probe
  std::string PendingCommand;
  std::int32_t FoundLink = 0;  // 0 none, 1..4 COM1..COM4, 5 USB

  framework::Timer* TiQueryCom = nullptr;
  framework::Timer* TiDelayWrite = nullptr;
  framework::Timer* TiPortScan = nullptr;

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

  // ---- Answer parsers; each answers whether the line was accepted
  bool ParseIdentity(std::string line);
  bool ParseRatings(std::string line);
  bool ParseStatus(const std::string& line);

  // ---- Commands: queued, written on the next TiDelayWrite tick
  void TestTenSeconds();
  void TestMinutes(std::int32_t minutes);
  void TestUntilLow();
  void CancelTest();
  void ToggleBeeper();
  void ShutdownUps(double minutes);
  void QueueCommand(const std::string& text);
  void TiDelayWriteTimer();
  void FormDestroy();

 private:
  void Probe();
  void Found(std::int32_t link);
  void ProbeNextPort(std::int32_t port);

  UpsTransport& transport_;
};

// Program-wide protocol variables: they outlive every reconnection.
extern std::int32_t StatusPollCount;  // status answers since the last ratings refresh (0..19)
extern std::int32_t ScanState;        // the port scan's next step
extern std::int32_t UsbProbeRetries;  // probes left on USB; may go below 0

// Noise filters for two live values. Their histories are program-wide and
// never reset, so a reconnection continues from the last values seen.
// Removes a one-answer spike; returns the previous value (one answer late).
double FilterBatteryVoltage(double volts);
// Removes a one-answer spike and smooths by a running average; returns a whole number.
double FilterLoad(double percent);
