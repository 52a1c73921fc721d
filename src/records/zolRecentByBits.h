#pragma once
// The last few values a conversion of a number made, kept per thread and by the number's
// bits (a number that only compares equal, 0 and -0, is converted again). A table's rows
// mostly share their dates (a promotion's start and end, a batch's stamp), and converting
// one costs more than the rest of a row's values. `make` is a lambda of the call site's
// own: its type gives the site a store of its own (a function pointer would share one
// with every other function of its type).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

template <typename Value, typename Make>
Value RecentByBits(double x, Make make) {
    struct Kept {
        std::uint64_t bits = 0;
        Value made{};
        bool set = false;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    for (const Kept& k : kept)
        if (k.set && k.bits == bits) return k.made;
    Kept& k = kept[next];
    next = (next + 1) % kept.size();
    k = {bits, make(x), true};
    return k.made;
}
