#include "engine/app/RunProbe.h"

#include "engine/app/AppBase.h"
#include "engine/platform/system/Environment.h"
#include "engine/util/DebugOutput.h"
#include "engine/util/Format.h"
#include "engine/util/MersenneTwister.h"
#include "engine/widget/WidgetManager.h"

#include <chrono>
#include <cstdlib>

namespace Jorl {

namespace {

// FNV-1a over bytes.
uint32_t Hash(const void* data, size_t size, uint32_t hash = 2166136261u)
{
    auto p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 16777619u;
    return hash;
}

bool ReadNumber(const std::string& text, size_t& pos, long long& value)
{
    size_t end = pos;
    if (end < text.size() && text[end] == '-')
        ++end;
    size_t digits = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == digits || end - pos > 18)
        return false;
    value = std::strtoll(text.substr(pos, end - pos).c_str(), nullptr, 10);
    pos = end;
    return true;
}

} // namespace

std::unique_ptr<RunProbe> RunProbe::FromEnvironment()
{
    std::string text = Platform::GetEnvironmentText("JORL_RUN_PROBE");
    if (text.empty())
        return nullptr;
    return Parse(text);
}

std::unique_ptr<RunProbe> RunProbe::Parse(const std::string& text)
{
    auto probe = std::make_unique<RunProbe>();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (item == "loaded")
            probe->mReportLoaded = true;
        size_t pos = item.find('=');
        if (pos != std::string::npos) {
            std::string name = item.substr(0, pos);
            ++pos;
            long long values[4] = {};
            int count = 0;
            while (count < 4 && ReadNumber(item, pos, values[count])) {
                ++count;
                if (pos < item.size() && item[pos] == ',')
                    ++pos;
                else
                    break;
            }
            if (name == "every" && count == 1 && values[0] > 0 && values[0] < 1000000)
                probe->mEvery = int(values[0]);
            else if (name == "post" && count == 4 && values[0] >= 0 && values[0] < 100000000)
                probe->mPosts.push_back({int(values[0]), uint32_t(values[1]), uintptr_t(values[2]), intptr_t(values[3])});
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return probe;
}

std::string RunProbe::DescribeState(JorlAppBase& app)
{
    WidgetManager* widgets = app.mWidgetManager;
    // The next random number, drawn from a copy so the run's own stays put.
    MersenneTwister random = GlobalRandom();
    uint32_t keys = widgets ? Hash(widgets->mKeyDown, sizeof(widgets->mKeyDown)) : 0;
    // Every widget drawn afresh, so the picture depends on the state only.
    uint32_t screen = 0;
    if (widgets) {
        widgets->MarkAllDirty();
        widgets->DrawScreen();
        app.Redraw(nullptr);
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (app.ReadScreenPixels(pixels, width, height))
            screen = Hash(pixels.data(), pixels.size() * sizeof(uint32_t));
    }
    return FormatString("next=%u mouse=%d,%d buttons=%d keys=%08x active=%d minimised=%d loaded=%d screen=%08x",
                        unsigned(random.Next()), widgets ? widgets->mLastMouseX : 0, widgets ? widgets->mLastMouseY : 0,
                        widgets ? widgets->mHeldButtons : 0, unsigned(keys), app.mActive ? 1 : 0,
                        app.mMinimised ? 1 : 0, app.mLoadingCompleted ? 1 : 0, unsigned(screen));
}

void RunProbe::AfterUpdate(JorlAppBase& app)
{
    const int update = app.mUpdateCount;
    if (!app.mPlayingDemo) {
        for (const Post& post : mPosts) {
            if (post.mUpdate == update)
                app.GetBackend().PostMessage(app.mMainWindow, post.mMessage, post.mWParam, post.mLParam);
        }
    }
    if (mReportLoaded && !mLoadedReported && app.mLoadingCompleted) {
        mLoadedReported = true;
        const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
        OutputDebugString(FormatString("PROBE loaded %d %lld\n", update,
                                       (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count()));
    }
    if (mEvery > 0 && update % mEvery == 0)
        OutputDebugString(FormatString("PROBE %d %s\n", update, DescribeState(app).c_str()));
}

void RunProbe::AtShutdown(JorlAppBase& app)
{
    if (mEnded)
        return;
    mEnded = true;
    OutputDebugString(FormatString("PROBE end %d %s\n", app.mUpdateCount, DescribeState(app).c_str()));
}

} // namespace Jorl
