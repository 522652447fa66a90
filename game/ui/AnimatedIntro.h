#pragma once
// The opening film between the main menu's start and the first scene:
// 53.5 seconds of ten painted scenes built from 34 picture layers moved,
// scaled, turned and faded by timed keys, with three subtitles, four
// voice clips, film grain, fades through black and a skip text.
//
// The controller creates it while the game loads, sets it active at the
// start, updates, draws and feeds it input while active, and deletes it in
// the update that finds it finished. It knows nothing of the save: whether
// the player has seen it comes in and goes out through the watched flag.
#include "engine/widget/Widget.h"
#include "game/ui/IntroLayer.h"

#include <array>
#include <string>

class AnimatedIntro : public Jorl::Widget {
public:
    static constexpr int kLayerCount = 34;
    static constexpr int kFaderLayer = 33;

    // The film ran out or was skipped; the controller polls it.
    bool mFinished = false;
    // Set by the controller when the intro starts.
    bool mActive = false;
    // Seconds since the start: 0.01 per update.
    float mClock = 0;
    float mLength = 53.5f;
    std::wstring mSkipText;
    bool mSkipHovered = false;
    // The player has seen the whole film; handed in from the save and set
    // when the film runs to its end (a skip does not set it).
    bool mWatched = false;
    std::wstring mSubtitles[3];
    // In drawing order; filled once and never moved (parents point into it).
    std::array<IntroLayer, kLayerCount> mLayers;
    bool mPicturesLoaded = false;

    AnimatedIntro();
    ~AnimatedIntro() override;

    // Past the first five seconds, or at once for a player who has seen it.
    bool IsSkippable() const { return mClock > 5.0f || mWatched; }
    // The skip text's colour while skippable: fading in over the sixth
    // second, at once in full for a player who has seen the film.
    Jorl::Color SkipTextColor() const;

    void Update() override;
    void Draw(Jorl::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void KeyDown(int key) override;
    // A click at that height skips the film where it may be skipped.
    void TrySkip(int y);
    // Reads the layers' pictures, side by side, once: the film reads them
    // when it is first updated or drawn, not when it is made at loading.
    void LoadPictures();

private:
    void BuildLayers();
    void StopVoices();
};
