/*
 * Combines a suite's defaults with three environment variables into the range of cases to run. A
 * variable that is absent, empty or malformed leaves the default as it was.
 */
#include "fuzz_budget.h"

#include <cstdio>
#include <cstdlib>

namespace nivora {
namespace fuzz {
namespace {

// True, with the number, when the variable holds one (base 10, or 16 after "0x").
bool NumberFromEnvironment(const char* name, uint64_t& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(text, &end, 0);
  // The whole text must be a number: "12x" is refused, not read as 12.
  if (end == text || *end != '\0') return false;
  value = parsed;
  return true;
}

}  // namespace

std::string FuzzBudget::Describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "cases %llu..%llu, seed 0x%llx",
                static_cast<unsigned long long>(firstCase),
                static_cast<unsigned long long>(firstCase + caseCount - 1),
                static_cast<unsigned long long>(seed));
  return text;
}

FuzzBudget BudgetFromEnvironment(uint64_t defaultCases, uint64_t defaultSeed) {
  FuzzBudget budget;
  budget.caseCount = defaultCases;
  budget.seed = defaultSeed;
  NumberFromEnvironment("NIVORA_FUZZ_CASES", budget.caseCount);
  NumberFromEnvironment("NIVORA_FUZZ_SEED", budget.seed);
  // Read last, so that it overrides the count: with case 42 the range is 42..42, whatever
  // NIVORA_FUZZ_CASES says. The seed still applies.
  if (NumberFromEnvironment("NIVORA_FUZZ_CASE", budget.firstCase)) {
    budget.caseCount = 1;
    budget.singleCase = true;
  }
  return budget;
}

}  // namespace fuzz
}  // namespace nivora
