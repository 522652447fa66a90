/*
 * Runs the garden gnome puzzle: thirty-six tiles of four kinds on a 6 x 6 board. Pressing an inner
 * tile turns the eight tiles around it one place clockwise, and the puzzle is solved when each 3 x
 * 3 quadrant holds only its own kind. mTiles owns the tiles, indexed column * 6 + row; TurnRing
 * moves them to their new slots at once and gives each a target, so that Update and DrawTile slide
 * it there. Update detects the solution, pulses every tile, and about a hundred updates later
 * fades the locks and slides both panels away; the next press while open gives the item Grave_Gem
 * and wins. While locked, the tile at column 4, row 1 is hidden and only the brought tile is
 * accepted.
 */
#include "game/minigames/MGGardenGnome.h"

#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/MiniGameStage.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/minigames/PuzzleSprites.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"
#include "game/ui/ImageButton.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// The start kinds, row by row; the tile at column 4, row 1 is missing
// until it is brought.
constexpr int kStart[MGGardenGnome::kSide][MGGardenGnome::kSide] = {
    {1, 1, 1, 2, 2, 2}, {1, 4, 3, 3, 2, 2}, {1, 2, 1, 1, 2, 2},
    {3, 2, 1, 4, 4, 4}, {3, 3, 1, 4, 4, 4}, {3, 3, 3, 3, 4, 4},
};
// kStart[1][4] is kind 2; Draw hides that slot while locked.
constexpr int kMissingColumn = 4;
constexpr int kMissingRow = 1;
// Closer than this to a tile's centre, with 1 added under the root.
constexpr float kHoverRadius = 35.0f;

// Unloaded together by StopSounds.
const wchar_t* const kSounds[] = {L"MGGardenGnome_TileMove", L"MGGardenGnome_FailClick", L"MGGardenGnome_Win",
                                  L"MGGardenGnome_Panels"};

void Play(const wchar_t* sound) { SoundBank::GetInstance()->PlaySound(sound); }

// The picture centred on the point.
void DrawCentred(Jorl::Graphics* g, Jorl::DDImage* image, int x, int y)
{
    // Skips a missing picture, so a tile whose kind has no pictures draws nothing.
    if (image)
        g->DrawImage(image, x - image->GetWidth() / 2, y - image->GetHeight() / 2);
}

// The panel's slide: a wait, then the move.
ExtSprite_Action* PanelSlide(float x, float y)
{
    // Both panels use the same 0.5 wait and 2.5 move, so they open together.
    auto* sequence = new ExtSprite_Action_Sequence;
    sequence->AddAction(new ExtSprite_Action_Wait(0.5f));
    sequence->AddAction(new ExtSprite_Action_MoveTo(x, y, 2.5f));
    return sequence;
}

} // namespace

MiniGameBase* MakeMGGardenGnome(const std::wstring& name, const std::wstring& onWin)
{
    // Returns null instead of throwing if the allocation fails.
    return new (std::nothrow) MGGardenGnome(name, onWin);
}

MGGardenGnome::MGGardenGnome(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {81, 50, 862, 554};
    SetUpPuzzle(*this, L"MG_GARDEN_GNOME_HELP_TEXT");
    // The skip starts off; unlocking, and loading an unfinished state, call ResetSkip.
    mSkipButton->mState = ImageButton::STATE_DISABLED;

    // Every other sprite hangs under the background, which Draw and Update handle alone for
    // panels, hands and locks.
    mBack.reset(AddPuzzleSprite(nullptr, "data/L19/mg_gnome/back", 0.5f, 0.5f));
    ExtSprite* back = mBack.get();
    AddPuzzleSprite(back, "data/L19/mg_gnome/gem", 476, 297);
    // Draw reads both panels' y to carry their tiles along, and these start positions make that
    // offset 0.
    mTopPanel = AddPuzzleSprite(back, "data/L19/mg_gnome/top", 133, -6);
    mBottomPanel = AddPuzzleSprite(back, "data/L19/mg_gnome/bottom", 136, 275);
    AddPuzzleSprite(back, "data/L19/mg_gnome/hand1", 19, -21);
    AddPuzzleSprite(back, "data/L19/mg_gnome/hand2", 660, 16);
    AddPuzzleSprite(back, "data/L19/mg_gnome/mask1", 133, 349);
    AddPuzzleSprite(back, "data/L19/mg_gnome/mask2", 659, 356);
    mLeftLock = AddPuzzleSprite(back, "data/L19/mg_gnome/lock1", 146, 222);
    mRightLock = AddPuzzleSprite(back, "data/L19/mg_gnome/lock2", 688, 222);

    static const char* const kPicturePaths[kPictures] = {"data/L19/mg_gnome/base_%d",
                                                         "data/L19/mg_gnome/base_shadow_%d",
                                                         "data/L19/mg_gnome/center_a_%d",
                                                         "data/L19/mg_gnome/center_p_%d"};
    // Pictures are loaded for kinds 1 to kKinds only; slot 0 is left unloaded.
    for (int kind = 1; kind <= kKinds; ++kind)
        for (int picture = 0; picture < kPictures; ++picture) {
            char path[64];
            // For example, kind 3's base picture is data/L19/mg_gnome/base_3.
            std::snprintf(path, sizeof path, kPicturePaths[picture], kind);
            mKindPictures[size_t(kind)][size_t(picture)] = LoadPuzzlePicture(path);
        }
    for (int column = 0; column < kSide; ++column)
        for (int row = 0; row < kSide; ++row) {
            auto tile = std::make_unique<Tile>();
            tile->column = column;
            tile->row = row;
            // kStart is written row by row, so it is read as [row][column] while mTiles runs
            // column by column. Each kind appears there nine times, one quadrant's worth.
            tile->kind = kStart[row][column];
            mTiles[size_t(column * kSide + row)] = std::move(tile);
        }
    mBack->Update();
}

MGGardenGnome::~MGGardenGnome() = default;

void MGGardenGnome::SetTileKind(int kind, Tile& tile) { tile.kind = kind; }

// Columns 3 to 5 add 1 and rows 3 to 5 add 2. For example, column 4, row 1 is kind 2, and column
// 1, row 5 is kind 3.
int MGGardenGnome::QuadrantKind(int column, int row) { return 1 + (column >= 3 ? 1 : 0) + (row >= 3 ? 2 : 0); }

bool MGGardenGnome::IsSolved() const
{
    // Reads the slot, not the tile's column and row, so a turn counts as soon as TurnRing moves
    // the tiles, before they finish sliding.
    for (int column = 0; column < kSide; ++column)
        for (int row = 0; row < kSide; ++row)
            if (mTiles[size_t(column * kSide + row)]->kind != QuadrantKind(column, row))
                return false;
    return true;
}

void MGGardenGnome::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    BeginPuzzleDraw(*this, g, mOriginX, mOriginY);
    mBack->Draw(g);
    for (int column = 0; column < kSide; ++column)
        for (int row = 0; row < kSide; ++row) {
            // The hidden slot is the one the brought tile fills; no turns happen while locked, so
            // it still holds the start tile.
            if (mLocked && column == kMissingColumn && row == kMissingRow)
                continue;
            // The tiles ride on their panels.
            const int offsetY = row < 3 ? int(mTopPanel->mY + 6.0f) : int(mBottomPanel->mY - 275.0f);
            DrawTile(*mTiles[size_t(column * kSide + row)], g, 0, offsetY, mAlpha);
        }
    EndPuzzleDraw(g, mOriginX, mOriginY);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

void MGGardenGnome::DrawTile(const Tile& tile, Jorl::Graphics* g, int offsetX, int offsetY, float alpha)
{
    // Starts at the slot the tile left and moves toward the target by progress; at 0.5 it is
    // halfway between the two centres.
    int x = CentreX(tile.column);
    int y = CentreY(tile.row);
    if (tile.targetColumn >= 0) {
        x = int(float(x) + float(CentreX(tile.targetColumn) - x) * tile.progress);
        y = int(float(y) + float(CentreY(tile.targetRow) - y) * tile.progress);
    }
    x += offsetX;
    y += offsetY;
    // A kind outside 1 to kKinds draws from slot 0, which holds no pictures.
    const bool known = tile.kind >= 1 && tile.kind <= kKinds;
    const auto& pictures = mKindPictures[size_t(known ? tile.kind : 0)];
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    // Alpha is squared: at a panel fade of 0.5, tiles draw at 63 of 255, fading faster than the
    // background.
    g->SetColor(Jorl::Color(255, 255, 255, int(alpha * alpha * 255.0f)));
    if (Jorl::DDImage* shadow = pictures[kShadow].get())
        g->DrawImage(shadow, x - shadow->GetWidth() / 2 + 5, y - shadow->GetHeight() / 2 + 7);
    DrawCentred(g, pictures[kBase].get(), x, y);
    // A hovered tile gets both glows, added at the tile's alpha.
    if (tile.hovered) {
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        DrawCentred(g, pictures[kPressedGlow].get(), x, y);
        DrawCentred(g, pictures[kOverGlow].get(), x, y);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    }
    if (tile.glowTime >= 0) {
        // One cycle per unit of glow time: brightest at 0.25, dark at 0.75, repeating for as long
        // as glowTime grows.
        const float pulse = (std::sin(tile.glowTime * 3.1415f * 2.0f) + 1.0f) * 0.5f;
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->SetColor(Jorl::Color(255, 255, 255, int(pulse * alpha * alpha * 255.0f)));
        DrawCentred(g, pictures[kPressedGlow].get(), x, y);
        DrawCentred(g, pictures[kOverGlow].get(), x, y);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
    }
}

void MGGardenGnome::Update()
{
    MiniGameBase::Update();
    mBack->Update();
    mBack->mColor.mAlpha = int(mAlpha * 255.0f);
    // While locked nothing moves or is checked, so the win cannot start.
    if (mLocked)
        return;
    for (auto& tile : mTiles) {
        if (tile->targetColumn >= 0) {
            // At 0.03 per update, progress passes 1 after 34 updates and the tile lands on its
            // target.
            tile->progress += 0.03f;
            if (tile->progress > 1.0f) {
                tile->column = tile->targetColumn;
                tile->row = tile->targetRow;
                tile->targetColumn = tile->targetRow = -1;
                // column and row now match the slot again, and the -1 targets mark the tile idle.
                tile->progress = 0;
            }
        }
        if (tile->glowTime >= 0)
            tile->glowTime += 0.01f;
    }
    if (mWinTime >= 0)
        mWinTime += 0.01f;
    // Runs once: mWinTime leaves -1 here and only grows afterwards.
    if (mWinTime < 0 && IsSolved()) {
        mSkipButton->mState = ImageButton::STATE_DISABLED;
        // Starting at 0.005 and adding 0.01 per update, the time reaches 1 after about a hundred
        // updates, when the panels open below.
        mWinTime = 0.005f;
        for (auto& tile : mTiles)
            tile->glowTime = 0.01f;
        Play(L"MGGardenGnome_Win");
    }
    // mOpened makes this run only once; the locks fade while both panels wait and slide, and Draw
    // carries the tiles with them.
    if (!mOpened && IsSolved() && mWinTime >= 1.0f) {
        mOpened = true;
        Play(L"MGGardenGnome_Panels");
        mLeftLock->SetAction(new ExtSprite_Action_FadeTo(0, 0.5f));
        mRightLock->SetAction(new ExtSprite_Action_FadeTo(0, 0.5f));
        mTopPanel->SetAction(PanelSlide(136, -306));
        mBottomPanel->SetAction(PanelSlide(136, 575));
    }
}

void MGGardenGnome::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    SetCloseHover(*this, x, y);
    x -= mOriginX;
    y -= mOriginY;
    // With the board shut or opened, the whole panel takes the press, so the hand shows until the
    // win.
    if (mLocked || mOpened) {
        if (!mWon)
            SetCursorType(CURSOR_HAND);
        return;
    }
    // Cleared on every move, so a press acts only on what lies under the pointer now.
    mHoverColumn = mHoverRow = -1;
    mNearRim = false;
    for (int column = 0; column < kSide; ++column)
        for (int row = 0; row < kSide; ++row) {
            Tile& tile = *mTiles[size_t(column * kSide + row)];
            const int dx = x - CentreX(column), dy = y - CentreY(row);
            // For example, a point 20 and 28 from a centre gives the square root of 1185, about
            // 34.4, which is inside 35.
            if (std::sqrt(float(dy * dy + dx * dx + 1)) >= kHoverRadius) {
                tile.hovered = false;
            } else if (column == 0 || row == 0 || column == kSide - 1 || row == kSide - 1) {
                mNearRim = true;
            } else {
                // If more than one inner centre is in reach, the last one in the loop is kept.
                mHoverColumn = column;
                mHoverRow = row;
                SetCursorType(CURSOR_HAND);
                tile.hovered = true;
            }
        }
}

void MGGardenGnome::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    if (mLocked) {
        if (!mStage)
            return;
        if (UseHeldItem(mStage, L"GnomeTile")) {
            mLocked = false;
            ResetSkip();
        } else {
            // Another item: the scene then answers with its own text.
            ShowCaption(mStage, L"MG_GARDEN_GNOME_TILE_NEEDED");
        }
        return;
    }
    if (mOpened) {
        // Completes also without the item's definition.
        if (mState == kOpen)
            GiveItemAndWin(*this, L"Grave_Gem");
        return;
    }
    // From the solution onwards, presses wait for the panels.
    if (mWinTime >= 0)
        return;
    // A press near a rim tile plays the fail sound, whatever else happens.
    if (mNearRim)
        Play(L"MGGardenGnome_FailClick");
    for (const auto& tile : mTiles)
        if (tile->targetColumn >= 0) {
            // Picked up again only by the next pointer move.
            mHoverColumn = mHoverRow = -1;
            break;
        }
    if (mHoverColumn >= 0 && mHoverRow >= 0) {
        Play(L"MGGardenGnome_TileMove");
        // Only inner centres are ever stored, so the ring of eight always lies on the board.
        TurnRing(mHoverColumn, mHoverRow);
    }
}

void MGGardenGnome::TurnRing(int c, int r)
{
    // The ring clockwise from the top left; each tile moves one place on.
    const int ring[8][2] = {{c - 1, r - 1}, {c, r - 1},     {c + 1, r - 1}, {c + 1, r},
                            {c + 1, r + 1}, {c, r + 1},     {c - 1, r + 1}, {c - 1, r}};
    // All eight tiles are taken out first, so that moving one into its new slot cannot overwrite a
    // tile not yet moved.
    std::array<std::unique_ptr<Tile>, 8> moving;
    for (int i = 0; i < 8; ++i)
        moving[size_t(i)] = std::move(mTiles[size_t(ring[i][0] * kSide + ring[i][1])]);
    for (int i = 0; i < 8; ++i) {
        // Each tile goes to the next ring place. For example, around centre 2, 2 the tile at 1, 1
        // goes to 2, 1, and the one at 1, 2 wraps round to 1, 1.
        const int* to = ring[(i + 1) % 8];
        Tile& tile = *moving[size_t(i)];
        // The tile keeps its old column and row for drawing; Update copies the target in when the
        // slide ends.
        tile.targetColumn = to[0];
        tile.targetRow = to[1];
        tile.progress = 0;
        mTiles[size_t(to[0] * kSide + to[1])] = std::move(moving[size_t(i)]);
    }
}

void MGGardenGnome::Skip()
{
    // Solved in place; the next update finds it so and runs the ending.
    for (int column = 0; column < kSide; ++column)
        for (int row = 0; row < kSide; ++row)
            SetTileKind(QuadrantKind(column, row), *mTiles[size_t(column * kSide + row)]);
}

std::wstring MGGardenGnome::GetSpecData()
{
    if (mLocked)
        return kLockedLine;
    if (mOpened)
        return kOpenedLine;
    std::wstring line;
    // Kinds in slot order, column by column, each followed by a space, including a trailing one;
    // the start's column 0 reads 1 1 1 3 3 3.
    for (const auto& tile : mTiles)
        line += std::to_wstring(tile->kind) + L" ";
    return line;
}

void MGGardenGnome::SetSpecData(const std::wstring& line)
{
    // A line that ReadLockedLine accepts ends the load here.
    if (ReadLockedLine(line))
        return;
    mLocked = false;
    // An opened line sets the finished look at once: the locks are invisible and the panels sit at
    // their slide's end, so Draw's offsets move the tiles 300 away.
    if (IsOpenedLine(line)) {
        mOpened = true;
        mSkipButton->mState = ImageButton::STATE_DISABLED;
        mLeftLock->mColor.mAlpha = 0;
        mRightLock->mColor.mAlpha = 0;
        mTopPanel->mX = 136;
        mTopPanel->mY = -306;
        mBottomPanel->mX = 136;
        mBottomPanel->mY = 575;
        mBack->Update();
        return;
    }
    ResetSkip();
    // A short line keeps the start kinds of the tiles it does not reach.
    int kinds[kTiles];
    for (int i = 0; i < kTiles; ++i)
        kinds[i] = mTiles[size_t(i)]->kind;
    ScanIntegers(line, kinds, kTiles);
    for (int i = 0; i < kTiles; ++i)
        SetTileKind(kinds[i], *mTiles[size_t(i)]);
}

void MGGardenGnome::StopSounds()
{
    // Each sound in kSounds is unloaded from the sound bank.
    for (const wchar_t* sound : kSounds)
        SoundBank::GetInstance()->UnloadSound(sound);
}
