/*
 * Saves one registry value in the constructor and puts it back in the destructor, with SetText and
 * Remove changing it in between. Every method that touches the registry opens the key afresh
 * through one helper and the stored view, so they all work on the same branch. Whether the value
 * existed at the start decides the ending: its saved bytes are rewritten with their type, or the
 * value is deleted.
 */
#include "machine_guid_override.h"

#include "common/handles.h"

namespace statstest {
namespace {

const wchar_t kCryptographyKey[] = L"SOFTWARE\\Microsoft\\Cryptography";
const wchar_t kValueName[] = L"MachineGuid";

nivora::UniqueRegKey OpenCryptographyKey(REGSAM view) {
  nivora::UniqueRegKey key;
  // Creates the key when it is missing and opens it otherwise; the view flag travels in the access
  // rights.
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kCryptographyKey, 0, nullptr, 0, KEY_ALL_ACCESS | view,
                  nullptr, key.Receive(), nullptr);
  return key;
}

}  // namespace

MachineGuidOverride::MachineGuidOverride(REGSAM view) : view_(view) {
  nivora::UniqueRegKey key = OpenCryptographyKey(view_);
  DWORD bytes = 0;
  // Without a buffer the query succeeds and reports only type and size, which sizes the read
  // below.
  existed_ = RegQueryValueExW(key.Get(), kValueName, nullptr, &type_, nullptr, &bytes) ==
             ERROR_SUCCESS;
  if (!existed_) return;
  original_.resize(bytes);
  RegQueryValueExW(key.Get(), kValueName, nullptr, &type_, original_.data(), &bytes);
  original_.resize(bytes);
}

MachineGuidOverride::~MachineGuidOverride() {
  nivora::UniqueRegKey key = OpenCryptographyKey(view_);
  if (existed_) {
    RegSetValueExW(key.Get(), kValueName, 0, type_, original_.data(),
                   static_cast<DWORD>(original_.size()));
  } else {
    RegDeleteValueW(key.Get(), kValueName);
  }
}

bool MachineGuidOverride::SetText(const std::wstring& text) {
  nivora::UniqueRegKey key = OpenCryptographyKey(view_);
  // The size is in bytes and includes the terminator: "abc" gives (3 + 1) * 2 = 8.
  return RegSetValueExW(key.Get(), kValueName, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool MachineGuidOverride::Remove() {
  nivora::UniqueRegKey key = OpenCryptographyKey(view_);
  LSTATUS status = RegDeleteValueW(key.Get(), kValueName);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::wstring MachineGuidOverride::OriginalText() const {
  if (!existed_ || (type_ != REG_SZ && type_ != REG_EXPAND_SZ)) return std::wstring();
  // A registry string may lack its terminator or have several, so the length comes from the byte
  // count and the text is then cut at the first null.
  std::wstring text(reinterpret_cast<const wchar_t*>(original_.data()),
                    original_.size() / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

}  // namespace statstest
