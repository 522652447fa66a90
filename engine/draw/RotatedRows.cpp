// The rotated blit's 32-bit rows eight pixels at a time with AVX2: the same
// integer formulas as the plain loops (RotatedSample.h), lane by lane in
// 32 bits, where every product of the formulas fits. A turn of 0 reads its
// texels straight; any other gathers them.
#include "engine/draw/RotatedSample.h"
#include "engine/raster/OverAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Jorl::Draw::detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Marks each helper below as built for AVX2 and always inlined, so RotatedRowAvx2, itself built
// for AVX2, can use them on machines where the rest of the program is not built for AVX2.
#define JORL_AVX2 __attribute__((target("avx2"), always_inline))

JORL_AVX2 inline __m256i Mul(__m256i a, __m256i b)
{
    // Every operand below 2^16, or the product below 2^32: the low 32 bits
    // of the signed product are the unsigned one.
    return _mm256_mullo_epi32(a, b);
}

// A texel's weight: its alpha times the bilinear factor u v, with `scaled`
// times the colour's alpha too.
JORL_AVX2 inline __m256i Weight(__m256i p, __m256i u, __m256i v, bool scaled, __m256i ca)
{
    // Bilinear product u v is below 2^32 and shifted to below 65536, then times alpha and shifted
    // again. Example: u 32767, v 32769 gives 16383; with alpha 255 that is 63.
    __m256i w = _mm256_srli_epi32(Mul(_mm256_srli_epi32(p, 24), _mm256_srli_epi32(Mul(u, v), 16)), 16);
    // Colour alpha ca scales the weight by ca / 256.
    if (scaled)
        w = _mm256_srli_epi32(Mul(w, ca), 8);
    return w;
}

JORL_AVX2 inline __m256i WeightedSum(const __m256i (&p)[4], const __m256i (&w)[4], __m256i mask)
{
    // Red and blue share a word without carrying into each other: the four weights sum to at most
    // 255, and 255 × 255 < 65536. Green sits at bits 8 to 23.
    return _mm256_add_epi32(
        _mm256_add_epi32(Mul(_mm256_and_si256(p[0], mask), w[0]), Mul(_mm256_and_si256(p[1], mask), w[1])),
        _mm256_add_epi32(Mul(_mm256_and_si256(p[2], mask), w[2]), Mul(_mm256_and_si256(p[3], mask), w[3])));
}

// A channel of D plus a term, held to 255, in its place.
JORL_AVX2 inline __m256i AddChannel(__m256i D, int shift, __m256i term)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i v = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(D, shift), byte), term);
    // The unsigned min saturates at 255. It stands in for the clamp table, which is why
    // MemoryBlitRotated only lets additive draws here when the clamp is the plain byte one.
    return _mm256_slli_epi32(_mm256_min_epu32(v, byte), shift);
}

// A channel of D (its mask's bits) weighted by keep, at most 256: the
// product stays inside 32 bits in its place.
JORL_AVX2 inline __m256i Kept(__m256i D, __m256i keep, int mask)
{
    const __m256i m = _mm256_set1_epi32(mask);
    // Example: red 200 with keep 128 gives 200 × 128 >> 8 = 100. The masked red of at most
    // 0xFF0000 times 256 still fits in 32 bits.
    return _mm256_and_si256(_mm256_srli_epi32(Mul(_mm256_and_si256(D, m), keep), 8), m);
}

} // namespace

// Draws whole groups of eight pixels and gives back how many it drew. DrawRows steps its position
// past them and finishes the rest of the row itself.
__attribute__((target("avx2"))) size_t RotatedRowAvx2(RotatedRule rule, const uint32_t* part, size_t stride,
                                                      uint32_t* dst, size_t n, uint32_t ux, uint32_t uy, int32_t a,
                                                      int32_t b, uint32_t ca, uint32_t r, uint32_t g, uint32_t bl)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane i starts at the row position plus i steps, wrapping as the caller's unsigned stepping
    // does.
    __m256i UX = _mm256_add_epi32(_mm256_set1_epi32(int(ux)), Mul(lanes, _mm256_set1_epi32(a)));
    __m256i UY = _mm256_add_epi32(_mm256_set1_epi32(int(uy)), Mul(lanes, _mm256_set1_epi32(b)));
    const __m256i stepX = _mm256_set1_epi32(int(uint32_t(a) * 8u)), stepY = _mm256_set1_epi32(int(uint32_t(b) * 8u));
    // Angle 0: each lane is one texel right of the last on the same row, so eight neighbours can
    // be loaded at once.
    const bool straight = a == 65536 && b == 0;
    const __m256i strideV = _mm256_set1_epi32(int(stride));
    // Fraction kept even, plus one: fx and gx are odd, from 1 to 65535, so their product meets
    // Mul's rule. A fraction of 0 gives fx 1 and gx 65535.
    const __m256i fraction = _mm256_set1_epi32(0xFFFE), one = _mm256_set1_epi32(1), whole = _mm256_set1_epi32(65536);
    const __m256i rbMask = _mm256_set1_epi32(0xFF00FF), gMask = _mm256_set1_epi32(0xFF00);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u)), byte = _mm256_set1_epi32(0xFF);
    const __m256i caV = _mm256_set1_epi32(int(ca)), rV = _mm256_set1_epi32(int(r)), gV = _mm256_set1_epi32(int(g)),
                  bV = _mm256_set1_epi32(int(bl));
    // Only TintedOver weights by the colour's alpha. In TintedAdd it is already in the r, g, b the
    // caller passes.
    const bool scaled = rule == RotatedRule::TintedOver;
    const int* base = reinterpret_cast<const int*>(part);
    size_t k = 0;
    for (; k + 8 <= n; k += 8, UX = _mm256_add_epi32(UX, stepX), UY = _mm256_add_epi32(UY, stepY)) {
        __m256i p00, p01, p10, p11;
        if (straight) {
            const uint32_t x0 = ux + uint32_t(k) * 65536u;
            // The rows are cut to the part by WalkRotated, so the shifted position is not negative
            // and both rows of texels lie inside the part.
            const uint32_t* at = part + size_t(int32_t(uy) >> 16) * stride + size_t(int32_t(x0) >> 16);
            p00 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            p01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
            p10 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + stride));
            p11 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + stride + 1));
        } else {
            // Texel index in the part, row times stride plus column. The three other gathers reuse
            // it from shifted bases.
            const __m256i index =
                _mm256_add_epi32(Mul(_mm256_srai_epi32(UY, 16), strideV), _mm256_srai_epi32(UX, 16));
            p00 = _mm256_i32gather_epi32(base, index, 4);
            p01 = _mm256_i32gather_epi32(base + 1, index, 4);
            p10 = _mm256_i32gather_epi32(base + stride, index, 4);
            p11 = _mm256_i32gather_epi32(base + stride + 1, index, 4);
        }
        const __m256i fx = _mm256_add_epi32(_mm256_and_si256(UX, fraction), one);
        const __m256i fy = _mm256_add_epi32(_mm256_and_si256(UY, fraction), one);
        const __m256i gx = _mm256_sub_epi32(whole, fx), gy = _mm256_sub_epi32(whole, fy);
        const __m256i p[4] = {p00, p01, p10, p11};
        const __m256i w[4] = {Weight(p00, gx, gy, scaled, caV), Weight(p01, gy, fx, scaled, caV),
                              Weight(p10, gx, fy, scaled, caV), Weight(p11, fx, fy, scaled, caV)};
        // Coverage s, the sum of the four weights, is at most 255.
        const __m256i s = _mm256_add_epi32(_mm256_add_epi32(w[0], w[1]), _mm256_add_epi32(w[2], w[3]));
        const __m256i rb = WeightedSum(p, w, rbMask), gs = WeightedSum(p, w, gMask);
        __m256i* out = reinterpret_cast<__m256i*>(dst + k);
        const __m256i D = _mm256_loadu_si256(out);
        // Each of R, G and B is a channel times its weights, at most 255 × 255.
        const __m256i R = _mm256_srli_epi32(rb, 16), G = _mm256_srli_epi32(gs, 8), B = _mm256_and_si256(rb, _mm256_set1_epi32(0xFFFF));

        if (rule == RotatedRule::Add || rule == RotatedRule::TintedAdd) {
            __m256i tr, tg, tb;
            if (rule == RotatedRule::Add) {
                tr = _mm256_srli_epi32(R, 8), tg = _mm256_srli_epi32(G, 8), tb = _mm256_srli_epi32(B, 8);
            } else {
                // Same shifts as the scalar TintedAdd writer in MemoryBlitRotated, so both loops
                // give the same bytes.
                tr = _mm256_srli_epi32(Mul(_mm256_srli_epi32(R, 8), rV), 8);
                tg = _mm256_srli_epi32(Mul(G, gV), 16);
                tb = _mm256_srli_epi32(Mul(B, bV), 16);
            }
            _mm256_storeu_si256(out, _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(D, alphaMask), AddChannel(D, 16, tr)),
                                                     _mm256_or_si256(AddChannel(D, 8, tg), AddChannel(D, 0, tb))));
            continue;
        }

        __m256i c;
        if (rule == RotatedRule::Over || rule == RotatedRule::KeepAndAdd) {
            // Keeps the high byte of each channel's sum, giving 0x00RRGGBB. Example: red 200 at
            // coverage 255 sums to 51000, which gives 199.
            c = _mm256_srli_epi32(_mm256_or_si256(_mm256_and_si256(rb, _mm256_set1_epi32(int(0xFF00FF00u))),
                                                  _mm256_and_si256(gs, _mm256_set1_epi32(0xFF0000))),
                                  8);
        } else {
            // The tint here is the colour channel plus one. Example: R 65025 with red 255 (so 256)
            // gives 254.
            const __m256i cr = _mm256_slli_epi32(_mm256_srli_epi32(Mul(R, rV), 16), 16);
            const __m256i cg = _mm256_slli_epi32(_mm256_srli_epi32(Mul(_mm256_srli_epi32(G, 8), gV), 8), 8);
            const __m256i cb = _mm256_srli_epi32(Mul(_mm256_srli_epi32(B, 8), bV), 8);
            c = _mm256_or_si256(_mm256_or_si256(cr, cg), cb);
        }
        if (rule == RotatedRule::KeepAndAdd) {
            // keep is at least 1, since s is at most 255.
            const __m256i keep = _mm256_sub_epi32(_mm256_set1_epi32(256), s);
            _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_add_epi32(Kept(D, keep, 0xFF0000), Kept(D, keep, 0xFF00)),
                                                      _mm256_add_epi32(Kept(D, keep, 0xFF), c)));
            continue;
        }
        // Stored opaque above coverage 250, left alone at 0, else laid over.
        const __m256i blended = OverArgb8888Avx2(D, _mm256_srli_epi32(c, 16), _mm256_and_si256(_mm256_srli_epi32(c, 8), byte),
                                                 _mm256_and_si256(c, byte), s);
        const __m256i opaque = _mm256_or_si256(c, alphaMask);
        const __m256i above = _mm256_cmpgt_epi32(s, _mm256_set1_epi32(250));
        const __m256i empty = _mm256_cmpeq_epi32(s, _mm256_setzero_si256());
        // Compare results fill whole lanes, so the byte blends pick whole pixels. The empty blend
        // comes last, so coverage 0 always keeps D.
        __m256i result = _mm256_blendv_epi8(blended, opaque, above);
        result = _mm256_blendv_epi8(result, D, empty);
        _mm256_storeu_si256(out, result);
    }
    // Always a multiple of eight; fewer than eight pixels left means 0.
    return k;
}

#else

size_t RotatedRowAvx2(RotatedRule, const uint32_t*, size_t, uint32_t*, size_t, uint32_t, uint32_t, int32_t, int32_t,
                      uint32_t, uint32_t, uint32_t, uint32_t)
{
    // With no AVX2 here, nothing is drawn ahead, and DrawRows's plain loop draws every pixel.
    return 0;
}

#endif

} // namespace Jorl::Draw::detail
