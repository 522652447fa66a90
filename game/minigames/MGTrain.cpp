/*
 * Builds a track-laying puzzle whose logic lives in a board array and a point network, and whose
 * pictures are sprites under one background sprite. The constructor loads the pictures, parses the
 * starting board and makes every other sprite through MakeSprite, then builds the route once. Each
 * Update runs the base panel's fade, a delay before reporting a win, and UpdateTrain. UpdateTrain
 * counts down each car and then steps it along the network, turning at each arrival, winning at
 * the finish and calling Crash at any other end. Mouse handling takes tiles from a three-slot
 * queue, drops them on empty cells or blows tiles up with the bomb. After every board change
 * BuildRoute(false) rebuilds the network, so cars already moving keep their places.
 */
#include "game/minigames/MGTrain.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/Font.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/Geometry.h"
#include "game/app/Fonts.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// The initial board by row, top to bottom: S start, F finish, R rock, a
// digit a track tile, a dot an empty cell.
constexpr const char* kInitialRows[MGTrain::kSize] = {
    "S......4", "...5..4.", ".2...R.R", ".....3..", "R.00...R", "......6F", "5..2....", "........",
};
// The cells the game-over clearing spares (column, row).
constexpr int kSpared[][2] = {{0, 4}, {0, 6}, {1, 2}, {2, 4}, {3, 1}, {3, 2}, {3, 4},
                              {5, 3}, {5, 6}, {6, 1}, {6, 5}, {7, 0}, {7, 2}, {7, 4}};
// Countdowns by car index, in the units UpdateTrain subtracts 0.01 from each update. The wagons
// wait 1.8 and 3.6 longer, that is 180 and 360 updates, so at 0.3 pixels a step they set off about
// 54 and 108 pixels behind the locomotive on the same track.
constexpr float kCountdowns[3] = {15.0f, 16.8f, 18.6f};
// The bomb's resting place relative to the board origin, where PutBombBack returns it; the click
// and hover tests use a 50-pixel circle around (141, 490).
constexpr float kBombX = 136, kBombY = 490;
constexpr float kQueueX = 142;
// Centres of the three queue slots, 60 pixels apart; MouseDown maps a click in the queue strip to
// a slot by (py - 255) / 62.
constexpr float kQueueY[3] = {286, 346, 406};

const std::string kFolder = "data/L34/mg_train/";

// Every sound goes through the singleton bank by name; only the train's running sound is looped,
// and it is stopped by that same name.
void Play(const wchar_t* sound, bool loop = false) { SoundBank::GetInstance()->PlaySound(sound, 1.0f, 0.0f, loop); }

// Linear search of kSpared; GameOver asks it about each of the 64 cells.
bool Spared(int column, int row)
{
    for (const auto& cell : kSpared)
        if (cell[0] == column && cell[1] == row)
            return true;
    return false;
}

// Contents 0 to 6 are the seven track kinds, matching mImgTiles and the track cases of
// AddCellGeometry; kEmpty, kStart, kFinish and kRock all fall outside.
bool IsTrack(int content) { return content >= 0 && content <= 6; }

// The returned action, which the caller passes to SetAction, grows the tile to 1.8 times its size
// while fading it and turning it black, each over 0.25.
ExtSprite_Action* Explosion()
{
    auto* blast = new ExtSprite_Action_Spawn;
    blast->AddAction(new ExtSprite_Action_ScaleTo(1.8f, 1.8f, 0.25f));
    blast->AddAction(new ExtSprite_Action_FadeTo(0, 0.25f));
    blast->AddAction(new ExtSprite_Action_ColorTo(0, 0, 0, 0.25f));
    return blast;
}

} // namespace

// Nothrow new gives a null pointer instead of throwing when allocation fails, so callers must
// check the result.
MiniGameBase* MakeMGTrain(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGTrain(name, onWin);
}

// Each sprite made here becomes a child of mBackground, so its x and y are relative to the board
// origin. It owns its picture only when asked to and the picture is not null, which lets the tile,
// rock and life pictures held in unique_ptrs be shared by many sprites.
ExtSprite* MGTrain::MakeSprite(Jorl::Image* image, bool owned, float x, float y, float anchorX, float anchorY)
{
    auto* sprite = new ExtSprite;
    sprite->mImage = image;
    sprite->mOwnsImage = owned && image;
    sprite->mX = x;
    sprite->mY = y;
    sprite->mAnchorX = anchorX;
    sprite->mAnchorY = anchorY;
    mBackground->AddChild(sprite);
    return sprite;
}

// Order matters: mBackground must exist before the first MakeSprite call, and the board must be
// parsed before the route is built at the end.
MGTrain::MGTrain(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {117, 30, 790, 590};
    SetUpPuzzle(*this, L"MG_TRAIN_HELP_TEXT");
    mImgLife = LoadPuzzlePicture(kFolder + "train");
    for (int t = 0; t < 7; ++t)
        mImgTiles[t] = LoadPuzzlePicture(kFolder + std::to_string(t + 1));
    mImgRock = LoadPuzzlePicture(kFolder + "rock");

    mBackground = new ExtSprite;
    mBackground->mImage = LoadPuzzlePicture(kFolder + "back").release();
    mBackground->mOwnsImage = mBackground->mImage != nullptr;
    // The background sits at the origin (117, 30), which makes children's coordinates
    // board-relative; Draw relies on this when it adds mPlayRect's corner, the same point, to the
    // locomotive's position.
    mBackground->mX = float(mOriginX);
    mBackground->mY = float(mOriginY);

    mBomb = MakeSprite(LoadPuzzlePicture(kFolder + "bomb").release(), true, kBombX, kBombY, 25, 25);
    const float lifeAt[3][2] = {{138, 122}, {138, 161}, {139, 200}};
    for (int i = 0; i < 3; ++i)
        mLifeIcons[i] = MakeSprite(mImgLife.get(), false, lifeAt[i][0], lifeAt[i][1], 31, 20);
    for (int i = 0; i < 3; ++i) {
        // rand() % 7 picks one of the seven track kinds, 0 to 6.
        mNextTiles[i] = std::rand() % 7;
        mPreviewSprites[i] = MakeSprite(mImgTiles[mNextTiles[i]].get(), false, kQueueX, kQueueY[i], 31, 31);
    }
    for (int column = 0; column < kSize; ++column)
        for (int row = 0; row < kSize; ++row) {
            // kInitialRows is read by row then column, while mBoard is stored by column then row,
            // so the indices swap here.
            const char c = kInitialRows[row][column];
            int& cell = mBoard[column][row];
            // For example '4' becomes track kind 4 and '.' becomes kEmpty; the 'S' at column 0,
            // row 0 and the 'F' at column 7, row 5 agree with mStartCol, mStartRow, mFinishCol and
            // mFinishRow.
            cell = c == 'S' ? kStart : c == 'F' ? kFinish : c == 'R' ? kRock : c == '.' ? kEmpty : c - '0';
            // Only track and rock cells get a cell sprite. Empty cells have none, and the start
            // and finish get their own sprites below, so their mCellSprites entries stay null.
            if (IsTrack(cell) || cell == kRock)
                mCellSprites[column][row] =
                    MakeSprite(cell == kRock ? mImgRock.get() : mImgTiles[cell].get(), false, CellX(column), CellY(row),
                               31, 31);
        }
    mStartSprite =
        MakeSprite(LoadPuzzlePicture(kFolder + "start").release(), true, CellX(mStartCol), CellY(mStartRow), 31, 31);
    mFinishSprite =
        MakeSprite(LoadPuzzlePicture(kFolder + "finish").release(), true, CellX(mFinishCol), CellY(mFinishRow), 31, 31);
    const struct {
        int car;
        const char* picture;
        float anchorX, anchorY;
    } cars[3] = {{0, "locomotive", 24, 16}, {2, "lorry_empty", 31, 17}, {1, "lorry", 31, 17}};
    for (const auto& made : cars) {
        Car& car = mCars[made.car];
        car.countdown = kCountdowns[made.car];
        // All three cars begin stacked on the start cell's centre; only their countdowns spread
        // them out.
        car.x = CellX(mStartCol);
        car.y = CellY(mStartRow);
        car.sprite = MakeSprite(LoadPuzzlePicture(kFolder + made.picture).release(), true, car.x, car.y, made.anchorX,
                                made.anchorY);
    }
    mMask = MakeSprite(LoadPuzzlePicture(kFolder + "mask").release(), true, 104, 435, 0, 0);
    // With true, each car snaps to the route point nearest the start centre and heads for that
    // point's first link.
    BuildRoute(true);
}

// The unique_ptr pictures are released after this body runs, so the sprites that borrow them are
// gone with mBackground first.
MGTrain::~MGTrain() { delete mBackground; }

bool MGTrain::CellAt(int x, int y, int& column, int& row)
{
    // Cells are drawn 60 pixels apart from (274, 47); a point up to a cell
    // left of or above the grid still truncates to column or row 0.
    column = (x - 274) / 60;
    row = (y - 47) / 60;
    // Example: x = 754 gives (754 - 274) / 60 = 8 and is rejected; x = 399 gives column 2.
    return column >= 0 && column < kSize && row >= 0 && row < kSize;
}

// Adds a cell's segments to mRoute as offsets from its centre. The ±30 ends lie on the midpoints
// of the cell's edges, so the matching end of a neighbouring tile falls on the same coordinates.
void MGTrain::AddCellGeometry(int content, float x, float y)
{
    auto segment = [&](float x1, float y1, float x2, float y2) { mRoute.AddSegment(x + x1, y + y1, x + x2, y + y2); };
    switch (content) {
    case 0:
        segment(-30, 0, 30, 0);
        break;
    case 1:
        segment(0, -30, 0, 30);
        break;
    case 2:
        segment(-30, 0, 30, 0);
        segment(0, -30, 0, 30);
        break;
    case 3: // bottom to right
        // Each curve is three straight segments through (±5, ±15) and (±15, ±5), a rough quarter
        // turn between two edge midpoints.
        segment(0, 30, 5, 15);
        segment(5, 15, 15, 5);
        segment(15, 5, 30, 0);
        break;
    case 4: // bottom to left
        segment(0, 30, -5, 15);
        segment(-5, 15, -15, 5);
        segment(-15, 5, -30, 0);
        break;
    case 5: // top to left
        segment(0, -30, -5, -15);
        segment(-5, -15, -15, -5);
        segment(-15, -5, -30, 0);
        break;
    case 6: // top to right
        segment(0, -30, 5, -15);
        segment(5, -15, 15, -5);
        segment(15, -5, 30, 0);
        break;
    // The start runs from its centre to its right edge and the finish from its left edge to its
    // centre, so track ends at each centre; UpdateTrain treats the end at the finish as the win.
    case kStart:
        segment(0, 0, 30, 0);
        break;
    case kFinish:
        segment(-30, 0, 0, 0);
        break;
    // Empty and rock cells add nothing, so no route passes through them.
    default:
        break;
    }
}

// Point indices change with every rebuild, so cars are kept on the network by coordinates. With
// false, the coordinates of each car's current from and to points are saved first and matched back
// to the nearest new points; with true, each car takes the point nearest its own position.
void MGTrain::BuildRoute(bool fromCarPositions)
{
    PointNetwork::Point remembered[3][2] = {};
    bool known[3][2] = {};
    if (!fromCarPositions)
        for (int i = 0; i < 3; ++i) {
            const int ends[2] = {mCars[i].fromPoint, mCars[i].toPoint};
            for (int e = 0; e < 2; ++e)
                if (ends[e] >= 0 && size_t(ends[e]) < mRoute.mPoints.size()) {
                    remembered[i][e] = mRoute.mPoints[size_t(ends[e])];
                    known[i][e] = true;
                }
        }
    // The whole network is rebuilt from all 64 cells, so a placed or exploded tile takes effect
    // here.
    mRoute.Clear();
    for (int column = 0; column < kSize; ++column)
        for (int row = 0; row < kSize; ++row)
            AddCellGeometry(mBoard[column][row], CellX(column), CellY(row));
    for (int i = 0; i < 3; ++i) {
        Car& car = mCars[i];
        if (fromCarPositions) {
            car.fromPoint = mRoute.FindNearest(car.x, car.y);
            // The first link sets the direction. If FindNearest gives a negative index or the
            // point has no links, the car gets no target and UpdateTrain leaves it where it is.
            car.toPoint = car.fromPoint >= 0 && !mRoute.mLinks[size_t(car.fromPoint)].empty()
                              ? mRoute.mLinks[size_t(car.fromPoint)][0]
                              : -1;
        } else {
            car.fromPoint = known[i][0] ? mRoute.FindNearest(remembered[i][0].x, remembered[i][0].y) : -1;
            car.toPoint = known[i][1] ? mRoute.FindNearest(remembered[i][1].x, remembered[i][1].y) : -1;
        }
    }
}

void MGTrain::Update()
{
    MiniGameBase::Update();
    // mWinTimer stays negative until the finish sets it to 0.01. It then grows 0.0075 per update
    // and passes 1.0 after 133 updates, so ReportWin comes that long after the finish.
    if (mWinTimer >= 0) {
        mWinTimer += 0.0075f;
        if (mWinTimer > 1.0f) {
            // Set back to -1 so that the win is reported only once.
            mWinTimer = -1.0f;
            ReportWin();
        }
    }
    mBackground->Update();
    mBackground->mColor.mAlpha = int(mAlpha * 255);
    UpdateTrain();
}

void MGTrain::UpdateTrain()
{
    // After a win nothing moves; a crash instead resets every car so that counting starts over.
    if (mFinished)
        return;
    for (int i = 0; i < 3; ++i) {
        Car& car = mCars[i];
        if (car.countdown > 0) {
            // Only the locomotive's countdown makes sounds: a tick whenever its whole part drops,
            // first on the very first update (15.0 to 14.99) and then every 100 updates, and the
            // start sound once it reaches zero. A car that is still counting does not move.
            const int before = int(car.countdown);
            car.countdown -= 0.01f;
            if (i == 0) {
                if (int(car.countdown) != before)
                    Play(L"MGTrain_Tick");
                if (car.countdown <= 0)
                    Play(L"MGTrain_TrainStart");
            }
            continue;
        }
        // Restarted whenever it is not playing, which also covers GetSpecData stopping it.
        if (i == 0 && !SoundBank::GetInstance()->IsSoundPlaying(L"MGTrain_TrainMove"))
            Play(L"MGTrain_TrainMove", true);
        // A car with no valid target waits here, its sprite unchanged.
        if (car.toPoint < 0 || size_t(car.toPoint) >= mRoute.mPoints.size())
            continue;
        const PointNetwork::Point& to = mRoute.mPoints[size_t(car.toPoint)];
        const float dx = to.x - car.x;
        const float dy = to.y - car.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Arrival means within one pixel; steps are 0.3, so the car lands inside that radius
        // rather than exactly on the point.
        if (distance < 1.0f) {
            const int came = car.fromPoint;
            const int arrived = car.toPoint;
            car.fromPoint = arrived;
            const std::vector<int>& links = mRoute.mLinks[size_t(arrived)];
            if (links.size() == 1) {
                // A track end: the finish or an open end.
                if (arrived == mRoute.FindNearest(CellX(mFinishCol), CellY(mFinishRow))) {
                    Play(L"MGTrain_TrainFinish");
                    SoundBank::GetInstance()->StopSound(L"MGTrain_TrainMove");
                    mWinTimer = 0.01f;
                    mFinished = true;
                } else {
                    Play(L"MGTrain_Crash");
                    SoundBank::GetInstance()->StopSound(L"MGTrain_TrainMove");
                    Crash();
                }
                // Returning skips the remaining cars for this update; after a crash all of them
                // have been reset anyway.
                return;
            }
            // On a plain run of track the car leaves by the link it did not come from, e.g. links
            // {4, 9} reached from 4 lead on to 9; a point with any other number of links keeps its
            // target.
            if (links.size() == 2)
                car.toPoint = links[0] == came ? links[1] : links[0];
        }
        // The check avoids a division by zero when the car sits exactly on its target.
        if (distance > 0) {
            car.x += dx / distance * 0.3f;
            car.y += dy / distance * 0.3f;
        }
        car.sprite->mX = car.x;
        car.sprite->mY = car.y;
        // Heading in degrees, the negated atan2 angle, taken from the offset measured before this
        // step.
        car.sprite->mRotation = -(std::atan2(dy, dx) * 180.0f / 3.1415f);
    }
}

void MGTrain::Crash()
{
    // Logic and pictures part here: each car's position, countdown and points reset at once, while
    // its sprite plays the crash in place and its action sequence moves it back.
    const float startX = CellX(mStartCol), startY = CellY(mStartRow);
    for (int i = 0; i < 3; ++i) {
        Car& car = mCars[i];
        car.countdown = kCountdowns[i];
        car.x = startX;
        car.y = startY;
        car.fromPoint = car.toPoint = -1;
        // The cars stay tilted at the crash site for 3.5 s, then come back
        // to the start.
        auto* tilt = new ExtSprite_Action_Spawn;
        tilt->AddAction(new ExtSprite_Action_ColorTo(0.75f, 0.75f, 0.75f, 0.25f));
        tilt->AddAction(
            new ExtSprite_Action_RotateTo(car.sprite->mRotation + float(std::rand() % 41) - 20.0f, 0.25f));
        auto* sequence = new ExtSprite_Action_Sequence;
        sequence->AddAction(tilt);
        sequence->AddAction(new ExtSprite_Action_Wait(3.0f));
        sequence->AddAction(new ExtSprite_Action_FadeTo(0, 0.5f));
        sequence->AddAction(new ExtSprite_Action_ColorTo(1, 1, 1, 0));
        sequence->AddAction(new ExtSprite_Action_MoveTo(startX, startY, 0));
        sequence->AddAction(new ExtSprite_Action_RotateTo(0, 0));
        sequence->AddAction(new ExtSprite_Action_FadeTo(1, 0));
        car.sprite->SetAction(sequence);
    }
    // All cars now sit on the start centre, so they snap again to the point nearest it.
    BuildRoute(true);
    // mLives - 1 is the last icon still shown; e.g. with 3 lives, icon 2 blows up and 2 lives
    // remain.
    if (mLives > 0) {
        auto* lost = new ExtSprite_Action_Spawn;
        lost->AddAction(new ExtSprite_Action_ScaleTo(5.0f, 5.0f, 0.5f));
        lost->AddAction(new ExtSprite_Action_ColorTo(1, 0, 0, 0.2f));
        lost->AddAction(new ExtSprite_Action_FadeTo(0, 0.5f));
        auto* sequence = new ExtSprite_Action_Sequence;
        sequence->AddAction(lost);
        mLifeIcons[mLives - 1]->SetAction(sequence);
        // Reaching zero calls GameOver, which sets the lives back to 3 straight away.
        if (--mLives == 0)
            GameOver();
    }
}

void MGTrain::Explode(int column, int row)
{
    // Both callers first check that the cell has a sprite, which is used here; clearing it
    // afterwards makes those checks fail for the now empty cell. BuildRoute(false) keeps moving
    // cars on their points.
    mBoard[column][row] = kEmpty;
    // The faded sprite stays among the board's children.
    mCellSprites[column][row]->SetAction(Explosion());
    mCellSprites[column][row] = nullptr;
    BuildRoute(false);
}

void MGTrain::GameOver()
{
    mLives = 3;
    for (ExtSprite* icon : mLifeIcons) {
        // ClearAction stops the life-lost animations before the icons get full colour and size
        // back.
        icon->ClearAction();
        icon->mColor = Jorl::Color(255, 255, 255, 255);
        icon->mScaleX = icon->mScaleY = 1;
    }
    // Each track cell with a sprite is exploded unless kSpared lists it; rocks, start and finish
    // are never touched because IsTrack excludes them.
    for (int column = 0; column < kSize; ++column)
        for (int row = 0; row < kSize; ++row)
            if (!Spared(column, row) && IsTrack(mBoard[column][row]) && mCellSprites[column][row])
                Explode(column, row);
}

void MGTrain::PutBombBack()
{
    // Disarms the bomb and sends it home at scale 0, so the sequence pops it up to 1.2 and settles
    // it at 1.0 over 0.3.
    mBombArmed = false;
    mBomb->mX = kBombX;
    mBomb->mY = kBombY;
    mBomb->mScaleX = mBomb->mScaleY = 0;
    auto* pop = new ExtSprite_Action_Sequence;
    pop->AddAction(new ExtSprite_Action_ScaleTo(1.2f, 1.2f, 0.2f));
    pop->AddAction(new ExtSprite_Action_ScaleTo(1.0f, 1.0f, 0.1f));
    mBomb->SetAction(pop);
}

void MGTrain::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    mCloseHover = OverCloseButton(*this, x, y);
    // Pointer coordinates become board-relative through the origin the background sprite sits at.
    const int px = x - mOriginX;
    const int py = y - mOriginY;
    // Hand cursor over the bomb's 50-pixel circle while it is idle, and over the queue strip while
    // nothing is held; an armed bomb and a held tile follow the pointer.
    if (!mBombArmed && std::hypot(float(px) - 141, float(py) - 490) <= 50)
        SetCursorType(CURSOR_HAND);
    if (mBombArmed) {
        mBomb->mX = float(px);
        mBomb->mY = float(py);
    }
    if (mHeldTile < 0 && px >= 112 && px <= 172 && py >= 256 && py <= 440)
        SetCursorType(CURSOR_HAND);
    if (mHeldTile >= 0 && mHeldSprite) {
        mHeldSprite->mX = float(px);
        mHeldSprite->mY = float(py);
    }
}

void MGTrain::MouseDown(int x, int y, bool right)
{
    // Checks run in order: a right click puts an armed bomb back; a left click on the bomb arms
    // it, and a second one plays the bomb sound and puts it back without touching the board; then
    // the queue; then the board.
    MiniGameBase::MouseDown(x, y, right);
    const int px = x - mOriginX;
    const int py = y - mOriginY;
    const bool onBomb = std::hypot(float(px) - 141, float(py) - 490) <= 50;
    if (right && mBombArmed) {
        PutBombBack();
        return;
    }
    if (!right && onBomb) {
        if (!mBombArmed) {
            mBombArmed = true;
        } else {
            Play(L"MGTrain_Bomb");
            PutBombBack();
        }
        return;
    }
    if (mHeldTile < 0 && !mBombArmed && px >= 112 && px <= 172 && py >= 256 && py <= 440) {
        Play(L"MGTrain_NewTile");
        // Slot from y: 256 to 316 give 0, 317 to 378 give 1 (62 / 62), and 379 to 440 give 2 (124
        // / 62 up to 185 / 62).
        const int k = (py - 255) / 62;
        mHeldTile = mNextTiles[k];
        mHeldSprite = mPreviewSprites[k];
        // The taken preview sprite itself becomes the held tile, shown at 0.75 until it is placed.
        mHeldSprite->mScaleX = mHeldSprite->mScaleY = 0.75f;
        mHeldSprite->ClearAction();
        // The queue closes up and a new tile slides in at its end.
        if (k == 0) {
            mNextTiles[0] = mNextTiles[1];
            mPreviewSprites[0] = mPreviewSprites[1];
            mPreviewSprites[0]->SetAction(new ExtSprite_Action_MoveTo(kQueueX, kQueueY[0], 0.25f));
        }
        if (k <= 1) {
            mNextTiles[1] = mNextTiles[2];
            mPreviewSprites[1] = mPreviewSprites[2];
            mPreviewSprites[1]->SetAction(new ExtSprite_Action_MoveTo(kQueueX, kQueueY[1], 0.25f));
        }
        // Slot 2 always gets a fresh random tile and a new sprite, which starts at y 466 below the
        // queue and slides up.
        mNextTiles[2] = std::rand() % 7;
        mPreviewSprites[2] = MakeSprite(mImgTiles[mNextTiles[2]].get(), false, kQueueX, 466, 31, 31);
        mPreviewSprites[2]->SetAction(new ExtSprite_Action_MoveTo(kQueueX, kQueueY[2], 0.25f));
        return;
    }
    int column = 0;
    int row = 0;
    if (!CellAt(px, py, column, row))
        return;
    // A held tile goes only onto an empty cell and stays in hand on any other. Its sprite moves to
    // the cell centre and becomes that cell's sprite.
    if (mHeldTile >= 0 && mBoard[column][row] == kEmpty && mHeldSprite) {
        mHeldSprite->mX = CellX(column);
        mHeldSprite->mY = CellY(row);
        mHeldSprite->mScaleX = mHeldSprite->mScaleY = 1;
        mCellSprites[column][row] = mHeldSprite;
        mBoard[column][row] = mHeldTile;
        mHeldTile = -1;
        mHeldSprite = nullptr;
        Play(L"MGTrain_Attach");
        // With false, cars that are already running keep their heading across the rebuild.
        BuildRoute(false);
    }
    // The bomb works only with nothing held and only on a track cell that has a sprite; rocks,
    // start and finish are refused.
    if (mHeldTile < 0 && mBombArmed && IsTrack(mBoard[column][row]) && mCellSprites[column][row]) {
        Play(L"MGTrain_Bomb");
        Explode(column, row);
        PutBombBack();
    }
}

void MGTrain::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255)));
    g->SetTintImages(true);
    mBackground->Draw(g);
    // Over the board: the cars under the mask, the start and finish over
    // them, and what the pointer holds on top.
    for (ExtSprite* top : {mMask, mCars[2].sprite, mCars[1].sprite, mCars[0].sprite, mStartSprite, mFinishSprite,
                           mHeldSprite, mBomb})
        if (top)
            top->Draw(g);
    const Car& locomotive = mCars[0];
    // While the locomotive waits, its remaining whole count is drawn centred on it; its position
    // is board-relative, so mPlayRect's corner, equal to the origin, is added.
    if (locomotive.countdown > 0 && gMediumFont) {
        const std::wstring text = std::to_wstring(int(locomotive.countdown));
        const int x = mPlayRect.x + int(locomotive.x) - gMediumFont->StringWidth(text) / 2;
        const int y = mPlayRect.y + int(locomotive.y) + gMediumFont->GetHeight() / 3;
        gMediumFont->DrawString(g, x, y, text, Jorl::Color(255, 255, 255, int(mAlpha * 255)),
                                Jorl::Rect(0, 0, 1024, 768));
    }
    g->SetTintImages(false);
    g->SetColor(Jorl::Color(255, 255, 255, 255));
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}

std::wstring MGTrain::GetSpecData()
{
    // The next update starts it again while the train runs.
    SoundBank::GetInstance()->StopSound(L"MGTrain_TrainMove");
    // Lives are saved as a single digit from "1" to "3"; any other count gives an empty string.
    return mLives >= 1 && mLives <= 3 ? std::to_wstring(mLives) : std::wstring();
}

void MGTrain::SetSpecData(const std::wstring& data)
{
    // Anything other than those three strings leaves mLives as it is; e.g. "1" sets one life and
    // hides icons 1 and 2.
    if (data == L"1" || data == L"2" || data == L"3")
        mLives = data[0] - L'0';
    // The icons of the lives already lost, the last first.
    for (int i = mLives; i < 3; ++i)
        mLifeIcons[i]->mColor.mAlpha = 0;
}

void MGTrain::StopSounds()
{
    // The tick too, which is played as often as the others.
    for (const wchar_t* sound : {L"MGTrain_Attach", L"MGTrain_TrainStart", L"MGTrain_TrainMove", L"MGTrain_Bomb",
                                 L"MGTrain_Crash", L"MGTrain_TrainFinish", L"MGTrain_NewTile", L"MGTrain_Tick"})
        SoundBank::GetInstance()->UnloadSound(sound);
}
