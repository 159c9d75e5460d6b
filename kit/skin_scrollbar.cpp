/*
 * Cuts the scroll-bar picture into a grid, one column per state and one row per part, and draws a
 * cell of it as a nine-patch. _Draw unpacks its state argument, GetPartRect finds the source cell,
 * and an empty cell means nothing is drawn.
 */
#include "kit/skin.h"

#include "kit/attribute_values.h"

namespace SOUI {
namespace {

// Row of each part in the kit's scroll-bar picture; -1 for parts it does not draw.
int PartRow(int part) {
  switch (part) {
    case SB_PART_LINEUP:
      return 0;
    case SB_PART_LINEDOWN:
      return 1;
    case SB_PART_PAGEUP:
    case SB_PART_PAGEDOWN:
      return 2;
    case SB_PART_THUMB:
      return 3;
    case SB_PART_CORNER:
      return 4;
    default:
      return -1;
  }
}

const int kPictureRows = 5;

}  // namespace

SSkinScrollbar::SSkinScrollbar() { m_nStates = 4; }

CRect SSkinScrollbar::GetPartRect(int part, int state, bool vertical) const {
  int row = PartRow(part);
  if (!m_pImg || row < 0) return CRect();
  // In a 40 by 50 picture with 4 states a cell is 10 by 10, so the thumb (row 3) in state 1 is
  // (10, 30, 20, 40).
  int width = m_pImg->Width() / m_nStates, height = m_pImg->Height() / kPictureRows;
  if (state < 0) state = 0;
  if (state >= m_nStates) state = m_nStates - 1;
  CRect rc(0, 0, width, height);
  rc.OffsetRect(state * width, row * height);
  return rc;
}

int SSkinScrollbar::GetIdealSize() const { return m_pImg ? m_pImg->Width() / m_nStates : 0; }

HRESULT SSkinScrollbar::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"margin")) {
    m_nMargin = ParseInt(value);
  } else if (IEquals(name, L"hasGripper")) {
    m_bHasGripper = ParseBool(value);
  } else if (IEquals(name, L"hasInactive")) {
    m_bHasInactive = ParseBool(value);
  } else {
    return SSkinImgList::SetAttribute(name, value, loading);
  }
  return S_OK;
}

void SSkinScrollbar::_Draw(IRenderTarget* rt, const CRect& rc, DWORD state, BYTE alpha) {
  if (!m_pImg) return;
  // Low 16 bits: part; next 8: its state; top byte: nonzero for a vertical bar, whose unstretched
  // ends are then top and bottom.
  int part = static_cast<int>(state & 0xFFFF);
  int partState = static_cast<int>((state >> 16) & 0xFF);
  bool vertical = (state >> 24) != 0;
  CRect src = GetPartRect(part, partState, vertical);
  if (src.IsRectEmpty()) return;
  CRect margin = vertical ? CRect(0, m_nMargin, 0, m_nMargin) : CRect(m_nMargin, 0, m_nMargin, 0);
  rt->DrawBitmap9Patch(rc, m_pImg, src, margin, m_bTile ? EM_TILE : EM_STRETCH, alpha);
}

}  // namespace SOUI
