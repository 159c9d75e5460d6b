// Skins: pictures that draw a window's look for a state (normal, hover, pressed, disabled, ...).
#ifndef NIVORA_KIT_SKIN_H
#define NIVORA_KIT_SKIN_H

#include "kit/obj_ref.h"
#include "kit/render.h"
#include "kit/sobject.h"

namespace SOUI {

class ISkinObj : public IObjRef, public SObject {
 public:
  // Draws state `state` into rc; alpha scales the picture's own alpha.
  virtual void Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha = 0xFF) = 0;
  // Size of one state's picture.
  virtual CSize GetSkinSize() const = 0;
  virtual int GetStates() const = 0;
  virtual bool IgnoreState() const = 0;
  virtual SStringW GetName() const = 0;
  // Re-colouring to a theme colour; skins may ignore it.
  virtual void OnColorize(COLORREF color) = 0;
};

class SSkinObjBase : public TObjRefImpl<ISkinObj> {
  SOUI_CLASS_NAME_EX(SSkinObjBase, SObject, L"skinobjbase", Skin)

 public:
  void Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha = 0xFF) override;
  CSize GetSkinSize() const override { return CSize(); }
  int GetStates() const override { return 1; }
  bool IgnoreState() const override { return GetStates() < 2; }
  SStringW GetName() const override { return name_; }
  void OnColorize(COLORREF color) override {}
  BYTE GetAlpha() const { return alpha_; }
  void SetAlpha(BYTE alpha) { alpha_ = alpha; }
  // "name", "alpha" (0..255), "enableColorize".
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 protected:
  virtual void _Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) = 0;
  SStringW name_;
  BYTE alpha_ = 0xFF;
  bool enableColorize_ = true;
};

// A picture holding equal states side by side (or stacked when vertical).
class SSkinImgList : public SSkinObjBase {
  SOUI_CLASS_NAME(SSkinImgList, SSkinObjBase, L"imglist")

 public:
  CSize GetSkinSize() const override;
  int GetStates() const override { return m_nStates; }
  IBitmap* GetImage() const { return m_pImg; }
  virtual void SetImage(IBitmap* image) { m_pImg = image; }
  void SetStates(int states) { m_nStates = states > 0 ? states : 1; }
  bool IsVertical() const { return m_bVertical; }
  // Rectangle of state `state` in the picture (the last state when state is beyond the count).
  CRect GetStateRect(int state) const;
  // "src" (an image reference such as "png:name", loaded through the resource manager; E_FAIL
  // keeps the old picture), "states", "vertical", "tile", "filterLevel" ("none", "low", "medium", "high").
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;
  // Tells the kit's own bitmap its layout of states, so that a big strip decodes into frames.
  void OnInitFinished(pugi::xml_node node) override;

 protected:
  void _Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) override;

  SAutoRefPtr<IBitmap> m_pImg;
  int m_nStates = 1;
  bool m_bTile = false;
  bool m_bVertical = false;
  FilterLevel m_filterLevel = kLow_FilterLevel;
};

// An image list whose states are drawn as nine-patches: the margins stay unscaled.
class SSkinImgFrame : public SSkinImgList {
  SOUI_CLASS_NAME(SSkinImgFrame, SSkinImgList, L"imgframe")

 public:
  CRect GetMargin() const { return m_rcMargin; }
  // "left", "top", "right", "bottom", "margin" (all four), "margin-x", "margin-y", or
  // "margin" with four values "l,t,r,b".
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 protected:
  void _Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) override;

  CRect m_rcMargin;
};

// Scroll-bar parts: the Windows scroll-bar codes plus the corner and the gripper.
enum ScrollBarPart {
  SB_PART_LINEUP = 0,    // arrow at the top / left
  SB_PART_LINEDOWN = 1,  // arrow at the bottom / right
  SB_PART_PAGEUP = 2,    // rail above / left of the thumb
  SB_PART_PAGEDOWN = 3,  // rail below / right of the thumb
  SB_PART_THUMB = 5,     // SB_THUMBTRACK
  SB_PART_CORNER = 10,
  SB_PART_GRIPPER = 11,
};
enum ScrollBarState { SBST_NORMAL = 0, SBST_HOVER = 1, SBST_PUSHDOWN = 2, SBST_DISABLE = 3 };

// The state word a scroll bar passes to its skin's Draw: part in the low 16 bits, state in
// bits 16..23, vertical flag in bits 24..31.
inline DWORD MakeSbState(int part, int state, bool vertical) {
  return (DWORD(part) & 0xFFFF) | ((DWORD(state) & 0xFF) << 16) | (vertical ? 0x01000000u : 0u);
}

// Scroll-bar skin. The kit's own picture format: one column per state; rows (each a fifth of the
// picture height) arrow up/left, arrow down/right, rail, thumb, corner. Derived skins override
// the part rectangle and drawing.
class SSkinScrollbar : public SSkinImgList {
  SOUI_CLASS_NAME(SSkinScrollbar, SSkinImgList, L"scrollbar")

 public:
  SSkinScrollbar();
  // Source rectangle of a part in a state; empty for parts the skin does not draw.
  virtual CRect GetPartRect(int part, int state, bool vertical) const;
  virtual bool HasArrow() const { return true; }
  // Thickness of the bar in pixels.
  virtual int GetIdealSize() const;
  // "margin" (unstretched ends of each piece), "hasGripper", "hasInactive".
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 protected:
  // state is a MakeSbState word.
  void _Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) override;

  int m_nMargin = 0;
  bool m_bHasGripper = false;
  bool m_bHasInactive = false;
};

}  // namespace SOUI

#endif
