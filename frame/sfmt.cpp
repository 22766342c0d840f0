// SFMT-19937 in its portable form: no vector instructions, every 128-bit
// byte shift done on two 64-bit halves. Only seeding by one integer and
// 32-bit draws exist; the game needs nothing more.
#include "frame/sfmt.h"

// A draw before seeding must stop the program in every build, release too.
#undef NDEBUG
#include <cassert>

namespace {

constexpr int SfmtMexp = 19937;
constexpr int SfmtN = SfmtMexp / 128 + 1;  // 156 words of 128 bits
constexpr int SfmtN32 = SfmtN * 4;         // 624 words of 32 bits
constexpr int SfmtPos1 = 122;
constexpr int SfmtSl1 = 18;  // bits
constexpr int SfmtSl2 = 1;   // bytes
constexpr int SfmtSr1 = 11;  // bits
constexpr int SfmtSr2 = 1;   // bytes
constexpr uint32_t SfmtMsk1 = 0xdfffffefU;
constexpr uint32_t SfmtMsk2 = 0xddfecb7fU;
constexpr uint32_t SfmtMsk3 = 0xbffaffffU;
constexpr uint32_t SfmtMsk4 = 0xbffffff6U;

constexpr uint32_t SfmtParity[4] = {0x00000001U, 0x00000000U, 0x00000000U, 0x13c9e684U};

// 128-bit word i is 32-bit words 4i..4i+3, lowest first.
uint32_t SfmtState[SfmtN32];
int SfmtIndex = 0;
int SfmtInitialized = 0;

inline int SfmtIndexOf(int i)
{
    return i;
}

// out = in shifted left by `bytes` whole bytes, as one 128-bit number.
void SfmtShiftLeft128(uint32_t* out, const uint32_t* in, int bytes)
{
    const uint64_t hi = (static_cast<uint64_t>(in[3]) << 32) | in[2];
    const uint64_t lo = (static_cast<uint64_t>(in[1]) << 32) | in[0];
    const int bits = bytes * 8;
    uint64_t outHi = hi << bits;
    const uint64_t outLo = lo << bits;
    outHi |= lo >> (64 - bits);
    out[0] = static_cast<uint32_t>(outLo);
    out[1] = static_cast<uint32_t>(outLo >> 32);
    out[2] = static_cast<uint32_t>(outHi);
    out[3] = static_cast<uint32_t>(outHi >> 32);
}

void SfmtShiftRight128(uint32_t* out, const uint32_t* in, int bytes)
{
    const uint64_t hi = (static_cast<uint64_t>(in[3]) << 32) | in[2];
    const uint64_t lo = (static_cast<uint64_t>(in[1]) << 32) | in[0];
    const int bits = bytes * 8;
    const uint64_t outHi = hi >> bits;
    uint64_t outLo = lo >> bits;
    outLo |= hi << (64 - bits);
    out[0] = static_cast<uint32_t>(outLo);
    out[1] = static_cast<uint32_t>(outLo >> 32);
    out[2] = static_cast<uint32_t>(outHi);
    out[3] = static_cast<uint32_t>(outHi >> 32);
}

// r = a ^ (a << SL2 bytes) ^ ((b >> SR1) & MSK) ^ (c >> SR2 bytes) ^ (d << SL1)
void SfmtRecursion(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d)
{
    uint32_t x[4];
    uint32_t y[4];
    SfmtShiftLeft128(x, a, SfmtSl2);
    SfmtShiftRight128(y, c, SfmtSr2);
    r[0] = a[0] ^ x[0] ^ ((b[0] >> SfmtSr1) & SfmtMsk1) ^ y[0] ^ (d[0] << SfmtSl1);
    r[1] = a[1] ^ x[1] ^ ((b[1] >> SfmtSr1) & SfmtMsk2) ^ y[1] ^ (d[1] << SfmtSl1);
    r[2] = a[2] ^ x[2] ^ ((b[2] >> SfmtSr1) & SfmtMsk3) ^ y[2] ^ (d[2] << SfmtSl1);
    r[3] = a[3] ^ x[3] ^ ((b[3] >> SfmtSr1) & SfmtMsk4) ^ y[3] ^ (d[3] << SfmtSl1);
}

uint32_t* Word128(int i)
{
    return SfmtState + 4 * i;
}

void SfmtGenerateAll()
{
    const uint32_t* r1 = Word128(SfmtN - 2);
    const uint32_t* r2 = Word128(SfmtN - 1);
    int i = 0;
    for (; i < SfmtN - SfmtPos1; ++i) {
        SfmtRecursion(Word128(i), Word128(i), Word128(i + SfmtPos1), r1, r2);
        r1 = r2;
        r2 = Word128(i);
    }
    for (; i < SfmtN; ++i) {
        SfmtRecursion(Word128(i), Word128(i), Word128(i + SfmtPos1 - SfmtN), r1, r2);
        r1 = r2;
        r2 = Word128(i);
    }
}

// A state whose parity check fails would have a short period: flip the
// lowest parity bit to move it onto the full-period orbit.
void SfmtCertifyPeriod()
{
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) {
        inner ^= SfmtState[SfmtIndexOf(i)] & SfmtParity[i];
    }
    for (int i = 16; i > 0; i >>= 1) {
        inner ^= inner >> i;
    }
    inner &= 1;
    if (inner == 1) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        uint32_t work = 1;
        for (int j = 0; j < 32; ++j) {
            if ((work & SfmtParity[i]) != 0) {
                SfmtState[SfmtIndexOf(i)] ^= work;
                return;
            }
            work <<= 1;
        }
    }
}

}  // namespace

uint64_t SfmtDrawCount = 0;

void SfmtSeed(uint32_t seed)
{
    SfmtState[SfmtIndexOf(0)] = seed;
    for (int i = 1; i < SfmtN32; ++i) {
        const uint32_t prev = SfmtState[SfmtIndexOf(i - 1)];
        SfmtState[SfmtIndexOf(i)] = 1812433253U * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    SfmtIndex = SfmtN32;
    SfmtCertifyPeriod();
    SfmtInitialized = 1;
}

uint32_t SfmtNext32()
{
    const int initialized = SfmtInitialized;
    assert(initialized);
    ++SfmtDrawCount;
    if (SfmtIndex >= SfmtN32) {
        SfmtGenerateAll();
        SfmtIndex = 0;
    }
    return SfmtState[SfmtIndex++];
}

double SfmtToUnitReal(uint32_t v)
{
    // The double nearest 1/(2^32 - 1), that is 2^-32 + 2^-64.
    return static_cast<double>(v) * (1.0 / 4294967295.0);
}

void ResetSfmtState()
{
    for (uint32_t& w : SfmtState) {
        w = 0;
    }
    SfmtIndex = 0;
    SfmtInitialized = 0;
    SfmtDrawCount = 0;
}
