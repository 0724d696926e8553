/*
 * Picture keeps a QImage and a bitmap flag behind an Impl. Copies and moves fill a fresh Impl, so
 * every Picture always has one. Only bitmaps give out rows.
 */
#include "framework/picture.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "framework/exception.h"
#include "framework/qt_private.h"

namespace framework {

Picture::Picture() : impl_(std::make_unique<Impl>()) {}
Picture::~Picture() = default;
Picture::Picture(const Picture& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Picture& Picture::operator=(const Picture& other) {
  *impl_ = *other.impl_;
  return *this;
}
// The source keeps its own Impl, so a moved-from Picture can still be called.
Picture::Picture(Picture&& other) noexcept : impl_(std::make_unique<Impl>(std::move(*other.impl_))) {}
Picture& Picture::operator=(Picture&& other) noexcept {
  *impl_ = std::move(*other.impl_);
  return *this;
}

void Picture::LoadFromFile(const std::string& fileName) {
  const QString name = QString::fromLocal8Bit(fileName.c_str());
  // The extension alone picks the format, and an unknown one throws before the file is looked at.
  const QString suffix = QFileInfo(name).suffix().toLower();
  QByteArray format;
  bool bitmap = false;
  if (suffix == "bmp") {
    format = "bmp";
    bitmap = true;
  } else if (suffix == "jpg" || suffix == "jpeg") {
    format = "jpeg";
  } else {
    throw Exception("Unknown picture file extension (." + suffix.toStdString() + ") of \"" + fileName + "\"");
  }
  QFileInfo info(name);
  if (!info.exists()) throw Exception("Cannot open picture \"" + fileName + "\": the file does not exist");
  if (!info.isReadable() || info.isDir())
    throw Exception("Cannot open picture \"" + fileName + "\": the file cannot be read");
  QImageReader reader(name, format);
  // The content is not sniffed, so a JPEG file named ".bmp" fails as "not a valid bitmap".
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull()) {
    throw Exception("Cannot load picture \"" + fileName + "\": " +
                    (bitmap ? std::string("not a valid bitmap") : std::string("not a valid JPEG image")));
  }
  impl_->bitmap = bitmap;
  // BGR888 stores blue, green and red bytes per pixel, which is the row layout ScanLine promises.
  impl_->image = bitmap ? image.convertToFormat(QImage::Format_BGR888) : image.convertToFormat(QImage::Format_RGB32);
}

Picture Picture::NewBitmap(int width, int height) {
  Picture p;
  p.impl_->bitmap = true;
  p.impl_->image = QImage(width, height, QImage::Format_BGR888);
  p.impl_->image.fill(Qt::black);
  return p;
}

Picture Picture::FromCharMap(const std::vector<std::string>& rows, const std::map<char, std::uint32_t>& palette) {
  Picture p;
  const int height = static_cast<int>(rows.size());
  // The first row sets the width. Longer rows are cut to it, and shorter rows leave their last
  // pixels see-through.
  const int width = height ? static_cast<int>(rows[0].size()) : 0;
  p.impl_->image = QImage(width, height, QImage::Format_ARGB32);
  p.impl_->image.fill(Qt::transparent);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x)
      if (auto it = palette.find(rows[y][x]); it != palette.end()) p.impl_->image.setPixel(x, y, 0xFF000000u | it->second);
  return p;
}

bool Picture::Empty() const { return impl_->image.isNull(); }
int Picture::Width() const { return impl_->image.width(); }
int Picture::Height() const { return impl_->image.height(); }
// A zero-size bitmap counts as no bitmap, so ScanLine returns null for it as well as for JPEG and
// char-map pictures.
bool Picture::IsBitmap() const { return impl_->bitmap && !Empty(); }

std::uint8_t* Picture::ScanLine(int row) { return IsBitmap() ? impl_->image.scanLine(row) : nullptr; }
const std::uint8_t* Picture::ScanLine(int row) const {
  return IsBitmap() ? impl_->image.constScanLine(row) : nullptr;
}

// The alpha byte is dropped. An opaque green pixel reads 0x00FF00, and a see-through pixel reads
// 0.
std::uint32_t Picture::Pixel(int x, int y) const { return impl_->image.pixel(x, y) & 0xFFFFFF; }

}  // namespace framework
