// The installer's scroll-bar skin: thumb and rail only, from one picture per direction.
#ifndef NIVORA_UI_SKIN_NEW_SCROLLBAR_H
#define NIVORA_UI_SKIN_NEW_SCROLLBAR_H

#include "kit/skin.h"

namespace SOUI {

// Registered as "newScrollbar" (base class "scrollbar"). Each picture is a grid: one column (or,
// for the horizontal picture, one row) per state; the first half holds the thumb, the second
// half the rail. Arrows, corner and gripper are never drawn. Pieces are nine-patches whose ends
// ("margin" pixels) stay unstretched along the bar.
class SSkinNewScrollbar : public SSkinScrollbar {
  SOUI_CLASS_NAME_DECL(SSkinNewScrollbar, SSkinScrollbar, L"newScrollbar", Skin)

 public:
  SSkinNewScrollbar();

  // The skin keeps its own colours.
  void OnColorize(COLORREF color) override {}
  bool HasArrow() const override { return false; }
  // Width of one state column of the vertical picture.
  int GetIdealSize() const override;
  CRect GetPartRect(int part, int state, bool vertical) const override;

  bool IsClass(LPCWSTR className) const override;
  // "srcVert" / "srcHorz": an image reference; E_FAIL when it does not load (the old picture
  // stays). Everything else goes to the scroll-bar skin.
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

  IBitmap* GetVerticalImage() const { return m_pImgVert; }
  IBitmap* GetHorizontalImage() const { return m_pImgHorz; }

 protected:
  // state: a MakeSbState word.
  void _Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) override;

 private:
  SAutoRefPtr<IBitmap> m_pImgVert;
  SAutoRefPtr<IBitmap> m_pImgHorz;
};

}  // namespace SOUI

#endif
