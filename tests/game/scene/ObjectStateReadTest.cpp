// Reading a state's attributes: the shared and the start/final forms, the
// number forms, flags, and the event blocks among the state's children.
#include "tests/game/scene/SceneFixture.h"

#include <functional>

namespace {

using SceneTest::SceneFixture;

// Pairs the attribute text put into one `<state/>` tag with the checks run on the state read from
// it; the loop in AttributeForms loads a new scene for each entry.
struct AttributeCase {
    const char* attributes;
    std::function<void(const ObjectState&)> check;
};

// Compares all four channels, so one call shows which channel of a colour is off.
void ExpectColor(const Jorl::Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.mRed, r);
    EXPECT_EQ(c.mGreen, g);
    EXPECT_EQ(c.mBlue, b);
    EXPECT_EQ(c.mAlpha, a);
}

class ObjectStateReadTest : public SceneFixture {
protected:
    // The only state of the only object of a scene holding `<state ATTRIBUTES/>`.
    const ObjectState& ReadState(const std::string& attributes)
    {
        // Each call replaces mLevel and so destroys the previous scene; a reference returned by an
        // earlier call must not be used after the next one.
        mLevel = LoadScene("Read", "<level><object name=\"o\"><state " + attributes + "/></object></level>", false);
        EXPECT_EQ(mLevel->mObjects.size(), 1u);
        EXPECT_EQ(mLevel->mObjects[0]->mStates.size(), 1u);
        return *mLevel->mObjects[0]->mStates[0];
    }

    // Owns the scene so the reference that ReadState returns stays valid until the next ReadState
    // or the end of the test.
    std::unique_ptr<Level> mLevel;
};

TEST_F(ObjectStateReadTest, AttributeForms)
{
    const AttributeCase cases[] = {
        // The shared form wins over a start/final pair.
        {R"(pos="100,200" s_pos="1,2" f_pos="3,4")",
         [](const ObjectState& s) {
             // Both halves take the shared value even though s_pos and f_pos follow it in the same
             // tag.
             EXPECT_EQ(s.mStartX, 100); EXPECT_EQ(s.mStartY, 200);
             EXPECT_EQ(s.mFinalX, 100); EXPECT_EQ(s.mFinalY, 200);
         }},
        {R"(s_pos="1,2" f_pos="3,4")",
         [](const ObjectState& s) {
             EXPECT_EQ(s.mStartX, 1); EXPECT_EQ(s.mStartY, 2);
             EXPECT_EQ(s.mFinalX, 3); EXPECT_EQ(s.mFinalY, 4);
         }},
        // A lone start or final half is ignored.
        {R"(s_pos="5,6")",
         [](const ObjectState& s) {
             // All four stay at the default 0, which is why the lone s_pos leaves no trace.
             EXPECT_EQ(s.mStartX, 0); EXPECT_EQ(s.mStartY, 0);
             EXPECT_EQ(s.mFinalX, 0); EXPECT_EQ(s.mFinalY, 0);
         }},
        {R"(f_rot="90")", [](const ObjectState& s) { EXPECT_EQ(s.mFinalRotation, 0); }},
        {R"(s_color="1,2,3,4")",
         [](const ObjectState& s) {
             // Both colours keep the default white, so a lone s_color is dropped just as a lone
             // s_pos is.
             ExpectColor(s.mStartColor, 255, 255, 255, 255);
             ExpectColor(s.mFinalColor, 255, 255, 255, 255);
         }},
        // A missing field keeps its value; blanks may lead a field but not
        // a separator.
        {R"(pos="7")", [](const ObjectState& s) { EXPECT_EQ(s.mStartX, 7); EXPECT_EQ(s.mStartY, 0); }},
        {R"(pos=" 8, -9")", [](const ObjectState& s) { EXPECT_EQ(s.mStartX, 8); EXPECT_EQ(s.mStartY, -9); }},
        {R"(pos="8 ,9")", [](const ObjectState& s) { EXPECT_EQ(s.mStartX, 8); EXPECT_EQ(s.mStartY, 0); }},
        {R"(clip="1,2,3")", [](const ObjectState& s) { EXPECT_EQ(s.mStartClip, Jorl::Rect(1, 2, 3, 0)); }},
        {R"(color="10,20")", [](const ObjectState& s) { ExpectColor(s.mStartColor, 10, 20, 255, 255); }},
        // ... except in the scales, where it counts as 0.
        {R"(scale="50")",
         [](const ObjectState& s) {
             // Scales are read as percentages, so 50 becomes 0.5. The missing second field gives
             // 0, not the default 1.0 that NoAttributesLeaveTheDefaults shows.
             EXPECT_FLOAT_EQ(s.mStartScaleX, 0.5f); EXPECT_FLOAT_EQ(s.mStartScaleY, 0.0f);
             EXPECT_FLOAT_EQ(s.mFinalScaleX, 0.5f); EXPECT_FLOAT_EQ(s.mFinalScaleY, 0.0f);
         }},
        {R"(s_scale="200" f_scale="100,150")",
         [](const ObjectState& s) {
             // Each half has its own text, so each gets its own missing-field rule: "200" gives
             // 2.0 and 0, and "100,150" gives 1.0 and 1.5.
             EXPECT_FLOAT_EQ(s.mStartScaleX, 2.0f); EXPECT_FLOAT_EQ(s.mStartScaleY, 0.0f);
             EXPECT_FLOAT_EQ(s.mFinalScaleX, 1.0f); EXPECT_FLOAT_EQ(s.mFinalScaleY, 1.5f);
         }},
        // Colours are held within 0..255.
        {R"(s_color="300,-5,128,1000" f_color="0,0,0,0")",
         [](const ObjectState& s) {
             // Out-of-range channels are clamped: 300 and 1000 become 255, and -5 becomes 0.
             ExpectColor(s.mStartColor, 255, 0, 128, 255);
             ExpectColor(s.mFinalColor, 0, 0, 0, 0);
         }},
        // Integers: decimal or 0x hexadecimal, 0 when the text is not one.
        {R"(time="0x3E8" frames="0x10" rot="-45")",
         [](const ObjectState& s) {
             // The time is in milliseconds, so the hex text for 1000 gives a duration of 1.0
             // second.
             EXPECT_FLOAT_EQ(s.mDuration, 1.0f);
             EXPECT_EQ(s.mFrames, 16);
             // A shared rotation sets both the start and the final rotation.
             EXPECT_EQ(s.mStartRotation, -45); EXPECT_EQ(s.mFinalRotation, -45);
         }},
        {R"(time="12abc" wave_amount="3x")",
         [](const ObjectState& s) { EXPECT_EQ(s.mDuration, 0.0f); EXPECT_EQ(s.mWaveAmount, 0); }},
        // A strip of no frames is one frame.
        {R"(frames="0")", [](const ObjectState& s) { EXPECT_EQ(s.mFrames, 1); }},
        {R"(frames="-3")", [](const ObjectState& s) { EXPECT_EQ(s.mFrames, 1); }},
        {R"(anim="150" s_anim="1" f_anim="2")",
         [](const ObjectState& s) { EXPECT_FLOAT_EQ(s.mStartAnim, 1.5f); EXPECT_FLOAT_EQ(s.mFinalAnim, 1.5f); }},
        {R"(s_anim="0" f_anim="300")",
         [](const ObjectState& s) { EXPECT_FLOAT_EQ(s.mStartAnim, 0.0f); EXPECT_FLOAT_EQ(s.mFinalAnim, 3.0f); }},
        {R"(s_clip="0,0,10,10" f_clip="5,5,20,20")",
         [](const ObjectState& s) {
             // Each clip's four numbers go to the Rect in the order written.
             EXPECT_EQ(s.mStartClip, Jorl::Rect(0, 0, 10, 10));
             EXPECT_EQ(s.mFinalClip, Jorl::Rect(5, 5, 20, 20));
         }},
        {R"(hotspot="3,4" wave_time="1500" wave_amount="4" wave_range="20" wave_sound="creak")",
         [](const ObjectState& s) {
             EXPECT_EQ(s.mHotspotX, 3); EXPECT_EQ(s.mHotspotY, 4);
             // wave_time uses the same millisecond scale as time: 1500 becomes 1.5.
             EXPECT_FLOAT_EQ(s.mWaveTime, 1.5f);
             EXPECT_EQ(s.mWaveAmount, 4); EXPECT_EQ(s.mWaveRange, 20);
             // The sound name is kept as wide text exactly as written.
             EXPECT_EQ(s.mWaveSound, L"creak");
         }},
        // Flags are true for "true" alone.
        {R"(is_add="true" is_ghost="True" is_hitzone="1" is_navhint="true")",
         [](const ObjectState& s) {
             // The flag test is case-sensitive, and neither "True" nor "1" counts.
             EXPECT_TRUE(s.mAdditive); EXPECT_FALSE(s.mGhost);
             EXPECT_FALSE(s.mHitZone); EXPECT_TRUE(s.mNavHint);
         }},
        {R"(cursor="hand")", [](const ObjectState& s) { EXPECT_EQ(s.mCursor, 14); }},
        {R"(cursor="goright")", [](const ObjectState& s) { EXPECT_EQ(s.mCursor, 18); }},
        {R"(cursor="gears")", [](const ObjectState& s) { EXPECT_EQ(s.mCursor, 20); }},
        {R"(cursor="Hand")", [](const ObjectState& s) { EXPECT_EQ(s.mCursor, 13); }},
        {R"(name="Open" img="data/door" idea="DOOR_IDEA")",
         [](const ObjectState& s) {
             // Names, paths and text keys are kept as wide strings, unchanged; idea goes into
             // mTextKey.
             EXPECT_EQ(s.mName, L"Open");
             EXPECT_EQ(s.mImagePath, L"data/door");
             EXPECT_EQ(s.mTextKey, L"DOOR_IDEA");
         }},
    };
    for (const AttributeCase& c : cases) {
        // Failures are labelled with the attribute text, because the loop otherwise gives no hint
        // of which case failed.
        SCOPED_TRACE(c.attributes);
        c.check(ReadState(c.attributes));
    }
}

TEST_F(ObjectStateReadTest, NoAttributesLeaveTheDefaults)
{
    // Gives the tag `<state />` with no attributes.
    const ObjectState& s = ReadState("");
    // The default is a single frame, the same value that frames="0" and frames="-3" are raised to.
    EXPECT_EQ(s.mFrames, 1);
    // 13 is also what the unknown name "Hand" gives, so an unmatched cursor name leaves the
    // default.
    EXPECT_EQ(s.mCursor, 13);
    // An absent scale means 1.0. Only a scale that is given but lacks a field gets 0 there.
    EXPECT_FLOAT_EQ(s.mStartScaleX, 1.0f);
    EXPECT_FLOAT_EQ(s.mFinalScaleY, 1.0f);
    ExpectColor(s.mFinalColor, 255, 255, 255, 255);
    EXPECT_EQ(s.mDuration, 0.0f);
    // Each event block pointer stays null when the state has no such child.
    EXPECT_FALSE(s.mOnDown || s.mOnEnd || s.mOnHint || s.mOnEnter || s.mOnLeave);
}

TEST_F(ObjectStateReadTest, EventBlocksAreFoundAmongTheChildrenAndTheStateEndsAtItsOwnEndTag)
{
    auto level = LoadScene("Blocks", R"(<level>
  <object name="a">
    <state name="s1">
      <on_down><toggle_object_state object="a" state="s2"/></on_down>
      <wrapper><on_end/></wrapper>
      <on_hint></on_hint>
      <on_enter/><on_leave/>
    </state>
    <state name="s2"><on_down/></state>
  </object>
  <object name="b"><state name="only"/></object>
</level>)",
                           false);
    ASSERT_EQ(level->mObjects.size(), 2u);
    const SceneObject& a = *level->mObjects[0];
    ASSERT_EQ(a.mStates.size(), 2u);
    const ObjectState& s1 = *a.mStates[0];
    // on_end is found inside `<wrapper>`, so event blocks are searched among descendants and not
    // only direct children. Empty and self-closing blocks count as present.
    EXPECT_TRUE(s1.mOnDown && s1.mOnEnd && s1.mOnHint && s1.mOnEnter && s1.mOnLeave);
    // A block given no name gets this placeholder name.
    EXPECT_EQ(s1.mOnDown->mName, L"__unnamed__");
    const ObjectState& s2 = *a.mStates[1];
    // s2 has its own on_down and no on_end, so s1 ended at its own `</state>` and did not take
    // s2's children.
    EXPECT_TRUE(s2.mOnDown);
    EXPECT_FALSE(s2.mOnEnd);
    // Object b is still read after the nested tags of a, so reading resumes at the right place.
    EXPECT_EQ(level->mObjects[1]->mName, L"b");
    // Reading the whole scene raised no box.
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
