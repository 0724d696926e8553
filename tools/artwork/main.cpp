// Writes every picture file the monitor loads, in its kind and size, plus the
// delivered data files and the help document, into an installation folder.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

struct PictureFile {
  const char* name;
  int width, height;
};

const PictureFile kPictures[] = {
    {"MainFrame.jpg", 640, 400}, {"Panel1.jpg", 292, 150}, {"PanelButtonLeft.jpg", 49, 33},
    {"Timer.jpg", 120, 29},      {"IN.jpg", 24, 20},       {"OUT.jpg", 24, 20},
    {"BD.jpg", 30, 16},          {"Bar1.jpg", 102, 8},     {"BarLight1.bmp", 194, 8},
    {"Beeper1.bmp", 16, 16},     {"Beeper2.bmp", 16, 16},  {"About.jpg", 264, 144},
    {"1.bmp", 26, 26},           {"2.bmp", 26, 26},        {"2_1.bmp", 26, 26},
    {"3.bmp", 26, 26},           {"3_1.bmp", 26, 26},      {"5.bmp", 26, 26},
    {"5_1.bmp", 26, 26},         {"6.bmp", 26, 26},        {"8.bmp", 26, 26},
    {"8_1.bmp", 26, 26},         {"9.bmp", 26, 26},        {"9_1.bmp", 26, 26},
    {"10.bmp", 26, 26},          {"10_1.bmp", 26, 26},     {"11.bmp", 26, 26},
    {"12.bmp", 26, 26},          {"12_1.bmp", 26, 26},     {"13.bmp", 26, 26},
    {"14.bmp", 26, 26},          {"14_1.bmp", 26, 26},     {"bypass.jpg", 343, 150},
    {"boost.jpg", 343, 150},     {"buck.jpg", 343, 150},   {"battery.jpg", 343, 150},
    {"battery_test.jpg", 343, 150},
    {"ac_fail_1A.jpg", 264, 144}, {"ac_fail_2A.jpg", 264, 144}, {"battery_low_1A.jpg", 264, 144},
    {"battery_low_2A.jpg", 264, 144}, {"ac_resurme_1.jpg", 264, 144}, {"ac_resurme_2.jpg", 264, 144},
    {"batt_recover_1.jpg", 264, 144}, {"batt_recover_2.jpg", 264, 144}, {"ups_fail_1a.jpg", 264, 144},
    {"ups_fail_2a.jpg", 264, 144},
};

bool WriteIfMissing(const QString& path, const QByteArray& bytes) {
  if (QFile::exists(path)) return true;
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: mg_artwork <installation folder>\n");
    return 2;
  }
  QDir root(QString::fromLocal8Bit(argv[1]));
  root.mkpath("pictures");
  root.mkpath("Mainsguard Help");
  const QString pictures = root.filePath("pictures");
  for (const auto& p : kPictures) {
    QImage image(p.width, p.height, QImage::Format_RGB32);
    image.fill(QColor(40, 48, 60));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(p.name));
    painter.end();
    const QString path = pictures + "/" + p.name;
    const bool bmp = QString(p.name).endsWith(".bmp");
    if (!(bmp ? image.convertToFormat(QImage::Format_RGB888).save(path, "BMP") : image.save(path, "JPEG", 92))) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  // The user's settings and choices are kept across builds.
  const QByteArray settings =
      "Com Port=1\r\nSave Auto=1\r\nShutdown Auto=0\r\nShutdown UPS=1\r\nShow Utility Fault Dialog=1\r\n"
      "Show Battery Low Dialog=1\r\nShow Utility Resume Dialog=1\r\nShow Battery Resume Dialog=1\r\n"
      "Show UPS Fault Dialog=1\r\nUtility Fault Shutdown Time=2\r\nBattery Low Shutdown Time=1\r\n"
      "UPS Shutdown gap=1\r\nShow Minimize=0\r\n";
  bool ok = WriteIfMissing(pictures + "/Setting.env", settings) &&
            WriteIfMissing(pictures + "/SaveListDlg.ini", "AutoDisplay=0\r\n");
  QFile help(root.filePath("Mainsguard Help/Index.htm"));
  ok = ok && help.open(QIODevice::WriteOnly) &&
       help.write("<html><head><title>Mainsguard Help</title></head><body><h1>Mainsguard</h1></body></html>\n") > 0;
  return ok ? 0 : 1;
}
