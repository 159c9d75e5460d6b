// Geometry and colour value types of the window kit.
#ifndef NIVORA_KIT_TYPES_H
#define NIVORA_KIT_TYPES_H

#include <windows.h>

#include <string>

namespace SOUI {

using SStringW = std::wstring;

class CPoint : public POINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int px, int py) { x = px; y = py; }
  CPoint(const POINT& p) { x = p.x; y = p.y; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
};

class CSize : public SIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int w, int h) { cx = w; cy = h; }
  CSize(const SIZE& s) { cx = s.cx; cy = s.cy; }
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const CSize& o) const { return !(*this == o); }
};

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& rc) { left = rc.left; top = rc.top; right = rc.right; bottom = rc.bottom; }
  CRect(const POINT& pt, const SIZE& sz) { left = pt.x; top = pt.y; right = pt.x + sz.cx; bottom = pt.y + sz.cy; }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void DeflateRect(const RECT& m) { DeflateRect(m.left, m.top, m.right, m.bottom); }
  void InflateRect(int l, int t, int r, int b) { DeflateRect(-l, -t, -r, -b); }
  // Intersection of this and other; empty (all zero) when they do not overlap.
  CRect& IntersectRect(const RECT& other);
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }
};

inline CRect& CRect::IntersectRect(const RECT& other) {
  CRect r(left > other.left ? left : other.left, top > other.top ? top : other.top,
          right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom);
  *this = r.IsRectEmpty() ? CRect() : r;
  return *this;
}

// Colours carry alpha in the top byte: r | g << 8 | b << 16 | a << 24 (a = 255 is opaque).
#define RGBA(r, g, b, a) \
  ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16) | (((DWORD)(BYTE)(a)) << 24)))
#define GetAValue(rgba) ((BYTE)((rgba) >> 24))
// "No colour set": white with alpha 0, so drawing it leaves no trace either.
const COLORREF CR_INVALID = 0x00FFFFFF;

// Parses "#RRGGBBAA", "#RRGGBB", "rgb(r,g,b)", "rgba(r,g,b,a)" (a 0..255). False when unreadable.
bool ParseColor(const SStringW& text, COLORREF& out);

}  // namespace SOUI

#endif
