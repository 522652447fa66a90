#pragma once
// The game's three image fonts, loaded once by the loading procedure and
// never replaced; each stays null until it is loaded (or when it fails), so
// every user tests its pointer before drawing with it.
namespace Jorl {
class ImageFont;
}

extern Jorl::ImageFont* gSmallFont;  // "data/fonts/small.txt"
extern Jorl::ImageFont* gMediumFont; // "data/fonts/medium.txt"
extern Jorl::ImageFont* gDiaryFont;  // "data/fonts/diary.txt"
