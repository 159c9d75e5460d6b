#include "app/dll_search.h"

#include <cstring>
#include <string>
#include <vector>

namespace nivora {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Looked up, not imported: Windows 7 has it only with KB2533623. A test build of the
// installer takes it as missing, to run the older systems' way.
SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
#ifdef NIVORA_PRETEND_NO_SET_DEFAULT_DLL_DIRECTORIES
  return nullptr;
#else
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
#endif
}

// System DLLs that others load by bare name once the program runs (Windows 7 and
// later), none of them a KnownDLL there: the theme DLLs the windows and common controls
// use, what the CryptoAPI and CNG load for bcrypt and crypt32, and what the security
// and network DLLs that the HTTP library loads from System32 import in turn. Missing
// ones are skipped.
const char* const kLoadedByNameLater[] = {
    "uxtheme.dll",          "dwmapi.dll",     // windows, comctl32
    "bcryptprimitives.dll", "cryptbase.dll",  // bcrypt, advapi32
    "msasn1.dll",           "cryptsp.dll",    // crypt32
    "rsaenh.dll",                             // the CryptoAPI's provider
    "sspicli.dll",          "schannel.dll",   // secur32 and its TLS provider
    "iphlpapi.dll",         "dnsapi.dll",     // name resolution
};

std::wstring Widened(const char* name) {
  std::wstring wide;
  for (const char* c = name; *c != '\0'; ++c) {
    wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  }
  return wide;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// The folder of the side-by-side assembly the process's manifest redirects the name to;
// empty when it redirects nothing of that name.
std::wstring SideBySideFolder(const std::wstring& name) {
  ACTCTX_SECTION_KEYED_DATA data = {};
  data.cbSize = sizeof data;
  if (!FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name.c_str(), &data)) {
    return std::wstring();
  }
  DWORD index = data.ulAssemblyRosterIndex;
  SIZE_T needed = 0;
  QueryActCtxW(0, data.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0,
               &needed);
  std::vector<unsigned char> buffer(needed);
  std::wstring folder;
  if (needed >= sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION) &&
      QueryActCtxW(0, data.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                   buffer.data(), needed, &needed)) {
    const auto* assembly =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    if (assembly->lpAssemblyDirectoryName != nullptr && assembly->ulAssemblyDirectoryNameLength > 0) {
      wchar_t windows[MAX_PATH] = {};
      const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
      if (length > 0 && length < MAX_PATH) {
        folder = std::wstring(windows, length) + L"\\WinSxS\\" +
                 std::wstring(assembly->lpAssemblyDirectoryName,
                              assembly->ulAssemblyDirectoryNameLength / sizeof(wchar_t));
      }
    }
  }
  ReleaseActCtx(data.hActCtx);
  return folder;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Where the DLL of that name is to come from. A name the manifest redirects whose copy
// is not where the store keeps it stays a bare name: the loader resolves such a name
// through the manifest, never through the search path.
std::wstring FullPathOf(const std::wstring& name) {
  const std::wstring sideBySide = SideBySideFolder(name);
  if (!sideBySide.empty()) {
    const std::wstring path = sideBySide + L"\\" + name;
    return FileExists(path) ? path : name;
  }
  const std::wstring system = SystemFolder();
  return system.empty() ? std::wstring() : system + L"\\" + name;
}

// Set once at start-up, before any other thread runs: whether LoadLibraryExW takes the
// LOAD_LIBRARY_SEARCH_* flags (they came with SetDefaultDllDirectories).
bool searchFlagsWork = false;

// The DLL's own imports come from System32 too; without the search flags, from the
// DLL's folder first (the altered search order leaves the executable's folder out; it
// is meant for full paths only, and a redirected bare name needs no search).
HMODULE LoadByFullPath(const char* name) {
  const std::wstring path = FullPathOf(Widened(name));
  if (path.empty()) return nullptr;
  const bool fullPath = path.find(L'\\') != std::wstring::npos;
  return LoadLibraryExW(path.c_str(), nullptr,
                        searchFlagsWork ? LOAD_LIBRARY_SEARCH_SYSTEM32
                                        : (fullPath ? LOAD_WITH_ALTERED_SEARCH_PATH : 0));
}

}  // namespace

void RestrictDllSearchToSystem32() {
  SetDefaultDllDirectoriesFunction setDefaultDllDirectories = FindSetDefaultDllDirectories();
  if (setDefaultDllDirectories != nullptr &&
      setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    searchFlagsWork = true;
    return;
  }
  SetDllDirectoryW(L"");
  // The executable's folder still comes first for a bare name: loaded now by full path,
  // these are found already loaded when a system DLL asks for them by name.
  for (const char* name : kLoadedByNameLater) LoadByFullPath(name);
}

HMODULE LoadSystemDll(const char* name) {
  if (name == nullptr || std::strpbrk(name, "\\/:") != nullptr) return nullptr;
  return LoadByFullPath(name);
}

}  // namespace nivora
