#pragma once
#include <cstdint>
#include <random>

namespace kvr::sim {

// One seeded random stream. The simulator draws through this instead of the
// standard distributions so a seed gives the same traffic on every library.
class SimRandom {
public:
    explicit SimRandom(std::uint64_t seed = 1) : m_engine(seed) {}

    void reseed(std::uint64_t seed) { m_engine.seed(seed); }
    // 0 .. n-1 (0 when n is not positive)
    int below(int n) { return n <= 0 ? 0 : int(m_engine() % std::uint64_t(n)); }
    // lo .. hi inclusive
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // true with probability p
    bool chance(double p) { return unit() < p; }
    // [0, 1)
    double unit() { return double(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    std::uint64_t raw() { return m_engine(); }

private:
    std::mt19937_64 m_engine;
};

} // namespace kvr::sim
