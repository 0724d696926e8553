#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/console.h"
#include "sim/ups.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace sim {

// The simulator's window: the things a person does to a UPS (pull the plug,
// load it, pull its cable) and what the UPS answers. Every action goes
// through the same commands as standard input.
class ControlPanel : public QWidget {
 public:
  ControlPanel(Console& console, Ups& ups, std::function<std::int64_t()> now, const std::string& portText,
               QWidget* parent = nullptr);

  // Shows the UPS as it is now.
  void Refresh();
  void AddEvent(const std::string& text);

  std::function<void()> afterCommand;  // the program's turn: the UPS's changes reach its ports at once

 private:
  void Run(const std::string& command);

  Console& console_;
  Ups& ups_;
  std::function<std::int64_t()> now_;
  QPushButton* mains_;
  QSpinBox* input_;
  QPushButton* batteryLow_;
  QPushButton* batteryFull_;
  QProgressBar* charge_;
  QLabel* batteryText_;
  QSlider* load_;
  QLabel* loadText_;
  QCheckBox* fault_;
  QPushButton* cable_;
  QComboBox* injectKind_;
  QPushButton* inject_;
  QLabel* statusLine_;
  QLabel* flags_[8];
  QLabel* output_;
  QPlainTextEdit* log_;
};

}  // namespace sim
