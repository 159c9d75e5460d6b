// What the test harness (tests/harness/run-test.sh) hands to a test program.
#ifndef NIVORA_TESTS_SUPPORT_TEST_ENV_H
#define NIVORA_TESTS_SUPPORT_TEST_ENV_H

#include <string>

namespace testenv {

// Value of an environment variable; empty when unset.
std::wstring Var(const wchar_t* name);

// A Unix path as Wine shows it to Windows programs: Z: plus the path with backslashes.
std::wstring UnixToWindowsPath(const std::wstring& unixPath);

// This test program's own scratch folder (emptied before every run), Windows form,
// without a trailing backslash.
std::wstring ScratchFolder();

// Root of the source tree, Windows form.
std::wstring SourceFolder();

// Base address of the test server (tests declared with SERVER), e.g. http://127.0.0.1:PORT.
std::wstring ServerUrl();

// The folder the test server serves, Windows form.
std::wstring ServerRoot();

}  // namespace testenv

#endif
