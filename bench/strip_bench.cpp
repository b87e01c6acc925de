// next_strip per strip over long runs of successive strips, for many sizes: the
// cost per strip should not grow with n or k (it is amortised constant).
#include <benchmark/benchmark.h>

#include "strip.h"

static void next_strip_per_strip(benchmark::State& state)
{
    Strip strip = {static_cast<int32_t>(state.range(0)), {}};
    const auto k = static_cast<int32_t>(state.range(1));
    first_strip(strip);
    for (auto _ : state) {
        if (!next_strip(strip, k))
            first_strip(strip);  // short sequences are walked again and again
        benchmark::DoNotOptimize(strip);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(next_strip_per_strip)
    ->ArgsProduct({benchmark::CreateDenseRange(4, 16, 1), benchmark::CreateDenseRange(3, 8, 1)});
