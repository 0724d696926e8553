// The simulator's control panel drives the UPS through the same commands as
// standard input and shows what the UPS answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "sim/app/control_panel.h"
#include "sim/console.h"
#include "sim/ups.h"

namespace {

TEST(ControlPanel, ActionsReachTheUpsAndTheViewFollows) {
  sim::Ups ups;
  bool plugged = true;
  // The console's cable setter and getter both work on plugged, so the panel's cable button can be
  // checked through it.
  sim::Console console(ups, {[&](bool p) { plugged = p; }, [&] { return plugged; }});
  std::int64_t now = 0;
  // The clock stays at 0, so every command runs at the same virtual moment.
  sim::ControlPanel panel(
      console, ups, [&] { return now; }, "Serial port: /dev/pts/9");

  auto* mains = panel.findChild<QPushButton*>("Mains");
  auto* flag1 = panel.findChild<QLabel*>("Flag1");
  auto* status = panel.findChild<QLabel*>("StatusLine");
  ASSERT_TRUE(mains && flag1 && status);
  // The unlit style is kept so that the utility-fail flag lighting up can be seen as a change.
  const QString quietFlag = flag1->styleSheet();

  mains->click();
  EXPECT_FALSE(ups.MainsPresent());
  EXPECT_EQ(mains->text(), "Restore mains");
  EXPECT_NE(flag1->styleSheet(), quietFlag);  // utility fail lit
  // The status label shows the UPS answer with its carriage return escaped, ending in the eight
  // flag bits.
  EXPECT_TRUE(status->text().endsWith("10001001\\r")) << status->text().toStdString();

  panel.findChild<QPushButton*>("BatteryLow")->click();
  EXPECT_TRUE(ups.Flags().batteryLow);
  panel.findChild<QSlider*>("Load")->setValue(80);
  EXPECT_DOUBLE_EQ(ups.Load(), 80);
  panel.findChild<QCheckBox*>("Fault")->setChecked(true);
  EXPECT_TRUE(ups.Flags().upsFault);
  auto* cable = panel.findChild<QPushButton*>("Cable");
  cable->click();
  EXPECT_FALSE(plugged);
  EXPECT_EQ(cable->text(), "Plug the cable in");
  cable->click();
  EXPECT_TRUE(plugged);

  // Changes made on standard input show without being sent back.
  console.Execute("load 10", now);
  console.Execute("mains on", now);
  // Changes made on the console reach the widgets only through Refresh.
  panel.Refresh();
  EXPECT_EQ(panel.findChild<QSlider*>("Load")->value(), 10);
  EXPECT_EQ(panel.findChild<QLabel*>("LoadText")->text(), "10 %");
  EXPECT_EQ(mains->text(), "Pull the plug");
}

}  // namespace
