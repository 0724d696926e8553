#include "framework/qt_scheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace framework {

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() {
  for (auto& [core, armed] : timers_) delete armed.timer;
}

void QtScheduler::Arm(TimerCore* core, int intervalMs, int firstMs) {
  Armed& armed = timers_[core];
  if (!armed.timer) {
    armed.timer = new QTimer;
    QObject::connect(armed.timer, &QTimer::timeout, [this, core] {
      // After a first tick of its own length the timer goes on at its interval.
      auto it = timers_.find(core);
      if (it != timers_.end() && it->second.timer->interval() != it->second.intervalMs)
        it->second.timer->setInterval(it->second.intervalMs);
      core->Fire();
    });
  }
  armed.intervalMs = intervalMs;
  // Fast animation timers need their phase; the rest may be coarse: Qt then
  // moves them a little, onto wake-ups they share.
  armed.timer->setTimerType(intervalMs < 100 ? Qt::PreciseTimer : Qt::CoarseTimer);
  armed.timer->start(firstMs);
}

void QtScheduler::Disarm(TimerCore* core) {
  auto it = timers_.find(core);
  if (it == timers_.end()) return;
  // Stopped, not deleted: Disarm may be called from inside this timer's tick.
  it->second.timer->stop();
  it->second.timer->deleteLater();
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
