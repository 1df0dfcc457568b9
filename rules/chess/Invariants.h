#pragma once

// The rules engine checks its own invariants in debug and sanitizer builds; in a release build the checks
// compile away, so perft and the mate test pay nothing for them.
#if defined(__SANITIZE_ADDRESS__)
#define BG_CHESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BG_CHESS_SANITIZED 1
#endif
#endif

#if !defined(NDEBUG) || defined(BG_CHESS_SANITIZED)
#define BG_CHESS_CHECKS_INVARIANTS 1
#include <cstdio>
#include <cstdlib>
// A broken invariant is a fault of the engine: name it and stop, whatever NDEBUG says.
#define BG_CHESS_ASSERT(condition)                                                                \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: chess rules invariant broken: %s\n", __FILE__, __LINE__, \
                         #condition);                                                             \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
#else
#define BG_CHESS_CHECKS_INVARIANTS 0
#define BG_CHESS_ASSERT(condition) ((void)0)
#endif
