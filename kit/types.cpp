/*
 * Turns colour text into a COLORREF with alpha: ParseColor trims blanks and picks the hex or the
 * bracket parser by the first characters. Both parsers write the result only after every part has
 * been read, so a failure leaves out unchanged.
 */
#include "kit/types.h"

#include <cwctype>

#include "kit/attribute_values.h"

namespace SOUI {
namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

bool ParseHexColor(const SStringW& hex, COLORREF& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha starts at 255, so six digits give an opaque colour: "FF8000" becomes 255, 128, 0, 255.
  int bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = hi * 16 + lo;
  }
  out = RGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

// "rgb(r,g,b)" or "rgba(r,g,b,a)": the numbers between the brackets.
bool ParseFunctionColor(const SStringW& text, size_t count, COLORREF& out) {
  size_t open = text.find(L'('), close = text.rfind(L')');
  if (open == SStringW::npos || close == SStringW::npos || close < open) return false;
  std::vector<SStringW> parts = SplitValues(text.substr(open + 1, close - open - 1));
  if (parts.size() != count) return false;
  int v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < count; ++i) {
    // The first character must be a digit, which refuses signs and empty parts before ParseInt
    // sees them.
    if (parts[i].empty() || !std::iswdigit(parts[i][0])) return false;
    v[i] = ParseInt(parts[i]);
    if (v[i] < 0 || v[i] > 255) return false;
  }
  out = RGBA(v[0], v[1], v[2], v[3]);
  return true;
}

}  // namespace

bool ParseColor(const SStringW& text, COLORREF& out) {
  SStringW v = TrimBlanks(text);
  if (!v.empty() && v[0] == L'#') return ParseHexColor(v.substr(1), out);
  // compare copes with text shorter than the prefix, even empty text, and simply reports a
  // difference.
  if (v.compare(0, 5, L"rgba(") == 0) return ParseFunctionColor(v, 4, out);
  if (v.compare(0, 4, L"rgb(") == 0) return ParseFunctionColor(v, 3, out);
  return false;
}

}  // namespace SOUI
