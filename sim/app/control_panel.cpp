/*
 * Builds a Qt window for driving a simulated UPS by hand. Each button, slider, spin box and check
 * box turns its change into a text command, which Run passes to the console together with the time
 * from now_. Run logs any reply other than "ok", calls the optional afterCommand hook and
 * refreshes. Refresh runs after each command and every 250 ms. It copies the Ups and console state
 * back into the widgets, blocking their signals so that showing an outside change issues no
 * command.
 */
#include "sim/app/control_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace sim {

namespace {
const char* const kFlagNames[8] = {"Utility fail", "Battery low", "Boost/buck", "UPS fault",
                                   "Standby type", "Test",        "Shutdown",   "Beeper on"};
}

ControlPanel::ControlPanel(Console& console, Ups& ups, std::function<std::int64_t()> now, const std::string& portText,
                           QWidget* parent)
    : QWidget(parent), console_(console), ups_(ups), now_(std::move(now)) {
  setObjectName("ControlPanel");
  setWindowTitle("Mainsguard UPS Simulator");
  auto* layout = new QVBoxLayout(this);

  auto* port = new QLabel(QString::fromStdString(portText));
  port->setObjectName("Port");
  port->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(port);

  auto* power = new QGroupBox("Mains");
  auto* powerRow = new QHBoxLayout(power);
  mains_ = new QPushButton("Pull the plug");
  mains_->setObjectName("Mains");
  input_ = new QSpinBox;
  input_->setObjectName("Input");
  input_->setRange(0, 300);
  input_->setSuffix(" V");
  input_->setValue(static_cast<int>(std::lround(ups.InputVoltage())));
  // Without keyboard tracking, valueChanged fires once editing ends, so typing 230 sends one
  // "input 230" rather than "input 2", "input 23" and "input 230".
  input_->setKeyboardTracking(false);
  powerRow->addWidget(mains_);
  powerRow->addWidget(new QLabel("Input voltage"));
  powerRow->addWidget(input_);
  layout->addWidget(power);

  auto* battery = new QGroupBox("Battery and load");
  auto* batteryGrid = new QGridLayout(battery);
  batteryLow_ = new QPushButton("Battery low");
  batteryLow_->setObjectName("BatteryLow");
  batteryFull_ = new QPushButton("Battery full");
  batteryFull_->setObjectName("BatteryFull");
  charge_ = new QProgressBar;
  charge_->setObjectName("Charge");
  charge_->setRange(0, 100);
  batteryText_ = new QLabel;
  batteryText_->setObjectName("BatteryText");
  load_ = new QSlider(Qt::Horizontal);
  load_->setObjectName("Load");
  load_->setRange(0, 100);
  load_->setValue(static_cast<int>(std::lround(ups.Load())));
  loadText_ = new QLabel;
  loadText_->setObjectName("LoadText");
  batteryGrid->addWidget(batteryLow_, 0, 0);
  batteryGrid->addWidget(batteryFull_, 0, 1);
  batteryGrid->addWidget(charge_, 0, 2);
  batteryGrid->addWidget(batteryText_, 0, 3);
  batteryGrid->addWidget(new QLabel("Load"), 1, 0);
  batteryGrid->addWidget(load_, 1, 1, 1, 2);
  batteryGrid->addWidget(loadText_, 1, 3);
  layout->addWidget(battery);

  auto* trouble = new QGroupBox("Trouble");
  auto* troubleRow = new QHBoxLayout(trouble);
  fault_ = new QCheckBox("UPS fault");
  fault_->setObjectName("Fault");
  cable_ = new QPushButton("Pull the cable");
  cable_->setObjectName("Cable");
  injectKind_ = new QComboBox;
  injectKind_->setObjectName("InjectKind");
  for (const char* kind : {"short", "long", "nul", "split", "multi", "nocr", "silence"}) injectKind_->addItem(kind);
  inject_ = new QPushButton("Spoil next answer");
  inject_->setObjectName("Inject");
  troubleRow->addWidget(fault_);
  troubleRow->addWidget(cable_);
  troubleRow->addStretch();
  troubleRow->addWidget(injectKind_);
  troubleRow->addWidget(inject_);
  layout->addWidget(trouble);

  auto* answer = new QGroupBox("What the UPS answers");
  auto* answerBox = new QVBoxLayout(answer);
  statusLine_ = new QLabel;
  statusLine_->setObjectName("StatusLine");
  statusLine_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  answerBox->addWidget(statusLine_);
  // Two rows of four keep the panel narrow enough to sit beside the monitor.
  auto* flagRow = new QGridLayout;
  // Flag i goes to row i / 4 and column i % 4; for example flag 5, "Test", lands at row 1, column
  // 1.
  for (int i = 0; i < 8; ++i) {
    flags_[i] = new QLabel(kFlagNames[i]);
    flags_[i]->setObjectName(QString("Flag%1").arg(i + 1));
    flags_[i]->setAlignment(Qt::AlignCenter);
    flags_[i]->setMargin(3);
    flagRow->addWidget(flags_[i], i / 4, i % 4);
  }
  answerBox->addLayout(flagRow);
  output_ = new QLabel;
  output_->setObjectName("Output");
  answerBox->addWidget(output_);
  layout->addWidget(answer);

  log_ = new QPlainTextEdit;
  log_->setObjectName("Log");
  log_->setReadOnly(true);
  // Once 500 lines are held, the oldest are dropped as new ones arrive.
  log_->setMaximumBlockCount(500);
  log_->setMinimumHeight(100);
  layout->addWidget(log_);

  // These connections come after the initial setValue calls, so the starting values are not sent
  // as commands. The direction follows MainsPresent at the moment of the click, not the button's
  // label.
  connect(mains_, &QPushButton::clicked, this, [this] { Run(ups_.MainsPresent() ? "mains off" : "mains on"); });
  connect(input_, &QSpinBox::valueChanged, this, [this](int v) { Run("input " + std::to_string(v)); });
  connect(batteryLow_, &QPushButton::clicked, this, [this] { Run("battery low"); });
  connect(batteryFull_, &QPushButton::clicked, this, [this] { Run("battery full"); });
  connect(load_, &QSlider::valueChanged, this, [this](int v) { Run("load " + std::to_string(v)); });
  connect(fault_, &QCheckBox::toggled, this, [this](bool on) { Run(on ? "fault on" : "fault off"); });
  connect(cable_, &QPushButton::clicked, this, [this] { Run(console_.CablePlugged() ? "cable pull" : "cable plug"); });
  // The command carries the kind chosen in the combo box, for example "inject split".
  connect(inject_, &QPushButton::clicked, this, [this] { Run("inject " + injectKind_->currentText().toStdString()); });

  // Polling picks up changes made outside this panel.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &ControlPanel::Refresh);
  timer->start(250);
  // Fills the widgets at once instead of leaving them empty for the first 250 ms.
  Refresh();
}

void ControlPanel::Run(const std::string& command) {
  const std::string reply = console_.Execute(command, now_());
  // A reply other than exactly "ok\n" is logged with its trailing newlines cut, so "no such
  // command\n" becomes "no such command". A reply made only of newlines gives npos + 1, which
  // wraps to 0 and logs an empty line.
  if (reply != "ok\n") AddEvent(reply.substr(0, reply.find_last_not_of('\n') + 1));
  // The hook runs after every command, logged or not, and before the refresh.
  if (afterCommand) afterCommand();
  Refresh();
}

void ControlPanel::AddEvent(const std::string& text) {
  // Each line starts with the local wall-clock time from QTime, not the value of now_.
  log_->appendPlainText(QTime::currentTime().toString("hh:mm:ss  ") + QString::fromStdString(text));
}

void ControlPanel::Refresh() {
  const bool asleep = ups_.Asleep();
  mains_->setText(ups_.MainsPresent() ? "Pull the plug" : "Restore mains");
  charge_->setValue(static_cast<int>(std::lround(ups_.Charge() * 100)));
  batteryText_->setText(QString::asprintf("%.2f V", ups_.BatteryVoltage()));
  cable_->setText(console_.CablePlugged() ? "Pull the cable" : "Plug the cable in");
  // Follow what standard input changed, without sending it back as commands.
  {
    // Otherwise setValue and setChecked would emit their change signals and send the shown value
    // straight back as a command.
    const QSignalBlocker blockLoad(load_), blockFault(fault_), blockInput(input_);
    // Left alone while the user drags the slider, so the handle does not jump under the mouse.
    if (!load_->isSliderDown()) load_->setValue(static_cast<int>(std::lround(ups_.Load())));
    fault_->setChecked(ups_.Flags().upsFault);
    // Left alone while the box has focus, so a value being typed is not overwritten. It is also
    // left alone while mains are absent.
    if (!input_->hasFocus() && ups_.MainsPresent())
      input_->setValue(static_cast<int>(std::lround(ups_.InputVoltage())));
  }
  loadText_->setText(QString::asprintf("%.0f %%", ups_.Load()));

  statusLine_->setText(asleep ? "(UPS switched off: no answers)"
                              : QString::fromStdString(Printable(ups_.StatusLine())));
  const StatusFlags f = ups_.Flags();
  const bool on[8] = {f.utilityFail, f.batteryLow,     f.boostBuckActive, f.upsFault,
                      f.standbyType, f.testInProgress, f.shutdownActive,  f.beeperOn};
  // The alarming flags light red, the others green.
  const bool alarm[8] = {true, true, false, true, false, false, true, false};
  for (int i = 0; i < 8; ++i) {
    // Grey when the flag is off or the UPS sleeps; otherwise red for an alarming flag and green
    // for the rest. So a set Battery low shows red, and a set Test shows green.
    const char* colour = !on[i] || asleep ? "#d8d8d8" : alarm[i] ? "#ff7070" : "#80e080";
    flags_[i]->setStyleSheet(QString("background:%1; border-radius:3px;").arg(colour));
  }
  output_->setText(QString::asprintf("Output %s %.1f V", ups_.OutputOn() ? "on," : "off,", ups_.OutputVoltage()));
}

}  // namespace sim
