/*
 * Stands in for a few Windows calls with standard C++: text conversion, string comparison, number
 * reading and GUID creation. Both conversions decode one code point at a time with a helper that
 * advances the index itself, then write it in the other encoding, so malformed input becomes
 * U+FFFD and the loop goes on. The number readers share one template and differ in character type
 * and limits.
 */
#include <cwctype>
#include <limits>
#include <random>

#include "native_crt.h"
#include "objbase.h"
#include "windows.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The code point at text[i] (advancing i), U+FFFD for a byte that starts no valid
// sequence (overlong forms, surrogates and values beyond U+10FFFF included).
uint32_t DecodeUtf8(const unsigned char* text, int size, int& i) {
  const unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4) return kReplacement;
  // Keeps the lead byte's payload: five, four or three bits for one, two or three continuation
  // bytes. E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
  uint32_t value = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so it gets its own turn: E2 41 gives
    // U+FFFD, then "A".
    if (i >= size || (text[i] & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (text[i++] & 0x3F);
  }
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return kReplacement;
  }
  return value;
}

// The code point at units[i] (advancing i): a surrogate pair joins, a lone surrogate
// or a value that is no UTF-16 unit becomes U+FFFD.
uint32_t DecodeUtf16(const wchar_t* units, int count, int& i) {
  const uint32_t first = static_cast<uint32_t>(units[i++]);
  if (first > 0xFFFF) return kReplacement;
  if (first < 0xD800 || first > 0xDFFF) return first;
  if (first > 0xDBFF || i >= count) return kReplacement;
  const uint32_t second = static_cast<uint32_t>(units[i]);
  // The second unit stays unread here, so an ordinary character after a lone high surrogate is
  // kept.
  if (second < 0xDC00 || second > 0xDFFF) return kReplacement;
  ++i;
  return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

int Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void EncodeUtf8(uint32_t c, char* out) {
  const int length = Utf8Length(c);
  static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Fills from the last byte backwards, since the low six bits go last; what remains in c belongs
  // to the lead byte. The caller must have checked the room.
  for (int k = length - 1; k > 0; --k) {
    out[k] = static_cast<char>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  out[0] = static_cast<char>(length == 1 ? c : (kLead[length] | c));
}

template <typename Char>
long long ReadInteger(const Char* text, long long lowest, long long highest) {
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    int digit = static_cast<int>(*text - '0');
    // Tested before multiplying, so value cannot overflow. With the limit 2147483647, 214748364
    // followed by 7 passes, but followed by 8 it clamps.
    if (!negative && value > (highest - digit) / 10) return highest;
    // Negative numbers are built downwards, so the lowest value is reached without negating a
    // positive number that does not fit.
    if (negative && value < (lowest + digit) / 10) return lowest;
    value = value * 10 + (negative ? -digit : digit);
  }
  return value;
}

}  // namespace

// With units at 0 it writes nothing and returns the length needed. Code page and flags are
// ignored, and no terminator is added.
int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int bytes, LPWSTR out, int units) {
  if (text == nullptr || bytes <= 0) return 0;
  const auto* data = reinterpret_cast<const unsigned char*>(text);
  int written = 0;
  for (int i = 0; i < bytes;) {
    uint32_t c = DecodeUtf8(data, bytes, i);
    const int need = c >= 0x10000 ? 2 : 1;
    if (units > 0) {
      // Checked for the whole code point, so a surrogate pair is never split at the buffer's end.
      if (written + need > units) return 0;
      if (need == 2) {
        out[written] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        out[written + 1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        out[written] = static_cast<wchar_t>(c);
      }
    }
    written += need;
  }
  return written;
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR text, int units, LPSTR out, int bytes, LPCSTR, LPBOOL) {
  if (text == nullptr || units <= 0) return 0;
  int written = 0;
  for (int i = 0; i < units;) {
    uint32_t c = DecodeUtf16(text, units, i);
    const int need = Utf8Length(c);
    if (bytes > 0) {
      if (written + need > bytes) return 0;
      EncodeUtf8(c, out + written);
    }
    written += need;
  }
  return written;
}

int CompareStringOrdinal(LPCWSTR a, int aCount, LPCWSTR b, int bCount, BOOL ignoreCase) {
  for (int i = 0; i < aCount && i < bCount; ++i) {
    wchar_t x = ignoreCase ? static_cast<wchar_t>(std::towupper(a[i])) : a[i];
    wchar_t y = ignoreCase ? static_cast<wchar_t>(std::towupper(b[i])) : b[i];
    if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  // With equal common parts the shorter string sorts first.
  return aCount == bCount ? CSTR_EQUAL : aCount < bCount ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

DWORD GetFullPathNameW(LPCWSTR, DWORD, LPWSTR, LPWSTR*) { return 0; }

HRESULT CoCreateGuid(GUID* guid) {
  static std::random_device device;
  std::uniform_int_distribution<uint32_t> word;
  guid->Data1 = word(device);
  guid->Data2 = static_cast<uint16_t>(word(device));
  guid->Data3 = static_cast<uint16_t>(0x4000 | (word(device) & 0x0FFF));
  for (uint8_t& b : guid->Data4) b = static_cast<uint8_t>(word(device));
  // Must follow the loop, which fills this byte too; it sets the variant bits, so 0xFF becomes
  // 0xBF.
  guid->Data4[0] = static_cast<uint8_t>(0x80 | (guid->Data4[0] & 0x3F));
  return S_OK;
}

int _wtoi(const wchar_t* text) {
  return static_cast<int>(ReadInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

long long _wtoi64(const wchar_t* text) {
  return ReadInteger(text, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
}

long long _atoi64(const char* text) {
  return ReadInteger(text, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
}
