/*
 * Shows an adapter's items as a scrolling list in which only the items crossing the view have
 * panels. MeasureItems computes each item's top and height, RebuildVisibleItems picks and fills
 * the panels from them, and LayoutPanels places them, so measuring must come before rebuilding.
 * Panels that leave the view go to a pool for their view type and are reused. Adapter calls may
 * change the list again while it is being rebuilt; inRebuild_ turns such nested requests into
 * another round.
 */
#include "kit/list_view.h"

#include <algorithm>

#include "kit/attribute_values.h"

namespace SOUI {
namespace {

const int kDefaultItemHeight = 40;
const int kWheelStep = 60;      // pixels per wheel notch
const int kLineStep = 20;       // pixels per arrow click
const int kMinThumb = 16;
const int kFallbackBarWidth = 8;
const int kMaxRebuildRounds = 4;  // adapters that notify while filling cannot loop for ever

}  // namespace

// Passes the adapter's notifications on to the list. owner_ is a plain pointer, so the list
// unregisters the observer before it goes away.
class SListView::Observer : public TObjRefImpl<ILvDataSetObserver> {
 public:
  explicit Observer(SListView* owner) : owner_(owner) {}
  void onChanged() override { owner_->OnDataSetChanged(); }
  void onInvalidated() override { owner_->OnDataSetInvalidated(); }

 private:
  SListView* owner_;
};

// --- SItemPanel ---

SItemPanel::SItemPanel(SListView* owner, int viewType) : owner_(owner), viewType_(viewType) { parent_ = owner; }

void SItemPanel::OnMouseEnter() {}

void SItemPanel::OnMouseLeave() {}

void SItemPanel::OnLButtonUp(CPoint pt, bool inside) {
  if (!inside) return;
  // Copied first, because a command handler may change the data and recycle this panel, which sets
  // position_ to -1.
  int position = position_;
  FireCommand();
  if (owner_ && position >= 0) owner_->OnItemClicked(position);
}

HRESULT SItemPanel::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"colorHover")) {
    return ParseColor(value, colorHover_) ? S_OK : E_FAIL;
  }
  if (IEquals(name, L"colorSelected")) {
    return ParseColor(value, colorSelected_) ? S_OK : E_FAIL;
  }
  return SWindow::SetAttribute(name, value, loading);
}

void SItemPanel::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  COLORREF back = colorBkgnd_;
  // The selected colour wins over the hover colour. A colour that is not set is passed over, so a
  // selected item without colorSelected_ can still show the hover colour.
  if ((state_ & WndState_Check) && colorSelected_ != CR_INVALID) {
    back = colorSelected_;
  } else if ((state_ & WndState_Hover) && colorHover_ != CR_INVALID) {
    back = colorHover_;
  }
  if (back != CR_INVALID) rt->FillSolidRect(client, back);
  if (skin_) skin_->Draw(rt, client, static_cast<DWORD>(SkinStateIndex(skin_)), alpha_);
  DrawWindowText(rt, client);
}

void SItemPanel::OnStateChanged(DWORD oldState, DWORD newState) {
  if (owner_) owner_->OnItemStateChanged(this, oldState, newState);
}

// --- SListView ---

SListView::SListView() : observer_(new Observer(this)) {}

// The adapter must let go of the observer before the list drops its own reference. allPanels_ owns
// the panels made by TakePanel; visible_ and the pools only point to them, and measurePanel_ is
// freed separately.
SListView::~SListView() {
  if (adapter_) adapter_->unregisterDataSetObserver(observer_);
  adapter_.Reset();
  observer_->Release();
  for (SItemPanel* p : allPanels_) delete p;
  delete measurePanel_;
}

// The old adapter is unregistered while it is still held. The new one gets the template before it
// is asked for counts, sizes or views.
void SListView::SetAdapter(ILvAdapter* adapter) {
  if (adapter_) adapter_->unregisterDataSetObserver(observer_);
  RecycleAll();
  adapter_ = adapter;
  selected_ = -1;
  scrollPos_ = 0;
  if (adapter_) {
    adapter_->InitByTemplate(GetTemplate());
    adapter_->registerDataSetObserver(observer_);
  }
  MeasureItems();
  RebuildVisibleItems(true);
  Invalidate();
}

void SListView::SetSel(int position, bool notify) {
  // A position out of range means no selection. Choosing the current position again returns below
  // without an event.
  if (position < -1 || position >= static_cast<int>(itemTops_.size())) position = -1;
  if (position == selected_) return;
  int old = selected_;
  // Set before the panels change state, since a rebuild set off by that reads selected_.
  selected_ = position;
  if (SItemPanel* p = GetItemPanel(old)) p->ModifyState(0, WndState_Check, true);
  // Looked up again: the change above may have rebuilt the items.
  if (SItemPanel* p = GetItemPanel(selected_)) p->ModifyState(WndState_Check, 0, true);
  if (notify) {
    EventLVSelChanged evt(this, old, position);
    FireEvent(evt);
  }
  Invalidate();
}

int SListView::MaxScrollPos() const {
  int max = contentHeight_ - ItemsRect().Height();
  return max > 0 ? max : 0;
}

void SListView::SetScrollPos(int pos) {
  pos = std::max(0, std::min(pos, MaxScrollPos()));
  if (pos == scrollPos_) return;
  scrollPos_ = pos;
  // Items that stay in view keep their content; only panels newly put in place are filled.
  RebuildVisibleItems(false);
  Invalidate();
}

int SListView::GetScrollRange() const { return MaxScrollPos(); }

// Scrolls no further than needed. With a view of 100 at position 0, an item from 120 to 160 moves
// the position to 60.
void SListView::EnsureVisible(int position) {
  if (position < 0 || position >= static_cast<int>(itemTops_.size())) return;
  int top = itemTops_[static_cast<size_t>(position)], bottom = top + itemHeights_[static_cast<size_t>(position)];
  int view = ItemsRect().Height();
  if (top < scrollPos_) {
    SetScrollPos(top);
  } else if (bottom > scrollPos_ + view) {
    SetScrollPos(bottom - view);
  }
}

// Returns null for items outside the view, as they have no panel.
SItemPanel* SListView::GetItemPanel(int position) const {
  for (const Slot& s : visible_) {
    if (s.position == position) return s.panel;
  }
  return nullptr;
}

HRESULT SListView::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"dividerSize")) {
    dividerSize_ = ParseInt(value);
  } else if (IEquals(name, L"scrollbarSkin") || IEquals(name, L"sbSkin")) {
    sbSkin_ = LookupSkin(value);
  } else if (IEquals(name, L"sbWidth")) {
    sbWidth_ = ParseInt(value, -1);
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  // While loading the value is only stored; a later change must also redo the measuring and the
  // panels.
  if (!loading) {
    MeasureItems();
    RebuildVisibleItems(false);
    Invalidate();
  }
  return S_OK;
}

// Child elements do not become windows here. The template element is copied for the adapter, and a
// later one replaces an earlier one.
bool SListView::CreateChildren(pugi::xml_node node) {
  for (pugi::xml_node el : node.children()) {
    if (el.type() == pugi::node_element && IEquals(WideFromUtf8(el.name()), L"template")) {
      template_.reset();
      template_.append_copy(el);
    }
  }
  return true;
}

void SListView::Move(const CRect& rc) {
  if (rc != rect_) {
    Invalidate();  // where it was
    rect_ = rc;
    Invalidate();
  }
  UpdateChildrenPosition();
}

void SListView::UpdateChildrenPosition() {
  MeasureItems();
  // Shorter content or a taller view lowers the limit, and the rebuild picks its items by
  // scrollPos_, so it is clamped between the two steps.
  if (scrollPos_ > MaxScrollPos()) scrollPos_ = MaxScrollPos();
  RebuildVisibleItems(false);
}

SWindow* SListView::HitTest(CPoint pt) {
  if (!IsVisible() || !rect_.PtInRect(pt)) return nullptr;
  // Panels at the top and bottom can reach past the view; their hidden parts must not take the
  // mouse.
  if (ItemsRect().PtInRect(pt)) {
    for (const Slot& s : visible_) {
      if (SWindow* hit = s.panel->HitTest(pt)) return hit;
    }
  }
  return this;
}

bool SListView::OnMouseWheel(int delta, CPoint pt) {
  if (!ScrollBarShown()) return false;
  // One notch up, 120, scrolls 60 pixels towards the top. Multiplying before dividing keeps part
  // notches: 30 gives 15 pixels.
  SetScrollPos(scrollPos_ - delta * kWheelStep / WHEEL_DELTA);
  return true;
}

void SListView::OnLButtonDown(CPoint pt) {
  sbPressedPart_ = ScrollBarPartAt(pt);
  int page = ItemsRect().Height();
  switch (sbPressedPart_) {
    case SB_PART_THUMB:
      dragStartY_ = pt.y;
      dragStartPos_ = scrollPos_;
      break;
    case SB_PART_PAGEUP:
      SetScrollPos(scrollPos_ - page);
      break;
    case SB_PART_PAGEDOWN:
      SetScrollPos(scrollPos_ + page);
      break;
    case SB_PART_LINEUP:
      SetScrollPos(scrollPos_ - kLineStep);
      break;
    case SB_PART_LINEDOWN:
      SetScrollPos(scrollPos_ + kLineStep);
      break;
    default:
      break;
  }
  Invalidate();
}

void SListView::OnMouseMove(CPoint pt) {
  if (sbPressedPart_ == SB_PART_THUMB) {
    CRect track, thumb;
    int arrow = 0;
    ScrollBarGeometry(track, thumb, arrow);
    int travel = track.Height() - thumb.Height();
    // Measured from where the press began, so rounding does not add up over many moves. With a
    // travel of 100 and a range of 400, 10 pixels of mouse movement scroll 40.
    if (travel > 0) SetScrollPos(dragStartPos_ + (pt.y - dragStartY_) * MaxScrollPos() / travel);
    return;
  }
  int part = ScrollBarPartAt(pt);
  if (part != sbHoverPart_) {
    sbHoverPart_ = part;
    Invalidate();
  }
}

void SListView::OnLButtonUp(CPoint pt, bool inside) {
  sbPressedPart_ = -1;
  Invalidate();
}

void SListView::OnMouseLeave() {
  sbHoverPart_ = -1;
  Invalidate();
}

// Ends a thumb drag; otherwise OnMouseMove would go on scrolling.
void SListView::OnCaptureLost() { sbPressedPart_ = -1; }

// The selection stays with its position, not with the data behind it, and is dropped without an
// event when that position no longer exists.
void SListView::OnDataSetChanged() {
  MeasureItems();
  if (selected_ >= static_cast<int>(itemTops_.size())) selected_ = -1;
  if (scrollPos_ > MaxScrollPos()) scrollPos_ = MaxScrollPos();
  RebuildVisibleItems(true);
  Invalidate();
}

void SListView::OnDataSetInvalidated() {
  // With all panels recycled first, each item gets a panel anew and loses its hover and pressed
  // state; the selected one is marked again from selected_.
  RecycleAll();
  OnDataSetChanged();
}

void SListView::OnItemStateChanged(SItemPanel* item, DWORD oldState, DWORD newState) {
  // Recycled panels have position -1 and are left alone.
  if (!adapter_ || item->position_ < 0) return;
  int type = adapter_->getItemViewType(item->position_, newState);
  if (type == item->viewType_) return;
  // A swap now would disturb the loop that is filling panels. The next round asks for the view
  // types again.
  if (inRebuild_) {
    rebuildAgain_ = true;
    return;
  }
  // The item now needs a window of another view type: the same state on a recycled one.
  for (Slot& s : visible_) {
    if (s.panel != item) continue;
    Recycle(item);
    // The old panel went to the pool of another type, so it cannot come back here.
    s.panel = TakePanel(type);
    s.panel->position_ = s.position;
    // Written directly rather than through ModifyState, so that it does not report another state
    // change.
    s.panel->state_ = newState;
    if (ISwndContainer* c = GetContainer()) c->OnSwndReplaced(item, s.panel);
    // Keeps a state change or notification made inside getView from starting a nested swap or
    // rebuild.
    inRebuild_ = true;
    adapter_->getView(s.position, s.panel, GetTemplate());
    inRebuild_ = false;
    break;
  }
  LayoutPanels();
  Invalidate();
}

void SListView::OnItemClicked(int position) { SetSel(position, true); }

void SListView::OnPaint(IRenderTarget* rt) { SWindow::OnPaint(rt); }

void SListView::DrawChildren(IRenderTarget* rt) {
  // The first and last panels may be only partly in view. The scroll bar lies outside this clip
  // and is drawn after it is removed.
  rt->PushClipRect(ItemsRect());
  for (const Slot& s : visible_) s.panel->Draw(rt);
  rt->PopClip();
  DrawScrollBar(rt);
}

// A call made during a rebuild only leaves its wish in the two flags. The outer call then runs
// another round, four at most, and places the panels once at the end.
void SListView::RebuildVisibleItems(bool refill) {
  if (inRebuild_) {
    rebuildAgain_ = true;
    refillAgain_ = refillAgain_ || refill;
    return;
  }
  inRebuild_ = true;
  bool fill = refill;
  for (int round = 0; round < kMaxRebuildRounds; ++round) {
    rebuildAgain_ = false;
    refillAgain_ = false;
    RebuildOnce(fill);
    if (!rebuildAgain_) break;
    // A further round refills kept panels only if a nested call asked for that; a mere change of
    // view type does not.
    fill = refillAgain_;
  }
  inRebuild_ = false;
  LayoutPanels();
}

// Takes the items that overlap the view, recycles the other panels, then finds or makes a panel
// for each. With heights of 40, no divider, a view of 100 and position 50, items 1, 2 and 3 are
// wanted; item 0 ends at 40, above the view.
void SListView::RebuildOnce(bool refill) {
  int count = static_cast<int>(itemTops_.size());
  int viewTop = scrollPos_, viewBottom = scrollPos_ + ItemsRect().Height();
  std::vector<int> wanted;
  if (adapter_) {
    for (int i = 0; i < count; ++i) {
      int top = itemTops_[static_cast<size_t>(i)];
      if (top < viewBottom && top + itemHeights_[static_cast<size_t>(i)] > viewTop) wanted.push_back(i);
    }
  }
  std::vector<Slot> kept;
  for (const Slot& s : visible_) {
    if (std::find(wanted.begin(), wanted.end(), s.position) != wanted.end()) {
      kept.push_back(s);
    } else {
      Recycle(s.panel);
    }
  }
  // Panels that left the view are in the pools by now, so the loop below can reuse them at once.
  visible_.swap(kept);
  for (int position : wanted) {
    auto slot = std::find_if(visible_.begin(), visible_.end(), [position](const Slot& s) { return s.position == position; });
    // A kept panel brings its hover and pressed state along; a new one starts with at most the
    // check mark.
    DWORD state = slot != visible_.end() ? slot->panel->state_ : (position == selected_ ? DWORD(WndState_Check) : 0);
    int type = adapter_->getItemViewType(position, state);
    SItemPanel* panel = nullptr;
    bool fresh = false;
    if (slot != visible_.end() && slot->panel->viewType_ == type) {
      panel = slot->panel;
    } else {
      SItemPanel* replaced = nullptr;
      if (slot != visible_.end()) {
        // Saved before erase makes the iterator invalid. Recycle also clears state bits, which is
        // why the state was read above.
        replaced = slot->panel;
        Recycle(replaced);
        visible_.erase(slot);
      }
      panel = TakePanel(type);
      panel->position_ = position;
      panel->state_ = state;
      // Added before getView runs, so GetItemPanel already finds the panel if the adapter calls
      // back.
      visible_.push_back(Slot{position, panel});
      if (replaced) {
        if (ISwndContainer* c = GetContainer()) c->OnSwndReplaced(replaced, panel);
      }
      fresh = true;
    }
    if (fresh || refill) adapter_->getView(position, panel, GetTemplate());
  }
  // New panels were appended at the end; sorting brings drawing and hit testing back to item
  // order.
  std::sort(visible_.begin(), visible_.end(), [](const Slot& a, const Slot& b) { return a.position < b.position; });
}

// Clears the bits without reporting a state change. The caller must take the panel out of visible_
// itself.
void SListView::Recycle(SItemPanel* panel) {
  panel->position_ = -1;
  panel->state_ &= ~(WndState_Hover | WndState_PushDown | WndState_Check);
  recycled_[panel->viewType_].push_back(panel);
}

void SListView::RecycleAll() {
  for (const Slot& s : visible_) Recycle(s.panel);
  visible_.clear();
}

// A pooled panel still has whatever it was last filled with, so getView must follow.
SItemPanel* SListView::TakePanel(int viewType) {
  std::vector<SItemPanel*>& pool = recycled_[viewType];
  if (!pool.empty()) {
    SItemPanel* panel = pool.back();
    pool.pop_back();
    return panel;
  }
  SItemPanel* panel = new SItemPanel(this, viewType);
  allPanels_.push_back(panel);
  return panel;
}

void SListView::LayoutPanels() {
  CRect items = ItemsRect();
  for (const Slot& s : visible_) {
    // Turns a content position into a window position: with the view's top at 10 and a scroll
    // position of 100, an item at 120 lands at 30.
    int top = items.top + itemTops_[static_cast<size_t>(s.position)] - scrollPos_;
    s.panel->Move(CRect(items.left, top, items.right, top + itemHeights_[static_cast<size_t>(s.position)]));
  }
}

// Three items of height 40 with a divider of 2 get tops 0, 42 and 84 and a content height of 124,
// with no divider after the last.
void SListView::MeasureItems() {
  int count = adapter_ ? adapter_->getCount() : 0;
  if (count < 0) count = 0;
  itemTops_.assign(static_cast<size_t>(count), 0);
  itemHeights_.assign(static_cast<size_t>(count), 0);
  if (count > 0 && !measurePanel_) measurePanel_ = new SItemPanel(this, -1);
  CRect client = GetClientRect();
  int y = 0;
  for (int i = 0; i < count; ++i) {
    // An item in view is measured with its own panel, the rest with one shared spare panel that is
    // never shown.
    SItemPanel* built = GetItemPanel(i);
    SIZE size = adapter_->getViewDesiredSize(i, built ? built : measurePanel_, &client);
    // A height of zero or less falls back to the default, so each item takes up room.
    int h = size.cy > 0 ? size.cy : kDefaultItemHeight;
    itemTops_[static_cast<size_t>(i)] = y;
    itemHeights_[static_cast<size_t>(i)] = h;
    y += h + dividerSize_;
  }
  contentHeight_ = count > 0 ? y - dividerSize_ : 0;
}

CRect SListView::ItemsRect() const {
  CRect rc = GetClientRect();
  if (ScrollBarShown()) rc.right -= ScrollBarWidth();
  return rc;
}

CRect SListView::ScrollBarRect() const {
  CRect rc = GetClientRect();
  rc.left = rc.right - ScrollBarWidth();
  return rc;
}

// An explicit width comes first, then the scroll bar skin's ideal size, then another skin's width,
// then the fallback.
int SListView::ScrollBarWidth() const {
  if (sbWidth_ >= 0) return sbWidth_;
  if (auto* sb = dynamic_cast<SSkinScrollbar*>(sbSkin_.Get())) return sb->GetIdealSize();
  return sbSkin_ ? sbSkin_->GetSkinSize().cx : kFallbackBarWidth;
}

// Uses the client height, not ItemsRect, which itself calls this method.
bool SListView::ScrollBarShown() const { return contentHeight_ > GetClientRect().Height(); }

// With a track of 200, a view of 200 and content of 800, the thumb is 50 long and travels 150;
// position 300 of 600 puts it 75 below the track's top. The wide products avoid int overflow with
// long content.
void SListView::ScrollBarGeometry(CRect& track, CRect& thumb, int& arrow) const {
  CRect bar = ScrollBarRect();
  auto* sb = dynamic_cast<SSkinScrollbar*>(sbSkin_.Get());
  arrow = (sb && sb->HasArrow()) ? bar.Width() : 0;
  track = bar;
  track.DeflateRect(0, arrow, 0, arrow);
  int view = ItemsRect().Height();
  int length = contentHeight_ > 0 ? static_cast<int>(static_cast<long long>(track.Height()) * view / contentHeight_) : 0;
  // Keeps the thumb large enough to grab, but never longer than the track.
  length = std::max(length, std::min(track.Height(), kMinThumb));
  int travel = track.Height() - length;
  int max = MaxScrollPos();
  int top = track.top + (max > 0 ? static_cast<int>(static_cast<long long>(travel) * scrollPos_ / max) : 0);
  thumb = CRect(track.left, top, track.right, top + length);
}

// The page parts are the stretches of track above and below the thumb. Without arrows or without a
// bar the rectangles are empty, so they are neither hit nor drawn.
CRect SListView::GetScrollBarPartRect(int part) const {
  if (!ScrollBarShown()) return CRect();
  CRect track, thumb;
  int arrow = 0;
  ScrollBarGeometry(track, thumb, arrow);
  CRect bar = ScrollBarRect();
  switch (part) {
    case SB_PART_LINEUP:
      return arrow ? CRect(bar.left, bar.top, bar.right, bar.top + arrow) : CRect();
    case SB_PART_LINEDOWN:
      return arrow ? CRect(bar.left, bar.bottom - arrow, bar.right, bar.bottom) : CRect();
    case SB_PART_PAGEUP:
      return CRect(track.left, track.top, track.right, thumb.top);
    case SB_PART_PAGEDOWN:
      return CRect(track.left, thumb.bottom, track.right, track.bottom);
    case SB_PART_THUMB:
      return thumb;
    default:
      return CRect();
  }
}

int SListView::ScrollBarPartAt(CPoint pt) const {
  static const int kParts[] = {SB_PART_THUMB, SB_PART_LINEUP, SB_PART_LINEDOWN, SB_PART_PAGEUP, SB_PART_PAGEDOWN};
  for (int part : kParts) {
    if (GetScrollBarPartRect(part).PtInRect(pt)) return part;
  }
  return -1;
}

void SListView::DrawScrollBar(IRenderTarget* rt) {
  if (!ScrollBarShown()) return;
  auto* sb = dynamic_cast<SSkinScrollbar*>(sbSkin_.Get());
  static const int kParts[] = {SB_PART_LINEUP, SB_PART_LINEDOWN, SB_PART_PAGEUP, SB_PART_PAGEDOWN, SB_PART_THUMB};
  for (int part : kParts) {
    CRect rc = GetScrollBarPartRect(part);
    if (rc.IsRectEmpty()) continue;
    // Disabled outranks pressed, and pressed outranks hover.
    int state = IsDisabled(true)             ? SBST_DISABLE
                : part == sbPressedPart_     ? SBST_PUSHDOWN
                : part == sbHoverPart_       ? SBST_HOVER
                                             : SBST_NORMAL;
    if (sb) {
      sb->Draw(rt, rc, MakeSbState(part, state, true), alpha_);
    } else {
      rt->FillSolidRect(rc, part == SB_PART_THUMB ? RGBA(255, 255, 255, 128) : RGBA(255, 255, 255, 40));
    }
  }
}

}  // namespace SOUI
