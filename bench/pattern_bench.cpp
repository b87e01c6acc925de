// The whole canonical pattern search, its 25 lines written to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "pattern_search.h"

static void pattern_search(benchmark::State& state)
{
    // Text already buffered must leave before descriptor 1 is redirected, or it would go to the
    // sink.
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, STDOUT_FILENO);
    for (auto _ : state) {
        list_patterns();
        // Each iteration pays for its own writes, and nothing stays buffered for the restored
        // output.
        fflush(stdout);
    }
    dup2(saved, STDOUT_FILENO);
    close(sink);
    close(saved);
}
BENCHMARK(pattern_search);
