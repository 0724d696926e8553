#include "framework/memo.h"

#include <QPlainTextEdit>

#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

namespace {
// Control characters (the carriage return that ends every received line)
// are not drawn: the line break shows it.
QString Displayed(const std::string& line) {
  std::string shown;
  shown.reserve(line.size());
  for (char c : line)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') shown += c;
  return ToQString(shown);
}
}  // namespace

Memo::Memo(Container* parent, std::string name) : Control(parent, std::move(name)) {
  auto* w = new QPlainTextEdit;
  w->setReadOnly(true);
  w->setLineWrapMode(QPlainTextEdit::NoWrap);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Attach(w);
}

void Memo::Add(const std::string& line) {
  lines_.push_back(line);
  static_cast<QPlainTextEdit*>(Widget())->appendPlainText(Displayed(line));
  Changed();
}

void Memo::Clear() {
  lines_.clear();
  static_cast<QPlainTextEdit*>(Widget())->clear();
  Changed();
}

void Memo::SetColor(Color background) {
  auto* w = Widget();
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, ToQColor(background));
  w->setPalette(pal);
}

void Memo::Changed() {
  if (OnChange) RunGuarded(OnChange);
}

}  // namespace framework
