/*
 * Gathers facts about the current process from separate Windows queries, and splits paths for the
 * callers that name or place files. A query that fails leaves empty text or the field's default,
 * so the caller gets a filled struct in every case.
 */
#include "samples/programs/process_facts.h"

#include <shlobj.h>

#include <vector>

#include "common/handles.h"

namespace nivora {
namespace {

// GetModuleFileNameW truncates silently: grow the buffer until the path fits.
std::wstring OwnProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    // A truncated result reports the full buffer size, so only a smaller length proves that the
    // path fitted.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    // Doubling from 260 reaches 33280 on the eighth try, the last one made.
    if (buffer.size() >= 32768) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring CurrentFolder() {
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  // The first call counts the terminator and the second does not, so success is always below
  // needed. A larger result means the folder changed to a longer one in between.
  if (length == 0 || length >= needed) return std::wstring();
  return std::wstring(buffer.data(), length);
}

ElevationKind KindOf(TOKEN_ELEVATION_TYPE type) {
  switch (type) {
    case TokenElevationTypeDefault: return ElevationKind::Default;
    case TokenElevationTypeFull: return ElevationKind::Full;
    case TokenElevationTypeLimited: return ElevationKind::Limited;
  }
  return ElevationKind::Unknown;
}

void ReadElevation(ProcessFacts& facts) {
  UniqueHandle token;
  // On failure the struct keeps elevated false and the kind Unknown.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) {
    facts.elevated = elevation.TokenIsElevated != 0;
  }
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  if (GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof type, &size)) {
    facts.elevationKind = KindOf(type);
  }
}

}  // namespace

ProcessFacts CollectProcessFacts() {
  ProcessFacts facts;
  facts.programPath = OwnProgramPath();
  facts.workingFolder = CurrentFolder();
  facts.commandLine = GetCommandLineW();
  facts.processId = GetCurrentProcessId();
  ReadElevation(facts);
  facts.admin = IsUserAnAdmin() != FALSE;
  return facts;
}

std::wstring FolderOfPath(const std::wstring& path) {
  // "C:\Apps\Portal.exe" gives "C:\Apps", and "C:\Portal.exe" gives "C:" without its backslash.
  size_t separator = path.find_last_of(L'\\');
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring FileStemOfPath(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/");
  std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  // Only the last extension goes: "a.b.exe" gives "a.b".
  size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

}  // namespace nivora
