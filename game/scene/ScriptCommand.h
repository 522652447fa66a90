#pragma once
// One command of a script block: an element whose name is one of the 28
// commands and whose attributes are its arguments. A command acts on the
// scene that is current when it runs, not on the scene that owns its block.
#include <string>

class FxBaseClass;
class ScriptReader;

namespace Jorl {
class XMLParser;
struct XMLToken;
}

class ScriptCommand {
public:
    enum Code {
        kNone = 0,
        kChangeLevel = 1,
        kToggleObjectState = 2,
        kShowText = 3,
        kFindClue = 4,
        kAddInvItem = 5,
        kRemInvItem = 6,
        kUseCursorItem = 7,
        kCleanCursorItem = 8,
        kOpenMiniGame = 9,
        kShowInvItemWindow = 10,
        kSetHintObject = 11,
        kPlayMusicPack = 12,
        kItemToCursor = 13,
        kShowIdea = 14,
        kStartSceneHint = 15,
        kUnloadLevel = 16,
        kUnloadMiniGame = 17,
        kStartFx = 18,
        kPlaySound = 19,
        kStopSound = 20,
        kExecProcedure = 21,
        kShowTutorial = 22,
        kUnlockDiaryPage = 23,
        kPauseMusic = 24,
        kResumeMusic = 25,
        kExitToMenu = 26,
        kUnlockExtras = 27,
        kExitToExtras = 28,
    };
    // Procedures nested through `exec_procedure` deeper than this do not run.
    static constexpr int kMaxProcedureNesting = 32;

    // The code of an element name, 0 for a name that is not a command.
    static int CodeFromName(const std::wstring& name);
    // The element name of a code, null for none.
    static const wchar_t* NameFromCode(int code);

    // Reads the attributes of the code, then up to and including the
    // element's own end tag. Nothing without a parser or start tag.
    void Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start, int code);
    void Read(ScriptReader& reader, const Jorl::XMLToken& start, int code);
    void Execute();
    // Called as the outermost running block ends: a nesting cap hit in it
    // stops holding.
    static void OnScriptsEnded();

    int mCode = kNone;
    int mX = 0, mY = 0;
    int mWidth = 0, mHeight = 0;
    std::wstring mLevel;
    std::wstring mObject;
    std::wstring mState;
    std::wstring mText;
    std::wstring mClue;
    std::wstring mItem;
    std::wstring mMiniGame;
    std::wstring mProcedure;
    std::wstring mPack;
    std::wstring mTip;
    std::wstring mEffect;
    std::wstring mArgs;
    std::wstring mSound;
    int mVolume = 100;
    int mPage = 0;
    int mTime = 0;
    bool mNoFly = false;
    bool mDrop = false;
    bool mLoop = false;
    bool mStopable = false;
    bool mIsSilent = false;
    bool mIsTool = false;

private:
    void ExecProcedure();
};

// A new effect runs one update for each started 10 ms of the time before it
// is shown: "25" gives three, 0 or less none.
void PreRunEffect(FxBaseClass& effect, int timeMs);
