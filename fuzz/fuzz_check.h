// A failed property in a fuzz target: says which and aborts, so that libFuzzer reports a crash
// with the input that caused it.
#pragma once
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

// For a target's checking code: its branches are no coverage for the fuzzer to chase, and leaving
// them uninstrumented keeps the executions fast.
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
