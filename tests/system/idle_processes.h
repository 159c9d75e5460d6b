// Copies of the idle test program run under the product's process names.
#ifndef NIVORA_TESTS_SYSTEM_IDLE_PROCESSES_H
#define NIVORA_TESTS_SYSTEM_IDLE_PROCESSES_H

#include <windows.h>

#include <string>

#include "common/handles.h"

namespace testprocs {

// Copies the idle program into folder (created) under name; the copy's path, or
// empty when it cannot be made.
std::wstring CopyIdleProgram(const std::wstring& folder, const std::wstring& name);

// An idle process started from program; it ends by itself when this test program
// ends, and is terminated when the object goes.
class IdleProcess {
 public:
  explicit IdleProcess(const std::wstring& program);
  ~IdleProcess();
  IdleProcess(const IdleProcess&) = delete;
  IdleProcess& operator=(const IdleProcess&) = delete;

  bool started() const { return process_.IsValid(); }
  DWORD id() const { return id_; }
  // Waits (up to a minute) for the end; true with its exit code when it ended.
  bool WaitForExit(DWORD& exitCode);
  bool IsRunning() const;
  void Terminate(UINT exitCode);

 private:
  nivora::UniqueHandle process_;
  DWORD id_ = 0;
};

// Waits (up to a minute) for the process that the launched idle program in folder
// reports in its "started.txt"; its id, or 0.
DWORD WaitForLaunchedProcess(const std::wstring& folder);

// The file name of this test program (its image name in the process list).
std::wstring OwnImageName();

}  // namespace testprocs

#endif
