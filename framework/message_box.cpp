/*
 * Every message goes first to standard error, then either to the test sink or to a Qt message box.
 * Show runs a modal box and waits in exec; ShowError opens a box that deletes itself when closed,
 * and keeps it in g_open under its text through a guarded pointer. A box appears only when a
 * widget application runs on a platform with a screen.
 */
#include "framework/message_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <iterator>
#include <map>

namespace framework {

namespace {
MessageBox::Sink g_sink;
std::map<std::string, QPointer<QMessageBox>> g_open;

QString Caption() { return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString("Mainsguard"); }

// The "offscreen" and "minimal" Qt platforms have nothing the user could see, so no box is made
// there.
bool CanShowOnScreen() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QGuiApplication::platformName() != QLatin1String("offscreen") &&
         QGuiApplication::platformName() != QLatin1String("minimal");
}

void Log(const std::string& text) { std::fprintf(stderr, "Mainsguard: %s\n", text.c_str()); }
}  // namespace

void MessageBox::SetSink(Sink sink) { g_sink = std::move(sink); }
bool MessageBox::HasSink() { return static_cast<bool>(g_sink); }

void MessageBox::Show(const std::string& text) {
  Log(text);
  if (g_sink) {
    g_sink(text);
    return;
  }
  if (!CanShowOnScreen()) return;
  QMessageBox box(QMessageBox::NoIcon, Caption(), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
  box.exec();
}

void MessageBox::ShowError(const std::string& text) {
  Log(text);
  if (g_sink) {
    g_sink(text);
    return;
  }
  if (!CanShowOnScreen()) return;
  // A closed box has deleted itself and nulled its QPointer, so those entries are dropped first;
  // the map then holds only boxes still open.
  for (auto it = g_open.begin(); it != g_open.end();) it = it->second ? std::next(it) : g_open.erase(it);
  auto& open = g_open[text];
  if (open) return;  // the same error is on screen already
  auto* box = new QMessageBox(QMessageBox::NoIcon, Caption(), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  open = box;
  box->open();
}

}  // namespace framework
