/*
 * Keeps the page children in a list and shows one of them, either at once or through a timed slide
 * between the old and the new page. SetCurSel records the new index, makes both pages visible and
 * starts the timer; OnTimer counts the steps, UpdateChildrenPosition turns the count into offsets,
 * and FinishAnimation stops the timer and hides all but the selected page. CreateChildren has to
 * fill the list before OnInitFinished picks the first page, because the selection is an index into
 * it.
 */
#include "kit/tab_ctrl.h"

#include "kit/attribute_values.h"

namespace SOUI {
namespace {

const char kSlideTimer = 1;

}  // namespace

HRESULT STabPage::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"title")) {
    title_ = value;
    return S_OK;
  }
  return SWindow::SetAttribute(name, value, loading);
}

STabPage* STabCtrl::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

bool STabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  if (index == curSel_) return true;
  // Ending a running slide first hides its old page; otherwise three pages could be visible at
  // once.
  if (animating_) FinishAnimation();
  int old = curSel_;
  curSel_ = index;
  // The first selection, a step count of 0 or a timer that does not start all lead to an immediate
  // switch.
  if (old >= 0 && animateSteps_ > 0 && SetTimer(kSlideTimer, animateInterval_)) {
    animating_ = true;
    animStep_ = 0;
    animFrom_ = old;
    pages_[static_cast<size_t>(old)]->SetVisible(true);
    pages_[static_cast<size_t>(index)]->SetVisible(true);
    // Places the new page a full width to the right before the first tick, so it does not flash
    // over the old one.
    UpdateChildrenPosition();
  } else {
    ShowOnly(index);
  }
  EventTabSelChanged evt(this, old, index);
  FireEvent(evt);
  Invalidate();
  return true;
}

bool STabCtrl::SetCurSel(const SStringW& pageName) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (pages_[static_cast<size_t>(i)]->GetName() == pageName) return SetCurSel(i);
  }
  return false;
}

HRESULT STabCtrl::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"curSel")) {
    initialSel_ = ParseInt(value);
    // During loading the value is only stored; OnInitFinished applies it once the pages exist.
    if (!loading) SetCurSel(initialSel_);
    return S_OK;
  }
  if (IEquals(name, L"animateSteps")) {
    animateSteps_ = ParseInt(value) > 0 ? ParseInt(value) : 0;
    return S_OK;
  }
  if (IEquals(name, L"animateInterval")) {
    int ms = ParseInt(value, 15);
    animateInterval_ = static_cast<UINT>(ms > 0 ? ms : 1);
    return S_OK;
  }
  return SWindow::SetAttribute(name, value, loading);
}

bool STabCtrl::CreateChildren(pugi::xml_node node) {
  bool ok = SWindow::CreateChildren(node);
  pages_.clear();
  for (SWindow* c : children_) {
    if (c->IsClass(STabPage::GetClassName())) pages_.push_back(static_cast<STabPage*>(c));
  }
  return ok;
}

void STabCtrl::OnInitFinished(pugi::xml_node node) {
  // An index out of range falls back to page 0; without pages curSel_ is left as it is.
  int sel = initialSel_ >= 0 && initialSel_ < GetItemCount() ? initialSel_ : 0;
  if (GetItemCount() == 0) return;
  curSel_ = sel;
  ShowOnly(sel);
}

void STabCtrl::UpdateChildrenPosition() {
  CRect client = GetClientRect();
  int width = client.Width();
  for (SWindow* c : children_) {
    CRect rc = client;
    if (animating_ && animateSteps_ > 0) {
      // With width 300, 10 steps and step 4, the new page is at 300 * 6 / 10 = 180 and the old one
      // at -120, so they stay edge to edge.
      if (c == GetItem(curSel_)) {
        rc.OffsetRect(width * (animateSteps_ - animStep_) / animateSteps_, 0);
      } else if (c == GetItem(animFrom_)) {
        rc.OffsetRect(-width * animStep_ / animateSteps_, 0);
      }
    }
    c->Move(rc);
  }
}

void STabCtrl::OnTimer(char id) {
  // Drops a tick that arrives after the slide has ended.
  if (id != kSlideTimer || !animating_) return;
  if (++animStep_ >= animateSteps_) {
    FinishAnimation();
  } else {
    UpdateChildrenPosition();
  }
  Invalidate();
}

void STabCtrl::DrawChildren(IRenderTarget* rt) {
  for (STabPage* page : pages_) page->Draw(rt);
}

void STabCtrl::ShowOnly(int index) {
  for (int i = 0; i < GetItemCount(); ++i) pages_[static_cast<size_t>(i)]->SetVisible(i == index);
}

void STabCtrl::FinishAnimation() {
  KillTimer(kSlideTimer);
  // Cleared before UpdateChildrenPosition below, which then moves the pages back to the client
  // rectangle without an offset.
  animating_ = false;
  animStep_ = 0;
  animFrom_ = -1;
  ShowOnly(curSel_);
  UpdateChildrenPosition();
}

}  // namespace SOUI
