/*
 * Runs the pipe puzzle on a grid of 125-pixel cells. Some cells have pipes fixed in the
 * background; the rest hold elbows that a press turns a quarter step. After each turn
 * RebuildNetwork puts every pipe, plus an inlet and an outlet stub, into mNetwork as segments.
 * IsConnected then walks from the inlet's node to see whether the chain ends at the outlet's. When
 * it does, the valve turns and the water runs, presses stop counting, and Update counts toward
 * ReportWin. The elbow pictures are loaded once per puzzle and shared by every cell's sprites.
 */
#include "game/minigames/MGPipes.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/image/Graphics.h"
#include "game/audio/SoundBank.h"
#include "game/minigames/PuzzleHelpers.h"
#include "game/sprite/ExtSprite.h"
#include "game/sprite/ExtSpriteActions.h"
#include "game/ui/Cursors.h"

#include <cstdlib>
#include <new>
#include <string>

namespace {

// The cells whose pipes are drawn on the background, each with its two
// segments.
struct FixedCell {
    int column, row;
    float segments[2][4];
};
// Segments are in panel coordinates between side midpoints. Cell (1, 0), for example, spans x 233
// to 357, and its first segment joins its left midpoint (233, 136) to its bottom one (295, 198).
constexpr FixedCell kFixedCells[] = {
    {1, 0, {{233, 136, 295, 198}, {295, 74, 357, 136}}}, {4, 1, {{608, 261, 670, 199}, {670, 323, 732, 261}}},
    {0, 2, {{108, 386, 170, 324}, {170, 448, 232, 386}}}, {3, 0, {{483, 136, 607, 136}, {545, 74, 545, 198}}},
    {2, 2, {{358, 386, 482, 386}, {420, 324, 420, 448}}},
};

bool IsFixed(int column, int row)
{
    for (const FixedCell& fixed : kFixedCells)
        if (fixed.column == column && fixed.row == row)
            return true;
    return false;
}

const std::string kFolder = "data/CE06/mg_pipes/";

ExtSprite* MakeSprite(ExtSprite* parent, Jorl::Image* image, bool owned, float x, float y)
{
    auto* sprite = new ExtSprite;
    sprite->mImage = image;
    // The sprite owns its picture only when asked to and given one. The shared elbow pictures are
    // passed as not owned.
    sprite->mOwnsImage = owned && image;
    sprite->mX = x;
    sprite->mY = y;
    if (parent)
        parent->AddChild(sprite);
    return sprite;
}

// Runs in after a wait, then rocks between its middle and its last cel for
// ever.
ExtSprite_Action* Flow(float wait)
{
    auto* loop = new ExtSprite_Action_Repeat(-1);
    loop->AddAction(new ExtSprite_Action_AnimTo(0.99f, 1.0f));
    loop->AddAction(new ExtSprite_Action_AnimTo(0.5f, 1.0f));
    auto* flow = new ExtSprite_Action_Sequence;
    flow->AddAction(new ExtSprite_Action_Wait(wait));
    flow->AddAction(new ExtSprite_Action_AnimTo(0.5f, 0.5f));
    flow->AddAction(loop);
    return flow;
}

} // namespace

MiniGameBase* MakeMGPipes(const std::wstring& name, const std::wstring& onWin)
{
    return new (std::nothrow) MGPipes(name, onWin);
}

void MGPipes::Cell::Rotate()
{
    // Each quarter step turns the pictures 90 degrees the other way, so rotation 3 draws at -270.
    rotation = (rotation + 1) % 4;
    for (ExtSprite* part : {pipe, shadow})
        if (part)
            part->mRotation = float(rotation) * -90.0f;
}

MGPipes::MGPipes(const std::wstring& name, const std::wstring& onWin) : MiniGameBase(name, onWin)
{
    mPlayRect = {117, 30, 790, 590};
    SetUpPuzzle(*this, L"MG_PIPES_HELP_TEXT");
    mBack = MakeSprite(nullptr, LoadPuzzlePicture(kFolder + "back").release(), true, float(mOriginX) + 0.5f,
                       float(mOriginY) + 0.5f);
    // Fixed cells get an empty Cell with no sprites. Every other cell starts at a random quarter
    // turn.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            InitCell(CellAt(column, row), column, row, IsFixed(column, row) ? 0 : std::rand() % 4,
                     IsFixed(column, row) ? nullptr : mBack);
    mValve = MakeSprite(mBack, LoadPuzzlePicture(kFolder + "valve").release(), true, 83, 55);
    mValve->mCells = 3;
    mValve->mAnchorX = mValve->mAnchorY = 82;
    mStartWater = MakeSprite(mBack, LoadPuzzlePicture(kFolder + "water_s").release(), true, 62, 178);
    mStartWater->mCells = 10;
    mFinishWater = MakeSprite(mBack, LoadPuzzlePicture(kFolder + "water_f").release(), true, 741, 427);
    mFinishWater->mCells = 10;
}

MGPipes::~MGPipes() { delete mBack; }

void MGPipes::InitCell(Cell& cell, int column, int row, int rotation, ExtSprite* parent)
{
    if (!parent) {
        cell = Cell();
        return;
    }
    // Each puzzle holds the elbow's pictures itself: pictures belong to the
    // application that loaded them and must not outlive it.
    if (!mImgPipe) {
        mImgPipe = LoadPuzzlePicture(kFolder + "pipe");
        mImgPipeShadow = LoadPuzzlePicture(kFolder + "pipe_shadow");
    }
    cell.rotation = rotation;
    // Cells sit 125 pixels apart. The pipe and its shadow turn about the point 62 pixels in, the
    // middle of the pipe. The shadow sits 15 pixels left of the pipe and 15 down.
    cell.sprite = MakeSprite(parent, nullptr, false, float(108 + 125 * column), float(74 + 125 * row));
    cell.shadow = MakeSprite(cell.sprite, mImgPipeShadow.get(), false, 47, 77);
    cell.pipe = MakeSprite(cell.sprite, mImgPipe.get(), false, 62, 62);
    for (ExtSprite* part : {cell.shadow, cell.pipe}) {
        part->mAnchorX = part->mAnchorY = 62;
        part->mRotation = float(rotation) * -90.0f;
    }
}

int MGPipes::CellColumnAt(float x, float y)
{
    // The board covers 625 by 500 from (108, 74). A point on its far edge, x = 733, gives column
    // (733 - 108) / 125 = 5, which passes only if it is below kColumns.
    if (x < 108 || x > 733 || y < 74 || y > 574)
        return -1;
    const int column = int((x - 108) / 125);
    return column >= 0 && column < kColumns ? column : -1;
}

int MGPipes::CellRowAt(float x, float y)
{
    if (x < 108 || x > 733 || y < 74 || y > 574)
        return -1;
    const int row = int((y - 74) / 125);
    return row >= 0 && row < kRows ? row : -1;
}

void MGPipes::RebuildNetwork()
{
    mNetwork.Clear();
    mStartNode = mEndNode = -1;
    // The inlet meets the left midpoint of row 1 (74 + 125 + 62 = 261), and the outlet the right
    // midpoint of column 4, row 3, at (732, 511). The nodes nearest their outer ends are where the
    // walk starts and where it must end.
    mNetwork.AddSegment(77, 261, 108, 261);
    mStartNode = mNetwork.FindNearest(77, 261);
    mNetwork.AddSegment(732, 511, 762, 511);
    mEndNode = mNetwork.FindNearest(762, 511);
    for (const FixedCell& fixed : kFixedCells)
        for (const auto& s : fixed.segments)
            mNetwork.AddSegment(s[0], s[1], s[2], s[3]);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const Cell& cell = CellAt(column, row);
            if (!cell.IsElbow())
                continue;
            const float x0 = float(108 + 125 * column), y0 = float(74 + 125 * row);
            const float left[2] = {x0, y0 + 62}, top[2] = {x0 + 62, y0}, right[2] = {x0 + 124, y0 + 62},
                        bottom[2] = {x0 + 62, y0 + 124};
            // Rotation picks the two midpoints an elbow joins: 0 is left and bottom, 1 left and
            // top, 2 top and right, 3 bottom and right. For cell (0, 1) at rotation 0 that is
            // (108, 261) to (170, 323), which meets the inlet.
            const float* ends[4][2] = {{left, bottom}, {left, top}, {top, right}, {bottom, right}};
            const float* const* joined = ends[cell.rotation];
            mNetwork.AddSegment(joined[0][0], joined[0][1], joined[1][0], joined[1][1]);
        }
}

bool MGPipes::IsConnected(int start, int end) const
{
    const auto& links = mNetwork.mLinks;
    if (start < 0 || end < 0 || size_t(start) >= links.size() || size_t(end) >= links.size())
        return false;
    int previous = -1;
    int at = start;
    // Every point joins at most two segments, so the walk follows one
    // chain; the bound only guards against a network that breaks that.
    for (size_t steps = 0; steps <= links.size(); ++steps) {
        const std::vector<int>& next = links[size_t(at)];
        // Reaching a dead end other than the start stops the walk, and it succeeds only if that
        // end is the outlet's node.
        if (at != start && next.size() == 1)
            return at == end;
        int onward = -1;
        // The walk goes on to any neighbour except the one just left. At the start there is none,
        // so the first neighbour is taken.
        for (int candidate : next)
            if (candidate != previous) {
                onward = candidate;
                break;
            }
        if (onward < 0)
            return false;
        previous = at;
        at = onward;
    }
    return false;
}

void MGPipes::Update()
{
    MiniGameBase::Update();
    mBack->Update();
    mBack->mColor.mAlpha = int(mAlpha * 255);
    if (mCompletionTime > 0) {
        // 0.01 plus 0.002 per update passes 1 after about 500 updates, which gives the water time
        // to run. The win is reported only while the puzzle is open.
        mCompletionTime += 0.002f;
        if (mCompletionTime > 1 && mState == kOpen)
            ReportWin();
    }
}

void MGPipes::MouseMove(int x, int y)
{
    MiniGameBase::MouseMove(x, y);
    mCloseHover = OverCloseButton(*this, x, y);
    const float px = float(x - mOriginX), py = float(y - mOriginY);
    const int column = CellColumnAt(px, py), row = CellRowAt(px, py);
    if (column >= 0 && row >= 0 && CellAt(column, row).IsElbow())
        SetCursorType(CURSOR_HAND);
}

void MGPipes::MouseDown(int x, int y, bool right)
{
    MiniGameBase::MouseDown(x, y, right);
    if (mCompletionTime >= 0)
        return;
    const float px = float(x - mOriginX), py = float(y - mOriginY);
    const int column = CellColumnAt(px, py), row = CellRowAt(px, py);
    if (column >= 0 && row >= 0 && CellAt(column, row).IsElbow()) {
        SoundBank::GetInstance()->PlaySound(L"MGPipes_Rot");
        CellAt(column, row).Rotate();
        RebuildNetwork();
    }
    // The connection is tested on every press, even one that turned nothing. The valve and the
    // water start only once, when the timer is first set.
    if (IsConnected(mStartNode, mEndNode) && mCompletionTime < 0) {
        mValve->SetAction(new ExtSprite_Action_AnimTo(1.0f, 1.0f));
        SoundBank::GetInstance()->PlaySound(L"MGPipes_Valve");
        // The inlet water waits 1.2 and the outlet's 3.5, so the water seems to pass through the
        // pipes.
        mStartWater->SetAction(Flow(1.2f));
        SoundBank::GetInstance()->PlaySound(L"MGPipes_Water");
        mFinishWater->SetAction(Flow(3.5f));
        mCompletionTime = 0.01f;
    }
}

void MGPipes::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    DrawFrame(g);
    g->SetColor(Jorl::Color(255, 255, 255, int(mAlpha * 255)));
    g->SetTintImages(true);
    g->SetClipRect(mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
    mBack->Draw(g);
    // The clip goes back to the full 1024 by 768 area so that the border, drawn outside the play
    // rectangle, is not cut off.
    g->SetClipRect(0, 0, 1024, 768);
    DrawBorder(g, mPlayRect.x, mPlayRect.y, mPlayRect.width, mPlayRect.height);
}
