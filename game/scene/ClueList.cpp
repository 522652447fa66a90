/*
 * Tracks each clue's pieces from the moment one is found until it is counted on the clue panel. A
 * found piece becomes a flight from its spot in the scene to the clue's label, drawn as the clue's
 * icon with a trail of sparkles, and is counted when it lands. The last missing piece first runs a
 * strike-out across the label. ClueList owns the clues, the shared star and glow images and a
 * name-to-index map, and steps and draws every clue on each 10 ms tick, so counts rise only while
 * Update runs.
 */
#include "game/scene/ClueList.h"

#include "engine/app/AppBase.h"
#include "engine/display/DDImage.h"
#include "engine/font/ImageFont.h"
#include "engine/image/Graphics.h"
#include "engine/util/Format.h"
#include "engine/util/LazyTransform.h"
#include "engine/util/MersenneTwister.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/app/Fonts.h"
#include "game/app/TextTable.h"
#include "game/scene/Level.h"
#include "game/scene/LevelManager.h"
#include "game/scene/LevelState.h"
#include "game/scene/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The caller takes ownership of the returned image and keeps it in a smart pointer; no application
// or an empty path gives null.
Jorl::Image* LoadPicture(const std::wstring& path)
{
    if (!Jorl::gApp || path.empty())
        return nullptr;
    return Jorl::gApp->GetImage(Jorl::WStringToString(path), true);
}

// The cubic curve through the four points at s in [0, 1].
float Cubic(float p0, float p1, float p2, float p3, float s)
{
    // At s=0 this gives p0 and at s=1 it gives p3, while p1 and p2 only pull the curve towards
    // them.
    const float u = 1.0f - s;
    return u * u * u * p0 + 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s * p3;
}

} // namespace

Clue::Clue() = default;
Clue::~Clue() = default;

void Clue::AddFlight(int x, int y)
{
    ClueFlight flight;
    // The flight starts at the icon's centre: x=300 with a 64-wide icon starts at 332, and with no
    // icon at 300.
    flight.mStartX = x + (mIcon ? mIcon->GetWidth() / 2 : 0);
    flight.mStartY = y + (mIcon ? mIcon->GetHeight() / 2 : 0);
    flight.mX = float(flight.mStartX);
    flight.mY = float(flight.mStartY);
    mFlights.push_back(flight);
}

void Clue::StartStrike()
{
    mStrikeRunning = true;
    mStrikeTime = 0;
}

void Clue::UpdateLabel()
{
    // Several pieces show the key with the next piece's number, capped at the count: key "k",
    // found 1 of 3 gives "k_02", and found 3 still gives "k_03".
    if (gTextTable) {
        if (mNeeded == 1)
            mLabel = GetText(mText);
        else
            mLabel = GetText(mText + Jorl::FormatWString(L"_%0.2d", int(std::min<int64_t>(int64_t(mFound) + 1, mNeeded))));
    }
    // The width sizes the strike line and the glow in DrawLabel.
    if (gMediumFont)
        mLabelWidth = gMediumFont->StringWidth(mLabel);
}

void Clue::Update()
{
    for (size_t i = 0; i < mFlights.size();) {
        ClueFlight& flight = mFlights[i];
        flight.mSparkleTimer += 0.01f;
        // p is taken before the step, so half speed begins on the tick after the flight passes
        // 0.9, where it advances 0.005 instead of 0.01.
        const float p = flight.mTime / flight.mDuration;
        flight.mTime += 0.01f;
        // The last tenth runs at half speed.
        if (p > 0.9f)
            flight.mTime -= 0.005f;
        const float q = flight.mTime / flight.mDuration;
        // Erasing moves the next flight into place i, so i is not advanced.
        if (q > 1.0f) {
            mFlights.erase(mFlights.begin() + std::ptrdiff_t(i));
            // The last piece is counted once its strike-out ends.
            if (int64_t(mFound) + 1 == mNeeded) {
                StartStrike();
            } else {
                CountPiece();
            }
            continue;
        }
        AddSparkle(flight, q);
        UpdateFlight(flight, q);
        ++i;
    }

    for (size_t i = 0; i < mSparkles.size();) {
        ClueSparkle& s = mSparkles[i];
        // Each sparkle moves by its velocity per second and is dropped once its life passes its
        // lifetime.
        s.mLife += 0.01f;
        s.mX += s.mVelocityX * 0.01f;
        s.mY += s.mVelocityY * 0.01f;
        s.mRotation += s.mRotationSpeed * 0.01f;
        if (s.mLife > s.mLifetime)
            mSparkles.erase(mSparkles.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }

    // Only here does the last piece reach the count, after the strike-out has run its full
    // duration.
    if (mStrikeRunning) {
        mStrikeTime += 0.01f;
        if (mStrikeTime > mStrikeDuration) {
            mStrikeRunning = false;
            CountPiece();
        }
    }
}

void Clue::CountPiece()
{
    // A count restored from a save may stand anywhere.
    if (mFound < std::numeric_limits<int>::max())
        ++mFound;
    UpdateLabel();
}

void Clue::AddSparkle(ClueFlight& flight, float q)
{
    // A sparkle every 0.03 s over the first quarter, every 0.01 s in the middle and every 0.5 s in
    // the last quarter.
    const float interval = q < 0.25f ? 0.03f : (q > 0.75f ? 0.5f : 0.01f);
    // The timer restarts whenever the interval passes, even with no icon to place a sparkle by.
    if (!(flight.mSparkleTimer > interval))
        return;
    flight.mSparkleTimer = 0;
    if (!mIcon)
        return;
    // Over the first quarter sparkles scatter over a third of the icon's width plus height (64 by
    // 64 gives 42, so 21 either side), later over 10 px; spread never falls below 1.
    int spread = q <= 0.25f ? (mIcon->GetWidth() + mIcon->GetHeight()) / 3 : 10;
    spread = std::max(spread, 1);
    const int half = spread / 2;
    // One draw after the other: the generator's order is part of the look.
    ClueSparkle s;
    s.mX = flight.mX - float(half) + float(Jorl::RandomInt(spread));
    s.mY = flight.mY - float(half) + float(Jorl::RandomInt(spread));
    s.mVelocityX = Jorl::RandomFloat(30) - 20;
    s.mVelocityY = Jorl::RandomFloat(20) - 30;
    s.mScale = Jorl::RandomFloat(0.6f) + 0.2f;
    s.mLife = 0;
    s.mLifetime = 1.0f;
    s.mRotation = 0;
    s.mRotationSpeed = Jorl::RandomFloat(120) + 30;
    mSparkles.push_back(s);
}

void Clue::UpdateFlight(ClueFlight& flight, float q)
{
    // The icon waits at its start for a quarter, follows the curve for half, then sits on the
    // label: q=0.5 gives s=0.5.
    if (q < 0.25f) {
        flight.mX = float(flight.mStartX);
        flight.mY = float(flight.mStartY);
    } else if (q >= 0.75f) {
        flight.mX = float(mX);
        flight.mY = float(mY);
    } else {
        // Out to the top right, round by the left, into the label.
        const float s = 2.0f * (q - 0.25f);
        // The control points 1024 and -100 are fixed screen positions, so the curve is the same
        // wherever the panel stands.
        flight.mX = Cubic(float(flight.mStartX), 1024.0f, -100.0f, float(mX), s);
        flight.mY = Cubic(float(flight.mStartY), 0.0f, float(mY), float(mY), s);
    }
}

void Clue::DrawLabel(Jorl::Graphics* g, Jorl::Image* glow)
{
    if (!g || !gMediumFont)
        return;
    // The strike line covers the label plus 20 px each side; the glow uses 30 px each side.
    const int width = mLabelWidth + 40;
    int alpha = 255;
    int strike = 0;
    if (mStrikeRunning) {
        // During the strike-out the line grows as the text fades: halfway gives half the width and
        // alpha int(143.5)=143, ending at 32.
        const float e = std::min(mStrikeTime / mStrikeDuration, 1.0f);
        strike = int(float(width) * e);
        alpha = int(255.0f - 223.0f * e);
    }
    // A finished clue overrides the strike state: faded and fully struck.
    if (mFound >= mNeeded) {
        alpha = 32;
        strike = width;
    }
    g->SetFont(gMediumFont);
    const int descent = gMediumFont->GetDescent();
    // A black copy one pixel lower gives the text a shadow.
    g->SetColor(Jorl::Color(0, 0, 0, alpha));
    g->WriteString(mLabel, mX, mY + descent + 1, -1, 0);
    // Coloured clues show gold until finished, blue after.
    const Jorl::Color colour = mIsColored && (mFound < mNeeded || mStrikeRunning) ? Jorl::Color(255, 212, 96, alpha)
                                                                                  : Jorl::Color(152, 193, 255, alpha);
    g->SetColor(colour);
    g->WriteString(mLabel, mX, mY + descent, -1, 0);
    // The line starts half the width left of mX.
    if (strike != 0)
        g->DrawLine(mX - width / 2, mY, mX - width / 2 + strike, mY);
    // The glow shows only while pieces of this clue are in flight.
    if (!mFlights.empty() && glow) {
        const int height = gMediumFont->GetHeight();
        g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        g->DrawImageStretched(glow, mX - (mLabelWidth + 60) / 2, mY - height / 2, mLabelWidth + 60, height);
        g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
        g->SetColor(Jorl::Color(255, 255, 255, 255));
    }
}

void Clue::DrawFlights(Jorl::Graphics* g, Jorl::Image* star)
{
    if (!g)
        return;
    if (mIcon) {
        const float width = float(mIcon->GetWidth()), height = float(mIcon->GetHeight());
        for (const ClueFlight& flight : mFlights) {
            const float a = flight.mTime / flight.mDuration;
            float scale = 1.0f;
            // A pulse at the start, and a pulse that shrinks into the label.
            if (a < 0.25f) {
                // Four pulses over the first quarter; in the last quarter one pulse while
                // shrinking by up to 40%: at a=1 the scale is 1.2 times 0.6, so 0.72.
                scale = 1.0f + 0.2f * std::cos(6.283f * 4.0f * a);
            } else if (a >= 0.75f) {
                const float b = 4.0f * (a - 0.75f);
                scale = (1.0f + 0.2f * std::cos(6.283f * b)) * (1.0f - 0.4f * b);
            }
            const int w = int(width * scale), h = int(height * scale);
            g->DrawImageStretched(mIcon.get(), int(flight.mX) - w / 2, int(flight.mY) - h / 2, w, h);
        }
    }
    if (mSparkles.empty() || !star)
        return;
    g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
    for (const ClueSparkle& sparkle : mSparkles)
        DrawSparkle(g, star, sparkle);
    g->SetDrawMode(Jorl::DRAWMODE_NORMAL);
}

void Clue::DrawSparkle(Jorl::Graphics* g, Jorl::Image* star, const ClueSparkle& sparkle)
{
    // Alpha rises over the first fifth of life and falls over the last quarter: r=0.1 gives 127.5
    // and r=0.9 gives 102.
    const float r = std::min(sparkle.mLife / sparkle.mLifetime, 1.0f);
    float alpha = 255.0f;
    if (r < 0.2f)
        alpha = 255.0f * 5.0f * r;
    else if (r > 0.75f)
        alpha = 255.0f - 255.0f * 4.0f * (r - 0.75f);
    g->SetColor(Jorl::Color(255, 255, 255, int(alpha)));
    // Tinting lets the colour's alpha fade the star; it is switched off again so later images are
    // drawn untinted.
    g->SetTintImages(true);
    // Scale and rotation act about the image origin before the move to the sparkle's spot.
    Jorl::LazyTransform transform;
    transform.Scale(sparkle.mScale, sparkle.mScale);
    transform.RotateDegrees(sparkle.mRotation);
    transform.Translate(sparkle.mX, sparkle.mY);
    g->DrawImageTransformed(star, transform, 0, 0);
    g->SetTintImages(false);
}

void Clue::LoadIcon()
{
    // Reset frees any icon already held before taking the new one.
    mIcon.reset(LoadPicture(mIconPath));
}

void Clue::FreeIcon() { mIcon.reset(); }

void Clue::Reset()
{
    mFound = 0;
    UpdateLabel();
    mFlights.clear();
    mStrikeRunning = false;
    mStrikeTime = 0;
    mSparkles.clear();
}

ClueList::ClueList()
{
    // One star and one glow image serve every clue in the list.
    mStar.reset(LoadPicture(L"data/fx/single_blue_star"));
    mGlow.reset(LoadPicture(L"data/fx/blue_glow"));
}

ClueList::~ClueList() { FreeIcons(); }

// Reading stops at the end of "clues_list"; other start tags are ignored, a clue's count defaults
// to 1, and a repeated name keeps both clues while the index points to the later one.
void ClueList::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start)
{
    if (!parser || !start)
        return;
    Jorl::XMLToken token;
    while (parser->NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == L"clues_list")
            return;
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        if (token.mValue == L"clue") {
            auto clue = std::make_unique<Clue>();
            clue->mName = AttributeOf(token, L"name");
            clue->mText = AttributeOf(token, L"text");
            clue->mIconPath = AttributeOf(token, L"icon");
            clue->mObject = AttributeOf(token, L"object");
            clue->mIsColored = IsFlagTrue(AttributeOf(token, L"is_colored"));
            clue->mNeeded = Jorl::AttributeInt(token, L"count", 1);
            SkipToEndTag(*parser, L"clue");
            clue->UpdateLabel();
            mIndex[clue->mName] = int(mClues.size());
            mClues.push_back(std::move(clue));
        } else if (token.mValue == L"on_complete") {
            auto block = std::make_unique<Procedure>();
            // A later "on_complete" block replaces an earlier one.
            block->Read(parser, &token);
            mOnComplete = std::move(block);
        }
    }
}

bool ClueList::AllFound() const
{
    return std::all_of(mClues.begin(), mClues.end(), [](const auto& clue) { return clue->IsComplete(); });
}

void ClueList::Update()
{
    for (auto& clue : mClues)
        clue->Update();
}

void ClueList::SetPosition(float x, float y)
{
    mX = x;
    mY = y;
    // Four to a row; a list of exactly four sits in the middle of the panel.
    const bool oneRow = mClues.size() == 4;
    for (size_t i = 0; i < mClues.size(); ++i) {
        Clue& clue = *mClues[i];
        clue.mX = int(x + 125.0f + float(kColumnPitch) * float(i % 4));
        clue.mY = oneRow ? int(y + 48.0f) : int(y + 25.0f + 26.0f * float(i / 4));
    }
}

void ClueList::Draw(Jorl::Graphics* g)
{
    if (!g)
        return;
    for (auto& clue : mClues)
        clue->DrawLabel(g, mGlow.get());
    for (auto& clue : mClues)
        clue->DrawFlights(g, mStar.get());
}

void ClueList::ShowHint()
{
    Level* level = LevelManager::GetInstance()->GetCurrentLevel();
    if (!level)
        return;
    // The hint target is cleared first, so with no eligible clue the hint is shown with no object.
    level->SetHintObject(std::wstring());
    for (const auto& clue : mClues) {
        const int64_t flying = int64_t(clue->mFlights.size());
        const int64_t found = clue->mFound, needed = clue->mNeeded;
        if (found >= needed)
            continue;
        // Not one whose last missing piece is already on its way.
        if (flying == 0 || found + flying < needed - 1 || (found + flying < needed && !clue->mStrikeRunning)) {
            level->SetHintObject(clue->mObject);
            break;
        }
    }
    level->ShowHint();
}

void ClueList::ExportSaved(std::vector<SavedClue>& saved) const
{
    for (const auto& clue : mClues) {
        // Pieces in flight and a running strike count as found, so a save taken mid-flight keeps
        // them; the sum is capped to an int.
        const int64_t amount = int64_t(clue->mFlights.size()) + (clue->mStrikeRunning ? 1 : 0) + clue->mFound;
        if (amount > 0)
            saved.push_back({int(std::min<int64_t>(amount, std::numeric_limits<int>::max())), clue->mName});
    }
}

void ClueList::LoadIcons()
{
    for (auto& clue : mClues)
        clue->LoadIcon();
}

void ClueList::FreeIcons()
{
    for (auto& clue : mClues)
        clue->FreeIcon();
}

void ClueList::Reset()
{
    for (auto& clue : mClues)
        clue->Reset();
    // The completion flag is cleared along with every clue's count.
    mCompletionRun = false;
}

Clue* ClueList::FindClue(const std::wstring& name) const
{
    auto it = mIndex.find(name);
    // A name that is missing, or whose index lies outside the list, gives null.
    if (it == mIndex.end() || it->second < 0 || size_t(it->second) >= mClues.size())
        return nullptr;
    return mClues[size_t(it->second)].get();
}
