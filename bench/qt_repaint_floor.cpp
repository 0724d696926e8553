// For scale: a bare Qt window that repaints a 102 by 8 spot twenty times a
// second, as the link light does, and nothing else.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {
class Spot : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), (++frame_ & 1) ? Qt::green : Qt::darkGreen);
  }

 private:
  int frame_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 400);
  Spot spot(&window);
  spot.setGeometry(54, 361, 102, 8);
  spot.setAttribute(Qt::WA_OpaquePaintEvent);
  window.show();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] { spot.update(); });
  timer.start(50);
  return app.exec();
}
