#include "game/minigames/PuzzleSprites.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/minigames/MiniGameBase.h"
#include "game/sprite/ExtSprite.h"

std::unique_ptr<Jorl::DDImage> LoadPuzzlePicture(const char* path)
{
    return std::unique_ptr<Jorl::DDImage>(Jorl::gApp ? Jorl::gApp->GetImage(path, true) : nullptr);
}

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

void UpdateCloseHover(MiniGameBase& game, int x, int y)
{
    const MiniGameBase::Area& r = game.mPlayRect;
    const Jorl::DDImage* close = game.mImgClose.get();
    const int left = r.x + r.width - 3, top = r.y - 17;
    game.mCloseHover = close && x > left && y > top && x < left + close->GetWidth() && y < top + close->GetHeight();
}

void BeginPuzzleDraw(MiniGameBase& game, Jorl::Graphics* g, int dx, int dy)
{
    game.DrawFrame(g);
    const MiniGameBase::Area& r = game.mPlayRect;
    g->SetClipRect(r.x, r.y, r.width, r.height);
    g->SetColor(Jorl::Color(255, 255, 255, int(game.mAlpha * 255.0f)));
    g->SetTintImages(true);
    g->Translate(dx, dy);
}

void EndPuzzleDraw(Jorl::Graphics* g, int dx, int dy)
{
    g->Translate(-dx, -dy);
    g->SetTintImages(false);
    g->SetColor(Jorl::WhiteColor);
    g->SetClipRect(0, 0, 1024, 768);
}
