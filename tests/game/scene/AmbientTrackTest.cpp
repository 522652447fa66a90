// The ambient timetable: its reading and ordering, and the sounds it plays
// on time, with their volumes and pans, on the null output.
#include "tests/game/scene/ScriptFixture.h"

#include "game/scene/AmbientTrack.h"

namespace {

using ScriptTest::ScriptFixture;

class AmbientTrackTest : public ScriptFixture {
protected:
    AmbientTrack Track(const std::string& xml)
    {
        Write("data/sound/amb_T.xml", xml);
        AmbientTrack track;
        track.Load("T");
        return track;
    }
    // The update numbers (from 1) at which each sound started, in order.
    std::vector<std::pair<int, std::wstring>> Run(AmbientTrack& track, int updates)
    {
        std::vector<std::pair<int, std::wstring>> starts;
        const auto& channels = SoundBank::GetInstance()->mChannels;
        for (int u = 1; u <= updates; ++u) {
            const size_t before = channels.size();
            track.Update();
            for (size_t i = before; i < channels.size(); ++i)
                starts.push_back({u, channels[i].name});
        }
        return starts;
    }
};

TEST_F(AmbientTrackTest, EntriesPlayOncePerCycleAtTheFirstUpdatePastTheirTime)
{
    AmbientTrack track = Track(R"(<loop length="10000">
  <ambient time="0" sound="crow" vol="100"/>
  <other time="100" sound="drip"/>
  <ambient time="2500" sound="bell" vol="50" pan="-60"/>
  <ambient time="2500" sound="creak" vol="100" pan="25"/>
  <ambient time="10000" sound="drip" vol="100"/>
</loop>)");
    EXPECT_FLOAT_EQ(track.mLength, 10.0f);
    ASSERT_EQ(track.mEntries.size(), 4u);
    const auto starts = Run(track, 2100);
    ASSERT_EQ(starts.size(), 7u);
    EXPECT_EQ(starts[0], (std::pair<int, std::wstring>{1, L"crow"})) << "at clock 0.01";
    // Both at 2.5 s in one update, in file order; the entry at the length
    // never plays; after 10 s the cycle starts again.
    EXPECT_EQ(starts[1].second, L"bell");
    EXPECT_EQ(starts[2].second, L"creak");
    EXPECT_NEAR(starts[1].first, 251, 1);
    EXPECT_EQ(starts[1].first, starts[2].first);
    EXPECT_EQ(starts[3].second, L"crow");
    EXPECT_NEAR(starts[3].first, 1001, 2);
    EXPECT_EQ(starts[4].first - starts[3].first, starts[1].first - starts[0].first);

    const auto played = PlayedSounds();
    ASSERT_GE(played.size(), 3u);
    // -0.6 in single precision lies just above it: the bank truncates.
    EXPECT_EQ(played[1], (Played{L"bell", 0.5, -5999}));
    EXPECT_EQ(played[2], (Played{L"creak", 1.0, 2500}));
}

TEST_F(AmbientTrackTest, EqualTimesAreNotKeptInFileOrderBySorting)
{
    AmbientTrack track = Track(R"(<loop length="5000">
  <ambient time="2500" sound="bell"/><ambient time="2500" sound="creak"/><ambient time="0" sound="crow"/>
</loop>)");
    std::vector<std::wstring> order;
    for (const AmbientEntry& e : track.mEntries)
        order.push_back(e.sound);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"crow", L"creak", L"bell"}));
    EXPECT_FLOAT_EQ(track.mEntries[0].volume, 0.0f) << "no vol: silent";
    Run(track, 300);
    const auto played = PlayedSounds();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].volume, 0.0);
}

TEST_F(AmbientTrackTest, AFileWithoutALengthOrWithoutItsRootFirstPlaysNothing)
{
    for (const char* xml : {"<loop><ambient time=\"0\" sound=\"crow\" vol=\"100\"/></loop>",
                            "<?xml version=\"1.0\"?><loop length=\"1000\"><ambient sound=\"crow\" vol=\"100\"/></loop>",
                            "not xml at all <<<"}) {
        AmbientTrack track = Track(xml);
        EXPECT_TRUE(Run(track, 200).empty()) << xml;
    }
    AmbientTrack missing;
    missing.Load("Missing");
    EXPECT_TRUE(missing.mEntries.empty());
    EXPECT_TRUE(Run(missing, 10).empty());
}

} // namespace
