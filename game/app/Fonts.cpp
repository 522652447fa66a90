/*
 * Defines the three shared font pointers, each null until loaded.
 */
#include "game/app/Fonts.h"

Jorl::ImageFont* gSmallFont = nullptr;
Jorl::ImageFont* gMediumFont = nullptr;
Jorl::ImageFont* gDiaryFont = nullptr;
