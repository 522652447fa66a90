#pragma once
// The game's three image fonts: process-wide, null until the loading
// procedure has read them, never replaced, deleted by the application.
namespace Jorl {
class ImageFont;
}

extern Jorl::ImageFont* gSmallFont;
extern Jorl::ImageFont* gMediumFont;
extern Jorl::ImageFont* gDiaryFont;
