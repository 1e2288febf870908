// The pictures of the game, painted from code: every file the program directory needs.
#pragma once

#include <string>
#include <vector>

#include "tools/artwork/Canvas.h"

// One card set: the name shown in the menu (its directory is the lower-case name), the colours of
// its back, and its twelve pictures.
struct CardSet {
  std::string name;
  unsigned backColour;
  unsigned backPattern;
  unsigned pointerColour;
  std::vector<void (*)(Canvas&)> pictures;
};

inline constexpr int kCardSize = 44;

const std::vector<CardSet>& cardSets();
// A blank card face (rounded, light, thin rim) for the pictures to be painted on.
Canvas cardFace(unsigned tint);
Canvas cardBack(const CardSet& set);
Canvas gridPointer(const CardSet& set);

// The fixed images: panel labels, badge, menu pointer, digits, the menu picture and the fonts.
Canvas panelLabel(const std::string& word, unsigned colour);
Canvas badge();
Canvas menuPointer();
Canvas digit(int value);
Canvas menuPicture();
Canvas gameFont();
Canvas smallFont();
