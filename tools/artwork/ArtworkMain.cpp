// pairly-artwork: paints every picture of the game into a program directory.
//
//   pairly-artwork DIR
//
// Writes DIR/pairly.ini, DIR/smalfont.bmp, DIR/bilder/ (labels, badge, menu pointer, digits, the
// menu picture and the game font) and one folder per card set (twelve pictures, back, pointer).
// Existing files are replaced; a record file is never touched. Exit status 1 when a file cannot
// be written.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/artwork/Artwork.h"

namespace {

bool failed = false;

void save(const Canvas& canvas, const std::filesystem::path& path, bool keyed) {
  if (!canvas.writeBmp(path.string(), keyed)) {
    std::fprintf(stderr, "pairly-artwork: cannot write %s\n", path.string().c_str());
    failed = true;
  }
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pairly-artwork DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir / "bilder", error);

  save(smallFont(), dir / "smalfont.bmp", false);
  const std::filesystem::path images = dir / "bilder";
  save(gameFont(), images / "font320.bmp", false);
  save(menuPicture(), images / "menu320.bmp", false);
  save(panelLabel("TRIES", 0xFFC107), images / "versuche.bmp", true);
  save(panelLabel("PAIRS", 0x4FC3F7), images / "punkte.bmp", true);
  save(panelLabel("BEST", 0xFF8A65), images / "record.bmp", true);
  save(badge(), images / "copyright.bmp", true);
  save(menuPointer(), images / "menuzeiger.bmp", true);
  for (int n = 0; n <= 9; ++n) save(digit(n), images / (std::to_string(n) + ".bmp"), true);

  std::ofstream ini(dir / "pairly.ini");
  ini << "; Pairly settings: the card sets the menu offers.\n[Karten]\nAnz=" << cardSets().size() << "\n";
  int number = 0;
  for (const CardSet& set : cardSets()) {
    ini << ++number << "=" << set.name << "\n";
    const std::filesystem::path setDir = dir / lowerCase(set.name);
    std::filesystem::create_directories(setDir, error);
    for (size_t n = 0; n < set.pictures.size(); ++n) {
      Canvas card = cardFace(0xF3E9D2);
      set.pictures[n](card);
      save(card, setDir / ("bild" + std::to_string(n + 1) + ".bmp"), true);
    }
    save(cardBack(set), setDir / "rueckseite.bmp", true);
    save(gridPointer(set), setDir / "zeiger.bmp", true);
  }
  ini.close();
  if (!ini) {
    std::fprintf(stderr, "pairly-artwork: cannot write %s\n", (dir / "pairly.ini").string().c_str());
    failed = true;
  }
  return failed ? 1 : 0;
}
