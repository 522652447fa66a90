/*
 * Holds a scene object's states in file order, with a name-to-index map and a current index. Read
 * builds the list; SetState switches states and restarts the clock; Update advances the clock by a
 * fixed step and feeds it to the current state; PlacementChanged drops the cached hit placements
 * of the object and of every descendant.
 */
#include "game/scene/SceneObject.h"

#include "engine/util/Format.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"
#include "game/scene/SceneFile.h"

#include <algorithm>

SceneObject::~SceneObject() = default;

void SceneObject::Read(const Jorl::XMLToken* start, Jorl::XMLParser* parser)
{
    if (!start || !parser)
        return;
    if (Jorl::HasAttribute(start, L"name"))
        mName = AttributeOf(*start, L"name");
    if (Jorl::HasAttribute(start, L"parent"))
        mParentName = AttributeOf(*start, L"parent");
    if (Jorl::HasAttribute(start, L"start_time")) {
        int ms;
        Jorl::WStringToInt(AttributeOf(*start, L"start_time"), &ms);
        // The attribute is in milliseconds: 1500 starts both clocks at 1.5 seconds, and
        // NeedsSaving later compares the clock with this start.
        mStartTime = mTimeInState = float(double(ms) * 0.001);
    }

    Jorl::XMLToken token;
    while (parser->NextToken(&token)) {
        if (token.mType == Jorl::XMLToken::TYPE_END && token.mValue == start->mValue)
            break;
        if (token.mType != Jorl::XMLToken::TYPE_START || token.mValue != L"state")
            continue;
        auto state = std::make_unique<ObjectState>(this);
        state->Read(parser, &token);
        // A duplicate name is reported but both states are kept; the later one takes the name in
        // the index, so states "a", "b", "a" map "a" to 2.
        if (mStateIndex.count(state->mName)) {
            ReportDataError(Jorl::FormatWString(L"Two states with name \"%s\" in object \"%s\".",
                                                state->mName.c_str(), mName.c_str()));
        }
        if (mStates.empty())
            mInitialStateName = state->mName;
        mStateIndex[state->mName] = int(mStates.size());
        mStates.push_back(std::move(state));
    }
    if (!mStates.empty())
        mCurrentState = 0;
}

ObjectState* SceneObject::GetCurrentState() const
{
    if (mCurrentState < 0 || size_t(mCurrentState) >= mStates.size())
        return nullptr;
    return mStates[size_t(mCurrentState)].get();
}

int SceneObject::FindStateIndex(const std::wstring& name) const
{
    auto it = mStateIndex.find(name);
    return it == mStateIndex.end() ? -1 : it->second;
}

ObjectState* SceneObject::FindState(const std::wstring& name) const
{
    const int index = FindStateIndex(name);
    return index < 0 || size_t(index) >= mStates.size() ? nullptr : mStates[size_t(index)].get();
}

void SceneObject::Activate()
{
    if (ObjectState* state = GetCurrentState())
        state->LoadImages();
    for (SceneObject* child : mChildren)
        child->Activate();
}

void SceneObject::Deactivate()
{
    for (auto& state : mStates)
        state->mImage.Release();
    PlacementChanged();
    for (SceneObject* child : mChildren)
        child->Deactivate();
}

void SceneObject::Update()
{
    if (mCurrentState == -1)
        return;
    // The clock moves a fixed 0.01 per call rather than by measured frame time, so state timings
    // count update calls.
    mTimeInState += 0.01;
    ObjectState* state = GetCurrentState();
    if (!state)
        return;
    state->Update(mTimeInState);
    // Runs on every update past the duration, for as long as the state stays.
    if (state->mDuration <= mTimeInState && state->mOnEnd)
        state->mOnEnd->Run();
}

void SceneObject::SetState(const std::wstring& name)
{
    const int index = FindStateIndex(name);
    // An unknown name leaves the current state and clock unchanged, yet the activate or deactivate
    // step below still runs; "Sys_DeInited" releases the images of every state and of the
    // children.
    if (index >= 0 && size_t(index) < mStates.size()) {
        mCurrentState = index;
        mTimeInState = 0;
        // The cached placements are dropped before Update(0) moves the state to its start values,
        // so the next hit test rebuilds from those values.
        PlacementChanged();
        mStates[size_t(index)]->Update(0);
    }
    if (name == L"Sys_DeInited")
        Deactivate();
    else
        Activate();
}

std::wstring SceneObject::GetText() const
{
    const ObjectState* state = GetCurrentState();
    return state ? state->GetText() : std::wstring();
}

int SceneObject::GetCursorType() const
{
    const ObjectState* state = GetCurrentState();
    return state ? state->mCursor : ObjectState::kPointerCursor;
}

bool SceneObject::HasOnDown() const
{
    const ObjectState* state = GetCurrentState();
    return state && state->mOnDown;
}

bool SceneObject::HitTest(int x, int y)
{
    ObjectState* state = GetCurrentState();
    return state && state->Placement().ancestorsVisible && state->HitTest(x, y);
}

void SceneObject::PlacementChanged()
{
    for (auto& state : mStates)
        if (state)
            state->ForgetPlacement();
    // The shared hit-box slot is cleared only when the list is large enough to hold this object's
    // slot.
    if (mHitBoxes && mHitSlot < mHitBoxes->size())
        (*mHitBoxes)[mHitSlot] = SceneHitBox{};
    // The scene links no loop of parents, so this ends.
    for (SceneObject* child : mChildren)
        child->PlacementChanged();
}

void SceneObject::MouseOver(int x, int y)
{
    if (ObjectState* state = GetCurrentState())
        state->MouseOver(x, y);
}

void SceneObject::Click()
{
    if (ObjectState* state = GetCurrentState())
        state->Click();
}

void SceneObject::RunOnEnter()
{
    ObjectState* state = GetCurrentState();
    if (state && state->mOnEnter)
        state->mOnEnter->Run();
}

void SceneObject::RunOnLeave()
{
    ObjectState* state = GetCurrentState();
    if (state && state->mOnLeave)
        state->mOnLeave->Run();
}

void SceneObject::RunOnHint()
{
    ObjectState* state = GetCurrentState();
    if (state && state->mOnHint)
        state->mOnHint->Run();
}

int SceneObject::GetVisibleAlpha() const
{
    int alpha = 255;
    for (const SceneObject* o = this; o; o = o->mParent) {
        if (const ObjectState* s = o->GetCurrentState())
            alpha = alpha * std::max(s->mStartColor.mAlpha, s->mFinalColor.mAlpha) / 255;
    }
    return alpha;
}

bool SceneObject::NeedsSaving() const
{
    // Any state other than the first, or a missing first state, must be saved.
    if (mCurrentState != 0 || mStates.empty() || !mStates[0])
        return true;
    const int time = TruncateToInt(double(mTimeInState * 1000.0f));
    const int start = TruncateToInt(double(mStartTime * 1000.0f));
    // At time 0 or exactly at the start time nothing is saved; otherwise the first state needs
    // saving only if its duration is at least a millisecond or it has an end block, so 1500 ms
    // into a zero-duration state without one gives false.
    if (time == 0 || time == start)
        return false;
    const ObjectState& first = *mStates[0];
    return TruncateToInt(double(first.mDuration * 1000.0f)) != 0 || first.mOnEnd;
}
