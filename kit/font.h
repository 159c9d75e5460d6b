// Font descriptors of the layout XML and the choice of an installed face.
#ifndef NIVORA_KIT_FONT_H
#define NIVORA_KIT_FONT_H

#include "kit/types.h"

namespace SOUI {

struct SFontDesc {
  SStringW face = L"宋体";
  int size = 15;  // pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool operator==(const SFontDesc& o) const {
    return face == o.face && size == o.size && bold == o.bold && italic == o.italic &&
           underline == o.underline && strike == o.strike;
  }
};

// "face:微软雅黑,size:18,bold:1,italic:1,underline:1,strike:1": any subset, in any order;
// keys not given come from base. An empty text gives base.
SFontDesc ParseFontDesc(const SStringW& text, const SFontDesc& base);

// The face text is drawn with: the face itself when installed; otherwise the first installed of
// the usual CJK faces ("Microsoft YaHei", "SimSun", "WenQuanYi Micro Hei", ...), then any installed
// face that covers GB2312, so Chinese text always shows. Results are cached per face.
SStringW ResolveFontFace(const SStringW& face);

// True when GDI+ knows the family (installed or substituted).
bool IsFontFaceInstalled(const SStringW& face);

}  // namespace SOUI

#endif
