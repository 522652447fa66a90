/*
 * Helpers for puzzles drawn as sprite trees: one hangs a picture sprite under a parent, and a
 * begin/end pair brackets the drawing of the tree.
 */
#include "game/minigames/PuzzleSprites.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/minigames/MiniGameBase.h"
#include "game/sprite/ExtSprite.h"

ExtSprite* AddPuzzleSprite(ExtSprite* parent, const char* path, float x, float y)
{
    auto* sprite = new ExtSprite;
    sprite->mImage = LoadPuzzlePicture(path).release();
    sprite->mOwnsImage = true;
    sprite->mX = x;
    sprite->mY = y;
    if (parent)
        parent->AddChild(sprite);
    return sprite;
}

void BeginPuzzleDraw(MiniGameBase& game, Jorl::Graphics* g, int dx, int dy)
{
    game.DrawFrame(g);
    const MiniGameBase::Area& r = game.mPlayRect;
    g->SetClipRect(r.x, r.y, r.width, r.height);
    // A panel fade of 0.5 tints every picture at alpha int(127.5) = 127.
    g->SetColor(Jorl::Color(255, 255, 255, int(game.mAlpha * 255.0f)));
    g->SetTintImages(true);
    g->Translate(dx, dy);
}

void EndPuzzleDraw(Jorl::Graphics* g, int dx, int dy)
{
    g->Translate(-dx, -dy);
    g->SetTintImages(false);
    g->SetColor(Jorl::WhiteColor);
    // The clip is reset to (0, 0, 1024, 768), not to whatever clip was set before BeginPuzzleDraw.
    g->SetClipRect(0, 0, 1024, 768);
}
