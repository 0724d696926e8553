#include <gtest/gtest.h>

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
