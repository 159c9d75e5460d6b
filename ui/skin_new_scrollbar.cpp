/*
 * Cuts scroll-bar pieces out of two pictures and draws them as nine-patches. SetAttribute loads
 * the pictures, GetPartRect maps a part and state to a source rectangle, and _Draw unpacks the
 * state word and paints that rectangle. An empty rectangle is the signal for nothing to draw.
 */
#include "ui/skin_new_scrollbar.h"

#include "kit/application.h"

namespace SOUI {

namespace {

// Loads an image reference through the application's resource manager.
HRESULT LoadPicture(const SStringW& ref, SAutoRefPtr<IBitmap>& target) {
  SApplication* app = SApplication::getSingletonPtr();
  IBitmap* image = app ? app->LoadImage2(ref) : nullptr;
  // Failing before target is touched keeps the picture loaded earlier.
  if (!image) return E_FAIL;
  target.Attach(image);
  return S_OK;
}

bool IsRailPart(int part) { return part == SB_PART_PAGEUP || part == SB_PART_PAGEDOWN; }

bool IsUndrawnPart(int part) {
  return part == SB_PART_LINEUP || part == SB_PART_LINEDOWN || part == SB_PART_CORNER ||
         part == SB_PART_GRIPPER;
}

}  // namespace

SSkinNewScrollbar::SSkinNewScrollbar() { m_nStates = 4; }

int SSkinNewScrollbar::GetIdealSize() const {
  if (!m_pImgVert || m_nStates <= 0) return 0;
  return m_pImgVert->Width() / m_nStates;
}

// For a vertical picture of 40 by 60 with 4 states, a cell is 10 by 30, so the rail in state 2 is
// at (20, 30) to (30, 60). The horizontal picture swaps the roles: states go down, and the rail is
// in the right half.
CRect SSkinNewScrollbar::GetPartRect(int part, int state, bool vertical) const {
  CRect rc;
  if (IsUndrawnPart(part) || m_nStates <= 0) return rc;
  IBitmap* image = vertical ? m_pImgVert.Get() : m_pImgHorz.Get();
  if (!image) return rc;
  if (vertical) {
    int width = image->Width() / m_nStates;
    int height = image->Height() / 2;
    rc.SetRect(0, 0, width, height);
    rc.OffsetRect(state * width, 0);
    if (IsRailPart(part)) rc.OffsetRect(0, height);
  } else {
    int height = image->Height() / m_nStates;
    int width = image->Width() / 2;
    rc.SetRect(0, 0, width, height);
    rc.OffsetRect(0, state * height);
    if (IsRailPart(part)) rc.OffsetRect(width, 0);
  }
  return rc;
}

bool SSkinNewScrollbar::IsClass(LPCWSTR className) const {
  if (_wcsicmp(className, L"newScrollbar") == 0 || _wcsicmp(className, L"scrollbar") == 0) return true;
  return SSkinImgList::IsClass(className);
}

HRESULT SSkinNewScrollbar::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (_wcsicmp(name.c_str(), L"srcVert") == 0) return LoadPicture(value, m_pImgVert);
  if (_wcsicmp(name.c_str(), L"srcHorz") == 0) return LoadPicture(value, m_pImgHorz);
  return SSkinScrollbar::SetAttribute(name, value, loading);
}

void SSkinNewScrollbar::_Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) {
  // Both pictures must be loaded even though one call uses a single direction.
  if (!m_pImgVert || !m_pImgHorz) return;
  // The low 16 bits hold the part, bits 16 to 23 the state, and a nonzero top byte means vertical.
  int part = LOWORD(state);
  int partState = (state >> 16) & 0xFF;
  bool vertical = (state >> 24) != 0;
  CRect src = GetPartRect(part, partState, vertical);
  if (src.IsRectEmpty()) return;
  CRect margin = vertical ? CRect(0, m_nMargin, 0, m_nMargin) : CRect(m_nMargin, 0, m_nMargin, 0);
  rt->DrawBitmap9Patch(rc, vertical ? m_pImgVert.Get() : m_pImgHorz.Get(), src, margin,
                       m_bTile ? EM_TILE : EM_STRETCH, alpha);
}

}  // namespace SOUI
