// How a sample program runs: how long it stays and where it records its start, from its
// command-line switch and environment variables.
#ifndef NIVORA_SAMPLES_PROGRAMS_RUN_OPTIONS_H
#define NIVORA_SAMPLES_PROGRAMS_RUN_OPTIONS_H

#include <windows.h>

#include <string>

namespace nivora {

constexpr DWORD kDefaultShowMilliseconds = 3000;

struct RunOptions {
  bool stay = false;                         // run until closed or terminated
  DWORD showMilliseconds = kDefaultShowMilliseconds;  // otherwise end after this time
  std::wstring logFolder;  // where the start record goes; empty: the program's own folder
};

// "/stay" (also "-stay", "--stay", any letter case) among the arguments, or
// NIVORA_SAMPLE_STAY set to anything but "" or "0", makes the program stay;
// NIVORA_SAMPLE_SHOW_MS (decimal) replaces the default showing time and
// NIVORA_SAMPLE_LOG_DIR names the folder of the start record.
RunOptions ReadRunOptions(const std::wstring& commandLine);

}  // namespace nivora

#endif
