/*
 * Grabs the main window as an image and checks pixels against the shapes and pictures the display
 * logic says it shows. Render captures the widget as RGB32, saves a PNG under the build folder's
 * test-artifacts for inspection, and returns the image. LitOnScreen samples the centre of each bar
 * segment and compares it with the segment's colour. The tests cover three bar states, the link
 * light's bounce and blink frames, and start-up refusing a link-light strip that is too small.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

#include "tests/display/display_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

QImage Render(const std::string& artifact) {
  // With RGB32, pixel() returns 0xffRRGGBB; the callers mask off the alpha byte to compare against
  // plain colour values.
  QImage image = MainForm->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const std::string folder = std::string(MG_BUILD_DIR) + "/test-artifacts";
  std::filesystem::create_directories(folder);
  image.save(QString::fromStdString(folder + "/main-window-" + artifact + ".png"));
  return image;
}

// How many segments of a bar show their own colour on screen.
int LitOnScreen(const QImage& image, const std::array<framework::Shape*, 11>& bar) {
  int lit = 0;
  for (auto* segment : bar) {
    auto b = segment->Bounds();
    // Only the centre pixel is tested, so an outline or antialiased edge does not count against
    // the segment.
    const auto pixel = image.pixel(b.left + b.width / 2, b.top + b.height / 2) & 0xFFFFFF;
    // A segment two pixels high is all outline.
    const auto expected = b.height <= 2 ? segment->PenColor() : segment->BrushColor();
    if (pixel == expected) ++lit;
  }
  return lit;
}

}  // namespace

using Rendering = DisplayFixture;

TEST_F(Rendering, TheBarsOnScreenInThreeStates) {
  Unplug();
  // After 3 s unplugged the window shows the disconnected state with no segment lit in either bar.
  Advance(3000);
  QImage disconnected = Render("disconnected");
  EXPECT_EQ(LitOnScreen(disconnected, MainForm->SHBC), 0);
  EXPECT_EQ(LitOnScreen(disconnected, MainForm->SHUOL), 0);

  Plug();
  Connect();
  Settle();
  FreezeProtocol();
  MegaDataForm->LoadPercent = 45;
  MegaDataForm->BatteryVoltage = 13.6;
  // Two refresh ticks, so the record written above reaches the window.
  Advance(1000);
  QImage mains = Render("mains-load-45");
  // The load bar lights load/10 + 1 segments, capped at 11, so 45 % gives 5. Full capacity lights
  // all 11.
  EXPECT_EQ(LitOnScreen(mains, MainForm->SHUOL), 5);
  EXPECT_EQ(LitOnScreen(mains, MainForm->SHBC), 11);

  MegaDataForm->UtilityFail = 1;
  MegaDataForm->BatteryVoltage = 11.08;  // 30 %
  Advance(3000);                         // past the display hold
  ASSERT_EQ(MainForm->Label4->Caption(), "30");
  QImage battery = Render("battery-30");
  // 30 % lights 30/10 + 1 = 4 segments.
  EXPECT_EQ(LitOnScreen(battery, MainForm->SHBC), 4);
  EXPECT_EQ(LitOnScreen(battery, MainForm->SHUOL), 5);
  EXPECT_NE(mains.copy(266, 230, 343, 150), battery.copy(266, 230, 343, 150));  // the diagram changed

  // The link lost: the still bar is back where the light was moving.
  const QRect linkBar(54, 361, 102, 8);
  // The link bar must differ between the connected and disconnected states, or the final
  // comparison would prove nothing.
  ASSERT_NE(battery.copy(linkBar), disconnected.copy(linkBar));
  MegaDataForm->UpsConnected = 0;
  Advance(1000);
  ASSERT_EQ(MainForm->LaUPSConnect->Caption(), "UPS Disconnected");
  EXPECT_EQ(Render("link-lost").copy(linkBar), disconnected.copy(linkBar));
}

TEST_F(Rendering, TheLinkLightSweepsFromItsStripAndTheBlinkFramesArePainted) {
  Connect();
  auto& m = *MainForm;
  std::vector<int> positions;
  // The light starts at 0, rising. It climbs to 23, falls back to 0 and turns again, so the 48
  // steps end at 2.
  m.Animation->LinkLightPos = 0;
  m.Animation->LinkLightRising = true;
  for (int i = 0; i < 48; ++i) {
    m.TiLinkAnimTimer();
    positions.push_back(m.Animation->LinkLightPos);
  }
  std::vector<int> expected;
  for (int p = 1; p <= 23; ++p) expected.push_back(p);
  for (int p = 22; p >= 0; --p) expected.push_back(p);
  expected.push_back(1);
  expected.push_back(2);
  EXPECT_EQ(positions, expected);

  // The frame is the strip's window at the position, and it is what the bar shows.
  QImage screen = m.Widget()->grab().toImage();
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 102; x += 17) {
      // The frame is the strip read from four pixels per position. At the final position, 2, the
      // offset is 8. The strip needs 102 + 23 × 4 = 194 pixels across.
      EXPECT_EQ(m.Animation->LinkLightFrame.Pixel(x, row), m.Animation->LinkLightStrip.Pixel(x + 2 * 4, row));
      EXPECT_EQ(screen.pixel(54 + x, 361 + row) & 0xFFFFFF, m.Animation->LinkLightFrame.Pixel(x, row));
    }

  Ups().SetMains(false);
  Advance(3000);
  m.Animation->BlinkPhase = false;
  m.TiIconAnimTimer();
  screen = m.Widget()->grab().toImage();
  framework::Picture acBlink;
  acBlink.LoadFromFile("14_1.bmp");
  // The AC icon's blink frame is drawn at (146, 304), checked every fifth pixel over 26 by 26.
  for (int y = 0; y < 26; y += 5)
    for (int x = 0; x < 26; x += 5) EXPECT_EQ(screen.pixel(146 + x, 304 + y) & 0xFFFFFF, acBlink.Pixel(x, y));
}

TEST(LinkLightStrip, AStripTooSmallForTheLightStopsStartUp) {
  // Each strip is one pixel short in one direction. Either one makes StartForms fail with the
  // single message naming the 194 by 8 pixels required.
  for (const QSize size : {QSize(193, 8), QSize(194, 7)}) {
    ShellFixture f;
    QImage strip(size, QImage::Format_RGB888);
    strip.fill(Qt::green);
    ASSERT_TRUE(strip.save(QString::fromStdString(f.Picture("BarLight1.bmp")), "BMP"));
    EXPECT_FALSE(f.StartForms());
    EXPECT_EQ(f.messages.messages,
              std::vector<std::string>{
                  "Picture \"BarLight1.bmp\" is too small for the link light: it needs 194 by 8 pixels"});
  }
}
