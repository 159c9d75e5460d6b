// The installer's handler for an exception that nothing catches: end the process at once.
//
// libstdc++'s default handler prints the exception's demangled type to stderr before it
// aborts. A windowed program has no stderr to print to, and the demangler behind it is
// about 45 KB of installer.exe. Defining the default handler here keeps the linker from
// bringing in libstdc++'s own, and with it the demangler.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx
