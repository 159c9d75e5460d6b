#include "junction.h"

#include <windows.h>

#include "common/handles.h"
#include "common/text.h"

namespace nivora {
namespace {

// Wine's own export: the Unix path of a Windows one (heap memory of the process).
using UnixFileNameCall = char* (*)(const wchar_t*);

UnixFileNameCall WineUnixFileName() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<UnixFileNameCall>(
                      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                : nullptr;
}

std::wstring UnixPathOf(UnixFileNameCall call, const std::wstring& path) {
  char* name = call(path.c_str());
  if (name == nullptr) return std::wstring();
  std::wstring text = Utf8ToWide(name);
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

// Whether the program did its work is for the caller to see: for a Unix program Wine
// hands back no process handle to wait on.
bool Start(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  UniqueHandle processHandle(process.hProcess);
  UniqueHandle thread(process.hThread);
  if (processHandle) WaitForSingleObject(processHandle.Get(), INFINITE);
  return true;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

bool MakeLink(const std::wstring& link, const std::wstring& target) {
  if (UnixFileNameCall call = WineUnixFileName()) {
    // Wine runs a Unix program when asked to start one.
    const std::wstring unixLink = UnixPathOf(call, link);
    const std::wstring unixTarget = UnixPathOf(call, target);
    return !unixLink.empty() && !unixTarget.empty() &&
           Start(L"Z:\\bin\\ln -s " + Quoted(unixTarget) + L" " + Quoted(unixLink));
  }
  const bool folder = (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return Start(L"cmd.exe /c mklink " + std::wstring(folder ? L"/J " : L"") +
                     Quoted(link) + L" " + Quoted(target));
}

bool LinkExists(const std::wstring& link) {
  WIN32_FIND_DATAW entry;
  UniqueFindHandle found(FindFirstFileW(link.c_str(), &entry));
  return found.IsValid();
}

// Until the link program has run; a minute stands for "never".
bool AwaitLink(const std::wstring& link, bool present) {
  for (int wait = 0; wait < 6000 && LinkExists(link) != present; ++wait) Sleep(10);
  return LinkExists(link) == present;
}

}  // namespace

bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  return MakeLink(link, target) && AwaitLink(link, true);
}

bool RemoveJunction(const std::wstring& link) {
  if (UnixFileNameCall call = WineUnixFileName()) {
    const std::wstring unixLink = UnixPathOf(call, link);
    if (unixLink.empty() || !Start(L"Z:\\bin\\rm -f " + Quoted(unixLink))) return false;
  } else if (!RemoveDirectoryW(link.c_str())) {
    DeleteFileW(link.c_str());
  }
  return AwaitLink(link, false);
}

}  // namespace nivora
