#pragma once
// Seedable random generators. One seed always gives the same sequence on every machine:
// we use our own generator and our own range mapping, never the standard distributions
// (whose output differs between library versions).
#include <cstdint>

namespace plat {

class Rng {
public:
    explicit Rng(uint64_t seed = 0) { set_seed(seed); }
    void set_seed(uint64_t seed);
    void randomize();                         // seeds with clock_seed()
    uint64_t next_u64();
    uint32_t randi() { return uint32_t(next_u64() >> 32); }
    double randf();                           // [0, 1)
    double randf_range(double lo, double hi); // [lo, hi)
    int64_t randi_range(int64_t lo, int64_t hi); // inclusive both ends, either order
    uint64_t seed() const { return seed_; }
private:
    uint64_t s_[2]{};
    uint64_t seed_ = 0;
};

Rng& global_rng();

// A seed from the clock, for what should differ from run to run. With fixed clock seeds on
// (a headless fixed-clock run) it is the next of one fixed sequence instead, so the run repeats.
uint64_t clock_seed();
void set_fixed_clock_seeds(bool on);

} // namespace plat
