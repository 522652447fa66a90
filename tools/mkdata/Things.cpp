/*
 * Builds a picture of each thing a player can find from its look: each builder takes a ThingLook's
 * colour, optional second colour, count and turn, and returns a Sketch of parts in that thing's
 * own units. The name table maps the data's names to builders. DrawThing finds the name, builds
 * the sketch afresh and draws it into the given pixel box, turned by the look's turn and grained
 * by the caller's seed. Because Draw lays parts in the order they were added, every builder adds
 * them back to front. The shared helpers are the colour shades, Smoothstep, the gear form Cog and
 * the Woven grain.
 */
#include "tools/mkdata/Things.h"

#include "tools/mkdata/Noise.h"
#include "tools/mkdata/ThingSketch.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace MkData {

namespace {

// Used to turn degrees into radians and to map angles onto tooth pitches and arcs.
constexpr double kPi = 3.14159265358979323846;

// What the things are made of, where the data's colours do not say.
constexpr uint32_t kIron = 0xFF5C6068u;
constexpr uint32_t kDarkIron = 0xFF34363Cu;
constexpr uint32_t kSteel = 0xFFB4BAC4u;
constexpr uint32_t kBrass = 0xFFC9A046u;
constexpr uint32_t kGold = 0xFFE4BC4Cu;
constexpr uint32_t kWood = 0xFF8C5C34u;
constexpr uint32_t kDarkWood = 0xFF583822u;
constexpr uint32_t kPaper = 0xFFEEE4C8u;
constexpr uint32_t kIvory = 0xFFF4EEDEu;
constexpr uint32_t kSkin = 0xFFF0C8A8u;
constexpr uint32_t kHole = 0xFF16120Eu;
constexpr uint32_t kRed = 0xFFB4322Au;
constexpr uint32_t kWhite = 0xFFFAF8F2u;

// The colour lighter or darker by t, its alpha kept.
uint32_t Lit(uint32_t c, double t) { return (Mix(c, 0xFFFFFFFFu, t) & 0xFFFFFFu) | (c & 0xFF000000u); }
// Dim works like Lit but shades toward black. In both, the mixed word's alpha byte is thrown away
// and the input's own alpha is put back, so Dim(Alpha(c, 0x90), 0.4) keeps alpha 0x90 and a
// translucent glass or ink colour stays as translucent.
uint32_t Dim(uint32_t c, double t) { return (Mix(c, 0xFF000000u, t) & 0xFFFFFFu) | (c & 0xFF000000u); }
// Replaces only the top byte. The alpha is taken as 0..255; any higher bits are shifted out of the
// 32-bit word.
uint32_t Alpha(uint32_t c, uint32_t alpha) { return (c & 0xFFFFFFu) | (alpha << 24); }

// The second colour, or the thing's own when the data gives none.
uint32_t Second(const ThingLook& look, uint32_t own) { return look.mColor2 ? look.mColor2 : own; }

// Hermite ease: 0 up to e0, 1 from e1 on, and a smooth S between. Because x is clamped, callers
// can pass any value.
double Smoothstep(double e0, double e1, double x)
{
    // For example, Smoothstep(34, 50, 42) gives t = 0.5 and then 0.5; Smoothstep(34, 50, 38) gives
    // t = 0.25 and then 0.15625.
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A form from a test and the box it keeps within.
Form Within(double left, double top, double right, double bottom, Shape inside)
{
    // The box only limits where drawing looks, so the test must be false outside it. Any part of
    // the shape that lies beyond the box is never drawn.
    return Form{std::move(inside), left, top, right, bottom};
}

// A gear wheel: its teeth, the holes between its spokes and the axle's.
Form Cog(double cx, double cy, double radius, int teeth, int holes)
{
    // Proportions of the radius: the tooth roots are at 0.8r, the tips at r, the spoke ring at
    // 0.48r and the axle hole at 0.12r (hole × 0.6). With r = 48 the roots sit at 38.4 and the
    // axle hole has a radius of 5.76.
    const double root = radius * 0.8, hole = radius * 0.2, spokeRing = radius * 0.48;
    // The square around the tip circle, since nothing of the cog reaches beyond radius r.
    return Within(cx - radius, cy - radius, cx + radius, cy + radius, [=](double x, double y) {
        const double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
        // Points beyond the tips or inside the axle hole are empty. Both tests only need the
        // distance, so they run before the costlier angle work.
        if (d > radius || d < hole * 0.6)
            return false;
        // Teeth with sloping flanks: the tooth's share of each pitch.
        const double pitch = std::fmod((std::atan2(dy, dx) + kPi) / (2 * kPi) * teeth + 0.25, 1.0);
        // A tooth is at full height while |pitch − 0.5| ≤ 0.32, that is for pitch 0.18..0.82. It
        // falls to the root by 0.46, leaving narrow gaps around pitch 0 with sloped flanks
        // between.
        const double tooth = 1 - Smoothstep(0.32, 0.46, std::fabs(pitch - 0.5));
        // The allowed radius at this angle runs from the root to the tip by the tooth share. With
        // r = 48 a half-height flank point may reach 38.4 + 9.6 × 0.5 = 43.2.
        if (d > root + (radius - root) * tooth)
            return false;
        if (holes > 0) {
            for (int i = 0; i < holes; ++i) {
                // The (i + 0.5) offset places the holes half a step from three o'clock. The hole
                // radius is 0.22r for up to four holes and 0.17r beyond; with r = 48 and five
                // holes that is 8.16.
                const double a = (i + 0.5) * 2 * kPi / holes;
                const double hx = cx + std::cos(a) * spokeRing, hy = cy + std::sin(a) * spokeRing;
                if (std::hypot(x - hx, y - hy) < radius * (holes <= 4 ? 0.22 : 0.17))
                    return false;
            }
        }
        // Inside the tooth outline and clear of the axle and the spoke holes, so the point is
        // metal.
        return true;
    });
}

// The grain of a twig-woven nest: strands crossing at two slants.
Tint Woven(uint32_t color, uint32_t seed)
{
    // Two families of sine stripes at different slants, each with its phase bent by fractal noise.
    // The seeds differ (seed and seed + 1) so the two strand sets wander apart; the same seed
    // always gives the same weave.
    return [=](double x, double y) {
        const double a = std::sin((x * 0.8 + y * 1.7) * 0.9 + Fractal(seed, x, y, 9, 2) * 6);
        const double b = std::sin((x * 0.9 - y * 1.5) * 0.8 + Fractal(seed + 1, x, y, 11, 2) * 6);
        // Taking the larger of the two lets whichever strand is higher show, so the strands appear
        // to cross over each other. The blend then runs from the colour dimmed by 0.45 in the gaps
        // to the colour lit by 0.15 on the strand tops.
        const double strand = std::max(a, b);
        return Mix(Dim(color, 0.45), Lit(color, 0.15), Smoothstep(-0.2, 0.9, strand));
    };
}

// ---------------------------------------------------------------------------
// Tools and keys.

Sketch Hammer(const ThingLook& look)
{
    // Upright: the head across the top, the claw to the right. The head is
    // one forged piece (face, cheeks round the handle, claw) so that it
    // reads as a head and not as blocks stacked on the handle.
    Sketch k(64, 96);
    // The handle goes first so that the head, added later, covers its rounded top end at y 24. The
    // grip sleeve over the handle's foot is then laid on it. The handle's colour is the second
    // colour, or wood when the data gives none.
    k.Add(Stick(30, 24, 30, 91, 6.5), Stuff::Wood, Second(look, kWood), 5);
    k.Add(Rect(24, 74, 12, 19, 6), Stuff::Cloth, Dim(kWood, 0.5), 4);
    // The head always takes the data's own colour; it has no fallback.
    const uint32_t iron = look.mColor;
    const Form face = Rect(1, 3, 12, 24, 3);
    const Form neck = Poly({{11, 8}, {22, 5}, {38, 5}, {38, 25}, {22, 25}, {11, 22}});
    const Form claw = Poly({{36, 5}, {48, 6}, {57, 11}, {63, 24}, {56, 19}, {47, 16}, {36, 22}});
    // The three forms are joined into one part, so a single rim and dark edge run round the whole
    // outline. Nothing is drawn where face, neck and claw meet.
    k.Add(face | neck | claw, Stuff::Metal, iron, 3);
    // The striking face, polished by use, and the split of the claw.
    k.Ink(Rect(2.5, 5, 3, 20, 1.5), Lit(iron, 0.45));
    k.Ink(Stick(44, 12, 58, 19, 1), Dim(iron, 0.6));
    return k;
}

// A key lying with its bow to the left: bow, collar, shank and bit.
Sketch Key(const ThingLook& look)
{
    // The frame is 100 × 42; the bow is centred at (16, 21) and the shank runs right along y 21.
    Sketch k(100, 42);
    const uint32_t metal = look.mColor;
    // A bow of three lobes round its hole, a snake's coil as a ring on it.
    const Form bow = (Disc(16, 21, 13) | Disc(8, 11, 7) | Disc(8, 31, 7) | Disc(3.5, 21, 6)) - Disc(16, 21, 6);
    k.Add(bow, Stuff::Metal, metal, 4);
    // The ring covers the hole's rim from radius 6 to 9. It is thinner-rimmed and lighter-edged
    // than the bow, so it reads as a raised coil on it and not as a separate piece.
    k.Add(Band(16, 21, 6, 9), Stuff::Metal, Lit(metal, 0.15), 1.5, 0.35);
    // The two cuts run past the bit's lower side (the bit ends at y 38, the first cut reaches 39),
    // so they open as notches in the edge and not as holes.
    const Form bit = Rect(70, 23, 22, 15, 1) - Rect(75, 30, 4, 9) - Rect(84, 33, 3.5, 6);
    // Shank, bit and the round tip at x 91 form a single part, so no dark edge divides them.
    k.Add(Rect(30, 18, 62, 6.5, 3) | bit | Disc(91, 21, 4), Stuff::Metal, metal, 2.5);
    // The collar is added after the shank so that it sits across it; the thinner ring beside it is
    // added after that.
    k.Add(Rect(28, 14, 7, 14, 2.5), Stuff::Metal, Lit(metal, 0.1), 2);
    k.Add(Rect(37, 15.5, 4, 11, 2), Stuff::Metal, Dim(metal, 0.05), 1.5);
    return k;
}

// A clock's winding key: two wings over a barrel.
Sketch ClockKey(const ThingLook& look)
{
    Sketch k(72, 100);
    const uint32_t metal = look.mColor;
    // Two ovals bridged by a rounded box, minus two finger holes. Everything after the first union
    // is subtracted from the whole.
    const Form wings = (Oval(17, 26, 16, 20) | Oval(55, 26, 16, 20) | Rect(20, 16, 32, 22, 6)) - Disc(16, 24, 6.5) -
                       Disc(56, 24, 6.5);
    // The barrel is added first so that the upper collar and the wings cover its top. The lower
    // collar at y 84 then caps its foot.
    k.Add(Rect(27, 38, 18, 54, 4), Stuff::Metal, Dim(metal, 0.05), 5);
    k.Add(Rect(22, 36, 28, 8, 3), Stuff::Metal, Lit(metal, 0.1), 3);
    k.Add(wings, Stuff::Metal, metal, 5);
    k.Add(Rect(23, 84, 26, 8, 3), Stuff::Metal, Lit(metal, 0.1), 3);
    // The socket hangs from the lower collar's foot at y 92 down to y 97 and is drawn as a dark
    // ink hole.
    k.Ink(Rect(32, 92, 8, 5, 1), kHole);
    return k;
}

// A key whose bow is a coil.
Sketch SpiralKey(const ThingLook& look)
{
    // The frame is 100 × 44; the coil is centred at (17, 22) and the shank runs right along y 22.
    Sketch k(100, 44);
    const uint32_t metal = look.mColor;
    Points coil;
    // 61 points wind 2.6 turns while the radius grows linearly from 2 to 14.5. At i = 30, for
    // example, the angle is 1.3 turns and the radius 8.25.
    for (int i = 0; i <= 60; ++i) {
        const double a = i / 60.0 * 2.6 * 2 * kPi;
        const double r = 2 + 12.5 * i / 60.0;
        coil.emplace_back(17 + std::cos(a) * r, 22 + std::sin(a) * r);
    }
    // The coil is drawn as a round-jointed path of half-width 2.8 traced through the spiral
    // points.
    k.Add(Path(coil, 2.8), Stuff::Metal, metal, 2);
    const Form bit = Rect(72, 24, 18, 14, 1) - Rect(77, 29, 3.5, 9) - Rect(84, 24, 2.5, 6);
    // The short stick at the shank's height, starting at x 25, overlaps the coil's outer turns, so
    // the bow and the shank join as one piece.
    k.Add(Rect(29, 19, 60, 6, 3) | bit | Disc(89, 22, 3.5) | Stick(25, 22, 30, 22, 3), Stuff::Metal, metal, 2.5);
    k.Add(Rect(33, 16, 5, 12, 2), Stuff::Metal, Lit(metal, 0.15), 2);
    return k;
}

// The iron bar is laid first. The end block over its right tip, the wooden handle over its left
// tip and the brass ferrule over the handle's end are each drawn over what came before.
Sketch Lever(const ThingLook& look)
{
    Sketch k(100, 32);
    k.Add(Stick(20, 16, 86, 16, 4.6), Stuff::Metal, look.mColor, 3.5);
    k.Add(Rect(82, 6, 16, 20, 2), Stuff::Metal, Lit(look.mColor, 0.08), 3);
    k.Add(Rect(2, 8.5, 24, 15, 7), Stuff::Wood, kDarkWood, 5);
    k.Add(Rect(23, 10, 4, 12, 1.5), Stuff::Metal, kBrass, 1.5);
    return k;
}

// A crank: a hub with its socket, an arm and a wooden handle.
Sketch Crank(const ThingLook& look)
{
    // The arm runs from the hub centre (26, 74) to the pin (70, 30). The hub disc and the pin disc
    // are then laid over its two ends.
    Sketch k(100, 100);
    const uint32_t metal = look.mColor;
    k.Add(Stick(26, 74, 70, 30, 6.5), Stuff::Metal, metal, 4);
    k.Add(Disc(26, 74, 17), Stuff::Metal, Lit(metal, 0.08), 6);
    // The square socket is inked over the hub's middle, 12 wide, centred on (26, 74).
    k.Ink(Rect(20, 68, 12, 12, 1), kHole);
    k.Add(Disc(70, 30, 7), Stuff::Metal, Lit(metal, 0.1), 3);
    // The wooden handle is added last so that it covers the pin from y 4 to y 34.
    k.Add(Rect(62, 4, 16, 30, 8), Stuff::Wood, kWood, 6);
    return k;
}

// A blowtorch: the tank low on the right, its burner reaching up to the
// nozzle at the top left, where the game lays the flame.
Sketch Blowtorch(const ThingLook& look)
{
    Sketch k(100, 100);
    // The burner pipe goes first, from the tank's neck up to the nozzle, so every fitting laid
    // later covers its ends.
    k.Add(Path({{66, 44}, {44, 32}, {16, 14}}, 4), Stuff::Metal, kSteel, 3);
    // The nozzle and its mouth are both turned 33° about the same point (16, 15), so the hole
    // stays centred in the nozzle.
    k.Add(Turned(Rect(6, 9, 20, 13, 2), 16, 15, 33), Stuff::Metal, kBrass, 3);
    k.Ink(Turned(Oval(7, 15, 2, 5), 16, 15, 33), kHole);
    k.Add(Rect(61, 28, 10, 18, 2), Stuff::Metal, kSteel, 2);
    k.Add(Rect(54, 22, 24, 8, 4), Stuff::Glaze, kDarkIron, 3);
    // The tank takes the data's colour. It comes after the valve and the neck so that it covers
    // their lower ends, and the two brass bands are laid across it afterward.
    k.Add(Rect(46, 42, 50, 56, 14), Stuff::Glaze, look.mColor, 12);
    k.Add(Rect(46, 60, 50, 6, 1), Stuff::Metal, kBrass, 2, 0.4);
    k.Add(Rect(46, 84, 50, 6, 1), Stuff::Metal, kBrass, 2, 0.4);
    return k;
}

// A lighter: its lid open to the left, the chimney (where the game lays
// the flame) over the wheel.
Sketch Lighter(const ThingLook& look)
{
    Sketch k(60, 100);
    // The lid is turned −14° about (20, 44), its hinge corner, and is added first so that the case
    // covers the hinge.
    k.Add(Turned(Rect(2, 16, 20, 28, 4), 20, 44, -14), Stuff::Metal, kSteel, 3);
    k.Add(Rect(34, 18, 24, 26, 2), Stuff::Metal, kSteel, 2);
    // Six vent holes in a 3 × 2 grid, centred at x 41 and 51 and at y 24, 31 and 38.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            k.Ink(Disc(41 + column * 10, 24 + row * 7, 2), Dim(kSteel, 0.7));
    // The flint wheel is added before the case, so the case's top edge at y 42 hides its lower
    // part.
    k.Add(Disc(27, 34, 7), Stuff::Metal, kDarkIron, 2);
    k.Ink(Band(27, 34, 4.5, 6.2), Lit(kDarkIron, 0.35));
    k.Add(Rect(6, 42, 52, 56, 7), Stuff::Glaze, look.mColor, 6);
    // The steel band is added after the glazed case so that it sits on the case's top.
    k.Add(Rect(6, 42, 52, 7, 2), Stuff::Metal, kSteel, 2);
    return k;
}

// A bar of metal with a slot and a screw at each corner.
Sketch SlotPlate(const ThingLook& look)
{
    Sketch k(100, 70);
    k.Add(Rect(2, 2, 96, 66, 7), Stuff::Metal, look.mColor, 5);
    // The slot's recess is a darker, thinly rimmed plate; the dark ink inside it is inset by 4 on
    // every side.
    k.Add(Rect(18, 26, 64, 18, 9), Stuff::Metal, Dim(look.mColor, 0.3), 2, 0.4);
    k.Ink(Rect(22, 30, 56, 10, 5), kHole);
    // The screws sit 11 units in from each edge of the 100 × 70 plate. Each screw's slot is a
    // short dark stick drawn corner to corner across its head.
    for (const auto& [x, y] : {std::pair{11.0, 11.0}, {89.0, 11.0}, {11.0, 59.0}, {89.0, 59.0}}) {
        k.Add(Disc(x, y, 5), Stuff::Metal, Lit(look.mColor, 0.25), 2);
        k.Ink(Stick(x - 3.2, y + 2, x + 3.2, y - 2, 0.8), Dim(look.mColor, 0.6));
    }
    return k;
}

// ---------------------------------------------------------------------------
// Coins, gears and treasure.

Sketch Coin(const ThingLook& look)
{
    Sketch k(100, 100);
    const uint32_t metal = look.mColor;
    // The coin is a rim disc of radius 48 with a slightly darker field of radius 39 laid on it.
    k.Add(Disc(50, 50, 48), Stuff::Metal, metal, 7);
    k.Add(Disc(50, 50, 39), Stuff::Metal, Dim(metal, 0.08), 1.5, 0.35);
    // 32 beads, one every 11.25°, on a circle of radius 35 just inside the field's edge.
    for (int i = 0; i < 32; ++i) {
        const double a = i * 2 * kPi / 32;
        k.Ink(Disc(50 + std::cos(a) * 35, 50 + std::sin(a) * 35, 1.5), Dim(metal, 0.35));
    }
    // A head in profile, facing left, stamped in relief.
    const Form bust = Poly({{52, 22}, {44, 24}, {39, 30}, {38, 37}, {33.5, 44}, {38, 46}, {36.5, 50}, {39, 53},
                            {38, 56}, {44, 58}, {46, 64}, {60, 64}, {62, 52}, {66, 44}, {66, 32}, {60, 24}}) |
                      (Oval(53, 74, 21, 11) & Rect(20, 62, 60, 12)) | Disc(65, 35, 6);
    // The bust is a profile polygon joined with an oval cut flat at the top by a box, which gives
    // the shoulders, and a disc for the back of the head. It is lit slightly and edged faintly so
    // that it reads as relief.
    k.Add(bust, Stuff::Metal, Lit(metal, 0.12), 3, 0.3);
    return k;
}

Sketch Gear(const ThingLook& look)
{
    Sketch k(100, 100);
    // A positive count sets the number of teeth, clamped to 6..40; zero or a negative count gives
    // 12.
    const int teeth = look.mCount > 0 ? std::clamp(look.mCount, 6, 40) : 12;
    // The number of spoke holes follows the teeth: 16 or more give 6, 12..15 give 5, 9..11 give 4,
    // and 6..8 give 3. A count of 10, for example, gives 4 holes.
    const int holes = teeth >= 16 ? 6 : teeth >= 12 ? 5 : teeth >= 9 ? 4 : 3;
    k.Add(Cog(50, 50, 48, teeth, holes), Stuff::Metal, look.mColor, 4);
    // The hub ring's inner radius of 7.5 is wider than the cog's axle hole (5.76 at r = 48), so a
    // thin band of the cog's metal shows between the ring and the hole.
    k.Add(Band(50, 50, 7.5, 14), Stuff::Metal, Lit(look.mColor, 0.12), 3);
    return k;
}

// Four gears in a heap, their tops at `top`.
void AddGearHeap(Sketch& k, double top)
{
    // The four gears are added in order, so each covers the ones before it. Their centres are
    // given relative to top, which lets the same heap sit higher or lower.
    k.Add(Cog(30, top + 14, 17, 10, 4), Stuff::Metal, kBrass, 2);
    k.Add(Cog(72, top + 12, 15, 12, 5), Stuff::Metal, 0xFFB87048u, 2);
    k.Add(Cog(52, top + 6, 19, 14, 5), Stuff::Metal, kSteel, 2);
    k.Add(Cog(46, top + 24, 12, 8, 3), Stuff::Metal, 0xFFA08040u, 2);
}

Sketch GearHeap(const ThingLook&)
{
    // The look is ignored; the heap always has the same gears in the same colours.
    Sketch k(100, 56);
    AddGearHeap(k, 2);
    return k;
}

// A nest of twigs with gears peeping out of it.
Sketch Nest(const ThingLook& look)
{
    Sketch k(100, 74);
    // The gears are laid first and sit lower (top 16), so the bowl added next covers their lower
    // halves and only their tops peep out.
    AddGearHeap(k, 16);
    const uint32_t twig = look.mColor;
    // The lower half of a wide oval, cut by the box below y 38, joined with a flat oval for the
    // rim at y 42.
    Part& bowl = k.Add((Oval(50, 46, 48, 26) & Rect(0, 38, 100, 40)) | Oval(50, 42, 48, 8), Stuff::Wood, twig, 5);
    // The tint replaces the flat colour with the weave. Its seed is fixed at 7, so every nest has
    // the same pattern.
    bowl.tint = Woven(twig, 7);
    // Two loose twigs stick out at the bowl's ends, slightly darker than the bowl.
    k.Add(Stick(4, 40, 20, 30, 1.6), Stuff::Wood, Dim(twig, 0.2), 1);
    k.Add(Stick(84, 30, 98, 40, 1.6), Stuff::Wood, Dim(twig, 0.2), 1);
    return k;
}

// A cut gem from the side: its crown, girdle and pointed pavilion, the
// facets catching the light.
Sketch Gem(const ThingLook& look)
{
    Sketch k(100, 84);
    // Alpha 0xF0 lets a trace of what lies behind show through the glass.
    const uint32_t stone = Alpha(look.mColor, 0xF0);
    k.Add(Poly({{4, 30}, {24, 8}, {76, 8}, {96, 30}, {50, 82}}), Stuff::Glass, stone, 3, 0.5);
    // The facets are inked as translucent white to light them and translucent black to shade them.
    // The left side is lit and the right is shaded, to match light falling from the upper left.
    k.Ink(Poly({{28, 8}, {72, 8}, {64, 20}, {36, 20}}), 0x60FFFFFFu);
    k.Ink(Poly({{4, 30}, {24, 8}, {36, 20}, {28, 30}}), 0x40FFFFFFu);
    k.Ink(Poly({{96, 30}, {76, 8}, {64, 20}, {72, 30}}), 0x38000000u);
    k.Ink(Poly({{4, 30}, {28, 30}, {50, 82}}), 0x28FFFFFFu);
    k.Ink(Poly({{40, 30}, {60, 30}, {50, 82}}), 0x30FFFFFFu);
    k.Ink(Poly({{72, 30}, {96, 30}, {50, 82}}), 0x40000000u);
    // A pale line along y 30 marks the girdle where the crown meets the pavilion.
    k.Ink(Rect(4, 29, 92, 2), 0x70FFFFFFu);
    k.Glow(34, 14, 10, 10, 0xE0FFFFFFu);
    return k;
}

Sketch Diadem(const ThingLook& look)
{
    Sketch k(100, 64);
    const uint32_t gold = look.mColor;
    // The base is an arc of a ring centred at (50, 112), far below the frame, with radii 56..64.
    // The span 226°..314° covers its top, the only part that falls inside the frame.
    Form peaks = Band(50, 112, 56, 64, 226, 314);
    struct Peak {
        double angle, reach;
    };
    // Each peak is given by its angle on that circle and the distance its tip reaches from the
    // centre. The middle one at 270° with reach 100 has its tip at (50, 12).
    const Peak crown[] = {{238, 74}, {254, 82}, {270, 100}, {286, 82}, {302, 74}};
    for (const Peak& p : crown) {
        Points points;
        // The base of each peak spans ±5.5° at radius 62, inside the band. The swap orders the
        // points as base, tip, base.
        for (const double a : {p.angle - 5.5, p.angle + 5.5})
            points.emplace_back(50 + std::cos(a * kPi / 180) * 62, 112 + std::sin(a * kPi / 180) * 62);
        points.emplace_back(50 + std::cos(p.angle * kPi / 180) * p.reach, 112 + std::sin(p.angle * kPi / 180) * p.reach);
        std::swap(points[1], points[2]);
        peaks = peaks | Poly(points);
    }
    k.Add(peaks, Stuff::Metal, gold, 3);
    for (const Peak& p : crown) {
        // Each jewel sits 5 units below its peak's tip. Only the middle peak (reach over 90) gets
        // a radius-6 stone in the plain second colour; the others get radius 4, lit by 0.2.
        const double r = p.reach - 5, a = p.angle * kPi / 180;
        k.Add(Disc(50 + std::cos(a) * r, 112 + std::sin(a) * r, p.reach > 90 ? 6 : 4), Stuff::Glass,
              p.reach > 90 ? Second(look, 0xFFC0283Cu) : Lit(Second(look, 0xFFC0283Cu), 0.2), 2, 0.5);
    }
    // Seven pearls on radius 60, from 232° in steps of 12.7°, which ends at 308.2°.
    for (int i = 0; i < 7; ++i) {
        const double a = (232 + i * 12.7) * kPi / 180;
        k.Add(Disc(50 + std::cos(a) * 60, 112 + std::sin(a) * 60, 2.4), Stuff::Glass, 0xFFE8F4FFu, 1, 0.4);
    }
    return k;
}

Sketch Star(const ThingLook& look)
{
    Sketch k(100, 100);
    // The glow goes first so the star covers it and only a halo shows. It takes the second colour,
    // or the star's own, at alpha 0xA0.
    k.Glow(50, 52, 50, 48, Alpha(Second(look, look.mColor), 0xA0));
    Points outline;
    // Ten points alternate between radius 42 (even) and 17 (odd), starting straight up at −90° and
    // stepping 36°.
    for (int i = 0; i < 10; ++i) {
        const double a = (-90 + i * 36) * kPi / 180, r = i % 2 ? 17 : 42;
        outline.emplace_back(50 + std::cos(a) * r, 53 + std::sin(a) * r);
    }
    k.Add(Poly(outline), Stuff::Metal, look.mColor, 3, 0.35);
    // Each point lit on one side and shaded on the other.
    for (int i = 0; i < 10; i += 2) {
        const double a = (-90 + i * 36) * kPi / 180, b = (-90 + (i + 1) * 36) * kPi / 180;
        k.Ink(Poly({{50, 53}, {50 + std::cos(a) * 42, 53 + std::sin(a) * 42}, {50 + std::cos(b) * 17, 53 + std::sin(b) * 17}}),
              0x30000000u);
    }
    // A white glow at the centre, added last so it shines over the shading.
    k.Glow(50, 53, 14, 14, 0xD0FFFFFFu);
    return k;
}

// ---------------------------------------------------------------------------
// Things of the coach and the niche.

Sketch Lantern(const ThingLook& look)
{
    Sketch k(70, 100);
    const uint32_t frame = look.mColor;
    // The span 180..360 draws the upper half of the ring, which forms the carrying handle.
    k.Add(Band(35, 16, 8, 12, 180, 360), Stuff::Metal, Dim(frame, 0.25), 2);
    k.Add(Poly({{14, 31}, {56, 31}, {46, 17}, {24, 17}}), Stuff::Metal, frame, 3);
    k.Add(Disc(35, 17, 4), Stuff::Metal, Lit(frame, 0.1), 2);
    // The glass pane is added before the flame and the frame so that both cover it. It takes the
    // second colour, or a warm default, at alpha 0xC8.
    k.Add(Rect(16, 33, 38, 46), Stuff::Glass, Alpha(Second(look, 0xFFF8D890u), 0xC8), 2, 0);
    k.Glow(35, 58, 17, 24, 0xE0FFD870u);
    // The flame is added as an Ink part through Add, so it lies flat over the glow.
    k.Add(Oval(35, 60, 4.5, 8), Stuff::Ink, 0xFFFFF6D0u);
    k.Add(Rect(33.5, 66, 3, 10), Stuff::Metal, Dim(frame, 0.3), 1, 0.3);
    // The frame's four bars are added after the pane and the flame so that they overlap the pane's
    // edges; the base block comes last.
    k.Add(Rect(12, 30, 46, 6, 2), Stuff::Metal, frame, 2);
    k.Add(Rect(13, 33, 5, 47, 1.5), Stuff::Metal, frame, 2);
    k.Add(Rect(52, 33, 5, 47, 1.5), Stuff::Metal, frame, 2);
    k.Add(Rect(12, 77, 46, 6, 2), Stuff::Metal, frame, 2);
    k.Add(Rect(9, 82, 52, 15, 4), Stuff::Metal, Dim(frame, 0.1), 4);
    return k;
}

// A lamp with a great lens, whose beam clears the fog.
Sketch FogLamp(const ThingLook& look)
{
    Sketch k(100, 92);
    const uint32_t body = look.mColor;
    // The upper half-ring is the bail above the body, and the block beside it is the switch
    // housing.
    k.Add(Band(50, 26, 13, 18, 180, 360), Stuff::Metal, Dim(body, 0.25), 2);
    k.Add(Rect(60, 16, 10, 14, 2), Stuff::Metal, Dim(body, 0.2), 2);
    k.Add(Rect(20, 26, 60, 58, 9), Stuff::Metal, body, 7);
    // The bezel disc of radius 24 is laid first; the lens of radius 18.5 goes on it, with a wide
    // rim of 7, and then a white glow.
    k.Add(Disc(50, 55, 24), Stuff::Metal, Lit(body, 0.15), 4);
    k.Add(Disc(50, 55, 18.5), Stuff::Glass, Alpha(Second(look, 0xFFD8F4FFu), 0xF0), 7, 0.4);
    k.Glow(50, 55, 17, 17, 0xE0FFFFFFu);
    k.Add(Rect(24, 84, 52, 6, 2), Stuff::Metal, kDarkIron, 2);
    return k;
}

Sketch Glove(const ThingLook& look)
{
    Sketch k(100, 66);
    const uint32_t leather = look.mColor;
    // The fingers are added back to front, each slightly lit or dimmed, and the palm block covers
    // their roots. The cuff then overlaps the palm's left side.
    k.Add(Stick(52, 46, 84, 53, 5.6), Stuff::Cloth, Dim(leather, 0.06), 3);
    k.Add(Stick(54, 38, 93, 40, 6.2), Stuff::Cloth, leather, 3);
    k.Add(Stick(54, 29, 96, 26, 6.4), Stuff::Cloth, Lit(leather, 0.04), 3);
    k.Add(Stick(52, 20, 90, 12, 6.2), Stuff::Cloth, Lit(leather, 0.06), 3);
    k.Add(Stick(36, 44, 58, 60, 6.6), Stuff::Cloth, Dim(leather, 0.04), 3);
    k.Add(Rect(16, 14, 44, 40, 13), Stuff::Cloth, leather, 5);
    k.Add(Poly({{2, 10}, {22, 16}, {22, 52}, {2, 58}}), Stuff::Cloth, Dim(leather, 0.2), 3);
    // Seven tiny stitches step right 2.3 and down 0.9 each, running along the cuff's top.
    for (int i = 0; i < 7; ++i)
        k.Ink(Rect(6 + i * 2.3, 18 + i * 0.9, 1.2, 0.9), Lit(leather, 0.4));
    k.Ink(Path({{12, 16}, {12, 52}}, 0.6), Lit(leather, 0.3));
    return k;
}

Sketch Ticket(const ThingLook& look)
{
    Sketch k(100, 56);
    const uint32_t paper = look.mColor;
    // The two discs at x 70 cut half-round notches from the top and bottom edges where the tear
    // line runs.
    k.Add(Rect(2, 4, 96, 48, 2) - Disc(70, 4, 4.5) - Disc(70, 52, 4.5), Stuff::Paper, paper, 2, 0.45);
    // Perforation dots at y 11, 16, ..., 46, which makes eight of them.
    for (double y = 11; y <= 46; y += 5)
        k.Ink(Disc(70, y, 1.1), Dim(paper, 0.55));
    k.Ink(Rect(8, 10, 56, 9, 1), Second(look, kRed));
    k.Ink(Rect(8, 25, 50, 3.5), Dim(paper, 0.55));
    k.Ink(Rect(8, 32, 40, 3.5), Dim(paper, 0.5));
    k.Ink(Rect(8, 39, 46, 3.5), Dim(paper, 0.55));
    k.Ink(Band(84, 28, 7, 9.5), Second(look, kRed));
    k.Ink(Disc(84, 28, 3), Second(look, kRed));
    return k;
}

// A feather: the shaft running its length, the vane broad on one side and
// narrower on the other, barred across and split here and there, a wisp
// of down at its foot.
Sketch Feather(const ThingLook& look)
{
    Sketch k(44, 100);
    // The shaft's x at each height bows gently, from 19 at the top out to about 26 further down.
    auto shaft = [](double y) { return 19 + 7 * std::sin((y - 4) / 96 * kPi * 0.9); };
    const Form vane = Within(0, 2, 44, 86, [=](double x, double y) {
        // The vane runs from y 3 to y 85 (t 0..1).
        const double t = (y - 3) / 82;
        if (t < 0 || t > 1)
            return false;
        const double s = shaft(y);
        // With the t × 1.12 factor, the left side's width reaches zero by t ≈ 0.89 (y ≈ 76) and
        // stays zero below; the right side's 1.06 makes it end near y 80. The square-root-like
        // powers keep the vane full through the middle and taper it at the ends.
        const double left = 17 * std::pow(std::sin(kPi * std::min(1.0, t * 1.12)), 0.5) * (1 - 0.25 * t);
        const double right = 12 * std::pow(std::sin(kPi * std::min(1.0, t * 1.06)), 0.55) * (1 - 0.15 * t);
        if (x < s - left || x > s + right)
            return false;
        // Splits slanting out from the shaft, on both sides.
        for (const double at : {26.0, 52.0, 68.0}) {
            // along measures the distance from a line that slopes downward going out from the
            // shaft, so each split slants away from the quill.
            const double along = y - at - std::fabs(s - x) * 0.6;
            // A split only cuts more than 2.5 from the shaft and within 1.1 of its slanted line.
            // The splits at 26 and 68 are on the left side and the one at 52 is on the right.
            if (std::fabs(x - s) > 2.5 && std::fabs(along) < 1.1 && (x < s) == (at != 52.0))
                return false;
        }
        return true;
    });
    // The bar colour is the second colour, or the feather's own colour dimmed by 0.45.
    const uint32_t color = look.mColor, bar = Second(look, Dim(look.mColor, 0.45));
    Part& part = k.Add(vane, Stuff::Cloth, color, 3, 0.45);
    part.tint = [=](double x, double y) {
        const double s = shaft(y);
        // Fine barbs repeat every 2.4 units along a slant away from the shaft and darken by up to
        // 0.25.
        const double barb = 0.5 + 0.5 * std::sin((y + std::fabs(x - s) * 0.7) * 2 * kPi / 2.4);
        // The broad bars repeat every 17 units and blend up to 80% toward the bar colour.
        const double band = Smoothstep(0.2, 0.6, std::sin((y + std::fabs(x - s) * 0.5) * 2 * kPi / 17));
        return Mix(Mix(color, bar, band * 0.8), Dim(color, 0.3), barb * 0.25);
    };
    // Three short down wisps leave the shaft at y 88, 90 and 92, splaying to either side.
    k.Add(Stick(shaft(90), 90, shaft(90) - 8, 84, 1.3) | Stick(shaft(92), 92, shaft(92) + 7, 86, 1.3) |
              Stick(shaft(88), 88, shaft(88) - 6, 80, 1.1),
          Stuff::Cloth, Lit(color, 0.2), 1, 0.3);
    Points quill;
    // The quill is sampled every 5 units from y 99 up to y 4 (20 points) and is added last so that
    // it runs over the vane.
    for (int y = 99; y >= 2; y -= 5)
        quill.emplace_back(shaft(y), y);
    k.Add(Path(quill, 1.4), Stuff::Glaze, kIvory, 1, 0.45);
    return k;
}

// Spectacles: two lenses, their rims, the bridge and the ends of the
// arms; `rim` is the rims' width (wire or horn).
Sketch Specs(const ThingLook& look, double rim, double lensWidth, double lensHeight)
{
    Sketch k(100, 42);
    const uint32_t frame = look.mColor;
    // The ends of the arms thicken with the rim: 1.95 for wire (rim 2.2) and 2.775 for horn (rim
    // 5.5).
    k.Add(Stick(3, 13, 13, 17, 1.4 + rim * 0.25), Stuff::Metal, Dim(frame, 0.1), 1);
    k.Add(Stick(97, 13, 87, 17, 1.4 + rim * 0.25), Stuff::Metal, Dim(frame, 0.1), 1);
    for (const double cx : {29.0, 71.0}) {
        // The lens is laid first at alpha 0x80, the glint over it, then the rim ring over the
        // lens's edge.
        k.Add(Oval(cx, 23, lensWidth, lensHeight), Stuff::Glass, Alpha(Second(look, 0xFFD8ECF4u), 0x80), 4, 0);
        // The glint is an oval placed up and to the left within the lens, turned −20° about the
        // lens centre.
        k.Ink(Turned(Oval(cx - lensWidth * 0.35, 23 - lensHeight * 0.4, lensWidth * 0.3, 2), cx, 23, -20),
              0x90FFFFFFu);
        // The rim is the lens oval grown by rim on each axis minus the lens itself, so its inner
        // edge meets the lens exactly. Its own rounding grows with its width.
        k.Add(Oval(cx, 23, lensWidth + rim, lensHeight + rim) - Oval(cx, 23, lensWidth, lensHeight), Stuff::Metal,
              frame, rim * 0.5 + 0.5, 0.5);
    }
    // The arc 200..340 is the bridge over the nose. Its width is at least 2.2, so with Spectacles'
    // rim 2.2 it is 2.2 and with Glasses' rim 5.5 it is 4.4.
    k.Add(Band(50, 25, 6.5, 6.5 + std::max(2.2, rim * 0.8), 200, 340), Stuff::Metal, frame, 1, 0.5);
    // The bar between the lenses, level with their middles.
    k.Add(Rect(42, 21.5, 16, 3, 1.5), Stuff::Metal, frame, 1, 0.5);
    return k;
}

// Thin wire rims around wide, low lenses.
Sketch Spectacles(const ThingLook& look) { return Specs(look, 2.2, 17, 12.5); }
// Thick horn rims around round lenses.
Sketch Glasses(const ThingLook& look) { return Specs(look, 5.5, 14.5, 14.5); }

// A pocket watch: its case, face and hands, the crown and bow, and a run
// of chain.
Sketch Watch(const ThingLook& look)
{
    Sketch k(100, 100);
    const uint32_t gold = look.mColor;
    Points chain;
    // Nine chain points run from (44, 9) at the bow down to (8, 43), bulging out by up to 4 to the
    // left and 5 upward in the middle.
    for (int i = 0; i < 9; ++i) {
        const double t = i / 8.0;
        chain.emplace_back(44 - t * 36 + std::sin(t * kPi) * -4, 9 - std::sin(t * kPi) * 5 + t * 34);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto [x, y] = chain[i];
        // Even links are drawn as open rings and odd links as bars across, so the chain seems to
        // alternate its facing. Each link is added over the one before it.
        if (i % 2 == 0)
            k.Add(Oval(x, y, 4.2, 3.2) - Oval(x, y, 2.1, 1.4), Stuff::Metal, Dim(gold, 0.05), 1, 0.5);
        else
            k.Add(Stick(x - 3.4, y, x + 3.4, y, 1.4), Stuff::Metal, gold, 1, 0.5);
    }
    // The ring of the bow sits at (50, 9), where the chain begins, with the crown block under it.
    k.Add(Band(50, 9, 4.5, 7.5), Stuff::Metal, gold, 1.5);
    k.Add(Rect(44, 13, 12, 10, 3), Stuff::Metal, Lit(gold, 0.1), 2.5);
    k.Add(Disc(50, 59, 38), Stuff::Metal, gold, 6);
    k.Add(Band(50, 59, 29, 33), Stuff::Metal, Lit(gold, 0.15), 2, 0.3);
    k.Add(Disc(50, 59, 29), Stuff::Glaze, kIvory, 2, 0.4);
    // Twelve hour marks starting from three o'clock. Every third one (at 3, 6, 9 and 12) starts at
    // radius 20 instead of 23 and is 1.6 thick instead of 1.
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        const double inner = i % 3 == 0 ? 20 : 23;
        k.Ink(Stick(50 + std::cos(a) * inner, 59 + std::sin(a) * inner, 50 + std::cos(a) * 26.5, 59 + std::sin(a) * 26.5,
                    i % 3 == 0 ? 1.6 : 1),
              0xFF2A2420u);
    }
    // The long hand points straight up to y 38 and the short thick hand points toward (63, 66); a
    // gold cap covers their shared centre.
    k.Ink(Stick(50, 59, 50, 38, 1.6), 0xFF1E1A18u);
    k.Ink(Stick(50, 59, 63, 66, 2.2), 0xFF1E1A18u);
    k.Ink(Disc(50, 59, 2.8), gold);
    // A soft white glint, turned −35°, on the upper left of the glass.
    k.Ink(Turned(Oval(38, 46, 11, 5), 38, 46, -35), 0x40FFFFFFu);
    return k;
}

Sketch GlassEye(const ThingLook& look)
{
    Sketch k(100, 80);
    k.Add(Oval(50, 40, 48, 38), Stuff::Glaze, kWhite, 16, 0.45);
    for (const auto& [a, b] : {std::pair{10.0, 30.0}, {12.0, 56.0}, {88.0, 26.0}, {90.0, 52.0}})
        k.Ink(Path({{a, b}, {(a + 50) / 2, b + (b < 40 ? 3 : -3)}, {a < 50 ? 30.0 : 70.0, 40}}, 0.7), 0x70C03030u);
    k.Add(Disc(50, 40, 19), Stuff::Glaze, Second(look, 0xFF3A7AA8u), 3, 0.5);
    // A darker, translucent outer ring at radii 14..19 gives the iris a limbal edge.
    k.Ink(Band(50, 40, 14, 19), Alpha(Dim(Second(look, 0xFF3A7AA8u), 0.4), 0x90));
    // Sixteen streaks, one every 22.5°, running from radius 9 to 16, lighter than the iris.
    for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8;
        k.Ink(Stick(50 + std::cos(a) * 9, 40 + std::sin(a) * 9, 50 + std::cos(a) * 16, 40 + std::sin(a) * 16, 0.8),
              Alpha(Lit(Second(look, 0xFF3A7AA8u), 0.4), 0x80));
    }
    k.Ink(Disc(50, 40, 8), 0xFF0C0A0Au);
    k.Ink(Disc(43, 33, 4.5), 0xE0FFFFFFu);
    return k;
}

// A bottle with its label, corked unless the count is 0.
Sketch Bottle(const ThingLook& look)
{
    Sketch k(44, 100);
    // Only a count of exactly 0 leaves the bottle open.
    const bool corked = look.mCount != 0;
    // The profile by height: the neck is 6.5 down to y 34, then eases out to 18.5 by y 50 and
    // stays there. Over y 92..98 it narrows by 3 to a foot of 15.5. At y 42, for example, the
    // half-width is 12.5.
    const Form body = Lathe(22, 8, 98, [](double t) {
        const double y = 8 + t * 90;
        if (y < 34)
            return 6.5;
        if (y < 50)
            return 6.5 + 12 * Smoothstep(34, 50, y);
        const double foot = Smoothstep(92, 98, y);
        return 18.5 - foot * 3;
    });
    if (corked)
        k.Add(Rect(15, 0, 14, 13, 2.5), Stuff::Wood, 0xFFB88E5Cu, 3);
    k.Add(body, Stuff::Glass, look.mColor, 6, 0.55);
    k.Add(Rect(13.5, 7, 17, 5, 2), Stuff::Glass, Lit(look.mColor, 0.2), 2, 0.5);
    // Alpha(kPaper, 0xFF) forces the label to be opaque, so it hides the glass beneath it.
    k.Add(Rect(8, 58, 28, 22, 2), Stuff::Paper, Alpha(kPaper, 0xFF), 2, 0.4);
    k.Ink(Rect(12, 64, 20, 2.5), 0xFF6A4A38u);
    k.Ink(Rect(14, 70, 16, 2), 0xFF8A6A58u);
    return k;
}

Sketch Scissors(const ThingLook& look)
{
    Sketch k(60, 100);
    const uint32_t steel = look.mColor;
    // Each half is a blade, a shank and a handle ring. The left half is laid first and the right
    // half over it; the pivot screw at the crossing is added last.
    k.Add(Poly({{30, 56}, {25, 51}, {11, 3}, {15, 2}, {36, 49}}), Stuff::Metal, steel, 1.5);
    k.Add(Stick(30, 56, 19, 72, 3.2), Stuff::Metal, Dim(steel, 0.05), 2);
    // The handles take the second colour, or a near-black default, and use the Glaze finish
    // instead of metal.
    k.Add(Oval(17, 83, 12, 14) - Oval(17, 83, 7.5, 9.5), Stuff::Glaze, Second(look, 0xFF2A2A2Eu), 3);
    k.Add(Poly({{30, 56}, {35, 51}, {49, 3}, {45, 2}, {24, 49}}), Stuff::Metal, Lit(steel, 0.08), 1.5);
    k.Add(Stick(30, 56, 41, 72, 3.2), Stuff::Metal, steel, 2);
    k.Add(Oval(43, 83, 12, 14) - Oval(43, 83, 7.5, 9.5), Stuff::Glaze, Second(look, 0xFF2A2A2Eu), 3);
    k.Add(Disc(30, 53, 3.4), Stuff::Metal, Dim(steel, 0.3), 1.5);
    return k;
}

// An archer's bow: the limb bent in an arc, its grip and its string, an
// arrow laid on it.
Sketch Bow(const ThingLook& look)
{
    Sketch k(100, 44);
    // The string is inked first so that the arrow and the limb tips lie over it.
    k.Ink(Stick(5.5, 38, 94.5, 38, 0.75), 0xFFE8E0C8u);
    // An arrow on the string, through the grip.
    k.Add(Stick(50, 40, 50, 3, 1.1), Stuff::Wood, kWood, 1, 0.4);
    k.Add(Poly({{47, 44}, {50, 37}, {53, 44}}), Stuff::Cloth, kRed, 1, 0.4);
    // The limb is the upper arc (200°..340°) of a ring centred at (50, 55). At 200° its middle
    // radius of 48.5 lands at about (4.4, 38.4), close to the tip discs at (5.5, 37).
    k.Add(Band(50, 55, 45.5, 51.5, 200, 340), Stuff::Wood, look.mColor, 2.5);
    k.Add(Disc(5.5, 37, 2.8), Stuff::Wood, Dim(look.mColor, 0.2), 1.5);
    k.Add(Disc(94.5, 37, 2.8), Stuff::Wood, Dim(look.mColor, 0.2), 1.5);
    // The grip is wrapped over the limb's middle, and the arrowhead is added after it to sit above
    // the grip.
    k.Add(Rect(43, 2, 14, 9, 3), Stuff::Cloth, Second(look, 0xFF5A3A26u), 3);
    k.Add(Poly({{46.5, 3}, {50, -4}, {53.5, 3}}), Stuff::Metal, kIron, 1, 0.5);
    return k;
}

Sketch Leaf(const ThingLook& look)
{
    Sketch k(100, 58);
    // The midrib's height along the leaf: 30 at both ends, rising to 25 in the middle.
    auto middle = [](double x) { return 30 - 5 * std::sin((x - 12) / 86 * kPi); };
    const Form blade = Within(12, 4, 98, 56, [=](double x, double y) {
        // t runs from 0 at the stalk (x 12) to 1 at the tip (x 98).
        const double t = (x - 12) / 86;
        if (t < 0 || t > 1)
            return false;
        // At t = 0.5 (x 55) the half-width is 25 × 1 × 0.85 = 21.25. The 0.75 power makes the leaf
        // fuller than a plain sine.
        const double half = 25 * std::pow(std::sin(kPi * t), 0.75) * (1 - 0.3 * t);
        // A wavy, bitten edge, as a dry leaf has.
        const double edge = half * (1 - 0.08 * (0.5 + 0.5 * std::sin(x * 0.9)));
        return std::fabs(y - middle(x)) <= edge;
    });
    // The stalk is added before the blade so that the blade covers its end.
    k.Add(Stick(2, 33, 14, 30, 1.5), Stuff::Wood, Dim(look.mColor, 0.3), 1);
    Part& part = k.Add(blade, Stuff::Paper, look.mColor, 3, 0.5);
    const uint32_t color = look.mColor, spot = Second(look, Dim(look.mColor, 0.35));
    part.tint = [=](double x, double y) {
        // The spots come from fractal noise with a fixed seed of 91, so every leaf has them in the
        // same places. Each spot blends at most 70% toward the spot colour.
        return Mix(color, spot, Smoothstep(0.55, 0.8, Fractal(91, x, y, 14, 2)) * 0.7);
    };
    Points rib;
    // The rib is sampled every 6 units from x 12 to x 96 along the midrib.
    for (int x = 12; x <= 96; x += 6)
        rib.emplace_back(x, middle(x));
    k.Ink(Path(rib, 0.9), Alpha(Dim(color, 0.45), 0xD0));
    // Five pairs of side veins leave the rib at x 24, 38, ..., 80, each running 10 to the right.
    // Their reach falls from 18 to 8 toward the tip.
    for (int i = 0; i < 5; ++i) {
        const double x = 24 + i * 14;
        for (const double side : {-1.0, 1.0})
            k.Ink(Stick(x, middle(x), x + 10, middle(x) + side * (18 - i * 2.5), 0.55), Alpha(Dim(color, 0.4), 0xA0));
    }
    return k;
}

Sketch Vase(const ThingLook& look)
{
    Sketch k(62, 100);
    const Form body = Lathe(31, 2, 98, [](double t) {
        const double y = 2 + t * 96;
        // The lip flares from a half-width of 13 at the top to 8.5 at y 8.
        if (y < 8)
            return 13 - (y - 2) / 6 * 4.5;
        // The belly swells over y 22..92 to a half-width of at most 28.5. Taking the max with the
        // foot term widens the base to 13.5 by y 97, while the belly keeps its own width where it
        // is wider.
        const double belly = 8.5 + 20 * std::pow(std::sin(kPi * std::clamp((y - 22) / 70, 0.0, 1.0)), 0.9);
        return std::max(belly, 8.5 + 5 * Smoothstep(90, 97, y));
    });
    k.Add(body, Stuff::Glaze, look.mColor, 10);
    // The bands and dots are intersected with the body, so the paint follows the vase's outline
    // and never spills past it.
    k.Ink(body & Rect(0, 40, 62, 3.5), Alpha(Second(look, kWhite), 0xD0));
    k.Ink(body & Rect(0, 70, 62, 3), Alpha(Second(look, kWhite), 0xD0));
    for (int i = 0; i < 4; ++i)
        k.Ink(body & Disc(12.5 + i * 12.5, 55, 3.2), Alpha(Second(look, kWhite), 0xC0));
    return k;
}

// A crane folded of paper: its wings raised, the neck and the tail rising
// to either side, the head bent down.
Sketch PaperCrane(const ThingLook& look)
{
    Sketch k(100, 70);
    const uint32_t paper = look.mColor;
    // The far wing goes first and darkest; the body, its shaded half, the neck, the head, the tail
    // and the near wing each cover what came before.
    k.Add(Poly({{42, 42}, {72, 40}, {80, 2}}), Stuff::Paper, Dim(paper, 0.3), 1, 0.45);
    k.Add(Poly({{20, 46}, {50, 36}, {80, 46}, {50, 64}}), Stuff::Paper, paper, 1, 0.45);
    // Ink over the right half of the body shades it, like a fold in the paper.
    k.Ink(Poly({{50, 36}, {80, 46}, {50, 64}}), Alpha(Dim(paper, 0.25), 0x90));
    k.Add(Poly({{22, 46}, {32, 50}, {8, 10}, {5, 8}}), Stuff::Paper, Lit(paper, 0.08), 1, 0.45);
    k.Add(Poly({{5, 8}, {10, 11}, {0, 20}}), Stuff::Paper, Dim(paper, 0.15), 1, 0.45);
    k.Add(Poly({{70, 48}, {80, 46}, {100, 8}, {97, 6}}), Stuff::Paper, Dim(paper, 0.1), 1, 0.45);
    k.Add(Poly({{32, 44}, {64, 40}, {56, 0}}), Stuff::Paper, Lit(paper, 0.12), 1, 0.45);
    k.Ink(Poly({{48, 42}, {64, 40}, {56, 0}}), Alpha(Dim(paper, 0.3), 0x80));
    return k;
}

Sketch Pistol(const ThingLook& look)
{
    Sketch k(100, 42);
    const uint32_t iron = look.mColor;
    // The stock and fore-end are laid first, then the metal parts over them: barrel, muzzle ring,
    // lock plate and hammer.
    k.Add(Rect(40, 13, 50, 9, 3), Stuff::Wood, kWood, 3);
    k.Add(Rect(44, 20, 46, 2.8, 1), Stuff::Wood, kDarkWood, 1);
    k.Add(Poly({{30, 6}, {44, 6}, {44, 19}, {34, 21}, {20, 38}, {6, 40}, {3, 33}, {16, 20}}), Stuff::Wood, kWood, 4);
    k.Add(Disc(6.5, 36, 5.5), Stuff::Metal, kBrass, 2);
    k.Add(Rect(36, 7.5, 62, 8, 2), Stuff::Metal, iron, 3);
    k.Add(Rect(93, 6.5, 5, 10, 1), Stuff::Metal, Lit(iron, 0.1), 1.5);
    k.Add(Rect(28, 11, 16, 8, 2), Stuff::Metal, Lit(iron, 0.12), 2);
    k.Add(Poly({{31, 12}, {26, 2}, {30, 1}, {35, 10}}), Stuff::Metal, iron, 1.5);
    // The arc 0..180 is the lower half of the ring, which forms the trigger guard below the lock;
    // the trigger is laid inside it.
    k.Add(Band(36, 21, 4, 5.8, 0, 180), Stuff::Metal, kBrass, 1, 0.4);
    k.Add(Stick(36, 19, 34, 24, 1), Stuff::Metal, iron, 0.5, 0.4);
    return k;
}

// A box seen from its front corner: the front, the lid and a side, the
// clasp on the front.
Sketch WoodBox(const ThingLook& look)
{
    Sketch k(100, 78);
    const uint32_t wood = look.mColor;
    // The side, the lid and the front are each a polygon, shaded darker, lighter and plain so that
    // they read as three faces under one light.
    k.Add(Poly({{80, 26}, {96, 10}, {96, 58}, {80, 74}}), Stuff::Wood, Dim(wood, 0.25), 2);
    k.Add(Poly({{4, 26}, {80, 26}, {96, 10}, {20, 10}}), Stuff::Wood, Lit(wood, 0.12), 2);
    k.Add(Rect(4, 26, 76, 48, 1), Stuff::Wood, wood, 3);
    // The lid's seam runs across the front at y 36 and continues up the side as a sheared strip.
    k.Ink(Rect(4, 36, 76, 1.4), Dim(wood, 0.5));
    k.Ink(Poly({{80, 36}, {96, 20}, {96, 21.4}, {80, 37.4}}), Dim(wood, 0.6));
    k.Add(Rect(36, 31, 10, 13, 2), Stuff::Metal, kBrass, 2);
    k.Ink(Disc(41, 38, 1.6), kHole);
    return k;
}

Sketch Chain(const ThingLook& look)
{
    Sketch k(100, 34);
    const uint32_t metal = look.mColor;
    for (int i = 0; i < 5; ++i) {
        // The links are centred at x 13, 31.5, 50, 68.5 and 87, each added over the one before it.
        const double cx = 13 + i * 18.5;
        // Seen edge-on and flat in turn, the middle one edge-on.
        if (i % 2 == 1) {
            // Odd links are open ovals; even links are bars with a dark slit.
            k.Add(Oval(cx, 17, 12.5, 10.5) - Oval(cx, 17, 7, 4.5), Stuff::Metal, metal, 3);
        } else {
            k.Add(Rect(cx - 13, 12.5, 26, 9, 4.5), Stuff::Metal, Lit(metal, 0.08), 3);
            k.Ink(Rect(cx - 8, 16.2, 16, 1.6, 0.8), Dim(metal, 0.55));
        }
    }
    return k;
}

// A closed book standing, its cover facing, the spine on the left and the
// pages' edge showing on the right.
Sketch Book(const ThingLook& look)
{
    Sketch k(74, 100);
    const uint32_t cover = look.mColor;
    // The pages are laid first and stand out to the right of the cover, which ends at x 64,
    // reaching x 70.
    k.Add(Rect(56, 5, 14, 90, 1), Stuff::Paper, kPaper, 1, 0.45);
    for (int i = 0; i < 6; ++i)
        k.Ink(Rect(58, 10 + i * 15, 11, 0.8), 0x40604830u);
    k.Add(Rect(2, 2, 62, 96, 3), Stuff::Cloth, cover, 3);
    // The spine is drawn over the cover's left edge with a darker shade. The two gold bands and
    // the gilt frame, a box minus its inside, lie over the cover.
    k.Add(Rect(2, 2, 14, 96, 3), Stuff::Cloth, Dim(cover, 0.25), 4);
    k.Add(Rect(2, 14, 14, 3), Stuff::Metal, Second(look, kGold), 1, 0.3);
    k.Add(Rect(2, 83, 14, 3), Stuff::Metal, Second(look, kGold), 1, 0.3);
    k.Add(Rect(23, 18, 34, 44, 3) - Rect(26, 21, 28, 38, 2), Stuff::Metal, Second(look, kGold), 1, 0.35);
    return k;
}

// ---------------------------------------------------------------------------
// Things of the chest and the crypt.

Sketch Angel(const ThingLook& look)
{
    Sketch k(80, 100);
    const uint32_t white = look.mColor;
    for (const double side : {-1.0, 1.0}) {
        auto at = [side](double x, double y) { return std::pair<double, double>{40 + side * x, y}; };
        const Form wing = Poly({at(4, 44), at(14, 30), at(30, 14), at(38, 10), at(36, 24), at(34, 36), at(30, 48),
                                at(24, 58), at(16, 60), at(8, 56)});
        k.Add(wing, Stuff::Glaze, Dim(white, 0.08), 5);
        for (int i = 0; i < 3; ++i) {
            const auto [x0, y0] = at(12 + i * 6, 56 - i * 2);
            const auto [x1, y1] = at(24 + i * 4, 30 - i * 6);
            // The feather lines are intersected with their wing, so they stop at its outline.
            k.Ink(Stick(x0, y0, x1, y1, 0.6) & wing, Alpha(Dim(white, 0.35), 0x90));
        }
    }
    k.Add(Rect(22, 86, 36, 11, 4), Stuff::Stone, 0xFFA8A49Cu, 3);
    // The robe is laid over the plinth and the wings. The folds, the hands, the head and the halo
    // follow, each covering what came before.
    k.Add(Poly({{33, 35}, {47, 35}, {60, 88}, {20, 88}}), Stuff::Glaze, white, 6);
    k.Ink(Path({{34, 56}, {31, 86}}, 0.6), Alpha(Dim(white, 0.3), 0x90));
    k.Ink(Path({{46, 56}, {49, 86}}, 0.6), Alpha(Dim(white, 0.3), 0x90));
    k.Add(Oval(40, 51, 6.5, 5), Stuff::Glaze, Lit(white, 0.2), 2);
    k.Add(Disc(40, 27, 9.5), Stuff::Glaze, Mix(white, kSkin, 0.5), 4);
    // The halo is a flat ring, an oval minus a smaller oval, laid over the top of the head.
    k.Add(Oval(40, 12.5, 12, 4) - Oval(40, 12.5, 8.5, 2.2), Stuff::Metal, Second(look, kGold), 1.5, 0.4);
    return k;
}

// A little chest with a domed lid, bands and a lock.
Sketch Casket(const ThingLook& look)
{
    Sketch k(100, 74);
    const uint32_t wood = look.mColor;
    // The dome is the upper half of an oval, cut at y 32, with a lip box along its foot.
    const Form lid = (Oval(50, 32, 47, 22) & Rect(0, 0, 100, 32)) | Rect(3, 26, 94, 8, 2);
    const Form body = Rect(5, 33, 90, 37, 3);
    // The feet go first so that the body covers their tops.
    k.Add(Disc(12, 70, 4) | Disc(88, 70, 4), Stuff::Metal, Second(look, kBrass), 1.5);
    k.Add(body, Stuff::Wood, wood, 3);
    k.Add(lid, Stuff::Wood, Lit(wood, 0.08), 6);
    // The bands are intersected with the lid and body together, so they follow the dome's curve
    // and never stick out past it.
    k.Add((lid | body) & (Rect(17, 0, 7, 74) | Rect(76, 0, 7, 74)), Stuff::Metal, Second(look, kBrass), 1.5, 0.4);
    k.Add(Rect(3, 30, 94, 5, 1.5), Stuff::Metal, Second(look, kBrass), 1.5, 0.4);
    k.Add(Rect(41, 36, 18, 20, 3), Stuff::Metal, Lit(Second(look, kBrass), 0.1), 2);
    // The keyhole is a disc with a widening slot below it.
    k.Ink(Disc(50, 43, 2.2) | Poly({{49, 43}, {51, 43}, {52.2, 51}, {47.8, 51}}), kHole);
    return k;
}

// A money box in the shape of a pig: a slot on its back.
Sketch PiggyBank(const ThingLook& look)
{
    Sketch k(100, 78);
    const uint32_t glaze = look.mColor;
    // The far legs are laid first and dimmer, so the body hides their tops. The near legs come
    // after the body and stand in front of it.
    for (const double x : {24.0, 70.0})
        k.Add(Rect(x, 56, 11, 18, 4), Stuff::Glaze, Dim(glaze, 0.2), 3);
    k.Add(Path({{11, 40}, {5, 36}, {6, 30}, {11, 32}}, 1.6), Stuff::Glaze, glaze, 1);
    // The body's wide rim of 16 gives the glaze a fully rounded look.
    k.Add(Oval(50, 40, 40, 27), Stuff::Glaze, glaze, 16);
    for (const double x : {36.0, 60.0})
        k.Add(Rect(x, 58, 11, 18, 4), Stuff::Glaze, Dim(glaze, 0.05), 3);
    k.Add(Poly({{62, 20}, {70, 4}, {78, 20}}), Stuff::Glaze, Dim(glaze, 0.06), 2);
    k.Add(Oval(90, 42, 7, 9), Stuff::Glaze, Lit(glaze, 0.08), 3);
    k.Ink(Oval(89, 39, 1.3, 2.2) | Oval(92.5, 45, 1.3, 2.2), Dim(glaze, 0.6));
    k.Ink(Disc(75, 31, 2.4), 0xFF201818u);
    k.Ink(Rect(38, 14.5, 22, 4, 2), kHole);
    return k;
}

Sketch Cork(const ThingLook& look)
{
    Sketch k(72, 100);
    // The sides taper from a half-width of 31 at the top (y 10) to 25 at the bottom (y 96).
    const Form body = Lathe(36, 10, 96, [](double t) { return 31 - 6 * t; });
    k.Add(body | Oval(36, 96, 25, 4), Stuff::Stone, look.mColor, 6, 0.45);
    k.Add(Oval(36, 10, 31, 8), Stuff::Stone, Lit(look.mColor, 0.12), 3, 0.45);
    for (int i = 0; i < 14; ++i) {
        // Each pore's place depends only on its index. With h % 48 and h / 48 % 66 the pores fall
        // in x 12..59 and y 24..89, and their width is 1, 1.4 or 1.8.
        const uint32_t h = Hash(uint32_t(i), 57);
        k.Ink(Oval(12 + (h % 48), 24 + (h / 48 % 66), 1 + (h % 3) * 0.4, 0.8), Alpha(Dim(look.mColor, 0.45), 0xB0));
    }
    return k;
}

// An envelope closed with a seal of wax.
Sketch Letter(const ThingLook& look)
{
    Sketch k(100, 64);
    const uint32_t paper = look.mColor;
    k.Add(Rect(2, 2, 96, 60, 2), Stuff::Paper, paper, 2, 0.45);
    // The two creases run from the bottom corners to meet under the flap's point; the flap is laid
    // over them.
    k.Ink(Path({{3, 61}, {40, 32}}, 0.6), Alpha(Dim(paper, 0.35), 0x90));
    k.Ink(Path({{97, 61}, {60, 32}}, 0.6), Alpha(Dim(paper, 0.35), 0x90));
    k.Add(Poly({{2, 3}, {98, 3}, {50, 38}}), Stuff::Paper, Dim(paper, 0.05), 1, 0.35);
    // The seal sits on the flap's tip at (50, 37). It takes the second colour, or red, with a
    // darker ring pressed into it.
    k.Add(Disc(50, 37, 8.5), Stuff::Glaze, Second(look, kRed), 4, 0.4);
    k.Ink(Band(50, 37, 3.2, 4.6), Dim(Second(look, kRed), 0.35));
    return k;
}

Sketch Urn(const ThingLook& look)
{
    Sketch k(76, 100);
    const Form body = Lathe(38, 10, 98, [](double t) {
        const double y = 10 + t * 88;
        // The lid is a half-ellipse, 22 wide, over y 10..22; at y 16 the half-width is about 19.1.
        if (y < 22)
            return 22 * std::sqrt(std::max(0.0, 1 - std::pow((22 - y) / 12, 2)));
        // The lip is 24 at y 22..26, and the neck is 17 from there to y 32.
        if (y < 26)
            return 24.0;
        if (y < 32)
            return 17.0;
        // The belly swells to 32 at y 56, then the stem is 10 wide until y 89 and the base 18
        // below that.
        if (y < 80)
            return 17 + 15 * std::pow(std::sin(kPi * (y - 32) / 48), 0.8);
        return y < 89 ? 10.0 : 18.0;
    });
    // The span 90..270 is the left half of a ring and −90..90 the right half. The handles are laid
    // before the body so that it covers their inner ends.
    k.Add(Band(7, 42, 5, 8.5, 90, 270), Stuff::Stone, Dim(look.mColor, 0.1), 2);
    k.Add(Band(69, 42, 5, 8.5, -90, 90), Stuff::Stone, Dim(look.mColor, 0.1), 2);
    k.Add(body, Stuff::Stone, look.mColor, 8);
    // The knob sits on the lid's top at (38, 8).
    k.Add(Disc(38, 8, 4.5), Stuff::Stone, Lit(look.mColor, 0.1), 2);
    k.Ink(body & Rect(0, 22, 76, 2), Alpha(Dim(look.mColor, 0.45), 0xB0));
    k.Ink(body & Rect(0, 50, 76, 2), Alpha(Dim(look.mColor, 0.35), 0x90));
    k.Ink(body & Rect(0, 88, 76, 2), Alpha(Dim(look.mColor, 0.45), 0xB0));
    return k;
}

// A stone wing, spread: the arm along the top from the shoulder (left) to
// the wrist, a row of coverts under it, the long flight feathers hanging
// beneath, longer and slanting out toward the tip.
Sketch Wing(const ThingLook& look)
{
    Sketch k(100, 76);
    const uint32_t stone = look.mColor;
    // The arm runs from the shoulder at (8, 30), rises highest near t = 0.71 and ends at the wrist
    // near (78, 10.6).
    auto arm = [](double t) { return std::pair<double, double>{8 + t * 70, 30 - std::sin(t * kPi * 0.7) * 24}; };
    for (int i = 0; i < 9; ++i) {
        // Feathers are laid from the tip inward (t from 1 down to 0), so the shorter inner ones
        // cover the longer outer ones.
        const double t = 1 - i / 8.0;
        const auto [x, y] = arm(0.05 + 0.95 * t);
        // The outermost feather is 66 long and tilted −28°; the innermost is 26 long and tilted
        // 12°.
        const double length = 26 + t * 40;
        // Each oval hangs half its length below its root and is turned about that root, so it
        // swings from where it attaches. Alternate feathers are dimmed by 0.16 and 0.11.
        k.Add(Turned(Oval(x, y + length * 0.5, 7.5, length * 0.5), x, y, 12 - t * 40), Stuff::Stone,
              Dim(stone, 0.16 - 0.05 * (i % 2)), 3, 0.55);
    }
    Points top;
    for (int i = 0; i <= 20; ++i)
        top.push_back(arm(i / 20.0));
    // The coverts are the arm path joined with seven discs along its underside.
    Form coverts = Path(top, 8);
    for (int i = 0; i < 7; ++i) {
        const auto [x, y] = arm(0.04 + i * 0.15);
        coverts = coverts | Disc(x + 1, y + 8, 7.5);
    }
    k.Add(coverts, Stuff::Stone, Lit(stone, 0.06), 5, 0.5);
    for (int i = 0; i < 7; ++i) {
        const auto [x, y] = arm(0.04 + i * 0.15);
        // The arc 30..150 outlines the lower edge of each covert disc, making the scalloped row.
        k.Ink(Band(x + 1, y + 8, 5.8, 7.2, 30, 150), Alpha(Dim(stone, 0.4), 0xB0));
    }
    return k;
}

// A lady's shoe, for its high heel.
Sketch HeeledShoe(const ThingLook& look)
{
    Sketch k(100, 70);
    const uint32_t leather = look.mColor;
    // The heel is laid first and the dark sole over it. The upper, the opening, inked dark, and
    // the bow then cover them.
    k.Add(Poly({{9, 30}, {24, 34}, {20, 67}, {14, 67}}), Stuff::Glaze, Dim(leather, 0.25), 2);
    k.Add(Path({{13, 34}, {36, 47}, {62, 58}, {88, 61}, {97, 56}}, 3), Stuff::Glaze, kDarkIron, 1.5);
    k.Add(Poly({{5, 18}, {22, 13}, {44, 33}, {70, 40}, {90, 42}, {99, 50}, {94, 58}, {62, 57}, {34, 45}, {11, 34}}),
          Stuff::Glaze, leather, 6);
    k.Ink(Poly({{8, 19}, {22, 15.5}, {41, 33}, {24, 29}}), Dim(leather, 0.65));
    k.Add(Oval(58, 44, 6, 4), Stuff::Glaze, Second(look, kRed), 2, 0.4);
    return k;
}

// A cart's wheel: iron tyre, wooden rim and spokes, hub.
Sketch Wheel(const ThingLook& look)
{
    Sketch k(100, 100);
    const uint32_t wood = look.mColor;
    // Ten spokes, one every 36°, running from radius 10 to 37. They are added first so that the
    // rim and the hub cover their ends.
    for (int i = 0; i < 10; ++i) {
        const double a = i * kPi / 5;
        k.Add(Stick(50 + std::cos(a) * 10, 50 + std::sin(a) * 10, 50 + std::cos(a) * 37, 50 + std::sin(a) * 37, 3),
              Stuff::Wood, Dim(wood, 0.05), 2);
    }
    k.Add(Band(50, 50, 35, 43), Stuff::Wood, wood, 3);
    // The tyre (42..48.5) overlaps the rim (35..43) by one unit, so no gap shows between them.
    k.Add(Band(50, 50, 42, 48.5), Stuff::Metal, kDarkIron, 2);
    k.Add(Disc(50, 50, 11), Stuff::Wood, Lit(wood, 0.1), 5);
    k.Add(Disc(50, 50, 5), Stuff::Metal, kIron, 2);
    return k;
}

// ---------------------------------------------------------------------------
// The puzzles' pieces.

// A tray of sliding tiles, one place empty.
// A hunting horn lying on its side: a curved cone from the mouthpiece at
// the left to the bell at the right, with brass bands and a cord.
Sketch Horn(const ThingLook& look)
{
    Sketch k(100, 58);
    const uint32_t brass = look.mColor;
    // The cone: discs along an arc, widening towards the bell.
    auto at = [](double t, double& x, double& y, double& r) {
        // At t = 0 the point is about (0.2, 13.2) with r = 2.5; at t = 1 it is about (92.1, 25.4)
        // with r = 12.5.
        const double a = (155 - 115 * t) * kPi / 180;
        x = 50 + std::cos(a) * 55;
        y = -10 + std::sin(a) * 55;
        r = 2.5 + 10 * std::pow(t, 1.6);
    };
    // The disc at (4, 13) starts the cone at the mouthpiece, near the t = 0 point.
    Form cone = Disc(4, 13, 2.5);
    double x = 0, y = 0, r = 0;
    // Sixty-one overlapping discs are joined into one smooth cone.
    for (int i = 0; i <= 60; ++i) {
        at(i / 60.0, x, y, r);
        cone = cone | Disc(x, y, r);
    }
    Points cord;
    // The cord hangs below the cone at four places, 2 below its underside, sagging by up to 5 in
    // the middle.
    for (const double t : {0.3, 0.45, 0.6, 0.75}) {
        at(t, x, y, r);
        cord.emplace_back(x, y + r + 2 + 5 * std::sin(t * kPi));
    }
    // The cord is added before the cone so that its ends pass behind the brass.
    k.Add(Path(cord, 1.2), Stuff::Cloth, 0xFF7A3024u, 1, 0.4);
    k.Add(cone, Stuff::Metal, brass, 3);
    for (const double t : {0.3, 0.75}) {
        at(t, x, y, r);
        // Turning by 90° minus the arc angle stands the band across the cone's length at that
        // point.
        const double deg = -(155 - 115 * t) + 90;
        k.Add(Turned(Rect(x - 1.6, y - r - 0.8, 3.2, 2 * r + 1.6, 1), x, y, deg), Stuff::Metal, Lit(brass, 0.25), 1);
    }
    at(1, x, y, r);
    // Two ovals at the bell, both turned −50°: a lit rim and a dark mouth.
    k.Add(Turned(Oval(x + 1, y, 4, r + 2.5), x, y, -50), Stuff::Metal, Lit(brass, 0.15), 2);
    k.Add(Turned(Oval(x + 2, y, 2.2, r - 0.5), x, y, -50), Stuff::Metal, Dim(brass, 0.6), 1, 0.3);
    // The mouthpiece block covers the cone's narrow start.
    k.Add(Rect(0.5, 9.5, 6, 7, 2), Stuff::Metal, Dim(brass, 0.15), 1.5);
    return k;
}

// A broken slab of honeycomb: rows of six-sided cells, some still capped.
Sketch Honeycomb(const ThingLook& look)
{
    Sketch k(100, 72);
    const uint32_t wax = look.mColor;
    const Form slab = Poly({{6, 18}, {22, 4}, {60, 2}, {88, 10}, {97, 34}, {90, 60}, {60, 70}, {24, 68}, {4, 50}});
    k.Add(slab, Stuff::Glaze, wax, 4);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col) {
            // Cells sit 11.6 apart with odd rows offset by half; rows are 10.2 apart.
            const double cx = 10 + col * 11.6 + (row % 2) * 5.8, cy = 9 + row * 10.2;
            Points hex;
            // The hexagon corners start at 30°, which makes pointy-topped cells of radius 4.6.
            // They are about 8 wide, so wax walls show between them.
            for (int i = 0; i < 6; ++i)
                hex.emplace_back(cx + std::cos((i * 60 + 30) * kPi / 180) * 4.6,
                                 cy + std::sin((i * 60 + 30) * kPi / 180) * 4.6);
            // About a third of the cells are capped. The choice depends only on the cell's index,
            // so it is the same every time.
            const bool capped = Hash(uint32_t(row * 8 + col), 91) % 3 == 0;
            // Cells are intersected with the slab, so the ones at the broken edges are cut off.
            k.Ink(Poly(hex) & slab, capped ? Lit(wax, 0.3) : Dim(wax, 0.55));
        }
    return k;
}

// A bat hanging head down from its feet, wings folded half open.
Sketch Bat(const ThingLook& look)
{
    Sketch k(90, 60);
    const uint32_t fur = look.mColor;
    // The two wing polygons mirror each other about x 45.
    const Form wings = Poly({{45, 12}, {30, 6}, {14, 2}, {2, 10}, {10, 16}, {8, 26}, {18, 26}, {20, 38},
                             {32, 36}, {40, 48}}) |
                       Poly({{45, 12}, {60, 6}, {76, 2}, {88, 10}, {80, 16}, {82, 26}, {72, 26}, {70, 38},
                             {58, 36}, {50, 48}});
    k.Add(wings, Stuff::Cloth, Lit(fur, 0.12), 2, 0.8);
    k.Add(Oval(45, 26, 9, 17), Stuff::Cloth, fur, 4);
    // Head down: the ears point to the ground.
    k.Add(Disc(45, 46, 7.5) | Poly({{39, 48}, {36, 59}, {43, 52}}) | Poly({{51, 48}, {54, 59}, {47, 52}}),
          Stuff::Cloth, fur, 3);
    // The feet grip at the top, since the bat hangs from them.
    k.Add(Stick(41, 10, 41, 2, 1.1) | Stick(49, 10, 49, 2, 1.1), Stuff::Cloth, Dim(fur, 0.3), 1);
    k.Ink(Disc(42, 45, 1.3) | Disc(48, 45, 1.3), 0xFFE04030u);
    return k;
}

Sketch SlidingTiles(const ThingLook& look)
{
    Sketch k(100, 100);
    k.Add(Rect(2, 2, 96, 96, 6), Stuff::Wood, kDarkWood, 5);
    k.Ink(Rect(8, 8, 84, 84, 2), kHole);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // The bottom-right place is skipped, which leaves eight tiles.
            if (row == 2 && column == 2)
                continue;
            // Tiles are 26 wide on a 27.5 step, so 1.5 gaps of the dark tray show between them.
            // The last tile ends at 90.5, inside the tray's hole at 8..92.
            const double x = 9.5 + column * 27.5, y = 9.5 + row * 27.5;
            k.Add(Rect(x, y, 26, 26, 3), Stuff::Metal, look.mColor, 4, 0.5);
            k.Ink(Band(x + 13, y + 13, 4.5, 6.5) | Disc(x + 13, y + 13, 1.8), Alpha(Dim(look.mColor, 0.45), 0xC0));
        }
    return k;
}

// A block of a magic square: a square stone, its face sunk (the data
// writes the number on it).
Sketch SquareBlock(const ThingLook& look)
{
    Sketch k(100, 100);
    // The sunk face is a darker square with a thin rim and a light edge laid inside the block's
    // border, with a rivet in each corner.
    k.Add(Rect(4, 4, 92, 92, 10), Stuff::Stone, look.mColor, 10);
    k.Add(Rect(20, 20, 60, 60, 6), Stuff::Stone, Dim(look.mColor, 0.12), 2, 0.35);
    for (const auto& [x, y] : {std::pair{12.0, 12.0}, {88.0, 12.0}, {12.0, 88.0}, {88.0, 88.0}})
        k.Ink(Disc(x, y, 2.6), Alpha(Dim(look.mColor, 0.5), 0xC0));
    return k;
}

Sketch Crate(const ThingLook& look)
{
    Sketch k(100, 100);
    const uint32_t wood = look.mColor;
    k.Add(Rect(4, 4, 92, 92, 2), Stuff::Wood, Dim(wood, 0.22), 1);
    // Dark lines between the back boards fall at x 27, 50 and 73.
    for (int i = 1; i < 4; ++i)
        k.Ink(Rect(4 + i * 23, 20, 1.2, 60), Dim(wood, 0.55));
    // The brace is turned −45° and clipped to the inner square. The frame boards added afterward
    // cover its ends.
    k.Add(Turned(Rect(10, 43, 80, 14), 50, 50, -45) & Rect(16, 16, 68, 68), Stuff::Wood, wood, 2);
    k.Add(Rect(4, 4, 92, 16, 2), Stuff::Wood, Lit(wood, 0.08), 2);
    k.Add(Rect(4, 80, 92, 16, 2), Stuff::Wood, Lit(wood, 0.04), 2);
    k.Add(Rect(4, 20, 14, 60, 1), Stuff::Wood, wood, 2);
    k.Add(Rect(82, 20, 14, 60, 1), Stuff::Wood, wood, 2);
    // Nails sit at the four corners and at the middle of the top and bottom boards.
    for (const auto& [x, y] : {std::pair{11.0, 12.0}, {89.0, 12.0}, {11.0, 88.0}, {89.0, 88.0}, {50.0, 12.0}, {50.0, 88.0}})
        k.Ink(Disc(x, y, 1.8), kDarkIron);
    return k;
}

// A tile painted with a garden gnome's head.
Sketch GnomeTile(const ThingLook& look)
{
    Sketch k(100, 100);
    k.Add(Rect(3, 3, 94, 94, 9), Stuff::Glaze, look.mColor, 8);
    // Beard, face, hat and its brim are laid in order, so the hat's brim covers the top of the
    // face.
    k.Add(Poly({{50, 46}, {36, 82}, {50, 92}, {64, 82}}) | Oval(50, 62, 16, 14), Stuff::Glaze, kWhite, 3, 0.4);
    k.Add(Disc(50, 52, 12), Stuff::Glaze, kSkin, 3, 0.4);
    k.Add(Poly({{52, 8}, {70, 44}, {30, 44}}), Stuff::Glaze, Second(look, kRed), 4, 0.45);
    k.Add(Oval(50, 44, 21, 5), Stuff::Glaze, Dim(Second(look, kRed), 0.1), 2, 0.45);
    k.Ink(Disc(45, 50, 1.8) | Disc(55, 50, 1.8), 0xFF201818u);
    k.Add(Disc(50, 56, 4), Stuff::Glaze, 0xFFE89080u, 2, 0.3);
    return k;
}

// A jigsaw piece showing a scrap of a picture (sky, a roof, a hill).
Sketch JigsawPiece(const ThingLook& look)
{
    Sketch k(100, 100);
    // A square with two tabs, each a disc plus a neck, on the top and right. Two blanks are cut
    // from the left and bottom.
    const Form piece =
        (Rect(18, 18, 64, 64, 3) | Disc(50, 10, 10) | Rect(45, 14, 10, 8) | Disc(90, 50, 10) | Rect(78, 45, 8, 10)) -
        Disc(18, 50, 9) - Disc(50, 82, 9);
    Part& part = k.Add(piece, Stuff::Paper, look.mColor, 3, 0.5);
    const uint32_t sky = Second(look, 0xFF78A8D8u), hill = look.mColor;
    part.tint = [=](double x, double y) {
        // The hill fills everything below a wavy line at y 58 ± 8.
        if (y > 58 + 8 * std::sin(x / 14))
            return hill;
        // The house lies between x 30 and 62, under a gable that peaks at (46, 40.8) and slopes
        // 1.2 per unit on each side.
        if (x > 30 && x < 62 && y > 36 && y > 60 - (x < 46 ? x - 30 : 62 - x) * 1.2)
            return y < 44 + std::fabs(x - 46) * 0.5 ? 0xFFA83A2Eu : 0xFFE0D2B0u;
        // The sky lightens toward the top, reaching the plain sky colour by y 60.
        return Mix(Lit(sky, 0.3), sky, Smoothstep(0, 60, y));
    };
    return k;
}

// A film negative: a strip with its sprocket holes, two frames of a
// picture with light and dark turned round.
Sketch Negative(const ThingLook& look)
{
    Sketch k(100, 60);
    Form strip = Rect(2, 6, 96, 48, 1);
    // Eleven sprocket holes along each edge, 8.6 apart from x 5.
    for (int i = 0; i < 11; ++i) {
        strip = strip - Rect(5 + i * 8.6, 9, 4, 4, 1) - Rect(5 + i * 8.6, 47, 4, 4, 1);
    }
    k.Add(strip, Stuff::Glass, Alpha(look.mColor, 0xE8), 1.5, 0.5);
    // Two frames at x 8 and 54, each 38 wide, with a house shape and a disc drawn in the light
    // colour as a reversed image.
    for (const double x : {8.0, 54.0}) {
        k.Ink(Rect(x, 16, 38, 28, 1), Alpha(Lit(look.mColor, 0.2), 0xE0));
        k.Ink(Poly({{x + 8, 44}, {x + 8, 30}, {x + 17, 22}, {x + 26, 30}, {x + 26, 44}}), Alpha(Second(look, 0xFFF0D8B0u), 0xC0));
        k.Ink(Disc(x + 32, 24, 4), Alpha(Second(look, 0xFFF0D8B0u), 0xA0));
    }
    return k;
}

// A glass plate in its wooden holder, a faint portrait on it.
Sketch PhotoPlate(const ThingLook& look)
{
    Sketch k(100, 80);
    k.Add(Rect(2, 2, 96, 76, 5), Stuff::Wood, kDarkWood, 4);
    // The holder's opening is inked dark before the plate is laid into it, so the dark shows
    // through the plate's translucency.
    k.Ink(Rect(10, 10, 80, 60, 2), kHole);
    k.Add(Rect(12, 12, 76, 56, 1), Stuff::Glass, Alpha(look.mColor, 0xF0), 2, 0.3);
    // The portrait is clipped to the plate's area.
    k.Ink((Disc(50, 33, 10) | Oval(50, 62, 21, 14)) & Rect(12, 12, 76, 56), Alpha(Second(look, 0xFFC8D0C8u), 0x70));
    k.Add(Rect(40, 0, 20, 7, 3), Stuff::Metal, kBrass, 2);
    return k;
}

// A button carved as a little dog, two holes through its body.
Sketch DogButton(const ThingLook& look)
{
    Sketch k(100, 74);
    const Form dog = Oval(57, 40, 27, 15) | Disc(25, 26, 12.5) | Oval(12, 31, 9, 6.5) |
                     Poly({{24, 32}, {38, 21}, {48, 33}, {36, 44}}) | Stick(41, 48, 38, 68, 4.2) |
                     Stick(50, 50, 50, 69, 4.2) | Stick(70, 48, 72, 68, 4.2) | Stick(79, 45, 84, 66, 4.2) |
                     Path({{80, 34}, {90, 25}, {94, 14}}, 3.2);
    // The two holes go right through the body, so whatever lies under the button shows through
    // them.
    k.Add(dog - Disc(52, 38, 3.4) - Disc(64, 38, 3.4), Stuff::Glaze, look.mColor, 5);
    // The ear is turned 18° about its own centre and laid over the head.
    k.Add(Turned(Oval(32, 27, 5.5, 11), 32, 27, 18), Stuff::Glaze, Dim(look.mColor, 0.25), 3);
    k.Ink(Disc(22, 22, 1.8), 0xFF140E0Au);
    k.Ink(Disc(4.8, 29.5, 2.4), 0xFF140E0Au);
    k.Add(Stick(34, 30, 40, 42, 2.2), Stuff::Glaze, Second(look, kRed), 1, 0.3);
    return k;
}

// An arrow: iron head, wooden shaft, feathers at its end.
Sketch FletchedArrow(const ThingLook& look)
{
    Sketch k(100, 38);
    k.Add(Stick(6, 19, 82, 19, 3), Stuff::Wood, kWood, 2);
    // The two feathers share the shaft's line at y 19 and mirror each other; the lower one is
    // dimmed.
    k.Add(Poly({{3, 19}, {26, 19}, {33, 5}, {12, 3}}), Stuff::Cloth, Second(look, kRed), 1.5, 0.45);
    k.Add(Poly({{3, 19}, {26, 19}, {33, 33}, {12, 35}}), Stuff::Cloth, Dim(Second(look, kRed), 0.12), 1.5, 0.45);
    // The head is added last so that it covers the shaft's tip.
    k.Add(Poly({{72, 7}, {99, 19}, {72, 31}, {78, 19}}), Stuff::Metal, look.mColor, 2);
    return k;
}

// A block of the digit puzzle: a square tile with a diamond sunk in its
// middle (the data writes the digits on its edges).
Sketch DigitBlock(const ThingLook& look)
{
    Sketch k(100, 100);
    k.Add(Rect(3, 3, 94, 94, 6), Stuff::Wood, look.mColor, 6);
    // A 38-unit square turned 45° about the centre becomes a diamond whose tips lie about 26.9
    // from the centre, at about 23.1 and 76.9.
    k.Add(Turned(Rect(31, 31, 38, 38, 2), 50, 50, 45), Stuff::Wood, Dim(look.mColor, 0.12), 2, 0.4);
    return k;
}

// A toy helicopter: its bubble, tail, rotors and skids.
Sketch Helicopter(const ThingLook& look)
{
    Sketch k(100, 70);
    const uint32_t paint = look.mColor;
    // The tail boom and the fin are laid first so the cabin covers the boom's root. The skids'
    // struts and runner then sit below the cabin.
    k.Add(Poly({{60, 30}, {96, 30}, {96, 36}, {60, 45}}), Stuff::Glaze, Dim(paint, 0.05), 3);
    k.Add(Poly({{88, 31}, {94, 16}, {99, 16}, {98, 34}}), Stuff::Glaze, paint, 2);
    k.Add(Stick(96, 22, 96, 40, 1.2) | Stick(90, 31, 99, 31, 1.2), Stuff::Metal, kDarkIron, 1, 0.3);
    k.Add(Stick(30, 50, 27, 60, 1.6) | Stick(54, 50, 56, 60, 1.6), Stuff::Metal, kDarkIron, 1);
    k.Add(Path({{12, 56}, {16, 60}, {68, 60}}, 1.8), Stuff::Metal, kDarkIron, 1);
    k.Add(Oval(42, 36, 25, 17), Stuff::Glaze, paint, 10);
    // The canopy is an oval clipped to the band y 20..38, so its lower edge is straight.
    k.Add(Oval(30, 33, 12, 10) & Rect(0, 20, 100, 18), Stuff::Glass, Alpha(Second(look, 0xFFA8D8F0u), 0xD0), 4, 0.5);
    k.Add(Rect(39, 10, 6, 10, 1), Stuff::Metal, kDarkIron, 1);
    // The rotor blade is laid over its mast, and the hub is laid over the blade.
    k.Add(Rect(4, 6, 80, 4.5, 2), Stuff::Metal, kDarkIron, 1.5);
    k.Add(Disc(42, 8, 3.5), Stuff::Metal, kSteel, 1.5);
    return k;
}

// A garden gnome standing on his plinth.
Sketch Gnome(const ThingLook& look)
{
    Sketch k(66, 100);
    // Plinth, boots, coat and arms are laid in order; the hands, beard and face follow, then the
    // hat over the face's top.
    k.Add(Rect(14, 88, 38, 10, 4), Stuff::Stone, 0xFF7A7468u, 3);
    k.Add(Oval(22, 88, 9, 5) | Oval(44, 88, 9, 5), Stuff::Glaze, 0xFF4A3020u, 3);
    k.Add(Poly({{16, 58}, {50, 58}, {54, 88}, {12, 88}}), Stuff::Glaze, Second(look, 0xFF3A6AB0u), 6);
    k.Add(Rect(14, 74, 38, 5, 1), Stuff::Glaze, 0xFF3A2A1Cu, 1, 0.4);
    k.Add(Stick(18, 62, 8, 76, 4.5), Stuff::Glaze, Second(look, 0xFF3A6AB0u), 3);
    k.Add(Stick(48, 62, 58, 76, 4.5), Stuff::Glaze, Second(look, 0xFF3A6AB0u), 3);
    k.Add(Disc(8, 78, 4.5) | Disc(58, 78, 4.5), Stuff::Glaze, kSkin, 2);
    k.Add(Poly({{33, 50}, {19, 78}, {33, 86}, {47, 78}}) | Oval(33, 58, 14, 10), Stuff::Glaze, kWhite, 3, 0.4);
    k.Add(Disc(33, 44, 10), Stuff::Glaze, kSkin, 4);
    k.Add(Disc(33, 47, 3.6), Stuff::Glaze, 0xFFE8907Cu, 2, 0.3);
    k.Ink(Disc(29, 42, 1.5) | Disc(37, 42, 1.5), 0xFF201818u);
    k.Add(Poly({{36, 2}, {52, 38}, {14, 38}}), Stuff::Glaze, look.mColor, 5);
    k.Add(Oval(33, 38, 20, 4.5), Stuff::Glaze, Dim(look.mColor, 0.1), 2);
    return k;
}

// A note written by hand.
Sketch Note(const ThingLook& look)
{
    Sketch k(100, 72);
    // The sheet is a slightly skewed quad.
    k.Add(Poly({{4, 6}, {96, 2}, {98, 66}, {6, 70}}), Stuff::Paper, look.mColor, 2, 0.45);
    for (int i = 0; i < 6; ++i) {
        Points line;
        // Six lines of writing, the last one shorter.
        const double length = i == 5 ? 40 : 74;
        // Points every 4 units, from x 0 to 72 (or 40 for the last line). Each line wobbles by a
        // sine shifted per line and drifts up by 0.03 per unit.
        for (int x = 0; x <= length; x += 4)
            line.emplace_back(14 + x, 14 + i * 9.5 + std::sin(x * 0.7 + i) * 1.2 - x * 0.03);
        k.Ink(Path(line, 0.8), Alpha(Second(look, 0xFF2A3A6Au), 0xC0));
    }
    return k;
}

// A die seen from a corner: three faces, each with its pips.
Sketch Die(const ThingLook& look)
{
    Sketch k(100, 100);
    // A positive count gives the pips, clamped to 1..6; zero or less gives 6. The same count is
    // shown on all three faces.
    const int pips = look.mCount > 0 ? std::clamp(look.mCount, 1, 6) : 6;
    struct Face {
        double ox, oy, e1x, e1y, e2x, e2y, light;
    };
    // Each face maps the unit square from its origin along two edges. The top face's corners come
    // out at (50, 6), (90, 26), (10, 26) and (50, 46).
    const Face faces[] = {
        {50, 6, 40, 20, -40, 20, 0.2},   // the top
        {10, 26, 40, 20, 0, 48, 0.0},    // the left
        {50, 46, 40, -20, 0, 48, -0.18}, // the right
    };
    // Where the pips of each count lie on a face.
    static const std::vector<std::pair<double, double>> kPips[7] = {
        {},
        {{0.5, 0.5}},
        {{0.27, 0.27}, {0.73, 0.73}},
        {{0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}},
        {{0.27, 0.27}, {0.73, 0.27}, {0.27, 0.73}, {0.73, 0.73}},
        {{0.26, 0.26}, {0.74, 0.26}, {0.5, 0.5}, {0.26, 0.74}, {0.74, 0.74}},
        {{0.28, 0.22}, {0.28, 0.5}, {0.28, 0.78}, {0.72, 0.22}, {0.72, 0.5}, {0.72, 0.78}},
    };
    for (const Face& f : faces) {
        // A positive light lightens the face and a negative one dims it: the top is lit by 0.2 and
        // the right is shaded by 0.18.
        const uint32_t color = f.light >= 0 ? Lit(look.mColor, f.light) : Dim(look.mColor, -f.light);
        // The corner rounding of 0.1 is given in the unit square and is stretched with the face.
        k.Add(OnFace(Rect(0, 0, 1, 1, 0.1), f.ox, f.oy, f.e1x, f.e1y, f.e2x, f.e2y), Stuff::Glaze, color, 2.5, 0.45);
        for (const auto& [a, b] : kPips[pips])
            k.Ink(OnFace(Disc(a, b, 0.095), f.ox, f.oy, f.e1x, f.e1y, f.e2x, f.e2y), Second(look, 0xFF1A1614u));
    }
    return k;
}

// A block of ice with a toy helicopter frozen in it.
Sketch IceBlock(const ThingLook& look)
{
    Sketch k(100, 84);
    // The helicopter gets its colour from the second colour, or a default red.
    ThingLook toy;
    toy.mColor = Second(look, 0xFFD05A3Au);
    // Scaled by 0.72, the 100 × 70 helicopter fills x 14..86 and y 18..68.4, inside the ice. It is
    // included first so the ice lies over it.
    k.Include(Helicopter(toy), 14, 18, 0.72);
    // The ice's alpha comes from the data's colour, so how clearly the toy shows is set by the
    // data.
    k.Add(Rect(2, 2, 96, 80, 9), Stuff::Glass, look.mColor, 9, 0.3);
    k.Ink(Poly({{8, 10}, {40, 6}, {12, 40}}), 0x40FFFFFFu);
    k.Ink(Path({{60, 60}, {70, 52}, {76, 58}, {88, 48}}, 0.6), 0x90FFFFFFu);
    k.Ink(Path({{20, 70}, {30, 62}}, 0.6), 0x90FFFFFFu);
    return k;
}

// A magic lantern: a box with its chimney, the lens tube in front and the
// slot for the slides.
Sketch MagicLantern(const ThingLook& look)
{
    Sketch k(100, 82);
    const uint32_t body = look.mColor;
    // The feet are laid first, under the box; the chimney and its cap stand above.
    k.Add(Rect(18, 70, 10, 10, 2) | Rect(52, 70, 10, 10, 2), Stuff::Metal, Dim(body, 0.2), 2);
    k.Add(Rect(30, 8, 18, 22, 2), Stuff::Metal, Lit(body, 0.1), 3);
    k.Add(Poly({{25, 9}, {53, 9}, {46, 0}, {32, 0}}), Stuff::Metal, Second(look, kBrass), 2);
    // The lens tube and its rim stand out to the right before the box is laid, so the box covers
    // the tube's back end.
    k.Add(Rect(66, 36, 22, 22, 3), Stuff::Metal, Second(look, kBrass), 5);
    k.Add(Oval(89, 47, 6, 13), Stuff::Metal, Lit(Second(look, kBrass), 0.1), 3);
    k.Add(Oval(90, 47, 3.5, 9.5), Stuff::Glass, 0xF0C8E0F0u, 3, 0.4);
    k.Add(Rect(12, 26, 54, 46, 5), Stuff::Metal, body, 5);
    k.Add(Rect(12, 30, 54, 4, 1), Stuff::Metal, Second(look, kBrass), 1, 0.4);
    k.Add(Disc(38, 50, 9), Stuff::Glass, 0xE0806A40u, 4, 0.5);
    // The slide slot is a dark strip laid last, across the box's right edge.
    k.Add(Rect(63, 24, 7, 50, 1), Stuff::Metal, Dim(body, 0.35), 1.5);
    return k;
}

// A stand for a photographic plate: legs, a post and a frame; empty, with
// its crank hooked on, or with the plate in it (n:1).
Sketch PlateStand(const ThingLook& look)
{
    Sketch k(72, 100);
    const uint32_t wood = look.mColor;
    // Only a count of exactly 1 shows the plate.
    const bool loaded = look.mCount == 1;
    // The legs and post are laid first so that the frame, added last, covers the post's top.
    k.Add(Stick(36, 62, 36, 97, 2.6), Stuff::Wood, Dim(wood, 0.3), 2);
    k.Add(Stick(36, 60, 12, 97, 3), Stuff::Wood, wood, 2);
    k.Add(Stick(36, 60, 60, 97, 3), Stuff::Wood, wood, 2);
    k.Add(Stick(36, 40, 36, 64, 3.4), Stuff::Wood, Lit(wood, 0.05), 2);
    if (loaded) {
        k.Add(Rect(17, 14, 38, 28, 1), Stuff::Glass, 0xF0404A48u, 2, 0.3);
        // The portrait is clipped to the plate's opening.
        k.Ink(Disc(36, 24, 6) | (Oval(36, 40, 12, 7) & Rect(17, 14, 38, 28)), 0x70C8D0C8u);
    } else {
        // Empty, the opening is darkened and the crank hangs on the right side.
        k.Ink(Rect(17, 14, 38, 28, 1), Alpha(Dim(wood, 0.7), 0xFF));
        k.Add(Stick(62, 30, 66, 50, 2.4), Stuff::Metal, kSteel, 1.5);
        k.Add(Disc(62, 30, 4.5), Stuff::Metal, kSteel, 2);
        k.Add(Rect(62, 48, 7, 14, 3.5), Stuff::Wood, kDarkWood, 3);
    }
    // The frame is a box minus its opening, so it covers the edges of the plate or of the dark
    // fill.
    k.Add(Rect(10, 8, 52, 40, 3) - Rect(17, 14, 38, 28), Stuff::Wood, wood, 3);
    return k;
}

// A coach from the side: the body under its roof, a small side window, the
// door with its great window (dark here: a lit one is laid over it), the
// perch beneath. It fills its frame, so a window laid by position fits.
Sketch Coach(const ThingLook& look)
{
    Sketch k(140, 60);
    const uint32_t paint = look.mColor, trim = Second(look, kBrass);
    // The perch runs under the body, and the roof lies over the body's top.
    k.Add(Rect(0, 51, 140, 9, 2), Stuff::Wood, kDarkWood, 2);
    k.Add(Rect(6, 6, 128, 47, 6), Stuff::Wood, paint, 4);
    k.Add(Rect(0, 0, 140, 8, 3), Stuff::Wood, Dim(paint, 0.35), 3);
    k.Add(Rect(24, 0, 70, 3, 1), Stuff::Metal, trim, 1, 0.4);
    // A thin trim outline: a box minus a box inset by 1.2 on every side.
    k.Ink(Rect(12, 13, 60, 33, 2) - Rect(13.2, 14.2, 57.6, 30.6, 2), trim);
    k.Add(Rect(24, 14, 36, 18, 2), Stuff::Glass, 0xF0283038u, 2, 0.5);
    k.Ink(Rect(78, 3, 54, 50, 2) - Rect(79.4, 4.4, 51.2, 47.2, 2), Dim(paint, 0.6));
    // The door window is dark so that a lit window laid by position fits over it.
    k.Ink(Rect(82, 7, 46, 26, 2), 0xFF181410u);
    k.Add(Disc(124, 42, 2.2), Stuff::Metal, trim, 1, 0.4);
    k.Add(Rect(6, 14, 5, 10, 2) | Rect(7.5, 10, 2, 4), Stuff::Metal, trim, 1.5, 0.4);
    // The side lamp's glow is laid over its bracket.
    k.Glow(8.5, 19, 4, 5, 0xC0FFD870u);
    return k;
}

// Ties a name in the data to the function that sketches that thing.
struct Named {
    const char* mName;
    Sketch (*mSketch)(const ThingLook& look);
};

// Every thing, by the name the data gives it.
const Named kThings[] = {
    {"angel", Angel},
    {"bat", Bat},
    {"blowtorch", Blowtorch},
    {"book", Book},
    {"bottle", Bottle},
    {"bow", Bow},
    {"casket", Casket},
    {"chain", Chain},
    {"clockkey", ClockKey},
    {"coach", Coach},
    {"coin", Coin},
    {"cork", Cork},
    {"crane", PaperCrane},
    {"crank", Crank},
    {"crate", Crate},
    {"diadem", Diadem},
    {"die", Die},
    {"digitblock", DigitBlock},
    {"dogbutton", DogButton},
    {"feather", Feather},
    {"fletched", FletchedArrow},
    {"foglamp", FogLamp},
    {"gears", GearHeap},
    {"gem", Gem},
    {"glasseye", GlassEye},
    {"glasses", Glasses},
    {"glove", Glove},
    {"gnome", Gnome},
    {"gnometile", GnomeTile},
    {"hammer", Hammer},
    {"iceblock", IceBlock},
    {"helicopter", Helicopter},
    {"honeycomb", Honeycomb},
    {"horn", Horn},
    {"jigsaw", JigsawPiece},
    {"key", Key},
    {"lantern", Lantern},
    {"leaf", Leaf},
    {"letter", Letter},
    {"lever", Lever},
    {"lighter", Lighter},
    {"magiclantern", MagicLantern},
    {"moneybox", PiggyBank},
    {"negative", Negative},
    {"nest", Nest},
    {"note", Note},
    {"photoplate", PhotoPlate},
    {"pistol", Pistol},
    {"platestand", PlateStand},
    {"scissors", Scissors},
    {"shoe", HeeledShoe},
    {"slidingtiles", SlidingTiles},
    {"slotplate", SlotPlate},
    {"spectacles", Spectacles},
    {"spiralkey", SpiralKey},
    {"squareblock", SquareBlock},
    {"star", Star},
    {"ticket", Ticket},
    {"urn", Urn},
    {"vase", Vase},
    {"watch", Watch},
    {"wheel", Wheel},
    {"wing", Wing},
    {"woodbox", WoodBox},
    {"cog", Gear},
};

// Linear search in table order; the first matching name wins. An unknown name returns null.
const Named* Find(const std::string& shape)
{
    for (const Named& named : kThings)
        if (shape == named.mName)
            return &named;
    return nullptr;
}

} // namespace

// True when the name is in the table.
bool IsThing(const std::string& shape) { return Find(shape) != nullptr; }

// Lists the names in table order, which is not fully sorted.
std::vector<std::string> ThingNames()
{
    std::vector<std::string> names;
    for (const Named& named : kThings)
        names.emplace_back(named.mName);
    return names;
}

// Rebuilds the sketch on every call. An unknown shape draws nothing and reports nothing.
void DrawThing(Canvas& canvas, const std::string& shape, double x, double y, double width, double height,
               const ThingLook& look, uint32_t seed)
{
    // The turn comes from the look and the grain from the caller's seed, so the same thing can be
    // drawn with different grain.
    if (const Named* named = Find(shape))
        named->mSketch(look).Draw(canvas, x, y, width, height, look.mTurn, seed);
}

} // namespace MkData
