// Filter response curves (see Curves.h for the display models).
//
// Two ways to the same curve. The plain way runs each section over the samples one by one, as the
// models are written. The fast way uses what the models are: every section is linear, so the
// impulse response over a stretch without input is the free response of one state-space model of
// the whole cascade. That response is produced 64 samples at a time (y = C A^m S for m < 64, then
// S = A^64 S), which keeps the vector units busy instead of waiting on each sample's recursion;
// the stretches where a section stops (after sample 1025 for the shelves, the every-eleventh
// samples of the notches, the last sample for the roll-off) switch from one model to the other.
// Both ways end in the same real FFT; they agree to rounding, and the tests hold them together.
#include "Curves.h"

#include "Acoustic.h"
#include "Discovery.h"
#include "Records.h"
#include "TKVT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// Built for several processors only with GCC: the clang this project builds its fuzz targets with
// knows neither these processor levels nor multiversioned functions in an unnamed namespace. Not
// under ThreadSanitizer either: a program that holds these functions picks each one's version
// while it is loaded, before that runtime is ready, and the instrumented choice crashes.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define KVT_CURVE_X86 1
#else
#define KVT_CURVE_X86 0
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSparseFirst = KVT_NOTCH_DENSE_SAMPLES + KVT_NOTCH_SPARSE_STEP; // 8204

// The roll-off high-pass coefficients K, I, H, J.
constexpr double kHighPass[4] = {0.90737595, -1.8147519, 1.806154, -0.82334959};
constexpr double kSteepHighPass[4] = {0.86550472, -1.7310094, 1.7128379, -0.749181};

// ---- Vector widths -----------------------------------------------------------------------------
//
// The vector kernels are written once for W doubles a vector and built for each processor at its
// widest: 8 with AVX-512, 4 otherwise (the compiler splits what the vector units cannot take), with
// fused multiply-adds where the processor has them. KVT_BY_WIDTH defines name(params) for every
// processor, calling name##Of<W>(args). Loads and stores are macros and no kernel takes or returns
// a vector, so that no calling convention depends on the vector units; U is V at any address.
template <int W>
struct Lanes;
template <>
struct Lanes<4> {
    typedef double V __attribute__((vector_size(32)));
    typedef double U __attribute__((vector_size(32), aligned(8), may_alias)); // at any address
};
template <>
struct Lanes<8> {
    typedef double V __attribute__((vector_size(64)));
    typedef double U __attribute__((vector_size(64), aligned(8), may_alias));
};
#define KVT_LOADW(p) (*reinterpret_cast<const typename Lanes<W>::U*>(p))
#define KVT_STOREW(p, v) (*reinterpret_cast<typename Lanes<W>::U*>(p) = (v))
#define KVT_KERNEL_OF inline __attribute__((always_inline))

#if KVT_CURVE_X86
#define KVT_BY_WIDTH(name, params, args)                                                                               \
    __attribute__((target("default"))) void name params { name##Of<4> args; }                                          \
    __attribute__((target("arch=x86-64-v3"))) void name params { name##Of<4> args; }                                   \
    __attribute__((target("arch=x86-64-v4"))) void name params { name##Of<8> args; }
#else
#define KVT_BY_WIDTH(name, params, args)                                                                               \
    void name params { name##Of<4> args; }
#endif

// ---- Parameters --------------------------------------------------------------------------------

// 10^(dB/20), dB limited; `pass` set when the gain is not a number the model can take.
double GainFactor(double dB, bool& pass)
{
    pass = !std::isfinite(dB);
    if (pass)
        return 1.0;
    return std::pow(10.0, std::clamp(dB, -KVT_CURVE_GAIN_LIMIT_DB, KVT_CURVE_GAIN_LIMIT_DB) / 20.0);
}

KvtSectionCoefficients ShelfCoefficients(int hz, double dB, bool hf)
{
    bool pass = false;
    const double g = GainFactor(dB, pass);
    if (pass)
        return {0.0, 1.0, 1.0}; // b = c = 1: the section gives back its input
    const int f = std::clamp(hz, 0, static_cast<int>(KVT_MONITOR_MODEL_RATE / 2) - 1);
    const double t = std::tan(2 * kPi * f / KVT_MONITOR_MODEL_RATE * 0.5);
    const double a = (t - 1) / (t + 1);
    return hf ? KvtSectionCoefficients{a, 1.0, g} : KvtSectionCoefficients{a, g, 1.0};
}

// A notch whose centre is B/2 radians per sample.
KvtSectionCoefficients NotchCoefficients(double B, double dB, double q)
{
    bool pass = false;
    const double g = GainFactor(dB, pass);
    if (pass || !std::isfinite(q))
        return {0.0, 0.0, 1.0}; // c = 1: the section gives back its input
    const double u = (q <= 0 || B / q >= 3.14) ? 1.57 : B / q * 0.5;
    const double t = std::tan(u);
    return {(1 - t) / (1 + t), -std::cos(B * 0.5), g};
}

int RollOffPasses(int rollOff) { return std::clamp(rollOff / -2, 0, KVT_MAX_ROLL_OFF_PASSES); }

// ---- State-space models ----------------------------------------------------------------------------

constexpr int kMaxStates = 24; // 4 notches + 7 roll-off passes of two states, rounded up to 4
constexpr int kBlock = 64; // samples of the free response produced at a time

// One section: s' = A s + B v, y = C s + D v (order 1 or 2).
struct Section {
    int order;
    double A[2][2];
    double B[2];
    double C[2];
    double D;
};

// The shelf: g = a(s + v), p = s + g, y = (p + v) b/2 + (v - p) c/2, s' = v - g.
Section ShelfSection(const KvtSectionCoefficients& k)
{
    const double a = k.a, b = k.b, c = k.c;
    Section s{};
    s.order = 1;
    s.A[0][0] = -a;
    s.B[0] = 1 - a;
    s.C[0] = (1 + a) * (b - c) / 2;
    s.D = (b * (1 + a) + c * (1 - a)) / 2;
    return s;
}

// The notch: g = a(d + v), f = v - g, h = b(e + f), p = d + g, y = (p + v)/2 + (v - p) c/2,
// d' = h + e, e' = f - h.
Section NotchSection(const KvtSectionCoefficients& k)
{
    const double a = k.a, b = k.b, c = k.c;
    Section s{};
    s.order = 2;
    s.A[0][0] = -a * b;
    s.A[0][1] = 1 + b;
    s.A[1][0] = -a * (1 - b);
    s.A[1][1] = -b;
    s.B[0] = b * (1 - a);
    s.B[1] = (1 - a) * (1 - b);
    s.C[0] = (1 + a) * (1 - c) / 2;
    s.D = ((1 + a) + c * (1 - a)) / 2;
    return s;
}

// The roll-off high-pass: y = m + K v, m' = H y + I v + n, n' = J y + K v.
Section HighPassSection(const double* k)
{
    const double K = k[0], I = k[1], H = k[2], J = k[3];
    Section s{};
    s.order = 2;
    s.A[0][0] = H;
    s.A[0][1] = 1;
    s.A[1][0] = J;
    s.B[0] = H * K + I;
    s.B[1] = J * K + K;
    s.C[0] = 1;
    s.D = K;
    return s;
}

// A cascade of sections as one model; the states of each section follow those of the sections
// before it. Rows and columns past n are zero.
struct Model {
    int n = 0;
    double A[kMaxStates][kMaxStates] = {};
    int rowEnd[kMaxStates] = {}; // row i of A, and of its powers, has values only before column rowEnd[i]
    double B[kMaxStates] = {};
    double C[kMaxStates] = {};
    double D = 1;
};

void Cascade(Model& m, const Section* sections, int count)
{
    m = Model{};
    double cu[kMaxStates] = {}; // the next section's input: cu . S + du v
    double du = 1;
    for (int k = 0; k < count; ++k) {
        const Section& s = sections[k];
        const int base = m.n;
        for (int r = 0; r < s.order; ++r) {
            for (int j = 0; j < base; ++j)
                m.A[base + r][j] = s.B[r] * cu[j];
            for (int c = 0; c < s.order; ++c)
                m.A[base + r][base + c] = s.A[r][c];
            m.B[base + r] = s.B[r] * du;
            m.rowEnd[base + r] = base + s.order;
        }
        for (int j = 0; j < base; ++j)
            cu[j] *= s.D;
        for (int c = 0; c < s.order; ++c)
            cu[base + c] = s.C[c];
        du *= s.D;
        m.n += s.order;
    }
    std::copy(cu, cu + kMaxStates, m.C);
    m.D = du;
}

// What a model's free response is produced with, kBlock samples at a time: cpT holds (C A^m)_j at
// [j * kBlock + m] for m < kBlock, apc holds (A^kBlock)_ij at [j * kMaxStates + i], and the rows of
// column j before first[j] are zero (the cascade's matrices are block lower triangular, so its
// powers are too). Made once per model, when a stretch is long enough to use it.
struct BlockPowers {
    bool ready = false;
    alignas(64) double cpT[kMaxStates * kBlock];
    alignas(64) double apc[kMaxStates * kMaxStates];
    int first[kMaxStates];
};

// out = a x b for a of `rows` rows and b of kMaxStates, both kMaxStates wide and row-major, b's
// rows and columns past n zero and its row k zero from column ends[k] on (the cascade's matrices
// and their powers are block lower triangular, so about half of them is skipped). aEnds, when
// given, does the same for a's rows; a row's accumulators stay in registers.
template <int W>
KVT_KERNEL_OF void MatrixProductOf(int rows, int n, const double* a, const int* aEnds, const double* b, const int* ends,
                                   double* out)
{
    using V = typename Lanes<W>::V;
    constexpr int G = kMaxStates / W;
    static_assert(kMaxStates % W == 0 && G <= 6);
    for (int i = 0; i < rows; ++i) {
        V c[G] = {};
        const int kEnd = aEnds != nullptr ? aEnds[i] : n;
        for (int k = 0; k < kEnd; ++k) {
            const V s = V{} + a[i * kMaxStates + k];
            const double* bk = b + k * kMaxStates;
            const int last = (ends[k] - 1) / W; // the last vector of row k with values
#pragma GCC unroll 6
            for (int g = 0; g < G; ++g)
                if (g <= last)
                    c[g] += s * KVT_LOADW(bk + g * W);
        }
#pragma GCC unroll 6
        for (int g = 0; g < G; ++g)
            KVT_STOREW(out + i * kMaxStates + g * W, c[g]);
    }
}
KVT_BY_WIDTH(MatrixProduct,
             (int rows, int n, const double* a, const int* aEnds, const double* b, const int* ends, double* out),
             (rows, n, a, aEnds, b, ends, out))

// The columns of the row-major matrix a into columns[j * kMaxStates + i], and the first row at
// which each has a value other than 0 (kMaxStates for none).
void Columns(const double* a, double* columns, int* first)
{
    for (int j = 0; j < kMaxStates; ++j) {
        first[j] = kMaxStates;
        for (int i = kMaxStates - 1; i >= 0; --i) {
            columns[j * kMaxStates + i] = a[i * kMaxStates + j];
            if (a[i * kMaxStates + j] != 0.0)
                first[j] = i;
        }
    }
}

void PreparePowers(const Model& m, BlockPowers& p)
{
    // Rows C A^t for t < kBlock by doubling: with the rows for t < 2^k and P = A^(2^k), those for
    // 2^k <= t < 2^(k+1) are the same rows times P; then P is squared.
    alignas(64) double rows[kBlock * kMaxStates];
    alignas(64) double a[kMaxStates * kMaxStates], b[kMaxStates * kMaxStates] = {};
    std::copy(m.C, m.C + kMaxStates, rows);
    std::copy(&m.A[0][0], &m.A[0][0] + kMaxStates * kMaxStates, a);
    for (int half = 1; half < kBlock; half *= 2) {
        MatrixProduct(half, m.n, rows, nullptr, a, m.rowEnd, rows + half * kMaxStates);
        MatrixProduct(m.n, m.n, a, m.rowEnd, a, m.rowEnd, b); // rows past n stay 0
        std::copy(b, b + kMaxStates * kMaxStates, a);
    }
    for (int t = 0; t < kBlock; ++t)
        for (int j = 0; j < kMaxStates; ++j)
            p.cpT[j * kBlock + t] = rows[t * kMaxStates + j];
    Columns(a, p.apc, p.first); // a = A^kBlock
    p.ready = true;
}

// y[0 .. kBlock-1] = cpT . S: one block of outputs, eight vectors of them at a time, their
// accumulators in registers.
template <int W>
KVT_KERNEL_OF void BlockOutputsOf(const double* cpT, int n, const double* S, double* y)
{
    using V = typename Lanes<W>::V;
    for (int part = 0; part < kBlock; part += 8 * W) {
        V acc[8] = {};
        for (int j = 0; j < n; ++j) {
            const V sj = V{} + S[j];
            const double* cp = cpT + j * kBlock + part;
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r)
                acc[r] += KVT_LOADW(cp + r * W) * sj;
        }
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            KVT_STOREW(y + part + r * W, acc[r]);
    }
}

// S = M S for a model of up to G W states, in G vectors of rows, with the columns of M and their
// first rows as Columns gives them; a column adds nothing to the rows above its first non-zero one.
template <int W, int G>
KVT_KERNEL_OF void StepOf(const double* columns, const int* first, int n, double* S)
{
    using V = typename Lanes<W>::V;
    V s[G] = {};
    for (int j = 0; j < n; ++j) {
        const V sj = V{} + S[j];
        const double* ap = columns + j * kMaxStates;
        const int f = first[j];
#pragma GCC unroll 6
        for (int g = 0; g < G; ++g)
            if (f < (g + 1) * W)
                s[g] += KVT_LOADW(ap + g * W) * sj;
    }
#pragma GCC unroll 6
    for (int g = 0; g < G; ++g)
        KVT_STOREW(S + g * W, s[g]);
}

// body(std::integral_constant<int, G>{}) with G the number of W-double vectors that hold n states,
// so that the kernels it calls are built for that many vectors of states, each kept in a register.
template <int W, class Body>
KVT_KERNEL_OF void ByStateVectors(int n, Body body)
{
    static_assert(kMaxStates % W == 0 && kMaxStates / W <= 6);
    const int groups = (n + W - 1) / W;
    if (groups <= 1)
        body(std::integral_constant<int, 1>{});
    else if (groups == 2)
        body(std::integral_constant<int, 2>{});
    else if (groups == 3)
        body(std::integral_constant<int, 3>{});
    else if constexpr (kMaxStates / W > 3) {
        if (groups == 4)
            body(std::integral_constant<int, 4>{});
        else if (groups == 5)
            body(std::integral_constant<int, 5>{});
        else
            body(std::integral_constant<int, 6>{});
    }
}

template <int W, int G>
KVT_KERNEL_OF void BlocksOf(const BlockPowers& p, int n, double* S, long blocks, double* out)
{
    for (long b = 0; b < blocks; ++b) {
        BlockOutputsOf<W>(p.cpT, n, S, out + b * kBlock);
        StepOf<W, G>(p.apc, p.first, n, S);
    }
}

// The blocks of a free response: for each block, out[0 .. kBlock-1] = cpT . S and S = A^kBlock S
// (S holds kMaxStates values).
template <int W>
KVT_KERNEL_OF void FreeBlocksOf(const BlockPowers& p, int n, double* S, long blocks, double* out)
{
    static_assert(kBlock % (8 * W) == 0);
    ByStateVectors<W>(
        n, [&](auto g) __attribute__((always_inline)) { BlocksOf<W, decltype(g)::value>(p, n, S, blocks, out); });
}
KVT_BY_WIDTH(FreeBlocks, (const BlockPowers& p, int n, double* S, long blocks, double* out), (p, n, S, blocks, out))

// The first `count` (< kBlock) outputs of a block, S left as it is.
template <int W>
KVT_KERNEL_OF void PartialBlockOf(const BlockPowers& p, int n, const double* S, long count, double* out)
{
    alignas(64) double y[kBlock];
    BlockOutputsOf<W>(p.cpT, n, S, y);
    std::copy(y, y + count, out);
}
KVT_BY_WIDTH(PartialBlock, (const BlockPowers& p, int n, const double* S, long count, double* out),
             (p, n, S, count, out))

template <int W, int G>
KVT_KERNEL_OF void StepsOf(const double* columns, const int* first, int n, double* S, long steps)
{
    for (long t = 0; t < steps; ++t)
        StepOf<W, G>(columns, first, n, S);
}

// S = A^steps S, one step at a time (S holds kMaxStates values).
template <int W>
KVT_KERNEL_OF void AdvanceOf(const Model& m, double* S, long steps)
{
    alignas(64) double columns[kMaxStates * kMaxStates];
    int first[kMaxStates];
    Columns(&m.A[0][0], columns, first);
    ByStateVectors<W>(
        m.n, [&](auto g) __attribute__((always_inline)) {
            StepsOf<W, decltype(g)::value>(columns, first, m.n, S, steps);
        });
}
KVT_BY_WIDTH(Advance, (const Model& m, double* S, long steps), (m, S, steps))

// One step of the free response: returns C . S, then S = A S.
double FreeStep(const Model& m, double* S)
{
    double y = 0;
    for (int j = 0; j < m.n; ++j)
        y += m.C[j] * S[j];
    double next[kMaxStates] = {};
    for (int i = 0; i < m.n; ++i) {
        double v = 0;
        for (int j = 0; j < m.n; ++j)
            v += m.A[i][j] * S[j];
        next[i] = v;
    }
    std::copy(next, next + kMaxStates, S);
    return y;
}

// out[0 .. count-1] = the model's output from state S with no input (y_t = C A^t S). Returns how
// many samples S has been moved on: count when `exact`, otherwise it may stop at the last whole
// block (the outputs after it come straight from the powers). S holds kMaxStates values; p is made
// on first use and kept for the model's later stretches.
long FreeResponse(const Model& m, BlockPowers& p, double* S, long count, double* out, bool exact)
{
    if (count <= 0)
        return 0;
    if (m.n == 0) {
        std::fill(out, out + count, 0.0);
        return count;
    }
    const long blocks = count / kBlock;
    if (blocks < 2) {
        for (long t = 0; t < count; ++t)
            out[t] = FreeStep(m, S);
        return count;
    }
    if (!p.ready)
        PreparePowers(m, p);
    FreeBlocks(p, m.n, S, blocks, out);
    const long done = blocks * kBlock;
    if (done == count)
        return count;
    PartialBlock(p, m.n, S, count - done, out + done);
    if (!exact)
        return done;
    Advance(m, S, count - done);
    return count;
}

// ---- Transform -------------------------------------------------------------------------------------

// A 64-byte aligned stretch of at least n doubles inside v, which is grown to hold it: vectors
// loaded from there never straddle two cache lines.
double* AlignedIn(std::vector<double>& v, std::size_t n)
{
    if (v.size() < n + 8)
        v.resize(n + 8);
    void* p = v.data();
    std::size_t space = v.size() * sizeof(double);
    return static_cast<double*>(std::align(64, n * sizeof(double), p, space));
}

// A real FFT of n points: a complex FFT of m = n/2 points (radix-4 Stockham stages, a radix-2 stage
// last when m is not a power of 4) on the even and odd samples, then the split into the n-point
// spectrum.
struct FftPlan {
    long n = 0, m = 0;
    std::vector<long> lengths; // sub-transform length of each stage (4-point stages, a last 2)
    std::vector<long> offsets; // where each 4-point stage's twiddles start in `twiddles`
    double* twiddles = nullptr; // per 4-point stage of length L: w^p = e^(-j 2 pi p / L), re and im
        // arrays of L/4 (the stages make w^2p and w^3p from it)
    double *splitR = nullptr, *splitI = nullptr; // e^(-j 2 pi k / n), k <= m/2
    std::vector<double> store; // where those tables are, each on a 64-byte boundary
};

std::unique_ptr<FftPlan> MakePlan(long n)
{
    auto plan = std::make_unique<FftPlan>();
    plan->n = n;
    plan->m = n / 2;
    long size = 0;
    for (long len = plan->m; len >= 2;) {
        plan->lengths.push_back(len >= 4 ? len : 2);
        if (len >= 4) {
            plan->offsets.push_back(size);
            size += 2 * (len / 4);
            len /= 4;
        } else {
            plan->offsets.push_back(-1);
            len = 1;
        }
    }
    const long half = plan->m / 2 + 1, rounded = (size + 7) & ~7L, splitRow = (half + 7) & ~7L;
    plan->twiddles = AlignedIn(plan->store, static_cast<std::size_t>(rounded + 2 * splitRow));
    plan->splitR = plan->twiddles + rounded;
    plan->splitI = plan->splitR + splitRow;
    for (std::size_t stage = 0; stage < plan->lengths.size(); ++stage) {
        const long len = plan->lengths[stage];
        if (plan->offsets[stage] < 0)
            continue;
        double* w = plan->twiddles + plan->offsets[stage];
        const long q4 = len / 4;
        for (long p = 0; p < q4; ++p) {
            const double angle = -2 * kPi * static_cast<double>(p) / static_cast<double>(len);
            w[p] = std::cos(angle);
            w[q4 + p] = std::sin(angle);
        }
    }
    for (long k = 0; k < half; ++k) {
        const double angle = -2 * kPi * static_cast<double>(k) / static_cast<double>(n);
        plan->splitR[k] = std::cos(angle);
        plan->splitI[k] = std::sin(angle);
    }
    return plan;
}

constexpr int kCachedPlanBits = 16; // plans up to 65536 points are kept for the life of the process

// The plan of an n-point transform: a kept one, or `own` made for this call.
const FftPlan& PlanFor(long n, std::unique_ptr<FftPlan>& own)
{
    static std::mutex lock;
    static std::unique_ptr<FftPlan> cache[kCachedPlanBits + 1];
    int bits = 0;
    while ((1L << bits) < n)
        ++bits;
    if (bits > kCachedPlanBits) {
        own = MakePlan(n);
        return *own;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!cache[bits])
        cache[bits] = MakePlan(n);
    return *cache[bits];
}

// ---- Transform stages ----------------------------------------------------------------------------

// w = {re, im} of w^p, w^2p and w^3p from w^p = (r, i): only the first is in the tables, to keep
// them small. T is a double or a vector of them.
template <class T>
KVT_KERNEL_OF void TwiddlePowers(const T& r, const T& i, T (&w)[6])
{
    w[0] = r, w[1] = i;
    w[2] = r * r - i * i, w[3] = 2 * r * i;
    w[4] = r * w[2] - i * w[3], w[5] = r * w[3] + i * w[2];
}

// The 4-point butterfly of a, b, c, d (real parts x[0][0 .. 3], imaginary parts x[1][0 .. 3]):
// y[.][r] is output r of their 4-point DFT, outputs 1 .. 3 times the twiddles w of TwiddlePowers.
template <class T>
KVT_KERNEL_OF void Butterfly4(const T (&x)[2][4], const T (&w)[6], T (&y)[2][4])
{
    const T apcR = x[0][0] + x[0][2], apcI = x[1][0] + x[1][2];
    const T amcR = x[0][0] - x[0][2], amcI = x[1][0] - x[1][2];
    const T bpdR = x[0][1] + x[0][3], bpdI = x[1][1] + x[1][3];
    const T bmdR = x[0][1] - x[0][3], bmdI = x[1][1] - x[1][3];
    const T t1r = amcR + bmdI, t1i = amcI - bmdR;
    const T t2r = apcR - bpdR, t2i = apcI - bpdI;
    const T t3r = amcR - bmdI, t3i = amcI + bmdR;
    y[0][0] = apcR + bpdR;
    y[1][0] = apcI + bpdI;
    y[0][1] = w[0] * t1r - w[1] * t1i;
    y[1][1] = w[0] * t1i + w[1] * t1r;
    y[0][2] = w[2] * t2r - w[3] * t2i;
    y[1][2] = w[2] * t2i + w[3] * t2r;
    y[0][3] = w[4] * t3r - w[5] * t3i;
    y[1][3] = w[4] * t3i + w[5] * t3r;
}

// The first stage of an m-point transform (m >= 16, s = 1) straight from the real samples
// x[0 .. 2m-1], the even ones the real parts and the odd ones the imaginary parts, so that they need
// no copying into two arrays first. W values of p at a time; the four outputs of each p are
// neighbours, so the results are transposed before they are stored.
template <int W>
KVT_KERNEL_OF void PackedFirstStageOf(long m, const double* x, double* yr, double* yi, const double* tw)
{
    using V = typename Lanes<W>::V;
    const long q4 = m / 4;
    if constexpr (W > 4) {
        if (q4 < W) {
            PackedFirstStageOf<4>(m, x, yr, yi, tw);
            return;
        }
    }
    const double *w1r = tw, *w1i = tw + q4;
    for (long p = 0; p < q4; p += W) {
        V in[2][4]; // real and imaginary parts of a, b, c, d at p .. p+W-1
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) {
            const double* src = x + 2 * (p + r * q4);
            const V u = KVT_LOADW(src), v = KVT_LOADW(src + W);
            if constexpr (W == 4) {
                in[0][r] = __builtin_shufflevector(u, v, 0, 2, 4, 6);
                in[1][r] = __builtin_shufflevector(u, v, 1, 3, 5, 7);
            } else {
                in[0][r] = __builtin_shufflevector(u, v, 0, 2, 4, 6, 8, 10, 12, 14);
                in[1][r] = __builtin_shufflevector(u, v, 1, 3, 5, 7, 9, 11, 13, 15);
            }
        }
        const V c1r = KVT_LOADW(w1r + p), c1i = KVT_LOADW(w1i + p);
        V w[6], out[2][4];
        TwiddlePowers<V>(c1r, c1i, w);
        Butterfly4<V>(in, w, out);
#pragma GCC unroll 2
        for (int part = 0; part < 2; ++part) {
            // Output r of lane l goes to 4 (p + l) + r.
            const V* v = out[part];
            double* dst = (part == 0 ? yr : yi) + 4 * p;
            if constexpr (W == 4) {
                const V u0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
                const V u1 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
                const V u2 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
                const V u3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
                KVT_STOREW(dst, __builtin_shufflevector(u0, u2, 0, 1, 4, 5));
                KVT_STOREW(dst + 4, __builtin_shufflevector(u0, u2, 2, 3, 6, 7));
                KVT_STOREW(dst + 8, __builtin_shufflevector(u1, u3, 0, 1, 4, 5));
                KVT_STOREW(dst + 12, __builtin_shufflevector(u1, u3, 2, 3, 6, 7));
            } else {
                const V u0 = __builtin_shufflevector(v[0], v[1], 0, 8, 1, 9, 2, 10, 3, 11);
                const V u1 = __builtin_shufflevector(v[0], v[1], 4, 12, 5, 13, 6, 14, 7, 15);
                const V u2 = __builtin_shufflevector(v[2], v[3], 0, 8, 1, 9, 2, 10, 3, 11);
                const V u3 = __builtin_shufflevector(v[2], v[3], 4, 12, 5, 13, 6, 14, 7, 15);
                KVT_STOREW(dst, __builtin_shufflevector(u0, u2, 0, 1, 8, 9, 2, 3, 10, 11));
                KVT_STOREW(dst + 8, __builtin_shufflevector(u0, u2, 4, 5, 12, 13, 6, 7, 14, 15));
                KVT_STOREW(dst + 16, __builtin_shufflevector(u1, u3, 0, 1, 8, 9, 2, 3, 10, 11));
                KVT_STOREW(dst + 24, __builtin_shufflevector(u1, u3, 4, 5, 12, 13, 6, 7, 14, 15));
            }
        }
    }
}
KVT_BY_WIDTH(PackedFirstStage, (long m, const double* x, double* yr, double* yi, const double* tw), (m, x, yr, yi, tw))

// One 4-point stage: sub-transforms of length len, stride s (len x s = m), x -> y; W of the s
// interleaved sub-transforms at a time when s allows.
template <int W>
KVT_KERNEL_OF void Radix4StageOf(long len, long s, const double* xr, const double* xi, double* yr, double* yi,
                                 const double* tw)
{
    using V = typename Lanes<W>::V;
    const long q4 = len / 4;
    const double *w1r = tw, *w1i = tw + q4;
    if constexpr (W > 4) {
        if (s == W / 2 && q4 % 2 == 0) {
            // Butterflies p and p + 1 in one vector: their inputs are neighbours, each half of an
            // output goes to its own place.
            using H = typename Lanes<W / 2>::U;
            for (long p = 0; p < q4; p += 2) {
                double u[6], v[6];
                TwiddlePowers<double>(w1r[p], w1i[p], u);
                TwiddlePowers<double>(w1r[p + 1], w1i[p + 1], v);
                V w[6], in[2][4], out[2][4];
#pragma GCC unroll 6
                for (int k = 0; k < 6; ++k)
                    w[k] = __builtin_shufflevector(V{} + u[k], V{} + v[k], 0, 1, 2, 3, 8, 9, 10, 11);
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r) {
                    in[0][r] = KVT_LOADW(xr + s * (p + r * q4));
                    in[1][r] = KVT_LOADW(xi + s * (p + r * q4));
                }
                Butterfly4<V>(in, w, out);
                const long o = s * 4 * p;
#pragma GCC unroll 2
                for (int part = 0; part < 2; ++part) {
                    double* y = part == 0 ? yr : yi;
#pragma GCC unroll 4
                    for (int r = 0; r < 4; ++r) {
                        *reinterpret_cast<H*>(y + o + r * s) =
                            __builtin_shufflevector(out[part][r], out[part][r], 0, 1, 2, 3);
                        *reinterpret_cast<H*>(y + o + 4 * s + r * s) =
                            __builtin_shufflevector(out[part][r], out[part][r], 4, 5, 6, 7);
                    }
                }
            }
            return;
        }
        if (s < W) {
            Radix4StageOf<4>(len, s, xr, xi, yr, yi, tw);
            return;
        }
    }
    if (s >= W) {
        for (long p = 0; p < q4; ++p) {
            double u[6];
            TwiddlePowers<double>(w1r[p], w1i[p], u);
            V w[6];
#pragma GCC unroll 6
            for (int k = 0; k < 6; ++k)
                w[k] = V{} + u[k];
            const long o = s * 4 * p;
            for (long q = 0; q < s; q += W) {
                V in[2][4], out[2][4];
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r) {
                    in[0][r] = KVT_LOADW(xr + s * (p + r * q4) + q);
                    in[1][r] = KVT_LOADW(xi + s * (p + r * q4) + q);
                }
                Butterfly4<V>(in, w, out);
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r) {
                    KVT_STOREW(yr + o + r * s + q, out[0][r]);
                    KVT_STOREW(yi + o + r * s + q, out[1][r]);
                }
            }
        }
        return;
    }
    for (long p = 0; p < q4; ++p) {
        double w[6];
        TwiddlePowers<double>(w1r[p], w1i[p], w);
        for (long q = 0; q < s; ++q) {
            double in[2][4], out[2][4];
            for (int r = 0; r < 4; ++r) {
                in[0][r] = xr[q + s * (p + r * q4)];
                in[1][r] = xi[q + s * (p + r * q4)];
            }
            Butterfly4<double>(in, w, out);
            for (int r = 0; r < 4; ++r) {
                yr[q + s * 4 * p + r * s] = out[0][r];
                yi[q + s * 4 * p + r * s] = out[1][r];
            }
        }
    }
}

KVT_BY_WIDTH(Radix4Stage,
             (long len, long s, const double* xr, const double* xi, double* yr, double* yi, const double* tw),
             (len, s, xr, xi, yr, yi, tw))

// The last 2-point stage (stride s = m/2).
template <int W>
KVT_KERNEL_OF void Radix2StageOf(long s, const double* xr, const double* xi, double* yr, double* yi)
{
    using V = typename Lanes<W>::V;
    long q = 0;
    for (; q + W <= s; q += W) {
        const V ar = KVT_LOADW(xr + q), ai = KVT_LOADW(xi + q), br = KVT_LOADW(xr + s + q), bi = KVT_LOADW(xi + s + q);
        KVT_STOREW(yr + q, ar + br);
        KVT_STOREW(yi + q, ai + bi);
        KVT_STOREW(yr + s + q, ar - br);
        KVT_STOREW(yi + s + q, ai - bi);
    }
    for (; q < s; ++q) {
        const double ar = xr[q], ai = xi[q], br = xr[s + q], bi = xi[s + q];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[s + q] = ar - br;
        yi[s + q] = ai - bi;
    }
}
KVT_BY_WIDTH(Radix2Stage, (long s, const double* xr, const double* xi, double* yr, double* yi), (s, xr, xi, yr, yi))

// v[k] = sqrt(v[k]) for k < count. The square root is the slowest step of the magnitudes and takes
// the same time per instruction at every vector width, so each processor gets its widest: Root
// takes the square roots of W doubles in place with that processor's instruction, and the rest are
// taken one at a time.
template <int W, void (*Root)(double*)>
KVT_KERNEL_OF void SquareRootsBy(double* v, long count)
{
    long k = 0;
    for (; k + W <= count; k += W)
        Root(v + k);
    for (; k < count; ++k)
        v[k] = std::sqrt(v[k]);
}

#if KVT_CURVE_X86
void SquareRootsOf2(double* p) { _mm_storeu_pd(p, _mm_sqrt_pd(_mm_loadu_pd(p))); }

__attribute__((target("arch=x86-64-v3"))) void SquareRootsOf4(double* p)
{
    _mm256_storeu_pd(p, _mm256_sqrt_pd(_mm256_loadu_pd(p)));
}

// The masked form with every lane set: the plain one has GCC's header read an undefined vector.
__attribute__((target("arch=x86-64-v4"))) void SquareRootsOf8(double* p)
{
    const __m512d x = _mm512_loadu_pd(p);
    _mm512_storeu_pd(p, _mm512_mask_sqrt_pd(x, 0xFF, x));
}

__attribute__((target("default"))) void SquareRoots(double* v, long count)
{
    SquareRootsBy<2, SquareRootsOf2>(v, count);
}
__attribute__((target("arch=x86-64-v3"))) void SquareRoots(double* v, long count)
{
    SquareRootsBy<4, SquareRootsOf4>(v, count);
}
__attribute__((target("arch=x86-64-v4"))) void SquareRoots(double* v, long count)
{
    SquareRootsBy<8, SquareRootsOf8>(v, count);
}
#else
void SquareRootsOf1(double* p) { *p = std::sqrt(*p); }

void SquareRoots(double* v, long count) { SquareRootsBy<1, SquareRootsOf1>(v, count); }
#endif

// |X(k)|^2 for k < count from Z, the m-point transform of the even (real) and odd (imaginary)
// samples, with w^k = e^(-j 2 pi k / n) for k <= m/2 in (wr, wi). Bins k and m - k come from the
// same two values of Z: E = (Z_k + conj Z_(m-k)) / 2 and O = -j (Z_k - conj Z_(m-k)) / 2 are the
// transforms of the even and odd samples, P = w^k O, X(k) = E + P, and X(m - k) = conj(E - P) since
// w^(m-k) = -conj(w^k).
template <int W>
KVT_KERNEL_OF void SplitPowersOf(long m, const double* zr, const double* zi, const double* wr, const double* wi,
                                 double* out, long count)
{
    using V = typename Lanes<W>::V;
    auto pair = [&](long k) { // 0 < k <= m/2
        const double ar = zr[k], ai = zi[k], cr = zr[m - k], ci = -zi[m - k];
        const double er = (ar + cr) * 0.5, ei = (ai + ci) * 0.5;
        const double orr = (ai - ci) * 0.5, oi = (cr - ar) * 0.5;
        const double pr = wr[k] * orr - wi[k] * oi, pi = wr[k] * oi + wi[k] * orr;
        if (k < count)
            out[k] = (er + pr) * (er + pr) + (ei + pi) * (ei + pi);
        if (m - k < count)
            out[m - k] = (er - pr) * (er - pr) + (ei - pi) * (ei - pi);
    };
    if (count <= 0)
        return;
    out[0] = (zr[0] + zi[0]) * (zr[0] + zi[0]); // E and O are real at bin 0
    // The pairs any wanted bin belongs to: k < count, or m - k < count.
    const long last = count > m / 2 ? m / 2 : count - 1;
    const V half = V{} + 0.5;
    long k = 1;
    for (; k + W <= last; k += W) { // k .. k+W-1 < m/2: partners above m/2
        const V ar = KVT_LOADW(zr + k), ai = KVT_LOADW(zi + k);
        const V rr = KVT_LOADW(zr + m - k - (W - 1)), ri = KVT_LOADW(zi + m - k - (W - 1));
        V cr, ci; // conj Z_(m-k) in the lanes of k
        if constexpr (W == 4) {
            cr = __builtin_shufflevector(rr, rr, 3, 2, 1, 0);
            ci = -__builtin_shufflevector(ri, ri, 3, 2, 1, 0);
        } else {
            cr = __builtin_shufflevector(rr, rr, 7, 6, 5, 4, 3, 2, 1, 0);
            ci = -__builtin_shufflevector(ri, ri, 7, 6, 5, 4, 3, 2, 1, 0);
        }
        const V er = (ar + cr) * half, ei = (ai + ci) * half;
        const V orr = (ai - ci) * half, oi = (cr - ar) * half;
        const V w_r = KVT_LOADW(wr + k), w_i = KVT_LOADW(wi + k);
        const V pr = w_r * orr - w_i * oi, pi = w_r * oi + w_i * orr;
        const V lo = (er + pr) * (er + pr) + (ei + pi) * (ei + pi);
        V hi = (er - pr) * (er - pr) + (ei - pi) * (ei - pi); // bins m-k, falling over the lanes
        if constexpr (W == 4)
            hi = __builtin_shufflevector(hi, hi, 3, 2, 1, 0);
        else
            hi = __builtin_shufflevector(hi, hi, 7, 6, 5, 4, 3, 2, 1, 0);
        if (k + W <= count && m - k < count) {
            KVT_STOREW(out + k, lo);
            KVT_STOREW(out + m - k - (W - 1), hi);
        } else {
            alignas(64) double l[W], h[W];
            KVT_STOREW(l, lo);
            KVT_STOREW(h, hi);
            for (int i = 0; i < W; ++i) {
                if (k + i < count)
                    out[k + i] = l[i];
                if (m - k - i < count)
                    out[m - k - i] = h[W - 1 - i];
            }
        }
    }
    for (; k <= last; ++k)
        pair(k);
}
KVT_BY_WIDTH(SplitPowers,
             (long m, const double* zr, const double* zi, const double* wr, const double* wi, double* out, long count),
             (m, zr, zi, wr, wi, out, count))

// Work buffers of one thread, kept between calls for the curve lengths the views use, each on a
// 64-byte boundary. The four arrays of the transform share one allocation, each a few cache lines
// further on than a power-of-two step would put it: a stage reads and writes them at strides of
// thousands of doubles, and arrays that all started at the same offset in a page would all fall on
// the same cache sets.
struct Work {
    std::vector<double> xStore, fftStore, sparseStore;
    double *x = nullptr, *sparse = nullptr;
    double *er = nullptr, *ei = nullptr, *or_ = nullptr, *oi = nullptr;
    static constexpr long kStagger = 24; // doubles: three cache lines
    void Fit(long n)
    {
        const long m = std::max<long>(n / 2, 1);
        x = AlignedIn(xStore, static_cast<std::size_t>(n + kStagger)); // room for two arrays of n/2
        sparse = AlignedIn(sparseStore, static_cast<std::size_t>(n / KVT_NOTCH_SPARSE_STEP + 1));
        er = AlignedIn(fftStore, static_cast<std::size_t>(4 * (m + kStagger)));
        ei = er + m + kStagger;
        or_ = ei + m + kStagger;
        oi = or_ + m + kStagger;
    }
    void Release(long n)
    {
        if (n > (1L << kCachedPlanBits))
            *this = Work{};
    }
};

Work& ThreadWork()
{
    thread_local Work work;
    return work;
}

bool ValidRequest(long n, const double* out, long count)
{
    return KvtIsCurveLength(n) && out != nullptr && count >= 0 && count <= n / 2;
}

// The magnitudes of the n-point spectrum of x into out, for a request ValidRequest accepts.
void SpectrumInto(const double* x, long n, double* out, long count, Work& w)
{
    std::unique_ptr<FftPlan> own;
    const FftPlan* plan = &PlanFor(n, own);
    const long m = plan->m;
    w.Fit(n);
    double *ar = w.er, *ai = w.ei, *br = w.or_, *bi = w.oi;
    if (x == w.x && m >= 16) {
        // The samples are this thread's own work buffer: once the first stage has read them, their
        // place serves as the first pair of arrays, and the transform touches a third less memory.
        ar = w.x;
        ai = w.x + m + Work::kStagger;
    }
    long s = 1;
    std::size_t stage4 = 0;
    if (m >= 16) {
        PackedFirstStage(m, x, br, bi, plan->twiddles + plan->offsets[0]);
        s = 4;
        stage4 = 1;
        std::swap(ar, br);
        std::swap(ai, bi);
    } else {
        for (long i = 0; i < m; ++i) {
            ar[i] = x[2 * i];
            ai[i] = x[2 * i + 1];
        }
    }
    for (; stage4 < plan->lengths.size(); ++stage4) {
        const long len = plan->lengths[stage4];
        if (len >= 4) {
            Radix4Stage(len, s, ar, ai, br, bi, plan->twiddles + plan->offsets[stage4]);
            s *= 4;
        } else {
            Radix2Stage(s, ar, ai, br, bi);
            s *= 2;
        }
        std::swap(ar, br);
        std::swap(ai, bi);
    }
    SplitPowers(m, ar, ai, plan->splitR, plan->splitI, out, count);
    SquareRoots(out, count);
}

// ---- Filters to sections ---------------------------------------------------------------------------

int MonitorSections(const KvtMonitorCurveFilters& f, KvtSectionCoefficients* shelves, KvtSectionCoefficients* notches)
{
    shelves[0] = KvtHfShelfCoefficients(f.hf_freq[0], f.hf_gain[0]);
    shelves[1] = KvtHfShelfCoefficients(f.hf_freq[1], f.hf_gain[1]);
    shelves[2] = KvtLfShelfCoefficients(f.lf_freq[0], f.lf_gain[0]);
    shelves[3] = KvtLfShelfCoefficients(f.lf_freq[1], f.lf_gain[1]);
    const int count = std::clamp(f.notch_count, 0, KVT_MONITOR_MAX_NOTCHES);
    for (int i = 0; i < count; ++i)
        notches[i] = KvtMonitorNotchCoefficients(f.notch_freq[i], f.notch_gain[i], f.notch_q[i]);
    return count;
}

void SubSections(const KvtSubCurveFilters& f, KvtSectionCoefficients* notches, int& passes, const double*& highPass)
{
    for (int i = 0; i < KVT_SUB_NOTCHES; ++i)
        notches[i] = KvtSubNotchCoefficients(f.notch_freq[i], f.notch_gain[i], f.notch_q[i]);
    passes = RollOffPasses(f.roll_off);
    highPass = f.steep_high_pass ? kSteepHighPass : kHighPass;
}

bool SameText(const char* slot, std::size_t size, const char* text)
{
    return std::strlen(text) < size && std::strncmp(slot, text, size) == 0;
}

} // namespace

// ---- Filters of the edit records -------------------------------------------------------------------

KvtMonitorCurveFilters KvtMonitorCurveFiltersOf(const acoustic& edit, int notches)
{
    KvtMonitorCurveFilters f{};
    for (int i = 0; i < KVT_MONITOR_SHELVES; ++i) {
        f.hf_freq[i] = edit.hf_shelf_freq[i];
        f.hf_gain[i] = edit.hf_shelf_gain[i];
        f.lf_freq[i] = edit.lf_shelf_freq[i];
        f.lf_gain[i] = edit.lf_shelf_gain[i];
    }
    f.notch_count = std::clamp(notches, 0, KVT_MONITOR_MAX_NOTCHES);
    for (int i = 0; i < f.notch_count; ++i) {
        f.notch_freq[i] = edit.notch_freq[i];
        f.notch_gain[i] = edit.notch_gain[i];
        f.notch_q[i] = edit.notch_q[i];
    }
    return f;
}

KvtSubCurveFilters KvtSubCurveFiltersOf(const sub_acoustic& edit)
{
    KvtSubCurveFilters f{};
    for (int i = 0; i < KVT_SUB_NOTCHES; ++i) {
        f.notch_freq[i] = edit.notch_freq[i];
        f.notch_gain[i] = edit.notch_gain[i];
        f.notch_q[i] = edit.notch_q[i];
    }
    f.roll_off = edit.roll_off;
    f.steep_high_pass = SameText(edit.model, MODEL_SIZE, "S921X") && SameText(edit.versions[1], VERSION_SIZE, "0100");
    return f;
}

bool KvtIsCurveLength(long n) { return n >= 2 && n <= KVT_CURVE_MAX_POINTS && (n & (n - 1)) == 0; }

// ---- Coefficients ----------------------------------------------------------------------------------

KvtSectionCoefficients KvtHfShelfCoefficients(int hz, double dB) { return ShelfCoefficients(hz, dB, true); }

KvtSectionCoefficients KvtLfShelfCoefficients(int hz, double dB) { return ShelfCoefficients(hz, dB, false); }

KvtSectionCoefficients KvtMonitorNotchCoefficients(int hz, double dB, double q)
{
    return NotchCoefficients(2 * kPi * std::max(hz, 0) / (KVT_MONITOR_MODEL_RATE / 2), dB, q);
}

KvtSectionCoefficients KvtSubNotchCoefficients(int hz, double dB, double q)
{
    const double modelRate = KVT_MONITOR_MODEL_RATE * 0.5 / 12; // 2000
    return NotchCoefficients(2 * kPi * std::trunc(10.0 * std::max(hz, 0) / 2) / modelRate, dB, q);
}

// ---- The sections, sample by sample ------------------------------------------------------------------

void apshelve1(double* x, long n, double a, double b, double c)
{
    if (x == nullptr)
        return;
    double s = 0;
    const long end = std::min<long>(n, KVT_SHELF_SAMPLES);
    for (long i = 1; i <= end; ++i) {
        const double v = x[i];
        const double g = a * (s + v);
        const double p = s + g;
        x[i] = (p + v) * b / 2 + (v - p) * c / 2;
        s = v - g;
    }
}

void apnotch1(double* x, long n, double a, double b, double c)
{
    if (x == nullptr)
        return;
    double d = 0, e = 0;
    auto step = [&](long i) {
        const double v = x[i];
        const double g = a * (d + v);
        const double f = v - g;
        const double h = b * (e + f);
        const double p = d + g;
        x[i] = (p + v) / 2 + (v - p) * c / 2;
        d = h + e;
        e = f - h;
    };
    const long dense = std::min<long>(n, KVT_NOTCH_DENSE_SAMPLES);
    for (long i = 1; i <= dense; ++i)
        step(i);
    for (long i = kSparseFirst; i <= n; i += KVT_NOTCH_SPARSE_STEP)
        step(i);
}

void KvtHighPassSection(double* x, long length, double K, double I, double H, double J)
{
    if (x == nullptr)
        return;
    double m = 0, n = 0;
    for (long i = 1; i <= length; ++i) {
        const double v = x[i];
        m = m + K * v;
        x[i] = m;
        const double nextM = H * m + I * v + n;
        const double nextN = J * m + K * v;
        m = nextM;
        n = nextN;
    }
}

// ---- Curves ----------------------------------------------------------------------------------------

bool KvtRealSpectrumMagnitudes(const double* x, long n, double* out, long count)
{
    if (x == nullptr || !ValidRequest(n, out, count))
        return false;
    Work& w = ThreadWork();
    SpectrumInto(x, n, out, count, w);
    w.Release(n);
    return true;
}

bool KvtMonitorCurveBySamples(const KvtMonitorCurveFilters& filters, long n, double* out, long count)
{
    if (!ValidRequest(n, out, count))
        return false;
    KvtSectionCoefficients shelves[4], notches[KVT_MONITOR_MAX_NOTCHES];
    const int notchCount = MonitorSections(filters, shelves, notches);
    std::vector<double> x(static_cast<std::size_t>(n) + 1, 0.0);
    x[1] = 1;
    for (const KvtSectionCoefficients& k : shelves)
        apshelve1(x.data(), n, k.a, k.b, k.c);
    for (int i = 0; i < notchCount; ++i)
        apnotch1(x.data(), n, notches[i].a, notches[i].b, notches[i].c);
    return KvtRealSpectrumMagnitudes(x.data() + 1, n, out, count);
}

bool KvtSubCurveBySamples(const KvtSubCurveFilters& filters, long n, double* out, long count)
{
    if (!ValidRequest(n, out, count))
        return false;
    KvtSectionCoefficients notches[KVT_SUB_NOTCHES];
    int passes = 0;
    const double* hp = nullptr;
    SubSections(filters, notches, passes, hp);
    std::vector<double> x(static_cast<std::size_t>(n) + 1, 0.0);
    x[1] = 1;
    for (const KvtSectionCoefficients& k : notches)
        apnotch1(x.data(), n, k.a, k.b, k.c);
    for (int p = 0; p < passes; ++p)
        KvtHighPassSection(x.data(), n - 1, hp[0], hp[1], hp[2], hp[3]);
    return KvtRealSpectrumMagnitudes(x.data() + 1, n, out, count);
}

bool KvtMonitorCurve(const KvtMonitorCurveFilters& filters, long n, double* out, long count)
{
    if (!ValidRequest(n, out, count))
        return false;
    KvtSectionCoefficients shelves[4], notches[KVT_MONITOR_MAX_NOTCHES];
    const int notchCount = MonitorSections(filters, shelves, notches);
    Section sections[4 + KVT_MONITOR_MAX_NOTCHES];
    for (int i = 0; i < 4; ++i)
        sections[i] = ShelfSection(shelves[i]);
    for (int i = 0; i < notchCount; ++i)
        sections[4 + i] = NotchSection(notches[i]);
    Model all, notch;
    Cascade(all, sections, 4 + notchCount);
    Cascade(notch, sections + 4, notchCount);

    Work& w = ThreadWork();
    w.Fit(n);
    double* x = w.x; // x[i - 1] is sample i
    // Samples 1 .. 8193 are all written below; only the gaps between the notches' every-eleventh
    // samples after them stay 0.
    std::fill(x + std::min<long>(n, KVT_NOTCH_DENSE_SAMPLES), x + n, 0.0);
    // Samples 1 .. 1025 (or n): the impulse through shelves and notches together.
    const long shelfEnd = std::min<long>(n, KVT_SHELF_SAMPLES);
    x[0] = all.D;
    alignas(32) double S[kMaxStates] = {};
    std::copy(all.B, all.B + kMaxStates, S);
    BlockPowers allPowers, notchPowers;
    FreeResponse(all, allPowers, S, shelfEnd - 1, x + 1, n > KVT_SHELF_SAMPLES);
    if (n > KVT_SHELF_SAMPLES) {
        // The shelves have stopped; the notches go on from their states with no input.
        alignas(32) double Sn[kMaxStates] = {};
        std::copy(S + 4, S + 4 + notch.n, Sn);
        const long denseEnd = std::min<long>(n, KVT_NOTCH_DENSE_SAMPLES);
        FreeResponse(notch, notchPowers, Sn, denseEnd - KVT_SHELF_SAMPLES, x + KVT_SHELF_SAMPLES, n >= kSparseFirst);
        if (n >= kSparseFirst) {
            // Every eleventh sample from 8204 on continues the same response.
            const long sparse = (n - kSparseFirst) / KVT_NOTCH_SPARSE_STEP + 1;
            FreeResponse(notch, notchPowers, Sn, sparse, w.sparse, false);
            for (long j = 0; j < sparse; ++j)
                x[kSparseFirst - 1 + j * KVT_NOTCH_SPARSE_STEP] = w.sparse[j];
        }
    }
    SpectrumInto(x, n, out, count, w);
    w.Release(n);
    return true;
}

bool KvtSubCurve(const KvtSubCurveFilters& filters, long n, double* out, long count)
{
    if (!ValidRequest(n, out, count))
        return false;
    if (n > KVT_NOTCH_DENSE_SAMPLES) // the notches skip samples there: by samples
        return KvtSubCurveBySamples(filters, n, out, count);
    KvtSectionCoefficients notches[KVT_SUB_NOTCHES];
    int passes = 0;
    const double* hp = nullptr;
    SubSections(filters, notches, passes, hp);
    Section sections[KVT_SUB_NOTCHES + KVT_MAX_ROLL_OFF_PASSES];
    for (int i = 0; i < KVT_SUB_NOTCHES; ++i)
        sections[i] = NotchSection(notches[i]);
    for (int p = 0; p < passes; ++p)
        sections[KVT_SUB_NOTCHES + p] = HighPassSection(hp);
    Model all, notch;
    Cascade(all, sections, KVT_SUB_NOTCHES + passes);
    Cascade(notch, sections, KVT_SUB_NOTCHES);

    Work& w = ThreadWork();
    w.Fit(n);
    double* x = w.x;
    // Samples 1 .. n-1 pass the notches and the roll-off; sample n the notches only.
    x[0] = all.D;
    alignas(32) double S[kMaxStates] = {};
    std::copy(all.B, all.B + kMaxStates, S);
    BlockPowers allPowers;
    const long done = FreeResponse(all, allPowers, S, n - 2, x + 1, false);
    // The notches' states lead the cascade's and do not depend on the roll-off's: they alone are
    // moved on to sample n - 1.
    Advance(notch, S, n - 2 - done);
    double last = 0;
    for (int j = 0; j < notch.n; ++j)
        last += notch.C[j] * S[j];
    x[n - 1] = last;
    SpectrumInto(x, n, out, count, w);
    w.Release(n);
    return true;
}

// ---- Entry points ----------------------------------------------------------------------------------

void TKVT::GetResponseData(double* values)
{
    if (values == nullptr)
        return;
    const int rid = CURRENT_ID;
    const long n = RL;
    if (!KvtIsCurveLength(n))
        return;
    if (TwoWayOfRid(rid) != nullptr)
        KvtMonitorCurve(KvtMonitorCurveFiltersOf(acu, 4), n, values + 1, n / 2);
    else if (ThreeWayOfRid(rid) != nullptr)
        KvtMonitorCurve(KvtMonitorCurveFiltersOf(acu_3, 6), n, values + 1, n / 2);
}

void TKVT::GetSubResponseData(double* values)
{
    if (values == nullptr)
        return;
    KvtSubCurve(KvtSubCurveFiltersOf(s_acu), KVT_SUB_RESPONSE_POINTS, values + 1, KVT_SUB_RESPONSE_VALUES);
}

long TKVT::GetFilteredRoomResponse(float* values, int n, bool flag)
{
    (void)flag; // not used by the curve
    if (values == nullptr || !KvtIsCurveLength(n))
        return -1;
    const int rid = CURRENT_ID;
    std::vector<double> magnitudes(static_cast<std::size_t>(n / 2));
    bool ok = false;
    if (SubwooferOfRid(rid) != nullptr) {
        ok = KvtSubCurve(KvtSubCurveFiltersOf(s_acu), n, magnitudes.data(), n / 2);
    } else if (TwoWayOfRid(rid) != nullptr) {
        ok = KvtMonitorCurve(KvtMonitorCurveFiltersOf(acu, 4), n, magnitudes.data(), n / 2);
    } else if (ThreeWayOfRid(rid) != nullptr) {
        ok = KvtMonitorCurve(KvtMonitorCurveFiltersOf(acu_3, 6), n, magnitudes.data(), n / 2);
    } else {
        std::vector<double> impulse(static_cast<std::size_t>(n), 0.0); // no filters: a flat response
        impulse[0] = 1;
        ok = KvtRealSpectrumMagnitudes(impulse.data(), n, magnitudes.data(), n / 2);
    }
    if (!ok)
        return -1;
    for (int k = 0; k < n / 2; ++k)
        values[k + 1] = static_cast<float>(magnitudes[k]);
    return 0;
}
