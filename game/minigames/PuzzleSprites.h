#pragma once
// The pictures of the puzzles built as sprite trees: a sprite that owns a
// picture loaded from the data, hung under its parent.
#include "game/minigames/PuzzleHelpers.h"

#include <memory>

namespace Jorl {
class DDImage;
} // namespace Jorl

class ExtSprite;
class MiniGameBase;

// A sprite owning the picture at the path (left empty when none loads),
// placed at (x, y) and appended to the parent's children when there is one.
ExtSprite* AddPuzzleSprite(ExtSprite* parent, const char* path, float x, float y);

namespace Jorl {
class Graphics;
} // namespace Jorl

// What the puzzles drawn as sprite trees draw around their pictures: the
// dimmed scene, then the play rectangle's clip, the panel's fade as the
// tint of every picture and the origin moved by (dx, dy); the end puts the
// origin, the tint, the colour and the clip back. DrawBorder follows.
void BeginPuzzleDraw(MiniGameBase& game, Jorl::Graphics* g, int dx, int dy);
void EndPuzzleDraw(Jorl::Graphics* g, int dx, int dy);
