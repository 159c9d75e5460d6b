// How many cases a mutation suite runs and from which seed. The default keeps the
// test run short; the environment asks for longer runs or one case again:
//   NIVORA_FUZZ_CASES=N   run N cases in every suite
//   NIVORA_FUZZ_SEED=S    start from another suite seed (decimal or 0x...)
//   NIVORA_FUZZ_CASE=K    run only case K (to reproduce a reported case); the suites
//                         then keep its input in their scratch folder
#ifndef NIVORA_TESTS_FUZZ_FUZZ_BUDGET_H
#define NIVORA_TESTS_FUZZ_FUZZ_BUDGET_H

#include <cstdint>
#include <string>

namespace nivora {
namespace fuzz {

struct FuzzBudget {
  uint64_t firstCase = 0;
  uint64_t caseCount = 0;
  uint64_t seed = 0;
  bool singleCase = false;  // NIVORA_FUZZ_CASE: keep the input for a closer look
  std::string Describe() const;  // for the summary line: "cases 0..9999, seed 0x..."
};

// defaultSeed distinguishes the suites, so that their cases differ.
FuzzBudget BudgetFromEnvironment(uint64_t defaultCases, uint64_t defaultSeed);

}  // namespace fuzz
}  // namespace nivora

#endif
