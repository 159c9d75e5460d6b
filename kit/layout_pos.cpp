/*
 * Turns position and size texts into numbers, and those numbers into a rectangle inside a parent.
 * ParsePos tags each value with the edge it counts from, and CalcPosRect resolves it later, when
 * the parent and the previous sibling are known. Both public parsers write their results only
 * after the whole text was read, so a failure leaves the caller's values untouched.
 */
#include "kit/layout_pos.h"

#include <cwctype>

#include "kit/attribute_values.h"

namespace SOUI {
namespace {

// Accepts digits only. A sign fails here, so callers must take off a leading "-" first.
bool ParseNumber(const SStringW& text, int& out) {
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (!std::iswdigit(c)) return false;
  }
  out = ParseInt(text);
  return true;
}

// "-10" becomes kFar with 10, "[5" kPrev with 5 and "@80" kSize with 80. A prefix with no number
// after it is refused.
bool ParsePosValue(const SStringW& text, bool allowSize, SPosValue& out) {
  if (text.empty()) return false;
  SPosValue v;
  SStringW digits = text;
  switch (text[0]) {
    case L'-':
      v.origin = SPosValue::kFar;
      digits = text.substr(1);
      break;
    case L'[':
      v.origin = SPosValue::kPrev;
      digits = text.substr(1);
      break;
    case L'@':
      if (!allowSize) return false;
      v.origin = SPosValue::kSize;
      digits = text.substr(1);
      break;
    default:
      break;
  }
  if (!ParseNumber(TrimBlanks(digits), v.value)) return false;
  out = v;
  return true;
}

// With a parent from 0 to 200 and a previous edge at 50, "-10" gives 190, "[5" gives 55 and "10"
// gives 10.
int Coordinate(const SPosValue& v, int nearEdge, int farEdge, int prevEdge) {
  switch (v.origin) {
    case SPosValue::kFar:
      return farEdge - v.value;
    case SPosValue::kPrev:
      return prevEdge + v.value;
    default:
      return nearEdge + v.value;
  }
}

}  // namespace

bool ParsePos(const SStringW& text, SWindowPos& out) {
  std::vector<SStringW> parts = SplitValues(text);
  if (parts.size() != 2 && parts.size() != 4) return false;
  SWindowPos pos;
  pos.count = static_cast<int>(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!ParsePosValue(parts[i], i >= 2, pos.v[i])) return false;
  }
  out = pos;
  return true;
}

bool ParseSize(const SStringW& text, int& width, int& height) {
  std::vector<SStringW> parts = SplitValues(text);
  if (parts.size() != 2) return false;
  int v[2];
  for (int i = 0; i < 2; ++i) {
    // Tested first, because ParseNumber refuses the minus sign.
    if (parts[i] == L"-1") {
      v[i] = kSizeContent;
    } else if (!ParseNumber(parts[i], v[i])) {
      return false;
    }
  }
  width = v[0];
  height = v[1];
  return true;
}

// In a parent of (0, 0, 200, 100), "10,10,-10,@30" gives (10, 10, 190, 40). With four values,
// width and height are ignored.
CRect CalcPosRect(const SWindowPos& pos, int width, int height, const CRect& parent, const CRect* prev,
                  const std::function<CSize(int)>& content) {
  // Without a previous sibling, "[" counts from the parent's left or top edge.
  int prevRight = prev ? prev->right : parent.left;
  int prevBottom = prev ? prev->bottom : parent.top;
  if (pos.count == 4) {
    int left = Coordinate(pos.v[0], parent.left, parent.right, prevRight);
    int top = Coordinate(pos.v[1], parent.top, parent.bottom, prevBottom);
    int right = pos.v[2].origin == SPosValue::kSize ? left + pos.v[2].value
                                                     : Coordinate(pos.v[2], parent.left, parent.right, prevRight);
    int bottom = pos.v[3].origin == SPosValue::kSize ? top + pos.v[3].value
                                                      : Coordinate(pos.v[3], parent.top, parent.bottom, prevBottom);
    return CRect(left, top, right, bottom);
  }
  if (pos.count == 0 && width == kSizeUnset && height == kSizeUnset) return parent;
  int x = pos.count == 2 ? Coordinate(pos.v[0], parent.left, parent.right, prevRight) : parent.left;
  int y = pos.count == 2 ? Coordinate(pos.v[1], parent.top, parent.bottom, prevBottom) : parent.top;
  int w = width, h = height;
  // Both size constants are negative, so either one asks for the content size. A fixed width of
  // 120 with an open height calls content(120); an open width passes -1.
  if (w < 0 || h < 0) {
    CSize c = content ? content(w >= 0 ? w : -1) : CSize();
    if (w < 0) w = c.cx;
    if (h < 0) h = c.cy;
  }
  return CRect(x, y, x + w, y + h);
}

}  // namespace SOUI
