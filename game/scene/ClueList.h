#pragma once
// The list of things a hidden-object scene asks the player to find, shown
// as labels on the interface panel's clues tab. A found piece flies in a
// curve from the click to its label, leaving sparkles; the label names the
// piece searched next and is struck out once the last piece is in. The
// list also picks the hint's target and gives the found counts to the save.
//
// Every clock advances by 0.01 per update. The list is read and its images
// loaded where the scene is loaded (maybe the loading thread); everything
// else runs on the main thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/Procedure.h"

namespace Jorl {
class Graphics;
class Image;
class XMLParser;
struct XMLToken;
} // namespace Jorl

// One found piece on its way to the label.
struct ClueFlight {
    int mStartX = 0;
    int mStartY = 0;
    float mX = 0;
    float mY = 0;
    float mTime = 0;
    float mDuration = 2.5f;
    float mSparkleTimer = 0;
};

// A sparkle left behind by a flight; speeds are per second.
struct ClueSparkle {
    float mX = 0;
    float mY = 0;
    float mVelocityX = 0;
    float mVelocityY = 0;
    float mScale = 1;
    float mLife = 0;
    float mLifetime = 1.0f;
    float mRotation = 0; // degrees
    float mRotationSpeed = 0;
};

// One thing to find, in one or more pieces.
class Clue {
public:
    Clue();
    ~Clue();
    Clue(const Clue&) = delete;
    Clue& operator=(const Clue&) = delete;

    // One found piece flies from (x, y) to the label.
    void AddFlight(int x, int y);
    // The last piece is struck out at once, without a flight.
    void StartStrike();
    // The label's text from the found count, and its width.
    void UpdateLabel();
    void Update();
    void DrawLabel(Jorl::Graphics* g, Jorl::Image* glow);
    void DrawFlights(Jorl::Graphics* g, Jorl::Image* star);
    void LoadIcon();
    void FreeIcon();
    // Back to nothing found, nothing on its way.
    void Reset();
    bool IsComplete() const { return mFound >= mNeeded; }

    std::wstring mLabel;
    std::wstring mText; // text key
    std::wstring mObject; // the scene object the hint points at
    std::wstring mName;
    int mFound = 0;
    int mNeeded = 0;
    // The label's centre on the panel.
    int mX = 0;
    int mY = 0;
    std::unique_ptr<Jorl::Image> mIcon;
    std::wstring mIconPath;
    bool mStrikeRunning = false;
    float mStrikeTime = 0;
    float mStrikeDuration = 0.2f;
    int mLabelWidth = 0;
    bool mIsColored = false;
    std::vector<ClueFlight> mFlights;
    std::vector<ClueSparkle> mSparkles;

private:
    // One more piece counted, and the label that follows.
    void CountPiece();
    void UpdateFlight(ClueFlight& flight, float q);
    void AddSparkle(ClueFlight& flight, float q);
    void DrawSparkle(Jorl::Graphics* g, Jorl::Image* star, const ClueSparkle& sparkle);
};

struct SavedClue;

class ClueList {
public:
    // The distance between the centres of two neighbouring clues' labels.
    static constexpr int kColumnPitch = 170;

    // Loads the star and glow pictures.
    ClueList();
    ~ClueList();
    ClueList(const ClueList&) = delete;
    ClueList& operator=(const ClueList&) = delete;

    // Reads up to and including the "clues_list" end tag.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start);
    // Every clue has all its pieces; true for a list without clues.
    bool AllFound() const;
    void Update();
    // Lays the labels out on the panel at (x, y).
    void SetPosition(float x, float y);
    void Draw(Jorl::Graphics* g);
    // Points the current scene's hint at the first clue still missing a
    // piece that is not already on its way, and shows the hint.
    void ShowHint();
    // Appends the pieces of every clue with any found, flying or being
    // struck out: what the save keeps.
    void ExportSaved(std::vector<SavedClue>& saved) const;
    void LoadIcons();
    void FreeIcons();
    void Reset();
    Clue* FindClue(const std::wstring& name) const;
    // Whether the completion block is still to run: once when the list
    // becomes complete, and once more each time its scene becomes current.
    bool CompletionDue() const { return !mCompletionRun && AllFound(); }
    void MarkCompletionRun() { mCompletionRun = true; }
    void RearmCompletion() { mCompletionRun = false; }

    std::unique_ptr<Procedure> mOnComplete;
    float mX = 0;
    float mY = 0;
    std::map<std::wstring, int> mIndex;
    std::vector<std::unique_ptr<Clue>> mClues;
    std::unique_ptr<Jorl::Image> mStar;
    std::unique_ptr<Jorl::Image> mGlow;

private:
    bool mCompletionRun = false;
};
