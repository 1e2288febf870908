// pairly in the web browser: the engine's web entry (engine/web/WebEntry.h) with what is Pairly's
// own, the record file kept between visits.
#include "engine/web/WebEntry.h"
#include "game/Pairly.h"

int main(int argc, char** argv) {
  return runWebEngine(argc, argv, kPairlyDescription, gameMain, WebGame{.keptFiles = {"rekord.txt"}});
}
