/*
 * Turns a state number into a part of a picture and draws it stretched, tiled or as a nine-patch.
 * Draw checks its input and combines the alphas, then calls the class's own _Draw. Attributes a
 * class does not know go to its base class, and S_FALSE at the end means that none knew the name.
 */
#include "kit/skin.h"

#include "kit/application.h"
#include "kit/attribute_values.h"
#include "kit/bitmap32.h"

namespace SOUI {

void SSkinObjBase::Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) {
  if (!rt || rc.IsRectEmpty()) return;
  // The product is computed as int, so it does not overflow a BYTE: 128 with 128 gives 16384 / 255
  // = 64, and 255 leaves the other alpha unchanged.
  _Draw(rt, rc, state, static_cast<BYTE>(alpha * alpha_ / 255));
}

HRESULT SSkinObjBase::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"name")) {
    name_ = value;
  } else if (IEquals(name, L"alpha")) {
    int a = ParseInt(value, 255);
    alpha_ = static_cast<BYTE>(a < 0 ? 0 : (a > 255 ? 255 : a));
  } else if (IEquals(name, L"enableColorize")) {
    enableColorize_ = ParseBool(value);
  } else {
    return S_FALSE;
  }
  return S_OK;
}

CSize SSkinImgList::GetSkinSize() const {
  if (!m_pImg) return CSize();
  // SetStates keeps the count at 1 or more, so the division is defined. A remainder is dropped:
  // 100 pixels in 3 states give 33 each, and the last pixel is not used.
  if (m_bVertical) return CSize(m_pImg->Width(), m_pImg->Height() / m_nStates);
  return CSize(m_pImg->Width() / m_nStates, m_pImg->Height());
}

CRect SSkinImgList::GetStateRect(int state) const {
  CSize size = GetSkinSize();
  if (state < 0) state = 0;
  if (state >= m_nStates) state = m_nStates - 1;
  CRect rc(0, 0, size.cx, size.cy);
  if (m_bVertical) {
    // With states 20 pixels high, state 2 starts at row 40.
    rc.OffsetRect(0, state * size.cy);
  } else {
    rc.OffsetRect(state * size.cx, 0);
  }
  return rc;
}

void SSkinImgList::_Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) {
  if (!m_pImg) return;
  rt->DrawBitmapEx(rc, m_pImg, GetStateRect(static_cast<int>(state)), m_bTile ? EM_TILE : EM_STRETCH, alpha,
                   m_filterLevel);
}

HRESULT SSkinImgList::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"src")) {
    SApplication* app = SApplication::getSingletonPtr();
    IBitmap* image = app ? app->LoadImage2(value) : nullptr;
    if (!image) return E_FAIL;
    m_pImg.Attach(image);
  } else if (IEquals(name, L"states")) {
    SetStates(ParseInt(value, 1));
  } else if (IEquals(name, L"vertical")) {
    m_bVertical = ParseBool(value);
  } else if (IEquals(name, L"tile")) {
    m_bTile = ParseBool(value);
  } else if (IEquals(name, L"filterLevel")) {
    // Any other value, misspelt ones included, gives the low filter.
    m_filterLevel = IEquals(value, L"none")     ? kNone_FilterLevel
                    : IEquals(value, L"medium") ? kMedium_FilterLevel
                    : IEquals(value, L"high")   ? kHigh_FilterLevel
                                                : kLow_FilterLevel;
  } else {
    return SSkinObjBase::SetAttribute(name, value, loading);
  }
  return S_OK;
}

void SSkinImgList::OnInitFinished(pugi::xml_node node) {
  // Done here rather than when "src" is set, because "states" and "vertical" may be set after it.
  // The cast gives null for a missing picture or another kind of bitmap, and both are skipped.
  if (auto* own = dynamic_cast<SBitmap32*>(m_pImg.Get())) own->UseAsFrames(m_nStates, m_bVertical);
}

void SSkinImgFrame::_Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) {
  if (!m_pImg) return;
  // The margin is measured inside each state's rectangle, not the whole picture, so all states
  // share the same one.
  rt->DrawBitmap9Patch(rc, m_pImg, GetStateRect(static_cast<int>(state)), m_rcMargin, m_bTile ? EM_TILE : EM_STRETCH,
                       alpha);
}

HRESULT SSkinImgFrame::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"left")) {
    m_rcMargin.left = ParseInt(value);
  } else if (IEquals(name, L"top")) {
    m_rcMargin.top = ParseInt(value);
  } else if (IEquals(name, L"right")) {
    m_rcMargin.right = ParseInt(value);
  } else if (IEquals(name, L"bottom")) {
    m_rcMargin.bottom = ParseInt(value);
  } else if (IEquals(name, L"margin")) {
    CRect m;
    // Parsed into a local first, so a bad value leaves the old margin whole.
    if (!ParseMargin(value, m)) return E_FAIL;
    m_rcMargin = m;
  } else if (IEquals(name, L"margin-x")) {
    m_rcMargin.left = m_rcMargin.right = ParseInt(value);
  } else if (IEquals(name, L"margin-y")) {
    m_rcMargin.top = m_rcMargin.bottom = ParseInt(value);
  } else {
    return SSkinImgList::SetAttribute(name, value, loading);
  }
  return S_OK;
}

}  // namespace SOUI
