// The "pos" and "size" attributes and the rectangle they give inside a parent.
#ifndef NIVORA_KIT_LAYOUT_POS_H
#define NIVORA_KIT_LAYOUT_POS_H

#include <functional>

#include "kit/types.h"

namespace SOUI {

struct SPosValue {
  enum Origin {
    kNear,  // from the parent's left / top edge
    kFar,   // written with "-": from the parent's right / bottom edge ("-0" is the edge itself)
    kPrev,  // written with "[": from the previous sibling's right / bottom edge
    kSize,  // written with "@" (third and fourth value only): a width / height
  };
  Origin origin = kNear;
  int value = 0;
};

struct SWindowPos {
  int count = 0;  // 0: not given (fill the parent), 2: "x,y", 4: "left,top,right,bottom"
  SPosValue v[4];
};

// Sizes from size=, width= and height=.
const int kSizeContent = -1;  // as large as the content
const int kSizeUnset = -2;    // not given: the content size too, unless pos has four values

// False when the text is not 2 or 4 comma-separated values of the forms above.
bool ParsePos(const SStringW& text, SWindowPos& out);
// "w,h"; each a number or -1. False when unreadable.
bool ParseSize(const SStringW& text, int& width, int& height);

// The rectangle of a window in its parent. parent: the parent's client rectangle; prev: the
// previous sibling's rectangle or nullptr; content(widthLimit) gives the content size when a
// size is -1 or unset (widthLimit: the fixed width when only the height is open, else -1).
CRect CalcPosRect(const SWindowPos& pos, int width, int height, const CRect& parent, const CRect* prev,
                  const std::function<CSize(int)>& content);

}  // namespace SOUI

#endif
