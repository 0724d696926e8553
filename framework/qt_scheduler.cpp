#include "framework/qt_scheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace framework {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
  for (auto& [core, timer] : timers_) delete timer;
}

void QtScheduler::Arm(TimerCore* core, int intervalMs) {
  QTimer*& timer = timers_[core];
  if (!timer) {
    timer = new QTimer;
    // Fast animation timers need their phase; the rest may be coarse.
    timer->setTimerType(intervalMs < 100 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, [core] { core->Fire(); });
  }
  timer->start(intervalMs);
}

void QtScheduler::Disarm(TimerCore* core) {
  auto it = timers_.find(core);
  if (it == timers_.end()) return;
  // Stopped, not deleted: Disarm may be called from inside this timer's tick.
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

void QtScheduler::InvokeBlocking(const std::function<void()>& fn) {
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void QtScheduler::Post(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  QMetaObject::invokeMethod(app, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

std::int64_t QtScheduler::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace framework
