// Finding the UPS (port scan) and polling it once a second (query cycle).
#include "monitor/protocol/mega_data_form.h"
#include "platform/clock.h"
#include "platform/services.h"

std::int32_t StatusPollCount = 0;
std::int32_t ScanState = 1;
std::int32_t UsbProbeRetries = 0;

namespace {

constexpr std::uint32_t AnyVersion = 0;

const char* RequestOf(TMegaDataForm::Query step) {
  switch (step) {
    case TMegaDataForm::Query::Identity:
      return "I\r";
    case TMegaDataForm::Query::Ratings:
      return "F\r";
    case TMegaDataForm::Query::Status:
      break;
  }
  return "Q1\r";
}

}  // namespace

void TMegaDataForm::InitLink() {
  QueryStep = Query::Identity;
  transport_.SetLinkKind(LinkKind::UsbHid);
  transport_.SetPortName(PortName);
  transport_.SetBaud(2400);
  transport_.OpenLink();
  MissedPolls = 0;
  LinkPhase = Phase::Probing;
  ProbeValid = 0;
  FoundLink = kNoLink;
}

void TMegaDataForm::SelectSerialPort(std::int32_t n) {
  TiQueryCom->SetEnabled(false);
  DropBetweenPollsQuery();
  transport_.CloseLink();
  QueryStep = Query::Identity;
  if (n >= 1 && n <= 4) PortName = "COM" + std::to_string(n);
  transport_.SetLinkKind(LinkKind::Serial);
  transport_.SetPortName(PortName);
  transport_.OpenLink();
  if (LinkPhase == Phase::Polling) TiQueryCom->SetEnabled(true);
}

void TMegaDataForm::RestartScan() {
  // 3, so that a poll tick before the scan has found the UPS (after a
  // delayed command write) declares the link lost at once.
  MissedPolls = 3;
  QueryStep = Query::Identity;
  UpsConnected = 0;
  TiQueryCom->SetEnabled(false);
  DropBetweenPollsQuery();
  TiPortScan->SetEnabled(true);
  FoundLink = kNoLink;
}

void TMegaDataForm::DropBetweenPollsQuery() {
  TiBetweenPolls->SetEnabled(false);
  BetweenPollsQueryOut = false;
}

void TMegaDataForm::ReceiveLine(const std::string& line) {
  // Some units echo each request before answering it; the echo is no answer.
  if ((!SentQuery.empty() && line == SentQuery) || (!PendingCommand.empty() && line == PendingCommand)) return;
  if (LinkPhase == Phase::Probing) {
    // The 39-character identity is taken by its length, as ever. Units that
    // answer "I" otherwise are taken by the shape of what they send; one
    // that refuses "I" is taken by a status answer to "Q1".
    if (SentQuery == "Q1\r")
      ProbeValid = LooksLikeStatus(line) ? 1 : 0;
    else
      ProbeValid = line.size() == kIdentityAnswerLength || LooksLikeIdentity(line) ? 1 : 0;
    ProbeAnswered = 1;
    return;
  }
  if (LinkPhase != Phase::Polling) return;
  BetweenPollsQueryOut = false;
  // Any answer moves the cycle on; a malformed one only leaves its fields.
  switch (QueryStep) {
    case Query::Identity:
      ParseIdentity(line);
      QueryStep = StatusPollCount == 10 ? Query::Status : Query::Ratings;
      break;
    case Query::Ratings:
      ParseRatings(line);
      QueryStep = Query::Status;
      break;
    case Query::Status: {
      const bool accepted = ParseStatus(line);
      ++StatusPollCount;
      if (StatusPollCount == 10) QueryStep = Query::Identity;
      if (StatusPollCount == 20) {
        StatusPollCount = 0;
        QueryStep = Query::Ratings;
      }
      // A unit whose status answers cannot be read is lost after three of
      // them in a row, as a silent one is after three polls, rather than
      // shown connected with values that never change.
      if (accepted) {
        RejectedStatus = 0;
        UpsConnected = 1;
      } else if (++RejectedStatus >= 3) {
        RejectedStatus = 0;
        LoseLink();
        return;
      }
      // The identity and ratings are asked for between two status polls, not
      // in place of one: a mains failure must not wait a second poll.
      if (QueryStep != Query::Status) TiBetweenPolls->SetEnabled(true);
      MissedPolls = 0;
      if (accepted && OnStatusTaken) OnStatusTaken();
      return;
    }
  }
  MissedPolls = 0;
}

void TMegaDataForm::Probe(const char* request) {
  ProbeAnswered = 0;
  SentQuery = request;
  transport_.SendQuery(request);
}

void TMegaDataForm::SendPoll(const char* request) {
  SentQuery = request;
  transport_.SendQuery(request);
}

void TMegaDataForm::LoseLink() {
  DropBetweenPollsQuery();
  QueryStep = Query::Identity;
  UpsConnected = 0;
  TiQueryCom->SetEnabled(false);
  TiPortScan->SetEnabled(true);
  FoundLink = kNoLink;
}

void TMegaDataForm::Found(std::int32_t link) {
  FoundLink = link;
  IdentityRefused = SentQuery == "Q1\r";
  RejectedStatus = 0;
  ScanState = 40;
}

void TMegaDataForm::ProbeNextPort(std::int32_t port) {
  SelectSerialPort(port);
  Probe();
}

void TMegaDataForm::TiPortScanTimer() {
  const bool valid = ProbeAnswered && ProbeValid;
  const bool invalid = ProbeAnswered && !ProbeValid;
  switch (ScanState) {
    case 1:  // USB: is a device there?
      ProbeAnswered = 0;
      LinkPhase = Phase::Probing;
      ScanState =
          transport_.UsbConnected() || transport_.ConnectUsb(kUpsUsbVendorId, kUpsUsbProductId, AnyVersion) ? 2 : 3;
      break;
    case 2:
      transport_.SetLinkKind(LinkKind::UsbHid);
      LinkPhase = Phase::Probing;
      Probe();
      UsbProbeRetries = 3;
      ScanState = 3;
      break;
    case 3:
      if (valid) {
        Found(kUsbLink);
      } else if (invalid) {
        Probe("Q1\r");  // a unit that refuses "I" may still answer "Q1"
        ScanState = 4;
      } else if (UsbProbeRetries-- > 0) {
        Probe();
      } else if (transport_.UsbConnected()) {
        Probe("Q1\r");
        ScanState = 4;
      } else {
        ScanState = 5;
      }
      break;
    case 4:
      if (valid)
        Found(kUsbLink);
      else
        ScanState = 5;
      break;
    case 5:  // serial: first probe on COM1
      transport_.SetLinkKind(LinkKind::Serial);
      SelectSerialPort(1);
      LinkPhase = Phase::Probing;
      Probe();
      ScanState = 6;
      break;
    // First look at port p's answer: valid takes it; anything else gets a
    // status probe there, for units that refuse or ignore "I".
    case 6:
    case 8:
    case 10:
    case 12: {
      const std::int32_t port = (ScanState - 4) / 2;
      if (valid) {
        Found(port);
      } else {
        Probe("Q1\r");
        ScanState += 1;
      }
      break;
    }
    // Second look, at the status probe's answer: valid takes it, anything
    // else moves on.
    case 7:
    case 9:
    case 11:
    case 13: {
      const std::int32_t port = (ScanState - 5) / 2;
      if (valid) {
        Found(port);
      } else {
        if (port < 4) ProbeNextPort(port + 1);
        ScanState += 1;
      }
      break;
    }
    case 14:
      ScanState = 1;
      break;
    case 40:  // hand the link to the query cycle
      TiPortScan->SetEnabled(false);
      TiQueryCom->SetEnabled(true);
      DropBetweenPollsQuery();
      MissedPolls = 0;
      LinkPhase = Phase::Polling;
      ScanState = 1;
      // A quiet second before the first poll. The thread is blocked meanwhile:
      // lines that arrive are handled afterwards, as poll answers.
      platform::clock().Sleep(1000);
      break;
    default:
      break;
  }
}

void TMegaDataForm::SkipRefusedIdentity() {
  // A unit found by its status answer has refused "I" already; asking again
  // would only cost it the link.
  if (QueryStep == Query::Identity && IdentityRefused)
    QueryStep = StatusPollCount == 10 ? Query::Status : Query::Ratings;
}

void TMegaDataForm::TiBetweenPollsTimer() {
  TiBetweenPolls->SetEnabled(false);
  // Only while the query cycle runs: not during a command's write, a
  // hand-over to the scan or after the link was lost.
  if (LinkPhase != Phase::Polling || !TiQueryCom->Enabled() || BetweenPollsQueryOut) return;
  SkipRefusedIdentity();
  if (QueryStep == Query::Status) return;
  SendPoll(RequestOf(QueryStep));
  BetweenPollsQueryOut = true;
}

void TMegaDataForm::TiQueryComTimer() {
  const std::int32_t missed = MissedPolls++;
  if (missed >= 2) LoseLink();  // third tick without an answer
  // A request sent between the polls and still unanswered is this tick's
  // request: asking again would put two answers on the line for one step.
  if (BetweenPollsQueryOut) {
    BetweenPollsQueryOut = false;
    return;
  }
  SkipRefusedIdentity();
  SendPoll(RequestOf(QueryStep));
}
