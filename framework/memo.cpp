#include "framework/memo.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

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

// The logs live in a window that is hidden nearly always: the text widget is
// brought up to date only when it is on screen, so logging costs next to
// nothing while nobody watches.
class MemoShowWatcher : public QObject {
 public:
  MemoShowWatcher(Memo* memo, QObject* parent) : QObject(parent), memo_(memo) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) memo_->Sync();
    return false;
  }

 private:
  Memo* memo_;
};

Memo::Memo(Container* parent, std::string name) : Control(parent, std::move(name)) {
  auto* w = new QPlainTextEdit;
  w->setReadOnly(true);
  w->setLineWrapMode(QPlainTextEdit::NoWrap);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The newest line stays in sight, as in the class library's memo. Qt's own
  // following of appended text stops as soon as a horizontal scroll bar
  // takes a line of the view, so follow every change of the range instead.
  auto* vertical = w->verticalScrollBar();
  QObject::connect(vertical, &QScrollBar::rangeChanged, vertical,
                   [vertical](int, int max) { vertical->setValue(max); });
  Attach(w);
  w->installEventFilter(new MemoShowWatcher(this, w));
}

void Memo::Add(const std::string& line) {
  lines_.push_back(line);
  if (!stale_ && Widget()->isVisible())
    static_cast<QPlainTextEdit*>(Widget())->appendPlainText(Displayed(line));
  else
    stale_ = true;
  Changed();
}

void Memo::Clear() {
  lines_.clear();
  static_cast<QPlainTextEdit*>(Widget())->clear();
  stale_ = false;
  Changed();
}

void Memo::Sync() {
  if (!stale_) return;
  stale_ = false;
  auto* w = static_cast<QPlainTextEdit*>(Widget());
  w->clear();
  for (const auto& line : lines_) w->appendPlainText(Displayed(line));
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
