// Pixel-exact hit tests through the state's and its ancestors' transforms,
// with the alpha, ghost, hit-zone and frame rules.
#include <functional>
#include <tuple>
#include <vector>

#include "tests/game/scene/SceneFixture.h"

namespace {

using SceneTest::SceneFixture;
using SceneTest::UpdateObjects;

// Every opaque pixel of the test pictures uses this colour; its alpha byte is full, so no alpha
// rule can reject it.
constexpr uint32_t kOpaque = 0xFF204060u;

// Each test builds its scenes from markup strings that name the four pictures SetUp writes into
// the test folder.
class HitTestTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // A 10 x 10 picture, opaque everywhere, so a miss on it can only come from placement,
        // alpha or a rule.
        WritePicture("data/h/square.png", 10, 10, [](int, int) { return kOpaque; });
        // Twice as wide as the square, so a quarter turn shows up as a change of shape, not just
        // of place.
        WritePicture("data/h/wide.png", 20, 10, [](int, int) { return kOpaque; });
        // A ring: the middle 4 x 4 is clear, one corner pixel barely visible.
        WritePicture("data/h/ring.png", 10, 10, [](int x, int y) {
            // Alpha 1 with no colour: the Shapes case "alpha 1 counts as opaque" expects this
            // pixel to be hit, so the per-pixel test must not ask for more than a nonzero alpha.
            if (x == 9 && y == 9)
                return 0x01000000u;
            // Columns and rows 3 to 6 are zero, alpha included: a point such as 104,104 on a ring
            // placed at 100,100 falls there and must miss.
            return x >= 3 && x < 7 && y >= 3 && y < 7 ? 0u : kOpaque;
        });
        // Two frames of 10 x 10: frame 0 opaque in its columns 0-4; frame 1
        // in its columns 0 and 5-9.
        WritePicture("data/h/strip.png", 20, 10, [](int x, int) {
            // Strip columns 0-4 belong to frame 0; column 10 and columns 15-19 are frame 1's
            // columns 0 and 5-9, so a wrong frame or an edge read one column too far gives a
            // different answer.
            return x < 5 || x == 10 || x >= 15 ? kOpaque : 0u;
        });
    }

    // Loads a fresh scene for every call, so no case sees another's changes; updates run first,
    // for timed states. A missing object fails the test and counts as no hit.
    bool Hit(const std::string& objects, const wchar_t* name, int x, int y, int updates = 0)
    {
        auto level = LoadScene("Hit", "<level>" + objects + "</level>");
        UpdateObjects(*level, updates);
        SceneObject* object = level->FindObject(name);
        EXPECT_TRUE(object);
        return object && object->HitTest(x, y);
    }
};

// updates defaults to 0, so the five-field cases leave it out.
struct HitCase {
    const char* what;
    std::string objects;
    int x, y;
    bool hit;
    int updates = 0;
};

// One object per case, each a single state over one picture, tested at single points.
TEST_F(HitTestTest, Shapes)
{
    const char* plain = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100"/></object>)";
    const char* ring = R"(<object name="o"><state name="s" img="data/h/ring" pos="100,100"/></object>)";
    // The hotspot 5,5 sits at the position, so the square covers 95..104 each way: 95,95 hits and
    // 105,100 misses.
    const char* pivot = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" hotspot="5,5"/></object>)";
    // 20 x 10 turned a quarter counter-clockwise about its top-left corner:
    // it covers x 100..109, y 81..100.
    const char* turned = R"(<object name="o"><state name="s" img="data/h/wide" pos="100,100" rot="90"/></object>)";
    // Scale 200 makes it 20 x 20 over 100..119, so 119 hits and 120 misses.
    const char* doubled = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" scale="200,200"/></object>)";
    // At scale 300, screen x 99 maps to picture x (99 - 100) / 3 = -1/3; rounding that toward zero
    // would give column 0 and a false hit, so both cases must miss.
    const char* tripled = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" scale="300,300"/></object>)";
    // A negative x scale flips the square about its position, so it lies left of 100: 95 hits and
    // 102 misses.
    const char* mirrored = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" scale="-100,100"/></object>)";
    // A y scale of 0 leaves no area, so no point can map back into the picture.
    const char* flat = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" scale="100,0"/></object>)";
    // Alpha 20 is below the 32 that the later cases name as the limit.
    const char* faint = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" color="255,255,255,20"/></object>)";
    const char* ghost = R"(<object name="o"><state name="s" img="data/h/square" pos="100,100" is_ghost="true"/></object>)";
    // A hit zone still goes by its pixels: the ring's opaque edge hits and its clear middle does
    // not.
    const char* zone = R"(<object name="o"><state name="s" img="data/h/ring" pos="100,100" is_hitzone="true"/></object>)";
    const HitCase cases[] = {
        {"plain, inside", plain, 100, 100, true},
        {"plain, far corner", plain, 109, 109, true},
        {"plain, right of it", plain, 110, 100, false},
        {"plain, left of it", plain, 99, 100, false},
        {"plain, below it", plain, 105, 110, false},
        {"clear pixel", ring, 104, 104, false},
        {"alpha 1 counts as opaque", ring, 109, 109, true},
        {"pivot, left of the position", pivot, 95, 95, true},
        {"pivot, past the picture", pivot, 105, 100, false},
        {"turned, inside", turned, 105, 85, true},
        {"turned, where it lay unturned", turned, 115, 105, false},
        {"turned, below the pivot", turned, 105, 102, false},
        {"doubled, far corner", doubled, 119, 119, true},
        {"doubled, past it", doubled, 120, 105, false},
        {"tripled, a third of a pixel left of it", tripled, 99, 105, false},
        {"tripled, a third of a pixel above it", tripled, 105, 99, false},
        {"mirrored, left of the pivot", mirrored, 95, 105, true},
        {"mirrored, right of the pivot", mirrored, 102, 105, false},
        {"flat scale is never hit", flat, 100, 100, false},
        {"alpha 20 is never hit", faint, 105, 105, false},
        {"a ghost is never hit", ghost, 105, 105, false},
        {"a hit zone is hit on its opaque pixels", zone, 101, 101, true},
        {"a hit zone is not hit on its clear ones", zone, 104, 104, false},
    };
    // SCOPED_TRACE puts the case's name on any failure inside the loop.
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hit(c.objects, L"o", c.x, c.y, c.updates), c.hit);
    }
}

// The child's placement and alpha come through its parent's state; the parent has no picture of
// its own.
TEST_F(HitTestTest, AncestorsPlaceTurnScaleAndFadeTheirChildren)
{
    // The child sits 10,0 from its parent, so with the parent at 200,200 and no other transform it
    // covers 210..219, 200..209.
    const char* child = R"(<object name="c" parent="p"><state name="s" img="data/h/square" pos="10,0"/></object>)";
    // Builds the parent with the given state attributes, followed by the unchanged child.
    auto withParent = [&](const std::string& parentState) {
        return "<object name=\"p\"><state name=\"s\" " + parentState + "/></object>" + child;
    };
    const HitCase cases[] = {
        // Scaled 2 about the parent's pivot at 200,200: x 220..239, y 200..219.
        {"scaled parent", withParent(R"(pos="200,200" scale="200,200")"), 235, 215, true},
        {"scaled parent, past", withParent(R"(pos="200,200" scale="200,200")"), 241, 205, false},
        // Turned a quarter: x 200..209, y 181..190.
        {"turned parent", withParent(R"(pos="200,200" rot="90")"), 205, 185, true},
        {"turned parent, unturned place", withParent(R"(pos="200,200" rot="90")"), 215, 205, false},
        {"parent alpha 128", withParent(R"(pos="200,200" color="255,255,255,128")"), 215, 205, true},
        {"parent alpha 0", withParent(R"(pos="200,200" color="255,255,255,0")"), 215, 205, false},
        // A parent without a state is opaque and leaves its child in place.
        {"stateless parent", std::string(R"(<object name="p"/>)") + child, 15, 5, true},
        {"unknown parent", child, 15, 5, true},
        {"parent scaled flat", withParent(R"(pos="200,200" scale="0,100")"), 215, 205, false},
    };
    // Only the child c is tested; the parent never has a picture to hit.
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hit(c.objects, L"c", c.x, c.y), c.hit);
    }
}

// Two chains under one grandparent at 128, differing only in the parent's alpha.
TEST_F(HitTestTest, TheAlphaOfEveryAncestorMultiplies)
{
    // 60 x 128 / 255 = 30: below 32 although each ancestor alone is above.
    const char* chain = R"(
        <object name="g"><state name="s" color="255,255,255,128"/></object>
        <object name="p" parent="g"><state name="s" color="255,255,255,60"/></object>
        <object name="c" parent="p"><state name="s" img="data/h/square" pos="0,0"/></object>
        <object name="q" parent="g"><state name="s" color="255,255,255,70"/></object>
        <object name="d" parent="q"><state name="s" img="data/h/square" pos="0,0"/></object>)";
    EXPECT_FALSE(Hit(chain, L"c", 5, 5));
    // 70 x 128 / 255 = 35, at or above 32, so d is hit where c with 60 is not.
    EXPECT_TRUE(Hit(chain, L"d", 5, 5));
}

TEST_F(HitTestTest, TheFrameIsTheDrawnOneAndItsRightEdgeIsOutside)
{
    // frames="2" cuts the 20-wide strip into two 10 x 10 frames; with no animation it shows frame
    // 0.
    const char* frame0 = R"(<object name="o"><state name="s" img="data/h/strip" frames="2" pos="100,100"/></object>)";
    // With anim="60" the cases below expect frame 1 from load onward.
    const char* frame1 =
        R"(<object name="o"><state name="s" img="data/h/strip" frames="2" anim="60" pos="100,100"/></object>)";
    // Timed, but its animation stays on frame 0 while its clock passes the
    // middle: the click goes by what is drawn.
    const char* timed =
        R"(<object name="o"><state name="s" img="data/h/strip" frames="2" time="1000" pos="100,100"/></object>)";
    // Frame 1 at 100,100: x 100 is strip column 10 (opaque), 102 is column 12 (clear), 107 is
    // column 17 (opaque).
    const HitCase cases[] = {
        {"frame 0, its opaque part", frame0, 102, 105, true},
        {"frame 0, its clear part", frame0, 107, 105, false},
        {"frame 0, one past its width (the next frame's opaque column)", frame0, 110, 105, false},
        {"frame 1, its first column", frame1, 100, 105, true},
        {"frame 1, its clear part", frame1, 102, 105, false},
        {"frame 1, its opaque part", frame1, 107, 105, true},
        {"timed, past the middle", timed, 102, 105, true, 60},
        {"timed, past the middle, clear part", timed, 107, 105, false, 60},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hit(c.objects, L"o", c.x, c.y, c.updates), c.hit);
    }
}

TEST_F(HitTestTest, AHitGivesThePixelInTheStrip)
{
    // Loaded with anim="60", so frame 1 is drawn, as in the previous test.
    auto level = LoadScene("Pixel", R"(<level><object name="o">
        <state name="s" img="data/h/strip" frames="2" anim="60" pos="100,100"/></object></level>)");
    int u = -1, v = -1;
    // The u and v out-parameters are written only for a hit, so -1 left in them would show a
    // missing write.
    ASSERT_TRUE(level->mObjects[0]->GetCurrentState()->HitTest(107, 103, &u, &v));
    // Screen 107,103 is 7,3 inside frame 1, reported in strip coordinates: 10 + 7 = 17.
    EXPECT_EQ(u, 17);
    EXPECT_EQ(v, 3);
}

// Objects later in the markup lie above earlier ones.
TEST_F(HitTestTest, ObjectAtTakesTheTopmostAndSkipsWhatIsNotHit)
{
    auto level = LoadScene("Top", R"(<level>
        <object name="below"><state name="s" img="data/h/square" pos="100,100"/></object>
        <object name="above"><state name="s" img="data/h/ring" pos="100,100"/></object>
        <object name="ghost"><state name="s" img="data/h/square" pos="100,100" is_ghost="true"/></object>
    </level>)");
    // The ring's opaque edge is hit first; the ghost above it is skipped.
    EXPECT_EQ(level->ObjectAt(101, 101), level->FindObject(L"above"));
    // The ring's clear middle lets the test fall through to the square below.
    EXPECT_EQ(level->ObjectAt(104, 104), level->FindObject(L"below"));
    EXPECT_EQ(level->ObjectAt(300, 300), nullptr);
}

// The hit test keeps each object's placement between tests: every change
// of a state, a position, a scale, a turn, an alpha, a picture or a parent
// is seen by the next test, through the object itself and through the
// scene's boxes, whichever was asked before.
TEST_F(HitTestTest, EveryChangeOfPlacementIsSeenByTheNextTest)
{
    // p has no picture and only places c; below sits apart at 0,0 and checks that other objects'
    // answers do not change.
    const char* scene = R"(<level>
        <object name="below"><state name="s" img="data/h/wide" pos="0,0"/></object>
        <object name="p"><state name="s" pos="100,100"/><state name="far" pos="300,100"/></object>
        <object name="c" parent="p">
            <state name="s" img="data/h/square" pos="0,0"/>
            <state name="away" img="data/h/square" pos="50,50"/>
            <state name="sliding" img="data/h/square" s_pos="0,0" f_pos="100,0" time="1000"/>
        </object>
    </level>)";
    // Each change is applied to the same scene after all those before it, so its expectations
    // build on theirs.
    struct Change {
        const char* what;
        std::function<void(Level&)> apply;
        // Points and the object each hits (null for none).
        std::vector<std::tuple<int, int, const wchar_t*>> hits;
    };
    // The object's current state, the one whose values the changes set.
    auto state = [](Level& l, const wchar_t* object) { return l.FindObject(object)->GetCurrentState(); };
    // Worked through: after SetPosition(10, 0) c covers 110..119; HoldScale(3) makes that 110..139
    // by 100..129; HoldScale(1) then HoldRotation(90) gives x 110..119, y 91..100.
    const Change changes[] = {
        {"as loaded", [](Level&) {}, {{105, 105, L"c"}, {115, 105, nullptr}, {5, 5, L"below"}}},
        {"moved by its position",
         [&](Level& l) { state(l, L"c")->SetPosition(10, 0); },
         {{105, 105, nullptr}, {115, 105, L"c"}}},
        {"faded below 32", [&](Level& l) { state(l, L"c")->SetAlpha(20); }, {{115, 105, nullptr}}},
        {"shown again", [&](Level& l) { state(l, L"c")->SetAlpha(255); }, {{115, 105, L"c"}}},
        {"scaled", [&](Level& l) { state(l, L"c")->HoldScale(3); }, {{135, 125, L"c"}, {145, 105, nullptr}}},
        {"scaled flat", [&](Level& l) { state(l, L"c")->HoldScale(0); }, {{110, 100, nullptr}}},
        {"turned a quarter",
         [&](Level& l) {
             // Undoes the scale of 3 and the flat scale, so the turn is tested alone.
             state(l, L"c")->HoldScale(1);
             state(l, L"c")->HoldRotation(90);
         },
         {{115, 95, L"c"}, {115, 105, nullptr}}},
        {"another state", [](Level& l) { l.FindObject(L"c")->SetState(L"away"); }, {{155, 155, L"c"}, {115, 95, nullptr}}},
        {"its parent moved",
         [&](Level& l) { state(l, L"p")->SetPosition(200, 200); },
         {{255, 255, L"c"}, {155, 155, nullptr}}},
        {"its parent's state changed",
         [](Level& l) { l.FindObject(L"p")->SetState(L"far"); },
         {{355, 155, L"c"}, {255, 255, nullptr}}},
        {"its parent faded", [&](Level& l) { state(l, L"p")->SetAlpha(10); }, {{355, 155, nullptr}}},
        {"its parent shown again", [&](Level& l) { state(l, L"p")->SetAlpha(255); }, {{355, 155, L"c"}}},
        {"sliding, after half its time",
         [](Level& l) {
             // Sliding from 0,0 to 100,0 over 1000: the 50 updates are half of it, putting c at x
             // 350..359 under p at 300,100.
             l.FindObject(L"c")->SetState(L"sliding");
             // 25 more updates make three quarters, x 375..384, hence 380 hits and 355 misses.
             UpdateObjects(l, 50);
         },
         {{355, 105, L"c"}, {305, 105, nullptr}}},
        {"sliding, further on", [](Level& l) { UpdateObjects(l, 25); }, {{380, 105, L"c"}, {355, 105, nullptr}}},
        {"its picture let go", [](Level& l) { l.FindObject(L"c")->Deactivate(); }, {{380, 105, nullptr}}},
        // Loading the picture starts the state's values over until the next update.
        {"its picture back",
         [](Level& l) {
             // Activate reloads the picture; one update is needed before the state's values are
             // back and 380,105 hits again.
             l.FindObject(L"c")->Activate();
             UpdateObjects(l, 1);
         },
         {{380, 105, L"c"}}},
    };
    // Each pass loads a fresh scene; asking the scene first or the object first checks that
    // neither path keeps a placement the other has outdated.
    for (bool sceneFirst : {true, false}) {
        auto level = LoadScene("Changes", scene);
        for (const Change& change : changes) {
            SCOPED_TRACE(::testing::Message() << change.what << (sceneFirst ? ", the scene asked first" : ""));
            change.apply(*level);
            // name is null where no object may be hit.
            for (const auto& [x, y, name] : change.hits) {
                SceneObject* expected = name ? level->FindObject(name) : nullptr;
                // Asked of the scene and of the object, in either order.
                if (sceneFirst) {
                    EXPECT_EQ(level->ObjectAt(x, y), expected) << x << "," << y;
                }
                SceneObject* c = level->FindObject(L"c");
                // c must hit exactly where it is the expected object; where below or nothing is
                // expected, c must miss.
                EXPECT_EQ(c->HitTest(x, y), expected == c) << x << "," << y;
                if (!sceneFirst) {
                    EXPECT_EQ(level->ObjectAt(x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

} // namespace
