// SWindow: the kit's windowless element. Every layout tag creates one (or a derived control).
#ifndef NIVORA_KIT_SWINDOW_H
#define NIVORA_KIT_SWINDOW_H

#include <vector>

#include "kit/events.h"
#include "kit/layout_pos.h"
#include "kit/render.h"
#include "kit/skin.h"
#include "kit/sobject.h"

namespace SOUI {

enum WndState : DWORD {
  WndState_Normal = 0,
  WndState_Hover = 1,
  WndState_PushDown = 2,
  WndState_Check = 4,
  WndState_Invisible = 8,
  WndState_Disable = 16,
};

class SWindow;

// What a window tree lives in: a host window (or, for list items, the list view on its behalf).
class ISwndContainer {
 public:
  virtual ~ISwndContainer() = default;
  virtual HWND GetHostHwnd() = 0;
  // An event no subscriber handled: it goes on to the host's event map.
  virtual void OnFireEvent(EventArgs& evt) = 0;
  // Something changed in rc (host coordinates): draw again soon.
  virtual void OnInvalidate(const CRect& rc) = 0;
  // A window's layout attributes changed: lay its parent out again soon.
  virtual void OnRelayoutRequest(SWindow* window) = 0;
  // Timers of windows (id per window, 0..127), delivered to SWindow::OnTimer.
  virtual bool SetSwndTimer(SWindow* window, char id, UINT elapse) = 0;
  virtual void KillSwndTimer(SWindow* window, char id) = 0;
  // A window is going away: drop every reference to it (hover, capture, timers).
  virtual void OnSwndDestroy(SWindow* window) = 0;
  // A window now stands in for another (a list item rebuilt in a window of another view type):
  // hover, capture and the pressed window follow it.
  virtual void OnSwndReplaced(SWindow* old, SWindow* replacement) {}
  virtual void SetCapture(SWindow* window) = 0;
  virtual void ReleaseCapture(SWindow* window) = 0;
  // A style class of the host's own layout (empty node: none; the UI definition's apply then).
  virtual pugi::xml_node GetLocalStyle(const SStringW& className) { return pugi::xml_node(); }
};

class SWindow : public SObject {
  SOUI_CLASS_NAME_EX(SWindow, SObject, L"window", Window)

 public:
  SWindow();
  ~SWindow() override;
  SWindow(const SWindow&) = delete;
  SWindow& operator=(const SWindow&) = delete;

  // --- tree (a parent owns its children) ---
  SWindow* GetParent() const { return parent_; }
  int GetChildrenCount() const { return static_cast<int>(children_.size()); }
  SWindow* GetChild(int index) const;
  // Takes ownership; the child goes after `after` (nullptr: at the end).
  void InsertChild(SWindow* child, SWindow* after = nullptr);
  // Destroys the child and its subtree.
  bool DestroyChild(SWindow* child);
  void DestroyAllChildren();
  // Creates a child for each element of node (tags through the application's factories,
  // <include src="layout:..."> inserting that layout's elements in place).
  virtual bool CreateChildren(pugi::xml_node node);
  // The element's attributes (after its class style), then its children.
  bool InitFromXml(pugi::xml_node node) override;

  // Depth-first search below this window; deep -1 is any depth, 1 the children only.
  SWindow* FindChildByName(const SStringW& name, int deep = -1) const;
  SWindow* FindChildByID(int id, int deep = -1) const;
  // As above, but only a window of class T (its IsClass test) is returned.
  template <class T>
  T* FindChildByName2(const SStringW& name, int deep = -1) const {
    SWindow* w = FindChildByName(name, deep);
    return (w && w->IsClass(T::GetClassName())) ? static_cast<T*>(w) : nullptr;
  }
  template <class T>
  T* FindChildByID2(int id, int deep = -1) const {
    SWindow* w = FindChildByID(id, deep);
    return (w && w->IsClass(T::GetClassName())) ? static_cast<T*>(w) : nullptr;
  }

  // --- identity ---
  const SStringW& GetName() const { return name_; }
  void SetName(const SStringW& name) { name_ = name; }
  int GetID() const { return id_; }
  void SetID(int id) { id_ = id; }
  ULONG_PTR GetUserData() const { return userData_; }
  // Returns the previous value.
  ULONG_PTR SetUserData(ULONG_PTR data);

  // --- text ---
  virtual void SetWindowText(const SStringW& text);
  virtual SStringW GetWindowText() const { return text_; }
  void SetToolTipText(const SStringW& tip) { tip_ = tip; }
  const SStringW& GetToolTipText() const { return tip_; }

  // --- state (changes raise EventSwndStateChanged) ---
  DWORD GetState() const { return state_; }
  DWORD ModifyState(DWORD add, DWORD remove, bool update = false);
  // checkParent: visible only when every ancestor is visible too.
  bool IsVisible(bool checkParent = false) const;
  void SetVisible(bool visible, bool update = false);
  bool IsDisabled(bool checkParent = false) const;
  void EnableWindow(bool enable, bool update = false);
  bool IsChecked() const { return (state_ & WndState_Check) != 0; }
  bool GetCheck() const { return IsChecked(); }
  void SetCheck(bool check);
  bool IsFocusable() const { return focusable_; }

  // --- geometry (host client coordinates) ---
  CRect GetWindowRect() const { return rect_; }
  // The window rectangle less the margin (the non-client frame).
  CRect GetClientRect() const;
  // Places this window at rc and lays its children out in its client area.
  virtual void Move(const CRect& rc);
  // Lays the children out again from their pos/size attributes.
  virtual void UpdateChildrenPosition();
  // Content size for size -1: text extent, skin size, ... widthLimit > 0: fixed width.
  virtual CSize GetDesiredSize(int widthLimit);
  const SWindowPos& GetPos() const { return pos_; }
  void RequestRelayout();

  // --- drawing ---
  void Invalidate();
  // Draws this window and its visible children (clipped to this window).
  virtual void Draw(IRenderTarget* rt);
  ISkinObj* GetSkin() const { return skin_; }
  void SetSkin(ISkinObj* skin);
  ISkinObj* GetNcSkin() const { return ncSkin_; }
  COLORREF GetTextColor() const;
  const SFontDesc& GetFont() const { return font_; }

  // --- events ---
  SEventSet* GetEventSet() { return &eventSet_; }
  bool SubscribeEvent(int eventId, const Subscriber& subscriber) {
    return eventSet_.subscribeEvent(eventId, subscriber);
  }
  // Fills in sender, id and name; runs this window's subscribers; an event still unhandled
  // (and bubbling) goes to the container. Returns true when something handled it.
  bool FireEvent(EventArgs& evt);
  // Raises EventCmd.
  bool FireCommand();

  // --- host ---
  ISwndContainer* GetContainer() const;
  void SetContainer(ISwndContainer* container);
  // Window timers, delivered to OnTimer; id 0..127 per window.
  bool SetTimer(char id, UINT elapse);
  void KillTimer(char id);
  virtual void OnTimer(char id) {}

  // Common attributes: name, id, pos, size, width, height, skin, ncskin, visible, display, enable,
  // focusable, class, colorText, colorTextDisable, colorTextHover, colorBkgnd, colorBorder, font,
  // fontHover, align, valign, textMode, dotted, multiLines, maxWidth, lineInter, tip, cursor,
  // margin, margin-x, margin-y, alpha, checked, data, cache (accepted, no effect).
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

  // --- mouse (called by the host; points in host client coordinates) ---
  // The deepest visible window under pt (this one when no child is there), or nullptr.
  virtual SWindow* HitTest(CPoint pt);
  // The topmost enabled clickable window under pt, looking through windows that take no
  // clicks themselves; nullptr when there is none.
  virtual SWindow* HitTestClickable(CPoint pt);
  // Windows that take clicks; a click elsewhere goes to the nearest such ancestor.
  virtual bool IsClickable() const { return false; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseMove(CPoint pt) {}
  virtual void OnLButtonDown(CPoint pt);
  // inside: the button went up over this window (a click).
  virtual void OnLButtonUp(CPoint pt, bool inside);
  // True when the wheel was used.
  virtual bool OnMouseWheel(int delta, CPoint pt) { return false; }
  virtual void OnCaptureLost() {}
  // The cursor to show over this window (nullptr: the arrow).
  virtual HCURSOR GetCursor() const;

 protected:
  virtual void OnStateChanged(DWORD oldState, DWORD newState) {}
  // Background colour, skin for the state, then the text.
  virtual void OnPaint(IRenderTarget* rt);
  // ncskin over the whole window rectangle, then the border colour.
  virtual void OnNcPaint(IRenderTarget* rt);
  virtual void DrawChildren(IRenderTarget* rt);
  // The skin state index for the window state: normal 0, hover 1, pressed 2, disabled 3, and for
  // checked windows the same plus 4 (when the skin has 8 states).
  int SkinStateIndex(ISkinObj* skin) const;
  // DT_* flags from align, valign, dotted, multiLines and textMode.
  UINT TextFormat() const;
  void DrawWindowText(IRenderTarget* rt, const CRect& rc);
  // The font for the current state (fontHover over font while hovered).
  SFontDesc CurrentFont() const;
  // Applies the attributes of a style class (the host's own first, then the UI definition's).
  void ApplyStyleClass(const SStringW& className);
  // The skin named in the application's skin pool (nullptr when there is none).
  static ISkinObj* LookupSkin(const SStringW& name);

  SWindow* parent_ = nullptr;
  std::vector<SWindow*> children_;
  ISwndContainer* container_ = nullptr;
  SStringW name_;
  int id_ = 0;
  bool idGiven_ = false;  // an "id" attribute wins over the named-ID table
  ULONG_PTR userData_ = 0;
  SStringW text_;
  SStringW tip_;
  DWORD state_ = WndState_Normal;
  SWindowPos pos_;
  int width_ = kSizeUnset;
  int height_ = kSizeUnset;
  CRect rect_;
  CRect margin_;
  SAutoRefPtr<ISkinObj> skin_;
  SAutoRefPtr<ISkinObj> ncSkin_;
  COLORREF colorText_ = RGBA(0, 0, 0, 255);
  COLORREF colorTextDisable_ = CR_INVALID;
  COLORREF colorTextHover_ = CR_INVALID;
  COLORREF colorBkgnd_ = CR_INVALID;
  COLORREF colorBorder_ = CR_INVALID;
  SFontDesc font_;
  SStringW fontHoverDesc_;  // keys over font_ while hovered; empty: no hover font
  int textMode_ = -1;  // explicit DT_* flags, -1: from align/valign
  int align_ = DT_LEFT;
  int valign_ = DT_TOP;
  bool dotted_ = false;
  bool multiLines_ = false;
  int maxWidth_ = -1;
  int lineInter_ = 0;
  bool focusable_ = true;
  bool handCursor_ = false;
  BYTE alpha_ = 0xFF;

 private:
  SEventSet eventSet_;
};

}  // namespace SOUI

#endif
