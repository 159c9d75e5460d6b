/*
 * Computes a file's MD5 through the Windows crypto API and compares it with the text from the
 * manifest. PackageMatchesMd5 first asks IsMd5Text whether there is a digest to compare with, then
 * FileMd5Text streams the file through HashFile and renders the result with HexText. A failure at
 * any of these hashing steps comes back as an empty text, which never counts as a match.
 */
#include "engine/package_check.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

#include "common/handles.h"

namespace nivora {
namespace {

constexpr size_t kMd5Digits = 32;
constexpr size_t kMd5Bytes = 16;
constexpr size_t kReadBlockBytes = 256 * 1024;

struct CryptProviderTraits {
  using Type = HCRYPTPROV;
  static Type Invalid() { return 0; }
  static bool IsValid(Type h) { return h != 0; }
  static void Close(Type h) { CryptReleaseContext(h, 0); }
};

struct CryptHashTraits {
  using Type = HCRYPTHASH;
  static Type Invalid() { return 0; }
  static bool IsValid(Type h) { return h != 0; }
  static void Close(Type h) { CryptDestroyHash(h); }
};

using UniqueCryptProvider = UniqueResource<CryptProviderTraits>;
using UniqueCryptHash = UniqueResource<CryptHashTraits>;

// Feeds the whole file to the hash in blocks, so a large package never sits in memory.
bool HashFile(HCRYPTHASH hash, const std::wstring& path) {
  UniqueFile file(_wfopen(path.c_str(), L"rb"));
  if (!file) return false;
  std::vector<BYTE> block(kReadBlockBytes);
  size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), file.Get())) > 0) {
    if (!CryptHashData(hash, block.data(), static_cast<DWORD>(got), 0)) return false;
  }
  // fread returns 0 both at the end and on an error; without this test a partly read file would
  // get a digest.
  return std::ferror(file.Get()) == 0;
}

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

std::wstring HexText(const BYTE* bytes, size_t count) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (size_t i = 0; i < count; ++i) {
    // High half first: the byte 0x3F becomes "3f".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

bool IsMd5Text(const std::wstring& text) {
  if (text.size() != kMd5Digits) return false;
  for (wchar_t c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

std::wstring FileMd5Text(const std::wstring& path) {
  UniqueCryptProvider provider;
  // CRYPT_VERIFYCONTEXT asks for no stored key container; hashing needs no private keys, so none
  // has to exist for the user.
  if (!CryptAcquireContextW(provider.Receive(), nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT)) {
    return std::wstring();
  }
  // Declared after the provider so that it is destroyed first: a hash must be released before its
  // context.
  UniqueCryptHash hash;
  if (!CryptCreateHash(provider.Get(), CALG_MD5, 0, 0, hash.Receive())) return std::wstring();
  if (!HashFile(hash.Get(), path)) return std::wstring();
  BYTE digest[kMd5Bytes] = {};
  DWORD length = sizeof digest;
  if (!CryptGetHashParam(hash.Get(), HP_HASHVAL, digest, &length, 0) || length != kMd5Bytes) {
    return std::wstring();
  }
  return HexText(digest, length);
}

bool PackageMatchesMd5(const std::wstring& packagePath, const std::wstring& md5) {
  if (!IsMd5Text(md5)) return true;
  const std::wstring actual = FileMd5Text(packagePath);
  // Letter case is ignored because HexText writes lower case while the manifest may use upper
  // case.
  return !actual.empty() &&
         CompareStringOrdinal(actual.c_str(), -1, md5.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace nivora
