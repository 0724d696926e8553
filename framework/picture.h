#pragma once
#include <cstdint>
#include <map>
#include <vector>
#include <memory>
#include <string>

namespace framework {

// A picture loaded from a bitmap (".bmp") or JPEG (".jpg", ".jpeg") file.
// Bitmaps keep 24-bit rows (blue, green, red per pixel) so code can copy
// pixels row by row.
class Picture {
 public:
  Picture();
  ~Picture();
  Picture(const Picture&);
  Picture& operator=(const Picture&);
  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;

  // Bare names resolve in the current folder. Raises framework::Exception
  // naming the file when it is missing, unreadable or not of its kind.
  void LoadFromFile(const std::string& fileName);
  // A 24-bit bitmap of the given size, black.
  static Picture NewBitmap(int width, int height);
  // A small picture drawn in a program's own description: one text row per
  // pixel row, one character per pixel, coloured by the palette; characters
  // not in the palette are see-through.
  static Picture FromCharMap(const std::vector<std::string>& rows, const std::map<char, std::uint32_t>& palette);

  bool Empty() const;
  int Width() const;
  int Height() const;
  bool IsBitmap() const;
  // Row access for bitmaps: 3 bytes per pixel. Null for JPEG pictures.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  // The colour of one pixel as 0xRRGGBB (tests and hit checks).
  std::uint32_t Pixel(int x, int y) const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace framework
