// The stretched blits: clipping, the quick stretch's column and row maps
// with each gathered row drawn by the blits' pixel rules, and the smooth
// stretch's two-pass filter.
#include "engine/draw/Stretched.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/draw/BlitWalk.h"
#include "engine/draw/MemoryPixels.h"
#include "engine/draw/RowKernels.h"
#include "engine/draw/Simd.h"
#include "engine/draw/SurfacePixels.h"

namespace Jorl::Draw {

using namespace detail;

namespace {

bool InsideView(const Rect& r, int width, int height)
{
    return r.mWidth > 0 && r.mHeight > 0 && r.mX >= 0 && r.mY >= 0 && int64_t(r.mX) + r.mWidth <= width &&
           int64_t(r.mY) + r.mHeight <= height;
}

// A part whose every value is a number well inside the int range: the
// positions stepped from it cannot overflow.
bool PartUsable(const DoubleRect& p)
{
    for (double v : {p.mX, p.mY, p.mWidth, p.mHeight}) {
        if (!(std::fabs(v) < 1073741824.0))
            return false;
    }
    return true;
}

int Held(int64_t v, int size)
{
    return int(std::clamp<int64_t>(v, 0, int64_t(size) - 1));
}

// The source column under every destination column and the source row
// under every destination row, in destination order, held inside the
// source image.
struct QuickMap {
    std::vector<int> columns;
    std::vector<int> rows;

    QuickMap(const StretchPlace& p, int sourceWidth, int sourceHeight)
        : columns(size_t(p.dest.mWidth)), rows(size_t(p.dest.mHeight)), mSourceWidth(sourceWidth),
          mSourceHeight(sourceHeight)
    {
    }

    void SetColumn(const StretchPlace& p, int i, int64_t column)
    {
        columns[size_t(p.mirrored ? p.dest.mWidth - 1 - i : i)] = Held(column, mSourceWidth);
    }
    void SetRow(const StretchPlace& p, int j, int64_t row)
    {
        rows[size_t(p.flipped ? p.dest.mHeight - 1 - j : j)] = Held(row, mSourceHeight);
    }

private:
    int mSourceWidth, mSourceHeight;
};

// The surface's positions: 16.16 numbers stepped by steps truncated from
// doubles.
QuickMap FixedPointMap(const StretchPlace& p, int sourceWidth, int sourceHeight)
{
    QuickMap map(p, sourceWidth, sourceHeight);
    const int64_t du = Trunc(p.part.mWidth * 65536.0 / p.dest.mWidth);
    const int64_t dv = Trunc(p.part.mHeight * 65536.0 / p.dest.mHeight);
    int64_t u = Trunc(p.part.mX * 65536.0), v = Trunc(p.part.mY * 65536.0);
    for (int i = 0; i < p.dest.mWidth; ++i, u += du)
        map.SetColumn(p, i, u >> 16);
    for (int j = 0; j < p.dest.mHeight; ++j, v += dv)
        map.SetRow(p, j, v >> 16);
    return map;
}

// The memory image's positions: doubles stepped by the ratio of the sizes.
QuickMap FloatingPointMap(const StretchPlace& p, int sourceWidth, int sourceHeight)
{
    QuickMap map(p, sourceWidth, sourceHeight);
    const double stepX = p.part.mWidth / p.dest.mWidth, stepY = p.part.mHeight / p.dest.mHeight;
    double fx = p.part.mX, fy = p.part.mY;
    for (int i = 0; i < p.dest.mWidth; ++i, fx += stepX)
        map.SetColumn(p, i, Trunc(fx));
    for (int j = 0; j < p.dest.mHeight; ++j, fy += stepY)
        map.SetRow(p, j, Trunc(fy));
    return map;
}

// out[i] = the word at index start + columns[i]: straight words gathered
// by the processor where it can, palette entries through the indices.
template <typename Words>
void Gather(const Words& words, size_t start, int width, const int* columns, uint32_t* out, int n)
{
    if constexpr (std::is_same_v<Words, DirectWords>) {
        GatherRow(out, words.words + start, columns, n, width);
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = words[start + size_t(columns[i])];
    }
}

// Each destination row's source words gathered in destination order, then
// drawn as a straight row by drawRow(destination, words, count).
template <typename Pixel, typename Words, typename DrawRow>
void GatherRows(uint8_t* pixels, ptrdiff_t pitch, const StretchPlace& p, const QuickMap& map, int sourceWidth,
                Words words, DrawRow&& drawRow)
{
    std::vector<uint32_t> row(size_t(p.dest.mWidth));
    for (int j = 0; j < p.dest.mHeight; ++j) {
        // Rows that read the same source row as the one before keep its words.
        if (j == 0 || map.rows[size_t(j)] != map.rows[size_t(j - 1)])
            Gather(words, size_t(map.rows[size_t(j)]) * size_t(sourceWidth), sourceWidth, map.columns.data(),
                   row.data(), p.dest.mWidth);
        drawRow(reinterpret_cast<Pixel*>(pixels + ptrdiff_t(p.dest.mY + j) * pitch) + p.dest.mX, row.data(),
                p.dest.mWidth);
    }
}

// --- The smooth filter ---

// A loop run where the processor's widest vectors can take it: the body is
// inlined into a function compiled for AVX2, or into a plain one. Integer
// lanes give the scalar results exactly.
template <typename Body>
__attribute__((target("avx2"))) void WideAvx2(const Body& body)
{
    body();
}
template <typename Body>
void WideBase(const Body& body)
{
    body();
}
template <typename Body>
void Wide(const Body& body)
{
    if (SimdLevel() >= 2)
        WideAvx2(body);
    else
        WideBase(body);
}

// A cell holds blue, green, red and alpha: a horizontal cell each channel
// times 257, a vertical cell times 257 x 256. A row of cells is kept as
// four planes, one a channel, so that every pass is a straight loop.
constexpr int kChannels = 4;

// The four channels of a cell as one vector.
using Cell = int32_t __attribute__((vector_size(16)));

inline Cell Channels(uint32_t p)
{
#if defined(__x86_64__) || defined(__i386__)
    // Two unpacks where the element-wise form would go byte by byte.
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero), zero);
    Cell c;
    std::memcpy(&c, &v, sizeof c);
    return c;
#else
    return Cell{int32_t(p & 0xFF), int32_t((p >> 8) & 0xFF), int32_t((p >> 16) & 0xFF), int32_t(p >> 24)};
#endif
}

// Running sums and the cells made from them are taken modulo 2^32: a sum
// over a long row may wrap, the difference of two and every cell fit.
using Sum = uint32_t __attribute__((vector_size(16)));

// The four channels of a texel from its four lanes: bytes of a colour
// word, or 16-bit sums of texels down a column.
template <typename Lane>
inline Sum LanesOf(const Lane* p)
{
    if constexpr (sizeof(Lane) == 1) {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return Sum(Channels(word));
    } else {
        return Sum{p[0], p[1], p[2], p[3]};
    }
}

// Where a texel (shrinking) or a cell (growing) takes its share: up to two
// places with their weights.
struct Taps {
    int first, second;
    int32_t firstWeight, secondWeight;
};

// The weights of one axis. Shrinking (or keeping the size), source texel n
// spreads over the one or two destination cells under it; growing,
// destination cell i + 1 mixes the two texels around its sample. Cells and
// texels are held inside their buffers whatever the part.
std::vector<Taps> AxisTaps(double start, double size, int64_t first, int64_t count, int cells, int64_t texels,
                           int32_t scale, bool trunc)
{
    std::vector<Taps> taps;
    const int lastCell = cells + 3;
    auto place = [&](double v) {
        const double t = trunc ? std::trunc(v) : std::floor(v);
        return int(std::clamp(t, 0.0, double(lastCell)));
    };
    if (double(cells) <= size) {
        const double m = cells / size, L = (double(first) - start) * m + 1.0;
        taps.reserve(size_t(count));
        for (int64_t n = 0; n < count; ++n) {
            const double a = double(n) * m + L, b = a + m;
            const int l = place(a), r = place(b);
            if (l == r)
                taps.push_back({l, l, int32_t(scale * m), 0});
            else
                taps.push_back({l, r, int32_t((double(r) - a) * scale), int32_t((b - double(r)) * scale)});
        }
        return taps;
    }
    const double step = cells == 1 ? size / cells : (size - 1.0) / (cells - 1);
    taps.reserve(size_t(cells));
    for (int i = 1; i <= cells; ++i) {
        const double K = (i - 1) * step + start;
        const double k = std::trunc(K);
        const int32_t near = int32_t((1.0 - (K - k)) * scale);
        const int low = int(std::clamp<double>(k, 0.0, double(texels - 1)));
        // At the last texel the texel stands in for the one after it.
        const int high = int(std::min<int64_t>(low + 1, texels - 1));
        taps.push_back({low, high, near, scale - near});
    }
    return taps;
}

// A shrinking row's cell as runs of texels: the texels wholly under it,
// all of one weight, and the texel reaching in from the left and the one
// reaching out to the right, each with its own share.
struct CellRun {
    int start = 0, end = 0; // the texels wholly under the cell
    int in = 0, out = 0;
    int32_t inWeight = 0, outWeight = 0;
};

// The runs of every cell, and the weight of a whole texel. The cells under
// the texels only move on, and a texel reaches at most into the next
// cell, so the texels wholly under a cell follow each other and every cell
// has at most one texel reaching in and one reaching out.
std::vector<CellRun> PlanRuns(const std::vector<Taps>& taps, size_t cells, int32_t& whole)
{
    std::vector<CellRun> runs(cells);
    std::vector<bool> begun(cells, false);
    whole = 0;
    for (size_t i = 0; i < taps.size(); ++i) {
        const Taps& t = taps[i];
        if (t.first == t.second) {
            whole = t.firstWeight; // trunc(257 m) for every whole texel
            CellRun& run = runs[size_t(t.first)];
            if (!begun[size_t(t.first)]) {
                run.start = int(i);
                begun[size_t(t.first)] = true;
            }
            run.end = int(i) + 1;
            continue;
        }
        // A texel's edge that lands a rounding error past a cell's edge
        // gives that cell a share of weight 0, beside the texel truly
        // reaching in or out: only shares that add something are kept.
        if (t.firstWeight != 0) {
            runs[size_t(t.first)].out = int(i);
            runs[size_t(t.first)].outWeight = t.firstWeight;
        }
        if (t.secondWeight != 0) {
            runs[size_t(t.second)].in = int(i);
            runs[size_t(t.second)].inWeight = t.secondWeight;
        }
    }
    return runs;
}

// The two passes over a strip of texels: across into a row of w + 4 cells
// per strip row, down into rows of cells that are handed out as they are
// finished. Cell 0 and row 0 take what lies before the first destination
// pixel; pixel (i, j) is cell i + 1 of row j + 1.
template <typename Words>
class SmoothFilter {
public:
    SmoothFilter(Words words, int sourceWidth, const DoubleRect& part, int64_t x0, int64_t y0, int64_t cols,
                 int64_t rows, int w, int h)
        : mWords(words), mStride(size_t(sourceWidth)), mX0(x0), mY0(y0), mW(w), mH(h), mRows(rows),
          mPlane(size_t(w + 4)), mRowSize(mPlane * kChannels)
    {
        mShrinkX = double(w) <= part.mWidth;
        mShrinkY = double(h) <= part.mHeight;
        // Across: shrinking taps per strip column, growing per cell, in
        // absolute source columns.
        const std::vector<Taps> across = AxisTaps(part.mX, part.mWidth, x0, cols, w, sourceWidth, 257, true);
        if (mShrinkX) {
            mRuns = PlanRuns(across, mPlane, mWhole);
            mSums.resize(across.size() + 1);
        } else {
            for (const Taps& t : across) {
                mLow.push_back(t.first);
                mHigh.push_back(t.second);
                mLowWeight.push_back(t.firstWeight);
                mHighWeight.push_back(t.secondWeight);
                mPairWeights.push_back(uint32_t(t.firstWeight) | uint32_t(t.secondWeight) << 16);
            }
            mP.resize(size_t(w));
            mQ.resize(size_t(w));
        }
        // Down: positions relative to the strip's first row.
        mY = AxisTaps(mShrinkY ? part.mY : part.mY - std::trunc(part.mY), part.mHeight, y0, rows, h, rows, 256, false);
    }

    // Every vertical row from 1 to h in order, as emit(row, upper, lower,
    // upper weight, lower weight, plane size): the row's cells are the
    // weighted sums of two rows' (the four planes of each).
    template <typename Emit>
    void Run(Emit&& emit)
    {
        std::vector<int32_t> a(mRowSize), b(mRowSize);
        if (mShrinkY && mShrinkX) {
            // Both axes shrink: the strip rows are summed down first, each
            // channel of each column in 16 bits (a vertical row's weights add
            // up to at most 256, so its sums stay below 65536), and each
            // finished row once across. The sums are exact integers either
            // way round, so the cells are the same, from far fewer rows
            // across.
            const size_t lanes = (mSums.size() - 1) * kChannels;
            std::vector<uint16_t> ring[2] = {std::vector<uint16_t>(lanes), std::vector<uint16_t>(lanes)};
            WalkDown(
                ring, [&](int64_t n) { return StripRow(n); },
                [&](std::vector<uint16_t>& row, const uint8_t* texels, int32_t weight) { AddDown(row, texels, weight); },
                [&](int current, std::vector<uint16_t>& row) {
                    ShrinkAcross(row.data(), a.data());
                    emit(current, a.data(), a.data(), 1, 0, mPlane);
                });
            return;
        }
        if (mShrinkY) {
            std::vector<int32_t> out(mRowSize);
            std::vector<int32_t> ring[2] = {std::move(a), std::move(b)};
            WalkDown(
                ring,
                [&](int64_t n) -> const std::vector<int32_t>& {
                    Horizontal(n, out.data());
                    return out;
                },
                [&](std::vector<int32_t>& row, const std::vector<int32_t>& across, int32_t weight) {
                    Accumulate(row, across, weight);
                },
                [&](int current, std::vector<int32_t>& row) {
                    emit(current, row.data(), row.data(), 1, 0, mPlane);
                });
            return;
        }
        // Growing: each vertical row mixes two horizontal rows, computed
        // once each as the rows move down.
        int64_t upperRow = -1, lowerRow = -1;
        for (int i = 1; i <= mH; ++i) {
            const Taps& t = mY[size_t(i - 1)];
            if (upperRow != t.first) {
                if (lowerRow == t.first)
                    std::swap(a, b);
                else
                    Horizontal(t.first, a.data());
                upperRow = t.first;
                lowerRow = -1;
            }
            if (lowerRow != t.second) {
                Horizontal(t.second, b.data());
                lowerRow = t.second;
            }
            emit(i, a.data(), b.data(), t.firstWeight, t.secondWeight, mPlane);
        }
    }

private:
    // Shrinking down, vertical rows are finished in order: each strip row
    // adds to the row under its top and perhaps the next, so a ring of two
    // holds every row not yet finished. source(n) makes strip row n ready to
    // add; add(row, source, weight) adds it into a ring row; finish(i, row)
    // hands on vertical row i, after which the ring row is cleared for reuse.
    template <typename Row, typename Source, typename Add, typename Finish>
    void WalkDown(Row (&ring)[2], Source&& source, Add&& add, Finish&& finish)
    {
        int current = 0;
        auto close = [&] {
            Row& row = ring[current & 1];
            if (current >= 1 && current <= mH)
                finish(current, row);
            std::fill(row.begin(), row.end(), 0);
            ++current;
        };
        for (int64_t n = 0; n < mRows; ++n) {
            const Taps& t = mY[size_t(n)];
            while (current < t.first)
                close();
            decltype(auto) strip = source(n);
            add(ring[t.first & 1], strip, t.firstWeight);
            if (t.second != t.first)
                add(ring[t.second & 1], strip, t.secondWeight);
        }
        while (current <= mH)
            close();
    }

    static void Accumulate(std::vector<int32_t>& into, const std::vector<int32_t>& row, int32_t weight)
    {
        int32_t* d = into.data();
        const int32_t* s = row.data();
        const size_t n = into.size();
        Wide([=]() __attribute__((always_inline)) {
            // A local that no store through d can reach.
            const int32_t w = weight;
            for (size_t k = 0; k < n; ++k)
                d[k] += s[k] * w;
        });
    }

    // The colour words of strip row n as bytes, four a texel: the source's
    // own row, or the row's palette entries.
    const uint8_t* StripRow(int64_t n)
    {
        const size_t first = size_t(mY0 + n) * mStride + size_t(mX0), count = mSums.size() - 1;
        if constexpr (std::is_same_v<Words, DirectWords>) {
            return reinterpret_cast<const uint8_t*>(mWords.words + first);
        } else {
            mRowWords.resize(count);
            for (size_t i = 0; i < count; ++i)
                mRowWords[i] = mWords[first + i];
            return reinterpret_cast<const uint8_t*>(mRowWords.data());
        }
    }

    // A strip row's channels times a weight added down into a row of
    // column sums. Only rows no pixel reads can pass 65535 (the clamped
    // border rows); they wrap harmlessly.
    static void AddDown(std::vector<uint16_t>& into, const uint8_t* texels, int32_t weight)
    {
        uint16_t* d = into.data();
        const size_t n = into.size();
        Wide([=]() __attribute__((always_inline)) {
            const uint16_t w = uint16_t(weight);
            for (size_t k = 0; k < n; ++k)
                d[k] = uint16_t(d[k] + uint16_t(texels[k]) * w);
        });
    }

    // A shrinking row across by runs, four lanes a texel: the texels'
    // running sums, then each cell from the sum over its whole texels and
    // its two partial ones, into the planes of a row of cells.
    template <typename Lane>
    void ShrinkAcross(const Lane* lanes, int32_t* planes)
    {
        Sum* sums = mSums.data();
        const CellRun* runs = mRuns.data();
        const size_t count = mSums.size() - 1, plane = mPlane;
        const uint32_t whole = uint32_t(mWhole);
        Wide([=]() __attribute__((always_inline)) {
            const uint32_t w = whole;
            auto cellOf = [&](size_t j) __attribute__((always_inline)) {
                const CellRun& r = runs[j];
                return (sums[r.end] - sums[r.start]) * w + LanesOf(lanes + size_t(r.in) * kChannels) * uint32_t(r.inWeight) +
                       LanesOf(lanes + size_t(r.out) * kChannels) * uint32_t(r.outWeight);
            };
            Sum sum{};
            sums[0] = sum;
            size_t i = 0, j = 0;
#if defined(__x86_64__) || defined(__i386__)
            // Four texels at a time, summed among themselves apart from the
            // running total: one addition a group on the chain from group
            // to group.
            const __m128i zero = _mm_setzero_si128();
            for (; i + 4 <= count; i += 4) {
                const __m128i* at = reinterpret_cast<const __m128i*>(lanes + i * kChannels);
                __m128i first, second;
                if constexpr (sizeof(Lane) == 1) {
                    const __m128i v = _mm_loadu_si128(at);
                    first = _mm_unpacklo_epi8(v, zero);
                    second = _mm_unpackhi_epi8(v, zero);
                } else {
                    first = _mm_loadu_si128(at);
                    second = _mm_loadu_si128(at + 1);
                }
                const Sum c0 = Sum(_mm_unpacklo_epi16(first, zero)), c1 = Sum(_mm_unpackhi_epi16(first, zero));
                const Sum c2 = Sum(_mm_unpacklo_epi16(second, zero)), c3 = Sum(_mm_unpackhi_epi16(second, zero));
                const Sum two = c0 + c1, three = two + c2;
                sums[i + 1] = sum + c0;
                sums[i + 2] = sum + two;
                sums[i + 3] = sum + three;
                sum += three + c3;
                sums[i + 4] = sum;
            }
#endif
            for (; i < count; ++i) {
                sum += LanesOf(lanes + i * kChannels);
                sums[i + 1] = sum;
            }
#if defined(__x86_64__) || defined(__i386__)
            // Four cells at a time turned into the four planes.
            for (; j + 4 <= plane; j += 4) {
                const __m128i a = __m128i(cellOf(j)), b = __m128i(cellOf(j + 1));
                const __m128i c = __m128i(cellOf(j + 2)), d = __m128i(cellOf(j + 3));
                const __m128i abLow = _mm_unpacklo_epi32(a, b), cdLow = _mm_unpacklo_epi32(c, d);
                const __m128i abHigh = _mm_unpackhi_epi32(a, b), cdHigh = _mm_unpackhi_epi32(c, d);
                const __m128i channels[kChannels] = {_mm_unpacklo_epi64(abLow, cdLow), _mm_unpackhi_epi64(abLow, cdLow),
                                                     _mm_unpacklo_epi64(abHigh, cdHigh),
                                                     _mm_unpackhi_epi64(abHigh, cdHigh)};
                for (int k = 0; k < kChannels; ++k)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(planes + size_t(k) * plane + j), channels[k]);
            }
#endif
            for (; j < plane; ++j) {
                const Sum cell = cellOf(j);
                for (int c = 0; c < kChannels; ++c)
                    planes[size_t(c) * plane + j] = int32_t(cell[c]);
            }
        });
    }

    // Strip row n filtered across into the planes of a row of cells.
    void Horizontal(int64_t n, int32_t* planes)
    {
        const size_t row = size_t(mY0 + n) * mStride;
        if (mShrinkX) {
            ShrinkAcross(StripRow(n), planes);
            return;
        }
        // Growing: the two texels of every cell gathered, then mixed plane
        // by plane. The cells before and after the destination's stay 0.
        const size_t count = mP.size(), plane = mPlane;
        for (int c = 0; c < kChannels; ++c) {
            int32_t* cells = planes + size_t(c) * plane;
            cells[0] = 0;
            std::fill(cells + count + 1, cells + plane, 0);
        }
        Gather(mWords, row, int(mStride), mLow.data(), mP.data(), int(count));
        Gather(mWords, row, int(mStride), mHigh.data(), mQ.data(), int(count));
        const uint32_t* P = mP.data();
        const uint32_t* Q = mQ.data();
        const int32_t* wl = mLowWeight.data();
        const int32_t* wr = mHighWeight.data();
        size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (SimdLevel() >= 2)
            done = GrowAcrossAvx2(P, Q, mPairWeights.data(), count, planes + 1, plane);
#endif
        Wide([=]() __attribute__((always_inline)) {
            for (int c = 0; c < kChannels; ++c) {
                int32_t* __restrict cells = planes + size_t(c) * plane + 1;
                const uint32_t shift = 8 * uint32_t(c);
                for (size_t i = done; i < count; ++i)
                    cells[i] = int32_t((P[i] >> shift) & 0xFF) * wl[i] + int32_t((Q[i] >> shift) & 0xFF) * wr[i];
            }
        });
    }

#if defined(__x86_64__) || defined(__i386__)
    // The growing cells eight at a time: each lane holds a channel of the
    // low texel and of the high one as two 16-bit halves, and one
    // multiply-add by the two weights (at most 257 each, the cell at most
    // 255 x 257) makes the cell. Returns the cells done.
    __attribute__((target("avx2"))) static size_t GrowAcrossAvx2(const uint32_t* P, const uint32_t* Q,
                                                                 const uint32_t* weights, size_t count, int32_t* cells,
                                                                 size_t plane)
    {
        const __m256i low = _mm256_set1_epi32(0xFF), high = _mm256_set1_epi32(0x00FF0000);
        size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + i));
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Q + i));
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
            // Blue and red: low halves from p, high halves from q.
            const __m256i blue = _mm256_or_si256(_mm256_and_si256(p, low), _mm256_and_si256(_mm256_slli_epi32(q, 16), high));
            const __m256i green =
                _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(p, 8), low), _mm256_and_si256(_mm256_slli_epi32(q, 8), high));
            const __m256i red = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(p, 16), low), _mm256_and_si256(q, high));
            const __m256i alpha = _mm256_or_si256(_mm256_srli_epi32(p, 24), _mm256_and_si256(_mm256_srli_epi32(q, 8), high));
            const __m256i channels[kChannels] = {blue, green, red, alpha};
            for (int c = 0; c < kChannels; ++c)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + size_t(c) * plane + i),
                                    _mm256_madd_epi16(channels[c], w));
        }
        return i;
    }
#endif

    Words mWords;
    size_t mStride;
    int64_t mX0, mY0;
    int mW, mH;
    int64_t mRows;
    size_t mPlane, mRowSize;
    bool mShrinkX = false, mShrinkY = false;
    std::vector<Taps> mY;
    std::vector<CellRun> mRuns;
    int32_t mWhole = 0;
    std::vector<Sum> mSums;
    std::vector<uint32_t> mRowWords;
    std::vector<int> mLow, mHigh;
    std::vector<int32_t> mLowWeight, mHighWeight;
    std::vector<uint32_t> mPairWeights; // both weights as 16-bit halves, for the multiply-add
    std::vector<uint32_t> mP, mQ;
};

// The filtered colour laid over straight pixels by its filtered alpha (the
// smooth stretch's untinted draw), eight pixels at a time, for the two
// shapes of vertical row: one finished as it is (`kBetween` false: weights
// 1 and 0) and one between two rows whose weights make 256, where
// upper * wu + lower * (256 - wu) is lower * 256 + (upper - lower) * wu
// modulo 2^32. Every product of the mix below is under 2^16, so 16-bit
// multiplies in 32-bit lanes give it exactly. Returns the pixels done.
#if defined(__x86_64__) || defined(__i386__)
template <bool kBetween>
__attribute__((target("avx2"))) inline __m256i FilteredChannel(const int32_t* upper, const int32_t* lower, int i,
                                                               __m256i wu)
{
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
    __m256i v;
    if constexpr (kBetween) {
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        v = _mm256_add_epi32(_mm256_slli_epi32(l, 8), _mm256_mullo_epi32(_mm256_sub_epi32(u, l), wu));
    } else {
        v = u;
    }
    return _mm256_min_epu32(_mm256_srli_epi32(v, 16), _mm256_set1_epi32(255));
}

// A channel over: (the pixel's * inv) >> 8 plus (the filtered * a) >> 8.
__attribute__((target("avx2"))) inline __m256i OverChannel(__m256i own, __m256i inv, __m256i filtered, __m256i a)
{
    return _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(own, inv), 8),
                            _mm256_srli_epi32(_mm256_mullo_epi16(filtered, a), 8));
}

template <bool kBetween>
__attribute__((target("avx2"))) int OverRowAvx2(uint32_t* d, const int32_t* upper, const int32_t* lower, size_t plane,
                                                int n, int32_t weight)
{
    const __m256i wu = _mm256_set1_epi32(weight), byte = _mm256_set1_epi32(0xFF);
    const __m256i full = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i b = FilteredChannel<kBetween>(upper, lower, i, wu);
        const __m256i g = FilteredChannel<kBetween>(upper + plane, lower + plane, i, wu);
        const __m256i r = FilteredChannel<kBetween>(upper + 2 * plane, lower + 2 * plane, i, wu);
        const __m256i a = FilteredChannel<kBetween>(upper + 3 * plane, lower + 3 * plane, i, wu);
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i da = _mm256_srli_epi32(p, 24), inv = _mm256_sub_epi32(_mm256_set1_epi32(256), a);
        // da + DivideBy255((255 - da) * a)
        const __m256i t = _mm256_mullo_epi16(_mm256_sub_epi32(full, da), a);
        const __m256i outA = _mm256_add_epi32(
            da, _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(t, one), _mm256_srli_epi32(t, 8)), 8));
        const __m256i blue = OverChannel(_mm256_and_si256(p, byte), inv, b, a);
        const __m256i green = OverChannel(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte), inv, g, a);
        const __m256i red = OverChannel(_mm256_and_si256(_mm256_srli_epi32(p, 16), byte), inv, r, a);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(outA, 24), _mm256_slli_epi32(red, 16)),
                                            _mm256_or_si256(_mm256_slli_epi32(green, 8), blue));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(out, p, _mm256_cmpeq_epi32(a, zero)));
    }
    return i;
}
#endif

} // namespace

bool ClipStretch(const Rect& sourceRect, const Rect& clip, const Rect& destRect, bool mirrored, bool flipped,
                 StretchPlace& place)
{
    const Rect r = destRect.Intersection(clip);
    const double ex = double(sourceRect.mWidth) / double(destRect.mWidth);
    const double ey = double(sourceRect.mHeight) / double(destRect.mHeight);
    // Cut off at the far edge when the source's near edge lands there.
    const double cutX = mirrored ? double(int64_t(destRect.mX) + destRect.mWidth - (int64_t(r.mX) + r.mWidth))
                                 : double(int64_t(r.mX) - destRect.mX);
    const double cutY = flipped ? double(int64_t(destRect.mY) + destRect.mHeight - (int64_t(r.mY) + r.mHeight))
                                : double(int64_t(r.mY) - destRect.mY);
    place.dest = r;
    place.part.mX = cutX * ex + sourceRect.mX;
    place.part.mY = cutY * ey + sourceRect.mY;
    place.part.mWidth = ex * double(r.mWidth - destRect.mWidth) + sourceRect.mWidth;
    place.part.mHeight = ey * double(r.mHeight - destRect.mHeight) + sourceRect.mHeight;
    place.mirrored = mirrored;
    place.flipped = flipped;
    // Not a number (a destination of no width or height) compares false.
    return place.part.mWidth > 0 && place.part.mHeight > 0;
}

Rect UnflipRect(const Rect& rect, bool& mirrored, bool& flipped)
{
    // In 64 bits: a far corner outside the int range leaves nothing to draw.
    auto unflip = [](int at, int size, bool& flip, int& outAt, int& outSize) {
        int64_t a = at, n = size;
        if (n < 0) {
            a += n;
            n = -n;
            flip = !flip;
        }
        if (a < INT32_MIN || n > INT32_MAX) {
            a = 0;
            n = 0;
        }
        outAt = int(a);
        outSize = int(n);
    };
    Rect r;
    unflip(rect.mX, rect.mWidth, mirrored, r.mX, r.mWidth);
    unflip(rect.mY, rect.mHeight, flipped, r.mY, r.mHeight);
    return r;
}

void SurfaceStretchQuick(const SurfaceView& view, const DisplayChannels& channels, const BlitSource& source,
                         const StretchPlace& place, const Color& color, bool additive, Loops loops)
{
    if (!view.pixels || (view.bitsPerPixel != 16 && view.bitsPerPixel != 32) || !source.display ||
        source.width <= 0 || source.height <= 0 || !InsideView(place.dest, view.width, view.height) ||
        !PartUsable(place.part))
        return;
    if (additive && !ChannelsFit(view, channels))
        return;
    const QuickMap map = FixedPointMap(place, source.width, source.height);
    const Color c = Clamped(color);
    const bool white = c == WhiteColor;
    auto plainTable = [](const ChannelInfo& info) {
        return info.plain || IsPlainClamp(info.clamp, info.clampSize, (1 << info.bits) - 1);
    };
    const bool plain = additive && loops == Loops::Fastest && plainTable(channels.red) &&
                       plainTable(channels.green) && plainTable(channels.blue);
    WithDisplayWords(source, [&](auto words) {
        WithLoops(view, loops, [&](auto format) {
            using Format = decltype(format);
            using Pixel = typename Format::Pixel;
            auto rows = [&](auto&& drawRow) {
                GatherRows<Pixel>(view.pixels, view.pitch, place, map, source.width, words, drawRow);
            };
            auto mapped = [&](auto op) { rows([&](Pixel* d, const uint32_t* s, int n) { MapRow(d, s, n, op); }); };
            if (additive) {
                const AdditiveSum<Format> sum{format, channels, white, TintTerms(c)};
                if (plain)
                    mapped([sum](uint32_t D, uint32_t S) { return S == 0 ? D : sum(D, S, ByMinimum{}); });
                else
                    mapped([sum](uint32_t D, uint32_t S) { return S == 0 ? D : sum(D, S, ByTable{}); });
            } else if (white) {
                if constexpr (std::is_same_v<Format, Xrgb8888>)
                    rows([](uint32_t* d, const uint32_t* s, int n) { BlendWhite32ByKindRow(d, s, n); });
                else
                    mapped([format](uint32_t D, uint32_t S) { return (S >> 24) == 0 ? D : KeepAndAddWord(format, D, S); });
            } else {
                const TintTerms tint(c);
                mapped([format, tint](uint32_t D, uint32_t S) {
                    const uint32_t keep = tint.Keep(S);
                    return keep == 256 ? D : TintBlend(format, D, S, keep, tint.cr, tint.cg, tint.cb);
                });
            }
        });
    });
}

void MemoryStretchQuick(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                        const StretchPlace& place, const Color& color, bool additive, Loops loops)
{
    if (!view.pixels || !clamp || !(source.pixels || (source.palette && source.indices)) || source.width <= 0 ||
        source.height <= 0 || !InsideView(place.dest, view.width, view.height) || !PartUsable(place.part))
        return;
    const QuickMap map = FloatingPointMap(place, source.width, source.height);
    const Color c = Clamped(color);
    uint8_t* pixels = reinterpret_cast<uint8_t*>(view.pixels);
    const ptrdiff_t pitch = ptrdiff_t(view.width) * 4;
    WithColourWords(source, [&](auto words) {
        auto mapped = [&](auto op) {
            GatherRows<uint32_t>(pixels, pitch, place, map, source.width, words,
                                 [&](uint32_t* d, const uint32_t* s, int n) { MapRow(d, s, n, op); });
        };
        if (additive) {
            const AdditiveMix add(c, true);
            if (loops == Loops::Fastest && IsPlainByteClamp(clamp))
                mapped([add](uint32_t D, uint32_t P) { return add(D, P, [](uint32_t v) { return v < 255 ? v : 255u; }); });
            else
                mapped([add, clamp](uint32_t D, uint32_t P) {
                    return add(D, P, [clamp](uint32_t v) { return uint32_t(clamp[v]); });
                });
            return;
        }
        // Composited as the memory blit does, by the same rows: a row at a
        // time through the rectangle kernels, which take each block of
        // eight by its kinds.
        auto composite = [&](auto quotients, const auto& mix) {
            using Q = decltype(quotients);
            constexpr bool white = std::is_same_v<std::decay_t<decltype(mix)>, WhiteMix>;
            GatherRows<uint32_t>(pixels, pitch, place, map, source.width, words,
                                 [&](uint32_t* d, const uint32_t* s, int n) {
                                     if (loops == Loops::Fastest) {
                                         const bool drawn =
                                             white ? CompositeWhite32Rect(d, 0, s, 0, n, 1)
                                                   : CompositeTint32Rect(d, 0, s, 0, n, 1, uint32_t(c.mRed),
                                                                         uint32_t(c.mGreen), uint32_t(c.mBlue),
                                                                         uint32_t(c.mAlpha));
                                         if (!drawn)
                                             CompositeRow<Q>(d, s, n, mix);
                                         return;
                                     }
                                     for (int i = 0; i < n; ++i)
                                         d[i] = Composite<Q>(d[i], s[i], mix);
                                 });
        };
        if (c != WhiteColor)
            WithTintMix(c, loops, composite);
        else if (loops == Loops::Reference)
            composite(Quotients<true>{}, WhiteMix{});
        else
            composite(Quotients<false>{}, WhiteMix{});
    });
}

bool MemoryStretchSmooth(const MemoryView& view, const uint8_t* clamp, const BlitSource& source,
                         const StretchPlace& place, const Color& color, bool additive)
{
    const DoubleRect& part = place.part;
    if (!view.pixels || !clamp || !(source.pixels || (source.palette && source.indices)) ||
        !InsideView(place.dest, view.width, view.height) || !PartUsable(part))
        return false;
    // The strip of texels the part touches, held to the source.
    int64_t x0 = int64_t(std::floor(part.mX)), y0 = int64_t(std::floor(part.mY));
    int64_t cols = int64_t(std::ceil(part.mX - double(x0) + part.mWidth));
    int64_t rows = int64_t(std::ceil(part.mY - double(y0) + part.mHeight));
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    cols = std::min<int64_t>(cols, source.width - x0);
    rows = std::min<int64_t>(rows, source.height - y0);
    if (cols < 1 || rows < 1)
        return false;

    const int w = place.dest.mWidth, h = place.dest.mHeight;
    const Color c = Clamped(color);
    const bool white = c == WhiteColor;
    const uint32_t ca = uint32_t(c.mAlpha), cr = uint32_t(c.mRed), cg = uint32_t(c.mGreen), cb = uint32_t(c.mBlue);
    WithColourWords(source, [&](auto words) {
        SmoothFilter<decltype(words)> filter(words, source.width, part, x0, y0, cols, rows, w, h);
        auto run = [&](auto pixel, bool whiteOver = false) {
            filter.Run([&](int row, const int32_t* upper, const int32_t* lower, int32_t wu, int32_t wl, size_t plane) {
                const int y = place.dest.mY + (place.flipped ? h - row : row - 1);
                uint32_t* dst = view.Row(y) + place.dest.mX;
                // Pixel i is cell i + 1 of each plane; a channel is its
                // cell's sum shifted down by 16.
                auto channel = [wu, wl](const int32_t* u, const int32_t* l, int i) {
                    return std::min<uint32_t>(uint32_t(u[i] * wu + l[i] * wl) >> 16, 255);
                };
                if (place.mirrored) {
                    for (int i = 0; i < w; ++i) {
                        const int k = i + 1;
                        dst[w - 1 - i] = pixel(dst[w - 1 - i], channel(upper, lower, k),
                                               channel(upper + plane, lower + plane, k),
                                               channel(upper + 2 * plane, lower + 2 * plane, k),
                                               channel(upper + 3 * plane, lower + 3 * plane, k));
                    }
                    return;
                }
                int n = w;
#if defined(__x86_64__) || defined(__i386__)
                // The untinted draw by its own vectors, the tail by the loop below.
                if (whiteOver && SimdLevel() >= 2) {
                    int done = 0;
                    if (wu == 1 && wl == 0)
                        done = OverRowAvx2<false>(dst, upper + 1, lower + 1, plane, n, wu);
                    else if (wu + wl == 256)
                        done = OverRowAvx2<true>(dst, upper + 1, lower + 1, plane, n, wu);
                    dst += done, upper += done, lower += done, n -= done;
                }
#endif
                Wide([=]() __attribute__((always_inline)) {
                    // Locals that no store can reach, and planes that are not
                    // the pixels: so the loop vectorises.
                    const int count = n;
                    const auto mix = pixel;
                    const int32_t uw = wu, lw = wl;
                    uint32_t* __restrict d = dst;
                    const int32_t* __restrict ub = upper + 1;
                    const int32_t* __restrict ug = ub + plane;
                    const int32_t* __restrict ur = ug + plane;
                    const int32_t* __restrict ua = ur + plane;
                    const int32_t* __restrict lb = lower + 1;
                    const int32_t* __restrict lg = lb + plane;
                    const int32_t* __restrict lr = lg + plane;
                    const int32_t* __restrict la = lr + plane;
                    auto at = [uw, lw](const int32_t* __restrict u, const int32_t* __restrict l, int i) {
                        return std::min<uint32_t>(uint32_t(u[i] * uw + l[i] * lw) >> 16, 255);
                    };
                    for (int i = 0; i < count; ++i)
                        d[i] = mix(d[i], at(ub, lb, i), at(ug, lg, i), at(ur, lr, i), at(ua, la, i));
                });
            });
        };
        // The filtered colour laid over the pixel, weighted by the
        // filtered alpha alone.
        auto over = [](uint32_t p, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
            const uint32_t da = p >> 24, inv = 256 - a;
            const uint32_t outA = da + DivideBy255((255 - da) * a);
            const uint32_t blue = ((((p & 0xFF) * inv) >> 8) & 0xFF) + ((b * a) >> 8);
            const uint32_t green = ((((p & 0xFF00) * inv) >> 8) & 0xFF00) + (((g * a) >> 8) << 8);
            const uint32_t red = ((((p & 0xFF0000) * inv) >> 8) & 0xFF0000) + (((r * a) >> 8) << 16);
            return a == 0 ? p : (outA << 24 | red | green | blue);
        };
        if (additive) {
            const AdditiveMix add(c, true);
            if (IsPlainByteClamp(clamp))
                run([add](uint32_t p, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
                    return add(p, a << 24 | r << 16 | g << 8 | b, [](uint32_t v) { return v < 255 ? v : 255u; });
                });
            else
                run([add, clamp](uint32_t p, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
                    return add(p, a << 24 | r << 16 | g << 8 | b, [clamp](uint32_t v) { return uint32_t(clamp[v]); });
                });
        } else if (white) {
            run(over, true);
        } else {
            run([over, ca, cr, cg, cb](uint32_t p, uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
                return over(p, DivideBy255(b * cb), DivideBy255(g * cg), DivideBy255(r * cr), DivideBy255(a * ca));
            });
        }
    });
    return true;
}

} // namespace Jorl::Draw
