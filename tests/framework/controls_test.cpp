#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/form.h"
#include "tests/support/test_platform.h"

using framework::SpeedButton;

TEST(SpeedButton, OneButtonOfAGroupIsAlwaysDownAndGroupsAreApart) {
  testing_support::TestPlatform p;
  framework::Form form("Form1");
  auto* a = form.Make<SpeedButton>("SB1", 1);
  auto* b = form.Make<SpeedButton>("SB2", 1);
  auto* other = form.Make<SpeedButton>("SB3", 2);
  int clicks = 0;
  b->OnClick = [&] { ++clicks; };
  a->SetDown(true);
  other->SetDown(true);

  b->Click();
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  EXPECT_TRUE(other->Down());  // another group

  b->SetDown(false);  // nothing else is down in its group: it stays
  EXPECT_TRUE(b->Down());
  b->Click();  // pressing the down one again only runs its handler
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(clicks, 2);
}

// The field's exit check must read the text before the button acts on it,
// whether the user presses the button or a program clicks it.
TEST(Button, AClickFirstLeavesTheFieldBeingEdited) {
  testing_support::TestPlatform p;
  for (bool byMouse : {true, false}) {
    framework::Form form("Form1");
    auto* field = form.Make<framework::Edit>("Ed1", "2.7");
    auto* button = form.Make<framework::Button>("Bu1", "Run");
    button->SetBounds(50, 0, 40, 20);
    std::vector<std::string> order;
    field->OnExit = [&] { order.push_back("exit " + field->Text()); field->SetText("2"); };
    button->OnClick = [&] { order.push_back("click " + field->Text()); };
    form.Widget()->show();
    form.Widget()->activateWindow();
    QApplication::processEvents();
    field->SetFocus();
    if (byMouse) {
      const QPointF at(5, 5);
      QMouseEvent press(QEvent::MouseButtonPress, at, button->Widget()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(button->Widget(), &press);
      QMouseEvent release(QEvent::MouseButtonRelease, at, button->Widget()->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(button->Widget(), &release);
    } else {
      button->Click();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"exit 2.7", "click 2"})) << (byMouse ? "mouse" : "Click()");
    // The field is left once: clicking again finds nothing to leave.
    order.clear();
    button->Click();
    EXPECT_EQ(order, (std::vector<std::string>{"click 2"}));
  }
}

TEST(Button, AnExitCheckThatDisablesTheButtonStopsItsAction) {
  testing_support::TestPlatform p;
  framework::Form form("Form1");
  auto* field = form.Make<framework::Edit>("Ed1", "bad");
  auto* button = form.Make<framework::Button>("Bu1", "Apply");
  int clicks = 0;
  field->OnExit = [&] { button->SetEnabled(false); };
  button->OnClick = [&] { ++clicks; };
  form.Widget()->show();
  field->SetFocus();
  button->Click();
  EXPECT_EQ(clicks, 0);
}
