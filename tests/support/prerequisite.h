// Tests that need root (to mount a small drive) or a tool this machine lacks.
#ifndef NIVORA_TESTS_SUPPORT_PREREQUISITE_H
#define NIVORA_TESTS_SUPPORT_PREREQUISITE_H

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace testenv {

// CI runs as root with every tool installed (it sets CI=true), so there a missing
// prerequisite is a fault of the run, not of the machine.
inline bool OnCi() { return Var(L"CI") == L"true"; }

}  // namespace testenv

// Skips the current test with the reason; fails it instead on CI. Like GTEST_SKIP, it
// returns from the function it is used in.
#define SKIP_WITHOUT_PREREQUISITE(reason)                                           \
  do {                                                                              \
    if (::testenv::OnCi()) {                                                        \
      FAIL() << "CI has root and every tool, yet: " << reason;                      \
    } else {                                                                        \
      GTEST_SKIP() << reason;                                                       \
    }                                                                               \
  } while (0)

#endif
