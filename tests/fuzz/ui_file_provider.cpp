/*
 * Answers resource lookups from two places: documents stored by Put come first, then files under
 * the resource folder. Both ignore case because types and names are lowered before use. A type
 * outside the folder table can be served only through Put.
 */
#include "ui_file_provider.h"

#include <cwctype>

#include "common/files.h"

namespace nivora {
namespace fuzz {
namespace {

std::wstring Lower(const std::wstring& text) {
  std::wstring lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower;
}

// Put and GetRawBuffer must both build their keys here: "LAYOUT" and "Main" give "layout:main".
std::wstring Key(const std::wstring& type, const std::wstring& name) {
  return Lower(type) + L":" + Lower(name);
}

struct TypeFolder {
  const wchar_t* type;
  const wchar_t* folder;
  const wchar_t* extension;
};
const TypeFolder kTypeFolders[] = {
    {L"layout", L"layout", L".xml"},
    {L"values", L"values", L".xml"},
    {L"uidef", L"uidef", L".xml"},
    {L"png", L"image", L".png"},
};

}  // namespace

void UiFileProvider::Put(const std::wstring& type, const std::wstring& name,
                         std::vector<BYTE> bytes) {
  documents_[Key(type, name)] = std::move(bytes);
}

std::wstring UiFileProvider::FileOf(const std::wstring& type, const std::wstring& name) const {
  const std::wstring lowerType = Lower(type);
  // A name is one file name: references such as "layout:..\x" find nothing.
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return std::wstring();
  for (const TypeFolder& entry : kTypeFolders) {
    // For example, type "PNG" and name "Logo" give folder_\image\logo.png.
    if (lowerType == entry.type) return folder_ + L"\\" + entry.folder + L"\\" + Lower(name) + entry.extension;
  }
  return std::wstring();
}

bool UiFileProvider::HasResource(LPCWSTR type, LPCWSTR name) {
  std::vector<BYTE> bytes;
  // Loads the whole resource, so the answer agrees with what GetRawBuffer would return.
  return GetRawBuffer(type, name, bytes);
}

bool UiFileProvider::GetRawBuffer(LPCWSTR type, LPCWSTR name, std::vector<BYTE>& out) {
  // A failed lookup must not leave the caller with earlier content.
  out.clear();
  if (!type || !name) return false;
  auto document = documents_.find(Key(type, name));
  if (document != documents_.end()) {
    out = document->second;
    // A stored document counts as found even when it is empty, whereas an empty file below counts
    // as missing.
    return true;
  }
  std::wstring file = FileOf(type, name);
  if (file.empty() || FileSizeOf(file) <= 0) return false;
  Bytes bytes = ReadFileBytes(file);
  out.assign(bytes.begin(), bytes.end());
  return !out.empty();
}

}  // namespace fuzz
}  // namespace nivora
