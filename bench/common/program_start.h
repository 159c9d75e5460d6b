// How a benchmark program over the product starts: its arguments counted, the machine
// state reset (product_state.h), and for the programs that show the wizard, COM set up
// in the installer's entry point's order.
#ifndef NIVORA_BENCH_COMMON_PROGRAM_START_H
#define NIVORA_BENCH_COMMON_PROGRAM_START_H

#include <functional>
#include <initializer_list>

namespace nivora {

// Returns run()'s exit code once argc is one of argumentCounts and the product state is
// reset from argv[1] (the data folder) and argv[2] (the manifest base URL); otherwise
// prints usage and returns 2, or says the data folder failed and returns 1.
int RunOnFreshProduct(int argc, wchar_t** argv, std::initializer_list<int> argumentCounts,
                      const char* usage, const std::function<int()>& run);

// Returns run()'s exit code; COM is initialised around it as the installer's entry point does.
int RunWithCom(const std::function<int()>& run);

}  // namespace nivora

#endif
