#include "engine/util/Fnv1a.h"

#include <gtest/gtest.h>

namespace {

using Jorl::Fnv1a32;
using Jorl::Fnv1a64;

// Published FNV-1a values: a wrong offset, prime or order of xor and
// multiply changes every one of them.
TEST(Fnv1aTest, KnownValues)
{
    struct Case {
        std::string_view text;
        uint32_t h32;
        uint64_t h64;
    } cases[] = {
        {"", 0x811c9dc5u, 0xcbf29ce484222325ull},
        {"a", 0xe40c292cu, 0xaf63dc4c8601ec8cull},
        {"foobar", 0xbf9cf968u, 0x85944171f73967e8ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fnv1a32().Add(c.text).Value(), c.h32) << c.text;
        EXPECT_EQ(Fnv1a64().Add(c.text).Value(), c.h64) << c.text;
        EXPECT_EQ(Fnv1a32().Add(c.text.data(), c.text.size()).Value(), c.h32) << c.text;
    }
}

TEST(Fnv1aTest, AWordIsItsBytesLowestFirst)
{
    const uint32_t words[] = {0x44332211u, 0x00ABCDEFu};
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0xEF, 0xCD, 0xAB, 0x00};
    EXPECT_EQ(Fnv1a64().AddWords(words, 2).Value(), Fnv1a64().Add(bytes, sizeof bytes).Value());
    // A hash goes on from where another stopped.
    EXPECT_EQ(Fnv1a32(Fnv1a32().Add("foo").Value()).Add("bar").Value(), Fnv1a32().Add("foobar").Value());
}

} // namespace
