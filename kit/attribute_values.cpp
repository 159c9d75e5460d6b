/*
 * Reads attribute text as booleans, integers, lists and margins, and converts text between UTF-8
 * and wide characters. The value parsers trim blanks first, and a margin is split at its commas
 * before each piece is read as an integer. Nothing is kept between calls.
 */
#include "kit/attribute_values.h"

#include <cwctype>

namespace SOUI {

bool IEquals(const SStringW& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

SStringW TrimBlanks(const SStringW& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::iswspace(text[first])) ++first;
  while (last > first && std::iswspace(text[last - 1])) --last;
  // Text of blanks alone leaves first equal to last, which gives an empty result.
  return text.substr(first, last - first);
}

bool ParseBool(const SStringW& value) {
  SStringW v = TrimBlanks(value);
  return v == L"1" || IEquals(v, L"true") || IEquals(v, L"yes");
}

int ParseInt(const SStringW& value, int fallback) {
  SStringW v = TrimBlanks(value);
  if (v.empty()) return fallback;
  wchar_t* end = nullptr;
  long n = wcstol(v.c_str(), &end, 0);
  // With no number at the start, end has not moved and the fallback is returned; "12px" reads as
  // 12.
  return end == v.c_str() ? fallback : static_cast<int>(n);
}

std::vector<SStringW> SplitValues(const SStringW& value) {
  std::vector<SStringW> parts;
  size_t start = 0;
  while (true) {
    size_t comma = value.find(L',', start);
    // Empty pieces are kept: "4,,6" gives three, and an empty value gives one.
    parts.push_back(TrimBlanks(value.substr(start, comma == SStringW::npos ? SStringW::npos : comma - start)));
    if (comma == SStringW::npos) break;
    start = comma + 1;
  }
  return parts;
}

// out is written only on success; "4,6" sets left and right to 4, top and bottom to 6.
bool ParseMargin(const SStringW& value, CRect& out) {
  std::vector<SStringW> parts = SplitValues(value);
  std::vector<int> n;
  for (const SStringW& p : parts) {
    if (p.empty()) return false;
    n.push_back(ParseInt(p));
  }
  if (n.size() == 1) {
    out = CRect(n[0], n[0], n[0], n[0]);
  } else if (n.size() == 2) {
    out = CRect(n[0], n[1], n[0], n[1]);
  } else if (n.size() == 4) {
    out = CRect(n[0], n[1], n[2], n[3]);
  } else {
    return false;
  }
  return true;
}

SStringW WideFromUtf8(const char* text) {
  if (!text || !*text) return SStringW();
  // Length -1 counts the terminating zero too: "ab" gives 3, and the final resize drops the zero.
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 1) return SStringW();
  SStringW out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string Utf8FromWide(const SStringW& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace SOUI
