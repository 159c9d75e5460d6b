// An environment variable of the test process set for a scope and put back (or removed
// again) at its end.
#ifndef NIVORA_TESTS_SUPPORT_SCOPED_VARIABLE_H
#define NIVORA_TESTS_SUPPORT_SCOPED_VARIABLE_H

#include <windows.h>

#include <string>

#include "support/test_env.h"

namespace testenv {

class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value)
      : name_(name), had_(GetEnvironmentVariableW(name, nullptr, 0) != 0), old_(Var(name)) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  bool had_;
  std::wstring old_;
};

}  // namespace testenv

#endif
