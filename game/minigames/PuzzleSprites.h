#pragma once
// The pictures of the puzzles built as sprite trees: a picture loaded from
// the data, and a sprite that owns it, hung under its parent.
#include <memory>

namespace Jorl {
class DDImage;
} // namespace Jorl

class ExtSprite;
class MiniGameBase;

// The picture at the path (without extension), or null when none loads or
// there is no application.
std::unique_ptr<Jorl::DDImage> LoadPuzzlePicture(const char* path);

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

// The close button's hover, as the puzzles show it: the pointer strictly
// inside the close picture, placed at the play rectangle's top right.
void UpdateCloseHover(MiniGameBase& game, int x, int y);
