/*
 * Expands a 64-bit seed into two state words with splitmix64 and steps them with xoroshiro128+,
 * from which the float and integer draws are made. Clock seeds come from the clock or, in fixed
 * mode, from a hashed counter.
 */
#include "platform/random.h"
#include <chrono>

namespace plat {

static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Rng::set_seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    s_[0] = splitmix(x);
    s_[1] = splitmix(x);
    // An all-zero state would stay zero forever, as the step only xors, shifts and rotates.
    if (!s_[0] && !s_[1]) s_[1] = 1;
}

namespace {
bool g_fixed_seeds = false;
uint64_t g_seed_count = 0;
} // namespace

void set_fixed_clock_seeds(bool on) {
    g_fixed_seeds = on;
    g_seed_count = 0;
}

uint64_t clock_seed() {
    if (g_fixed_seeds) {
        uint64_t x = ++g_seed_count;
        return splitmix(x);
    }
    auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return uint64_t(t) ^ 0x5DEECE66Dull;
}

void Rng::randomize() { set_seed(clock_seed()); }

uint64_t Rng::next_u64() { // xoroshiro128+
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t r = s0 + s1;
    s1 ^= s0;
    s_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    s_[1] = (s1 << 37) | (s1 >> 27);
    return r;
}

// The top 53 bits times 2^-53 give at most 1 - 2^-53, never 1.
double Rng::randf() { return double(next_u64() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
    if (hi < lo) { int64_t t = lo; lo = hi; hi = t; }
    uint64_t span = uint64_t(hi - lo) + 1;
    if (span == 0) return int64_t(next_u64()); // whole 64-bit range
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span: for span 10 the six highest 64-bit values are redrawn.
    uint64_t v;
    do { v = next_u64(); } while (v >= limit);
    return lo + int64_t(v % span);
}

Rng& global_rng() {
    static Rng g(1);
    return g;
}

} // namespace plat
