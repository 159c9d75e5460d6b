// What a sample program can tell about its own start: where it lives, where it runs,
// with which command line and with which rights.
#ifndef NIVORA_SAMPLES_PROGRAMS_PROCESS_FACTS_H
#define NIVORA_SAMPLES_PROGRAMS_PROCESS_FACTS_H

#include <windows.h>

#include <string>

namespace nivora {

// The token's elevation type (TokenElevationType); Unknown when it cannot be read.
enum class ElevationKind { Unknown, Default, Full, Limited };

struct ProcessFacts {
  std::wstring programPath;    // full path of the running executable
  std::wstring workingFolder;  // current folder at start
  std::wstring commandLine;    // as GetCommandLineW gives it
  DWORD processId = 0;
  bool elevated = false;       // TokenElevation: the token holds full administrator rights
  ElevationKind elevationKind = ElevationKind::Unknown;
  bool admin = false;          // IsUserAnAdmin
};

ProcessFacts CollectProcessFacts();

// The text before the last backslash; empty when there is none.
std::wstring FolderOfPath(const std::wstring& path);
// The file name without its extension.
std::wstring FileStemOfPath(const std::wstring& path);

}  // namespace nivora

#endif
