/*
 * Tests how Picture loads files from a temporary folder. A bitmap written by the toolkit must read
 * back with its size and its pixel bytes. Each failed load must throw an Exception whose message
 * names the file, and must leave the picture empty.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "framework/exception.h"
#include "framework/picture.h"
#include "tests/support/test_platform.h"

using framework::Picture;
using testing_support::TempDir;

TEST(Picture, BitmapRowsAreBlueGreenRedTriples) {
  TempDir dir;
  QImage image(3, 2, QImage::Format_RGB888);
  image.fill(Qt::black);
  image.setPixel(1, 0, qRgb(10, 20, 30));
  ASSERT_TRUE(image.save(QString::fromStdString(dir.file("a.bmp")), "BMP"));
  Picture p;
  p.LoadFromFile(dir.file("a.bmp"));
  ASSERT_TRUE(p.IsBitmap());
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(p.Height(), 2);
  const std::uint8_t* row = p.ScanLine(0);
  // Pixel 1 starts at byte 3, at three bytes a pixel, blue first: 30, 20, 10 for the red 10, green
  // 20 and blue 30 set above.
  EXPECT_EQ(row[3], 30);
  EXPECT_EQ(row[4], 20);
  EXPECT_EQ(row[5], 10);
  // Pixel gives the same colour as one number with red highest: 0x0A, 0x14, 0x1E.
  EXPECT_EQ(p.Pixel(1, 0), 0x0A141Eu);
}

TEST(Picture, FailuresNameTheFile) {
  TempDir dir;
  testing_support::WriteFile(dir.file("broken.jpg"), "not a jpeg at all");
  testing_support::WriteFile(dir.file("fake.bmp"), "BM but not really");
  struct Case {
    std::string file, expected;
  };
  const Case cases[] = {
      {dir.file("missing.bmp"), "Cannot open picture \"" + dir.file("missing.bmp") + "\": the file does not exist"},
      {dir.file("broken.jpg"), "Cannot load picture \"" + dir.file("broken.jpg") + "\": not a valid JPEG image"},
      {dir.file("fake.bmp"), "Cannot load picture \"" + dir.file("fake.bmp") + "\": not a valid bitmap"},
      {dir.file("x.gif"), "Unknown picture file extension (.gif) of \"" + dir.file("x.gif") + "\""},
  };
  for (const auto& c : cases) {
    Picture p;
    try {
      p.LoadFromFile(c.file);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const framework::Exception& e) {
      EXPECT_EQ(e.Message(), c.expected);
    }
    EXPECT_TRUE(p.Empty());
  }
}
