#include "system/folder_dacl.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include <shlobj.h>

#include "common/files.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/reparse_points.h"

namespace nivora {
namespace {

struct LocalMemoryTraits {  // what the SDDL conversions allocate
  using Type = void*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type p) { return p != nullptr; }
  static void Close(Type p) { ::LocalFree(p); }
};
using UniqueLocalMemory = UniqueResource<LocalMemoryTraits>;

// Full control for Administrators and SYSTEM, inherited by files and subfolders; "P"
// keeps the parent's entries out.
const wchar_t kAdministratorsOnly[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
// Modify (everything but changing permissions and ownership) and read & execute.
const wchar_t kModifyRights[] = L"0x1301bf";
const wchar_t kReadExecuteRights[] = L"0x1200a9";

// The account this process runs for: the installing user, elevated or not.
std::wstring CurrentUserSidText() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return std::wstring();
  DWORD length = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &length);
  std::vector<BYTE> buffer(length);
  if (length == 0 ||
      !GetTokenInformation(token.Get(), TokenUser, buffer.data(), length, &length)) {
    return std::wstring();
  }
  UniqueLocalMemory text;
  auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
  if (!ConvertSidToStringSidW(user->User.Sid, reinterpret_cast<wchar_t**>(text.Receive()))) {
    return std::wstring();
  }
  return static_cast<const wchar_t*>(text.Get());
}

std::wstring DaclText(FolderAccess access) {
  std::wstring text = kAdministratorsOnly;
  if (access == FolderAccess::ProductFolder) {
    const std::wstring user = CurrentUserSidText();
    if (!user.empty()) text += std::wstring(L"(A;OICI;") + kModifyRights + L";;;" + user + L")";
    text += std::wstring(L"(A;OICI;") + kReadExecuteRights + L";;;BU)";
  }
  return text;
}

std::wstring SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? path : L"";
}

std::wstring EnvironmentFolder(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? path : L"";
}

bool IsInside(const std::wstring& path, const std::wstring& folder) {
  const std::wstring prefix = TrimTrailingBackslash(folder) + L'\\';
  return folder.size() > 0 && path.size() > prefix.size() &&
         CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// Both views of the 32-bit and the 64-bit Program Files.
bool IsInProgramFiles(const std::wstring& folder) {
  const std::wstring full = FullPathOf(folder);
  if (full.empty()) return false;
  for (const std::wstring& programFiles :
       {SpecialFolder(CSIDL_PROGRAM_FILES), SpecialFolder(CSIDL_PROGRAM_FILESX86),
        EnvironmentFolder(L"ProgramW6432")}) {
    if (IsInside(full, programFiles)) return true;
  }
  return false;
}

bool MakeDescriptor(FolderAccess access, UniqueLocalMemory& descriptor) {
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(
             DaclText(access).c_str(), SDDL_REVISION_1,
             reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Receive()), nullptr) != FALSE;
}

}  // namespace

bool CreateFolderWithDacl(const std::wstring& folder, FolderAccess access) {
  UniqueLocalMemory descriptor;
  if (folder.empty() || !MakeDescriptor(access, descriptor)) return false;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  return CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
}

bool ApplyFolderDacl(const std::wstring& folder, FolderAccess access) {
  UniqueLocalMemory descriptor;
  if (folder.empty() || !MakeDescriptor(access, descriptor)) return false;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted) || !present) {
    return false;
  }
  std::wstring name = folder;
  return SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

bool CreateProductFolder(const std::wstring& folder) {
  const std::wstring plain = TrimTrailingBackslash(folder);
  if (plain.empty()) return false;
  if (GetFileAttributesW(plain.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const size_t separator = plain.find_last_of(L"\\/");
    if (separator != std::wstring::npos) CreateFolderTree(plain.substr(0, separator));
    if (IsInProgramFiles(plain) || !CreateFolderWithDacl(plain, FolderAccess::ProductFolder)) {
      CreateFolderTree(plain);
    }
  }
  return IsFolder(plain) && !IsReparsePoint(plain);
}

}  // namespace nivora
