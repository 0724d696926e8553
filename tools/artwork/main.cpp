// Writes every picture the monitor loads, in its kind and size, plus the
// delivered data files and the help document, into an installation folder.
// The output depends on nothing but this code and the fonts, so every run
// writes the same bytes.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "tools/artwork/art.h"
#include "tools/artwork/documents.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: mg_artwork <installation folder>\n");
    return 2;
  }
  QDir root(QString::fromLocal8Bit(argv[1]));
  if (!root.mkpath("pictures") || !root.mkpath("Mainsguard Help")) {
    std::fprintf(stderr, "mg_artwork: cannot create the folders in %s\n", argv[1]);
    return 1;
  }
  art::Writer out(root.filePath("pictures"));
  art::WriteFrame(out);
  art::WriteIndicators(out);
  art::WriteDiagrams(out);
  art::WriteDialogs(out);
  const bool data = art::WriteDataFiles(out.folder());
  const bool help = art::WriteHelp(root.filePath("Mainsguard Help"));
  return out.ok() && data && help ? 0 : 1;
}
