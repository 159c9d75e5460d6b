// List view with an adapter: the adapter supplies the count and fills recycled item windows
// built from the list view's item template.
#ifndef NIVORA_KIT_LIST_VIEW_H
#define NIVORA_KIT_LIST_VIEW_H

#include <map>
#include <vector>

#include "kit/obj_ref.h"
#include "kit/swindow.h"

namespace SOUI {

class ILvDataSetObserver : public IObjRef {
 public:
  // The data changed: visible items are filled again.
  virtual void onChanged() = 0;
  // The data is no longer valid: every item is dropped and rebuilt.
  virtual void onInvalidated() = 0;
};

class ILvAdapter : public IObjRef {
 public:
  virtual void registerDataSetObserver(ILvDataSetObserver* observer) = 0;
  virtual void unregisterDataSetObserver(ILvDataSetObserver* observer) = 0;
  virtual int getCount() = 0;
  // Fill item window pItem for position; pItem may be a recycled window already filled for
  // another position. xmlTemplate is the list view's <template> element.
  virtual void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) = 0;
  // The view type of a position in a state (WndState_* bits of the item window): items are
  // recycled only among windows of the same type.
  virtual int getItemViewType(int position, DWORD dwState) = 0;
  virtual int getViewTypeCount() = 0;
  // Size of the item window: width 0 means the list's width.
  virtual SIZE getViewDesiredSize(int position, SWindow* pItem, LPCRECT prcContainer) = 0;
  // Called once with the <template> element when the adapter is given to a list view.
  virtual void InitByTemplate(pugi::xml_node xmlTemplate) = 0;
  virtual bool isEmpty() = 0;
  virtual ULONG_PTR getItemData(int position) = 0;
};

// Base for adapters: reference count (starts at 1) and the data-set observers.
class SAdapterBase : public TObjRefImpl<ILvAdapter> {
 public:
  SAdapterBase() = default;
  ~SAdapterBase() override;
  void registerDataSetObserver(ILvDataSetObserver* observer) override;
  void unregisterDataSetObserver(ILvDataSetObserver* observer) override;
  void notifyDataSetChanged();
  void notifyDataSetInvalidated();

  int getItemViewType(int position, DWORD dwState) override { return 0; }
  int getViewTypeCount() override { return 1; }
  // Default: the list's width and the template's "itemHeight" (or the item window's height).
  SIZE getViewDesiredSize(int position, SWindow* pItem, LPCRECT prcContainer) override;
  void InitByTemplate(pugi::xml_node xmlTemplate) override;
  bool isEmpty() override { return getCount() <= 0; }
  ULONG_PTR getItemData(int position) override { return 0; }

 protected:
  std::vector<ILvDataSetObserver*> observers_;
  int templateItemHeight_ = 0;
};

class SListView;

// An item window of a list view. A click on it raises EventCmd (sender: the item) and selects
// it: the list view sets WndState_Check on the selected item and clears it on the previous one.
class SItemPanel : public SWindow {
  SOUI_CLASS_NAME(SItemPanel, SWindow, L"itempanel")

 public:
  SItemPanel(SListView* owner, int viewType);
  int GetItemIndex() const { return position_; }
  int GetViewType() const { return viewType_; }
  SListView* GetOwner() const { return owner_; }
  bool IsClickable() const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonUp(CPoint pt, bool inside) override;
  // "colorHover", "colorSelected": backgrounds for those states.
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 protected:
  void OnPaint(IRenderTarget* rt) override;
  void OnStateChanged(DWORD oldState, DWORD newState) override;

 private:
  friend class SListView;
  SListView* owner_;
  int viewType_;
  int position_ = -1;
  COLORREF colorHover_ = CR_INVALID;
  COLORREF colorSelected_ = CR_INVALID;
};

// "template" child element: the item template handed to the adapter. "dividerSize": gap
// between items. "scrollbarSkin" (or "sbSkin"): skin of the vertical scroll bar (no arrows when
// the skin has none); "sbWidth": its width (default: the skin's ideal size). "wantTab" is accepted.
class SListView : public SWindow {
  SOUI_CLASS_NAME(SListView, SWindow, L"listview")

 public:
  SListView();
  ~SListView() override;
  // Takes a reference to the adapter (releasing the previous one) and builds the items.
  void SetAdapter(ILvAdapter* adapter);
  ILvAdapter* GetAdapter() const { return adapter_; }
  int GetSel() const { return selected_; }
  // -1 clears the selection.
  void SetSel(int position, bool notify = false);
  pugi::xml_node GetTemplate() { return template_.first_child(); }

  // Vertical scrolling in pixels.
  int GetScrollPos() const { return scrollPos_; }
  void SetScrollPos(int pos);
  int GetScrollRange() const;
  void EnsureVisible(int position);

  // The item window currently showing position, or nullptr when it is not on screen.
  SItemPanel* GetItemPanel(int position) const;
  // Item windows made so far (shown and recycled): stays small however long the list is.
  int GetItemPanelCount() const { return static_cast<int>(allPanels_.size()); }
  // Part rectangle of the scroll bar in host coordinates (SB_PART_* codes); empty when hidden.
  CRect GetScrollBarPartRect(int part) const;

  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;
  // Keeps the <template> child for the adapter instead of creating windows from it.
  bool CreateChildren(pugi::xml_node node) override;
  void Move(const CRect& rc) override;
  void UpdateChildrenPosition() override;
  SWindow* HitTest(CPoint pt) override;
  bool IsClickable() const override { return true; }
  bool OnMouseWheel(int delta, CPoint pt) override;
  void OnLButtonDown(CPoint pt) override;
  void OnMouseMove(CPoint pt) override;
  void OnLButtonUp(CPoint pt, bool inside) override;
  void OnMouseLeave() override;
  void OnCaptureLost() override;

  // From the adapter's observer.
  void OnDataSetChanged();
  void OnDataSetInvalidated();
  // From an item whose state changed (hover): it may need a window of another view type.
  void OnItemStateChanged(SItemPanel* item, DWORD oldState, DWORD newState);
  void OnItemClicked(int position);

 protected:
  void OnPaint(IRenderTarget* rt) override;
  void DrawChildren(IRenderTarget* rt) override;

 private:
  class Observer;
  struct Slot {
    int position;
    SItemPanel* panel;
  };
  void RebuildVisibleItems(bool refill);
  void RebuildOnce(bool refill);
  void Recycle(SItemPanel* panel);
  void RecycleAll();
  int MaxScrollPos() const;
  int ScrollBarPartAt(CPoint pt) const;
  void ScrollBarGeometry(CRect& track, CRect& thumb, int& arrow) const;
  SItemPanel* TakePanel(int viewType);
  void LayoutPanels();
  void MeasureItems();
  CRect ItemsRect() const;
  CRect ScrollBarRect() const;
  int ScrollBarWidth() const;
  bool ScrollBarShown() const;
  void DrawScrollBar(IRenderTarget* rt);

  SAutoRefPtr<ILvAdapter> adapter_;
  Observer* observer_ = nullptr;
  pugi::xml_document template_;
  std::vector<int> itemTops_;     // top of each item in list coordinates
  std::vector<int> itemHeights_;
  int contentHeight_ = 0;
  int scrollPos_ = 0;
  int selected_ = -1;
  int dividerSize_ = 0;
  int sbWidth_ = -1;
  SAutoRefPtr<ISkinObj> sbSkin_;
  std::vector<Slot> visible_;
  std::map<int, std::vector<SItemPanel*>> recycled_;
  std::vector<SItemPanel*> allPanels_;  // owned
  int sbHoverPart_ = -1;
  int sbPressedPart_ = -1;
  int dragStartY_ = 0;
  int dragStartPos_ = 0;
  bool inRebuild_ = false;
  bool rebuildAgain_ = false;
  bool refillAgain_ = false;
  SItemPanel* measurePanel_ = nullptr;  // handed to getViewDesiredSize for items not built
};

}  // namespace SOUI

#endif
