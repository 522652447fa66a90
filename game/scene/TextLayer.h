#pragma once
// The scene's narrative texts, shown one at a time like a film's: two black
// bars slide in from the top and the bottom, the text fades in on the
// bottom bar, stays for its delay or until a press, fades out, the next one
// follows, and the bars slide out once the queue is empty. A text that
// waits for a press shows a prompt in the bottom bar.
#include <deque>
#include <string>

namespace Jorl {
class Graphics;
}

class TextLayer {
public:
    enum State {
        kIdle = 0,
        kBarsIn = 1,
        kTextIn = 2,
        kShown = 3, // waits for its delay, or for a press when the delay is below 0
        kTextOut = 4,
        kBarsOut = 5,
    };

    // The text's column, centred, and its first line's baseline on the
    // bottom bar, which ends at the canvas's lower edge.
    static constexpr int kTextLeft = 112;
    static constexpr int kTextWidth = 800;
    static constexpr int kTextBaseline = 665;
    static constexpr int kBarBottom = 768;

    TextLayer();

    // Queues the text of the key; a delay below 0 waits for a press.
    void AddText(std::wstring key, float delay);
    void Update();
    void Draw(Jorl::Graphics* g);
    void MouseDown();
    void Clear();
    // The key at the index, or empty.
    std::wstring GetKey(int index) const;

    // Parallel queues: the first entry is the one on screen.
    std::deque<std::wstring> mTexts;
    std::deque<std::wstring> mKeys;
    std::deque<float> mDelays;
    std::wstring mPrompt;
    int mState = kIdle;
    float mTime = 0;
    const float mBarsInTime = 0.85f;
    const float mBarsOutTime = 0.6f;
    const float mTextInTime = 0.5f;
    const float mTextOutTime = 0.5f;
};
