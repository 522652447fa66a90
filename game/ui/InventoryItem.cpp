/*
 * Loads, animates and draws one inventory item. Parse reads its attributes from the item file.
 * LoadImages reads the icon, the full picture and, for two named items, a flame strip, and
 * FreeImages drops them again. StartFlight adds a piece and a flight, which Update moves each 10
 * ms step along a curve from its start to the slot position the inventory assigns, removing it on
 * arrival. Update also fades the hover highlight and advances the clock the flames use.
 */
#include "game/ui/InventoryItem.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/audio/SoundBank.h"
#include "game/ui/Cursors.h"
#include "game/ui/Tutorial.h"

#include <algorithm>

// Set when the hammer's first flight lands, so the tip is asked for only once while the flag stays
// set.
bool InventoryItem::sHammerTipAsked = false;

namespace {

std::unique_ptr<Jorl::DDImage> LoadPicture(const std::wstring& path)
{
    // Without an application no picture is read, and the item simply has none.
    if (!Jorl::gApp)
        return nullptr;
    return std::unique_ptr<Jorl::DDImage>(Jorl::gApp->GetImage(Jorl::WStringToString(path), true));
}

// A flame of four cels side by side, looping at 120 ms a cel.
std::unique_ptr<Jorl::DDImage> LoadFlame(const char* path)
{
    auto flame = LoadPicture(Jorl::StringToWString(path));
    if (flame) {
        flame->mCelColumns = 4;
        flame->mCelRows = 1;
        flame->mAnimation = std::make_unique<Jorl::CelAnimation>();
        flame->mAnimation->mKind = Jorl::CelAnimation::KIND_LOOP;
        flame->mAnimation->mFrameDelay = 120;
        flame->mAnimation->Build(4, 0, 0);
    }
    return flame;
}

} // namespace

InventoryItem::InventoryItem() = default;
InventoryItem::~InventoryItem() = default;

void InventoryItem::Parse(const Jorl::XMLToken& start, Jorl::XMLParser& parser)
{
    if (Jorl::HasAttribute(&start, L"name"))
        mName = Jorl::AttributeText(start, L"name");
    if (Jorl::HasAttribute(&start, L"full"))
        mFullPath = Jorl::AttributeText(start, L"full");
    if (Jorl::HasAttribute(&start, L"icon"))
        mIconPath = Jorl::AttributeText(start, L"icon");
    if (Jorl::HasAttribute(&start, L"text")) {
        mTextKey = Jorl::AttributeText(start, L"text");
        // The caption is looked up only when a text table exists; otherwise it keeps its previous
        // value.
        if (gTextTable)
            mCaption = GetText(mTextKey);
    }
    Jorl::XMLToken token;
    // Everything up to the element's end tag is skipped, so nested elements are ignored and the
    // parser resumes after this item.
    while (parser.NextToken(&token))
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == start.mValue)
            break;
}

void InventoryItem::LoadImages()
{
    // The flag is set even when a picture cannot be read, so callers that check it do not try
    // again.
    mImagesLoaded = true;
    mIcon = LoadPicture(mIconPath);
    mFull = LoadPicture(mFullPath);
    if (mName == L"L05_S01_Lighter")
        mLighterFlame = LoadFlame("data/fx/lighter_fire");
    if (mName == L"CE_Blowtorch")
        mTorchFlame = LoadFlame("data/fx/blowtorch_fire");
}

void InventoryItem::FreeImages()
{
    mIcon.reset();
    mFull.reset();
    mLighterFlame.reset();
    mTorchFlame.reset();
    mImagesLoaded = false;
}

void InventoryItem::StartFlight(int x, int y, bool immediate, bool silent)
{
    if (!silent)
        SoundBank::GetInstance()->PlaySound(L"invitem_fly", 1.0f, 0.0f, false);
    // The count rises when the flight starts, so it includes pieces still in the air.
    ++mCount;
    Flight flight;
    flight.mStartX = x;
    flight.mStartY = y;
    flight.mX = float(x);
    flight.mY = float(y);
    // An immediate piece has waited already.
    flight.mTime = immediate ? flight.mStartWait : 0.0f;
    mFlights.push_back(flight);
}

void InventoryItem::Update()
{
    // At one step per 10 ms, the highlight takes 50 steps to fade in and 20 to fade out.
    if (mHovered)
        mHoverFade = std::min(mHoverFade + 0.02f, 1.0f);
    else
        mHoverFade = std::max(mHoverFade - 0.05f, 0.0f);

    for (size_t i = 0; i < mFlights.size();) {
        Flight& flight = mFlights[i];
        flight.mTime += 0.01f;
        // A flight ends once both its wait and its duration have passed.
        if (flight.mTime > flight.mDuration + flight.mStartWait) {
            mFlights.erase(mFlights.begin() + std::ptrdiff_t(i));
            if (mName == L"L01_ST_Hammer" && !sHammerTipAsked) {
                sHammerTipAsked = true;
                Tutorial::GetInstance()->ShowTip(L"INV_ITEM");
            }
            continue;
        }
        // During the wait t clamps to 0, so the piece stays at its start.
        const float t = std::clamp((flight.mTime - flight.mStartWait) / flight.mDuration, 0.0f, 1.0f);
        const float u = 1.0f - t;
        // The target follows the panel, in whole pixels.
        const float X = float(int(mSlotX));
        const float Y = float(int(mSlotY));
        // This is a cubic Bézier from the start, through control points (100, -100) and (slot x,
        // slot y - 600), to the slot. At t = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8.
        flight.mX = u * u * u * float(flight.mStartX) + 3 * t * u * u * 100.0f + 3 * t * t * u * X + t * t * t * X;
        flight.mY = u * u * u * float(flight.mStartY) - 3 * t * u * u * 100.0f + 3 * t * t * u * (Y - 600.0f) +
                    t * t * t * Y;
        ++i;
    }
    // The flame animations read this clock in milliseconds.
    mClock += 0.01f;
}

void InventoryItem::DrawIcon(Jorl::Graphics* g)
{
    if (!g || !IsShown() || !mIcon)
        return;
    // Faint until a piece has arrived.
    g->SetColor(Jorl::Color(255, 255, 255, Arrived() <= 0 ? 32 : 255));
    g->SetTintImages(true);
    g->DrawImage(mIcon.get(), int(mSlotX), int(mSlotY));
    g->SetTintImages(false);
}

void InventoryItem::DrawLabel(Jorl::Graphics* g)
{
    if (!g || !IsShown() || !gSmallFont)
        return;
    g->SetFont(gSmallFont);
    const int arrived = Arrived();
    // With no arrived piece the caption and count draw faint, like the icon.
    const int alpha = arrived < 1 ? 32 : 255;
    const int w = g->StringWidth(mCaption);
    const int h = gSmallFont->GetHeight();
    const int d = gSmallFont->GetDescent();
    // The caption is centred on the slot's middle, with its baseline half a line below the slot's
    // top.
    const int textX = int(mSlotX + float(mWidth / 2)) - w / 2;
    const int baseline = int(mSlotY) + h / 2;
    if (mHoverFade > 0) {
        const float f = mHoverFade;
        g->SetColor(Jorl::Color(0, 0, 0, int(float(alpha) * 0.9f * f)));
        // The box spans the text plus one descent on each side and is one line high, ending one
        // descent below the baseline.
        g->FillRect(textX - d, baseline + d - h, w + 2 * d, h);
        g->SetColor(Jorl::Color(5, 90, 141, int(float(alpha) * f)));
        g->DrawRect(textX - d, baseline + d - h, w + 2 * d, h);
        g->SetColor(Jorl::Color(191, 228, 249, int(float(alpha) * f)));
        g->WriteString(mCaption, textX, baseline, w, 0);
    }
    g->SetColor(Jorl::Color(255, 255, 255, alpha));
    // A count appears only with two or more arrived pieces, along the slot's bottom edge.
    if (arrived > 1)
        g->WriteString(Jorl::FormatWString(L"%d", arrived), int(mSlotX) - 3,
                       int(mSlotY) + mHeight - 2, mWidth, 1);
}

void InventoryItem::DrawFlights(Jorl::Graphics* g)
{
    if (!g || !mIcon)
        return;
    for (const Flight& flight : mFlights)
        g->DrawImage(mIcon.get(), int(flight.mX), int(flight.mY));
}

void InventoryItem::DrawOnCursor(Jorl::Graphics* g)
{
    if (!g)
        return;
    // The clock is turned into milliseconds so the flame cels advance every 120 ms.
    const int time = int(mClock * 1000.0f);
    // The lighter's flame behind the item, the torch's in front.
    if (mLighterFlame)
        g->DrawImageAnim(mLighterFlame.get(), mCursorX, mCursorY - 60, time);
    // The full picture is centred on the cursor.
    if (mFull)
        g->DrawImage(mFull.get(), mCursorX - mFull->GetWidth() / 2, mCursorY - mFull->GetHeight() / 2);
    if (mTorchFlame)
        g->DrawImageAnim(mTorchFlame.get(), mCursorX - 62, mCursorY - 65, time);
}

bool InventoryItem::Contains(int x, int y) const
{
    // The comparisons are strict, so the slot's edges lie outside it.
    return float(x) > mSlotX && float(x) < mSlotX + float(mWidth) && float(y) > mSlotY &&
           float(y) < mSlotY + float(mHeight);
}

void InventoryItem::MouseMove(int x, int y)
{
    mHovered = Contains(x, y);
    // The hand cursor is set while hovering, but it is not reset here when the pointer leaves.
    if (mHovered)
        SetCursorType(CURSOR_HAND);
}
