/*
 * Reads font descriptions from layout text and finds a face that text can be drawn with. Parsing
 * copies a base descriptor and overwrites the keys it meets. Resolving asks the cache, then the
 * requested face, then two rounds of fallbacks, with GDI+ deciding each time whether a face counts
 * as installed.
 */
#include "kit/font.h"

#include <map>
#include <memory>

#include "kit/attribute_values.h"
#include "kit/gdiplus_session.h"

namespace SOUI {
namespace {

// Faces tried, in order, when the requested one is missing.
const wchar_t* const kCjkFallbacks[] = {
    L"Microsoft YaHei", L"微软雅黑",          L"SimSun",          L"宋体",
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Noto Sans CJK SC", L"Source Han Sans SC",
    L"SimHei",          L"NSimSun",
};

std::map<SStringW, SStringW>& ResolvedFaces() {
  static std::map<SStringW, SStringW> faces;
  return faces;
}

int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  auto* faces = reinterpret_cast<std::vector<SStringW>*>(param);
  // A leading @ marks GDI's variant for vertical writing, whose glyphs lie on their side.
  if (lf->lfFaceName[0] != L'@') faces->push_back(lf->lfFaceName);
  return 1;
}

// Installed faces that declare the GB2312 character set.
std::vector<SStringW> Gb2312Faces() {
  std::vector<SStringW> faces;
  HDC dc = GetDC(nullptr);
  if (!dc) return faces;
  LOGFONTW lf{};
  lf.lfCharSet = GB2312_CHARSET;
  EnumFontFamiliesExW(dc, &lf, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, dc);
  return faces;
}

SStringW FindFallbackFace() {
  for (const wchar_t* face : kCjkFallbacks) {
    if (IsFontFaceInstalled(face)) return face;
  }
  // GDI also lists faces that GDI+ cannot use, such as bitmap fonts, so each one is tested again.
  for (const SStringW& face : Gb2312Faces()) {
    if (IsFontFaceInstalled(face)) return face;
  }
  // The last resort is returned untested, so the result is never empty.
  return L"Tahoma";
}

void ApplyFontKey(SFontDesc& font, const SStringW& key, const SStringW& value) {
  if (IEquals(key, L"face")) {
    if (!value.empty()) font.face = value;
  } else if (IEquals(key, L"size")) {
    font.size = ParseInt(value, font.size);
  } else if (IEquals(key, L"bold")) {
    font.bold = ParseBool(value);
  } else if (IEquals(key, L"italic")) {
    font.italic = ParseBool(value);
  } else if (IEquals(key, L"underline")) {
    font.underline = ParseBool(value);
  } else if (IEquals(key, L"strike")) {
    font.strike = ParseBool(value);
  }
}

}  // namespace

SFontDesc ParseFontDesc(const SStringW& text, const SFontDesc& base) {
  SFontDesc font = base;
  for (const SStringW& item : SplitValues(text)) {
    // The first colon splits: "face:A:B" gives the key "face" and the value "A:B". Items without a
    // colon are skipped.
    size_t colon = item.find(L':');
    if (colon == SStringW::npos) continue;
    ApplyFontKey(font, TrimBlanks(item.substr(0, colon)), TrimBlanks(item.substr(colon + 1)));
  }
  return font;
}

bool IsFontFaceInstalled(const SStringW& face) {
  GdiplusSession session;
  if (!session.Ok() || face.empty()) return false;
  // Declared after the session and so destroyed before it, while GDI+ still runs.
  Gdiplus::FontFamily family(face.c_str());
  return family.GetLastStatus() == Gdiplus::Ok && family.IsAvailable();
}

SStringW ResolveFontFace(const SStringW& face) {
  auto& cache = ResolvedFaces();
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  SStringW resolved = IsFontFaceInstalled(face) ? face : FindFallbackFace();
  // Stored under the requested name, so a missing face is searched for once; a font installed
  // later goes unnoticed until the process restarts.
  cache[face] = resolved;
  return resolved;
}

}  // namespace SOUI
