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
#include <memory>
#include <string>
#include <vector>

namespace Jorl {
class ImageBatch;
}

class AnimatedIntro : public Jorl::Widget {
public:
    static constexpr int kLayerCount = 34;
    static constexpr int kFaderLayer = 33;

    // The film ran out or was skipped; the controller polls it.
    bool mFinished = false;
    // Set by the controller when the intro starts.
    bool mActive = false;
    // Seconds since the start: 0.01 per update from the first update that
    // finds the pictures in place.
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
    // The layers hold their pictures.
    bool mPicturesLoaded = false;
    // The pictures decoding beside the main loop, until taken.
    std::unique_ptr<Jorl::ImageBatch> mPictureBatch;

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
    // Asks for the layers' pictures, once, decoded beside the main loop:
    // the controller asks as the player presses Start, so that they are
    // there when the film begins; the film asks at its first update if
    // nobody did. Nothing is read when the film is made at loading, nor for
    // a player who never starts it.
    void StartLoadingPictures();
    // The same, waiting until the layers hold them.
    void LoadPictures();

private:
    void BuildLayers();
    void StopVoices();
    // The distinct picture files of the layers, and for each layer the
    // index of its file (SIZE_MAX for none).
    std::vector<std::string> PictureFiles(std::vector<size_t>& fileOf) const;
    // Hands the decoded pictures to the layers once they are all there
    // (waiting for them with `wait`); true when the layers hold them. The
    // main loop never waits: until then the film shows black and its clock
    // and voices stand still.
    bool TakePictures(bool wait);
};
