/*
 * Builds a tree of windowless elements from layout XML, then places, draws and hit-tests it.
 * InitFromXml applies a style class, the element's own attributes and its text before
 * CreateChildren recurses into the child elements. Layout runs from parent to child through
 * UpdateChildrenPosition and Move, and drawing and hit tests descend the same tree. Redraws,
 * timers and unhandled events go to the container, which a window finds through its ancestors, so
 * a window has to be linked to its parent before it can use them.
 */
#include "kit/swindow.h"

#include <algorithm>

#include "kit/application.h"
#include "kit/attribute_values.h"
#include "kit/text_gdip.h"

namespace SOUI {
namespace {

// Real layouts nest about a dozen levels. A document that includes itself (directly or
// through another) or nesting made to exhaust the stack stops at this depth instead.
constexpr int kMaxLayoutDepth = 64;
// Counts the CreateChildren calls now active on this thread, for nested elements and includes
// alike.
thread_local int g_layoutDepth = 0;

// One level of children being built; false when the limit is reached.
class LayoutLevel {
 public:
  LayoutLevel() : entered_(g_layoutDepth < kMaxLayoutDepth) {
    if (entered_) ++g_layoutDepth;
  }
  ~LayoutLevel() {
    // A refused level did not raise the counter, so it must not lower it either.
    if (entered_) --g_layoutDepth;
  }
  LayoutLevel(const LayoutLevel&) = delete;
  LayoutLevel& operator=(const LayoutLevel&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_;
};

SFontDesc DefaultFont() {
  SApplication* app = SApplication::getSingletonPtr();
  return app ? app->GetDefaultFont() : SFontDesc();
}

bool SetColorAttribute(const SStringW& value, COLORREF& out) {
  // Parsing goes into a local, so a refused value leaves the caller's colour as it was.
  COLORREF c;
  if (!ParseColor(value, c)) return false;
  out = c;
  return true;
}

int ParseAlign(const SStringW& v) {
  if (IEquals(v, L"center")) return DT_CENTER;
  if (IEquals(v, L"right")) return DT_RIGHT;
  return DT_LEFT;
}

int ParseVAlign(const SStringW& v) {
  if (IEquals(v, L"middle") || IEquals(v, L"center") || IEquals(v, L"vcenter")) return DT_VCENTER;
  if (IEquals(v, L"bottom")) return DT_BOTTOM;
  return DT_TOP;
}

// Attributes every window accepts without using them.
bool IsIgnoredAttribute(const SStringW& name) {
  static const wchar_t* const kIgnored[] = {L"cache", L"wantTab", L"readOnly", L"tabWidth", L"tabHeight",
                                           L"bkgndBlend", L"trCtx", L"class", L"layout", L"float"};
  for (const wchar_t* n : kIgnored) {
    if (IEquals(name, n)) return true;
  }
  return false;
}

}  // namespace

SWindow::SWindow() : font_(DefaultFont()) {}

SWindow::~SWindow() {
  // Children go first, while this window's parent and container links still work: each child finds
  // the container through them to report its own end.
  DestroyAllChildren();
  if (ISwndContainer* c = GetContainer()) c->OnSwndDestroy(this);
}

SWindow* SWindow::GetChild(int index) const {
  return index >= 0 && index < GetChildrenCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

void SWindow::InsertChild(SWindow* child, SWindow* after) {
  if (!child) return;
  child->parent_ = this;
  // An `after` that is null or not among the children puts the new child at the end. Position
  // matters twice: later children are drawn on top, and layout places each one with its
  // predecessor's rectangle at hand.
  auto it = std::find(children_.begin(), children_.end(), after);
  children_.insert(after && it != children_.end() ? it + 1 : children_.end(), child);
}

bool SWindow::DestroyChild(SWindow* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  // The child leaves the list before it is deleted, so whatever its destructor sets off no longer
  // meets it in this tree.
  children_.erase(it);
  delete child;
  Invalidate();
  return true;
}

void SWindow::DestroyAllChildren() {
  std::vector<SWindow*> children;
  // The list is emptied up front, so a callback during the deletes sees a window without children
  // instead of dangling pointers.
  children.swap(children_);
  for (SWindow* c : children) delete c;
}

bool SWindow::CreateChildren(pugi::xml_node node) {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app) return false;
  LayoutLevel level;
  if (!level.Entered()) {
    OutputDebugStringW(L"kit: layout nested too deep; its deeper elements are left out\n");
    return false;
  }
  for (pugi::xml_node el : node.children()) {
    if (el.type() != pugi::node_element) continue;
    SStringW tag = WideFromUtf8(el.name());
    if (IEquals(tag, L"include")) {
      pugi::xml_document doc;
      // The included root serves only as a wrapper: its child elements become children of this
      // window, and its own attributes are not applied. The recursive call counts as a level,
      // which is what ends a layout that includes itself.
      if (app->LoadXmlDocument(doc, WideFromUtf8(el.attribute("src").value()))) CreateChildren(doc.document_element());
      continue;
    }
    SObject* obj = app->CreateObject(tag, Window);
    SWindow* child = dynamic_cast<SWindow*>(obj);
    if (!child) {
      delete obj;
      OutputDebugStringW((L"kit: unknown element <" + tag + L">\n").c_str());
      continue;
    }
    // Inserting comes before initialising because the child reaches the container through its
    // parent, for example to look up a local style class while its attributes are read.
    InsertChild(child);
    child->InitFromXml(el);
  }
  return true;
}

void SWindow::ApplyStyleClass(const SStringW& className) {
  pugi::xml_node style;
  if (ISwndContainer* c = GetContainer()) style = c->GetLocalStyle(className);
  SApplication* app = SApplication::getSingletonPtr();
  // A local style replaces the application's style of the same name as a whole; the two are not
  // merged.
  if (!style && app) style = app->GetStyle(className);
  for (pugi::xml_attribute attr : style.attributes()) {
    SStringW name = WideFromUtf8(attr.name());
    // This is the key of the style itself; applied, it would rename the window.
    if (IEquals(name, L"name")) continue;
    SStringW value = WideFromUtf8(attr.value());
    SetAttribute(name, app ? app->ResolveValue(value) : value, true);
  }
}

bool SWindow::InitFromXml(pugi::xml_node node) {
  if (!node) return false;
  SApplication* app = SApplication::getSingletonPtr();
  // The style goes first so that the element's own attributes, set afterwards, override it.
  if (pugi::xml_attribute cls = node.attribute("class")) ApplyStyleClass(WideFromUtf8(cls.value()));
  for (pugi::xml_attribute attr : node.attributes()) {
    SStringW value = WideFromUtf8(attr.value());
    SetAttribute(WideFromUtf8(attr.name()), app ? app->ResolveValue(value) : value, true);
  }
  pugi::xml_node first = node.first_child();
  if (first && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
    // Only a text node that comes first counts. It is stored after the attributes and so wins over
    // a "text" attribute.
    text_ = TrimBlanks(WideFromUtf8(first.value()));
  }
  CreateChildren(node);
  OnInitFinished(node);
  return true;
}

SWindow* SWindow::FindChildByName(const SStringW& name, int deep) const {
  // Direct children are compared before any subtree is entered, so a direct child wins over a
  // deeper namesake under an earlier sibling. With deep 2 the children are searched, then theirs
  // with deep 1, and the next call gets 0 and stops; -1 is passed on unchanged. Names are compared
  // with regard to case.
  if (deep == 0 || name.empty()) return nullptr;
  for (SWindow* c : children_) {
    if (c->name_ == name) return c;
  }
  for (SWindow* c : children_) {
    if (SWindow* found = c->FindChildByName(name, deep < 0 ? -1 : deep - 1)) return found;
  }
  return nullptr;
}

SWindow* SWindow::FindChildByID(int id, int deep) const {
  // Same order as the search by name, but without a check for an empty key: id 0 matches the first
  // window whose id is still 0.
  if (deep == 0) return nullptr;
  for (SWindow* c : children_) {
    if (c->id_ == id) return c;
  }
  for (SWindow* c : children_) {
    if (SWindow* found = c->FindChildByID(id, deep < 0 ? -1 : deep - 1)) return found;
  }
  return nullptr;
}

ULONG_PTR SWindow::SetUserData(ULONG_PTR data) {
  ULONG_PTR old = userData_;
  userData_ = data;
  return old;
}

void SWindow::SetWindowText(const SStringW& text) {
  if (text == text_) return;
  text_ = text;
  // New text calls for layout only when a width or height is negative and pos does not have four
  // items; otherwise a redraw is enough.
  if (pos_.count != 4 && (width_ < 0 || height_ < 0)) RequestRelayout();
  Invalidate();
}

DWORD SWindow::ModifyState(DWORD add, DWORD remove, bool update) {
  DWORD old = state_;
  // Bits are removed before others are added, so a bit in both masks ends up set. State 3 with
  // remove 2 and add 4 gives 1, then 5. An unchanged result returns early, without an event or a
  // redraw.
  DWORD now = (old & ~remove) | add;
  if (now == old) return old;
  // Stored before the notifications, so OnStateChanged and the subscribers already read the new
  // state. The window is used again after them and must outlive the event.
  state_ = now;
  OnStateChanged(old, now);
  EventSwndStateChanged evt(this, old, now);
  FireEvent(evt);
  Invalidate();
  return old;
}

bool SWindow::IsVisible(bool checkParent) const {
  if (state_ & WndState_Invisible) return false;
  return !checkParent || !parent_ || parent_->IsVisible(true);
}

void SWindow::SetVisible(bool visible, bool update) {
  DWORD bit = WndState_Invisible;
  ModifyState(visible ? 0 : bit, visible ? bit : 0, update);
}

bool SWindow::IsDisabled(bool checkParent) const {
  if (state_ & WndState_Disable) return true;
  return checkParent && parent_ && parent_->IsDisabled(true);
}

void SWindow::EnableWindow(bool enable, bool update) {
  DWORD bit = WndState_Disable;
  ModifyState(enable ? 0 : bit, enable ? bit : 0, update);
}

void SWindow::SetCheck(bool check) {
  DWORD bit = WndState_Check;
  ModifyState(check ? bit : 0, check ? 0 : bit, true);
}

CRect SWindow::GetClientRect() const {
  CRect rc = rect_;
  rc.DeflateRect(margin_);
  return rc;
}

void SWindow::Move(const CRect& rc) {
  if (rc != rect_) {
    Invalidate();  // where it was
    rect_ = rc;
    Invalidate();
  }
  // Runs even when the rectangle is unchanged, because a new margin or a child's new pos can still
  // move the children.
  UpdateChildrenPosition();
}

void SWindow::UpdateChildrenPosition() {
  CRect client = GetClientRect();
  CRect prevRect;
  const CRect* prev = nullptr;
  for (SWindow* c : children_) {
    CRect rc = CalcPosRect(c->pos_, c->width_, c->height_, client, prev,
                           [c](int widthLimit) { return c->GetDesiredSize(widthLimit); });
    c->Move(rc);
    // Read back after Move, which is virtual, so the next child is placed against the rectangle
    // really taken. The first child gets a null predecessor. Hidden children are placed like the
    // others.
    prevRect = c->rect_;
    prev = &prevRect;
  }
}

CSize SWindow::GetDesiredSize(int widthLimit) {
  CSize size;
  if (!text_.empty() || multiLines_) {
    // Text takes precedence over the skin's size. Single-line text is measured with wrap -1;
    // multi-line text uses the given width, or maxWidth_ without one. A text of 80 by 16 with
    // margins of 5 at the sides and 2 above and below gives 90 by 20.
    int wrap = multiLines_ ? (widthLimit > 0 ? widthLimit : maxWidth_) : -1;
    size = MeasureTextGdip(text_, font_, wrap);
  } else if (skin_) {
    size = skin_->GetSkinSize();
  }
  size.cx += margin_.left + margin_.right;
  size.cy += margin_.top + margin_.bottom;
  return size;
}

void SWindow::RequestRelayout() {
  if (parent_) {
    // A child is laid out again at once, together with its siblings, since their places may depend
    // on it. Only a window without a parent asks the container.
    parent_->UpdateChildrenPosition();
  } else if (ISwndContainer* c = GetContainer()) {
    c->OnRelayoutRequest(this);
  }
  Invalidate();
}

void SWindow::Invalidate() {
  if (ISwndContainer* c = GetContainer()) c->OnInvalidate(rect_);
}

void SWindow::Draw(IRenderTarget* rt) {
  // The window's own flag is enough here: a hidden ancestor returns before it gets to its
  // children.
  if (!IsVisible()) return;
  CRect shown = rect_;
  if (shown.IntersectRect(rt->GetClipBox()).IsRectEmpty()) return;  // nothing of it is redrawn
  rt->PushClipRect(rect_);
  OnNcPaint(rt);
  // The frame is painted under the full rectangle's clip, content and children under the narrower
  // client clip. Each push needs its pop, or later siblings would be drawn with the wrong clip.
  rt->PushClipRect(GetClientRect());
  OnPaint(rt);
  DrawChildren(rt);
  rt->PopClip();
  rt->PopClip();
}

void SWindow::SetSkin(ISkinObj* skin) {
  skin_ = skin;
  Invalidate();
}

COLORREF SWindow::GetTextColor() const {
  // Disabled is tested before hover, and a colour left at CR_INVALID falls through to the next
  // choice.
  if (IsDisabled(true) && colorTextDisable_ != CR_INVALID) return colorTextDisable_;
  if ((state_ & WndState_Hover) && colorTextHover_ != CR_INVALID) return colorTextHover_;
  return colorText_;
}

SFontDesc SWindow::CurrentFont() const {
  // The hover keys are parsed over the current font_ at each call, so a later font change shows
  // through. GetDesiredSize measures with font_ alone, so hovering does not alter the layout.
  if ((state_ & WndState_Hover) && !fontHoverDesc_.empty()) return ParseFontDesc(fontHoverDesc_, font_);
  return font_;
}

bool SWindow::FireEvent(EventArgs& evt) {
  // A muted set stops the event altogether; it does not reach the container either.
  if (eventSet_.isMuted()) return false;
  eventSet_.FireEvent(evt);
  if (evt.handled == 0 && evt.bubbleUp) {
    if (ISwndContainer* c = GetContainer()) c->OnFireEvent(evt);
  }
  // Read again at the end because the container receives the same object and can mark it handled.
  return evt.handled > 0;
}

bool SWindow::FireCommand() {
  EventCmd evt(this);
  return FireEvent(evt);
}

ISwndContainer* SWindow::GetContainer() const {
  // The nearest container wins, so a subtree with its own container does not report to the one
  // further up.
  if (container_) return container_;
  return parent_ ? parent_->GetContainer() : nullptr;
}

void SWindow::SetContainer(ISwndContainer* container) { container_ = container; }

bool SWindow::SetTimer(char id, UINT elapse) {
  ISwndContainer* c = GetContainer();
  return c && c->SetSwndTimer(this, id, elapse);
}

void SWindow::KillTimer(char id) {
  if (ISwndContainer* c = GetContainer()) c->KillSwndTimer(this, id);
}

HRESULT SWindow::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  bool relayout = false;
  if (IEquals(name, L"name")) {
    name_ = value;
    SApplication* app = SApplication::getSingletonPtr();
    // An explicit id wins in either attribute order: given earlier, idGiven_ blocks this lookup;
    // given later, it overwrites the result.
    if (!idGiven_ && app) id_ = app->Str2ID(value);
  } else if (IEquals(name, L"id")) {
    id_ = ParseInt(value);
    idGiven_ = true;
  } else if (IEquals(name, L"pos")) {
    SWindowPos pos;
    if (!ParsePos(value, pos)) return E_FAIL;
    pos_ = pos;
    relayout = true;
  } else if (IEquals(name, L"size")) {
    if (!ParseSize(value, width_, height_)) return E_FAIL;
    relayout = true;
  } else if (IEquals(name, L"width")) {
    width_ = ParseInt(value, kSizeUnset);
    relayout = true;
  } else if (IEquals(name, L"height")) {
    height_ = ParseInt(value, kSizeUnset);
    relayout = true;
  } else if (IEquals(name, L"margin")) {
    CRect m;
    if (!ParseMargin(value, m)) return E_FAIL;
    margin_ = m;
    relayout = true;
  } else if (IEquals(name, L"margin-x")) {
    margin_.left = margin_.right = ParseInt(value);
    relayout = true;
  } else if (IEquals(name, L"margin-y")) {
    margin_.top = margin_.bottom = ParseInt(value);
    relayout = true;
  } else if (IEquals(name, L"skin")) {
    skin_ = LookupSkin(value);
  } else if (IEquals(name, L"ncskin")) {
    ncSkin_ = LookupSkin(value);
  } else if (IEquals(name, L"visible") || IEquals(name, L"display")) {
    SetVisible(ParseBool(value), !loading);
  } else if (IEquals(name, L"enable")) {
    EnableWindow(ParseBool(value), !loading);
  } else if (IEquals(name, L"checked")) {
    SetCheck(ParseBool(value));
  } else if (IEquals(name, L"focusable")) {
    focusable_ = ParseBool(value);
  } else if (IEquals(name, L"text")) {
    SetWindowText(value);
  } else if (IEquals(name, L"tip")) {
    tip_ = value;
  } else if (IEquals(name, L"data")) {
    userData_ = static_cast<ULONG_PTR>(ParseInt(value));
  } else if (IEquals(name, L"colorText")) {
    if (!SetColorAttribute(value, colorText_)) return E_FAIL;
  } else if (IEquals(name, L"colorTextDisable")) {
    if (!SetColorAttribute(value, colorTextDisable_)) return E_FAIL;
  } else if (IEquals(name, L"colorTextHover")) {
    if (!SetColorAttribute(value, colorTextHover_)) return E_FAIL;
  } else if (IEquals(name, L"colorBkgnd")) {
    if (!SetColorAttribute(value, colorBkgnd_)) return E_FAIL;
  } else if (IEquals(name, L"colorBorder")) {
    if (!SetColorAttribute(value, colorBorder_)) return E_FAIL;
  } else if (IEquals(name, L"font")) {
    // Parsed over the default font, not the current one, so keys from an earlier "font" value,
    // such as a style's, do not carry over.
    font_ = ParseFontDesc(value, DefaultFont());
    relayout = width_ < 0 || height_ < 0;
  } else if (IEquals(name, L"fontHover")) {
    fontHoverDesc_ = value;
  } else if (IEquals(name, L"align")) {
    align_ = ParseAlign(value);
  } else if (IEquals(name, L"valign")) {
    valign_ = ParseVAlign(value);
  } else if (IEquals(name, L"textMode")) {
    textMode_ = ParseInt(value, -1);
  } else if (IEquals(name, L"dotted")) {
    dotted_ = ParseBool(value);
  } else if (IEquals(name, L"multiLines") || IEquals(name, L"multiline")) {
    multiLines_ = ParseBool(value);
  } else if (IEquals(name, L"maxWidth")) {
    maxWidth_ = ParseInt(value, -1);
  } else if (IEquals(name, L"lineInter")) {
    lineInter_ = ParseInt(value);
  } else if (IEquals(name, L"cursor")) {
    handCursor_ = IEquals(value, L"hand");
  } else if (IEquals(name, L"alpha")) {
    int a = ParseInt(value, 255);
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 and -5 becomes 0.
    alpha_ = static_cast<BYTE>(a < 0 ? 0 : (a > 255 ? 255 : a));
  } else if (IsIgnoredAttribute(name)) {
    return S_OK;
  } else {
    return S_FALSE;
  }
  // While loading, this step is skipped so that layout does not run once per attribute. A relayout
  // request includes the redraw.
  if (!loading) {
    if (relayout) {
      RequestRelayout();
    } else {
      Invalidate();
    }
  }
  return S_OK;
}

SWindow* SWindow::HitTest(CPoint pt) {
  if (!IsVisible() || !rect_.PtInRect(pt)) return nullptr;
  if (GetClientRect().PtInRect(pt)) {
    // Children are tried last to first, the reverse of drawing order, so the one on top wins. A
    // point in the margin skips them and hits this window.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      if (SWindow* hit = (*it)->HitTest(pt)) return hit;
    }
  }
  return this;
}

SWindow* SWindow::HitTestClickable(CPoint pt) {
  if (!IsVisible() || !rect_.PtInRect(pt)) return nullptr;
  if (GetClientRect().PtInRect(pt)) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      if (SWindow* hit = (*it)->HitTestClickable(pt)) return hit;
    }
  }
  // Returning null lets the caller go on to the siblings underneath, which is how a click passes
  // through a window that does not take it.
  return IsClickable() && !IsDisabled(true) ? this : nullptr;
}

void SWindow::OnLButtonDown(CPoint pt) {}

void SWindow::OnLButtonUp(CPoint pt, bool inside) {}

HCURSOR SWindow::GetCursor() const { return handCursor_ ? LoadCursorW(nullptr, IDC_HAND) : nullptr; }

void SWindow::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  if (colorBkgnd_ != CR_INVALID) rt->FillSolidRect(client, colorBkgnd_);
  if (skin_) skin_->Draw(rt, client, static_cast<DWORD>(SkinStateIndex(skin_)), alpha_);
  DrawWindowText(rt, client);
}

void SWindow::OnNcPaint(IRenderTarget* rt) {
  if (ncSkin_) ncSkin_->Draw(rt, rect_, static_cast<DWORD>(SkinStateIndex(ncSkin_)), alpha_);
  if (colorBorder_ == CR_INVALID) return;
  CRect client = GetClientRect();
  // The border fills the margin: top and bottom strips at full width, the sides only between them.
  // For (0, 0, 100, 40) with margin 2 the top is (0, 0, 100, 2) and the left (0, 2, 2, 38). With
  // no margin nothing shows.
  rt->FillSolidRect(CRect(rect_.left, rect_.top, rect_.right, client.top), colorBorder_);
  rt->FillSolidRect(CRect(rect_.left, client.bottom, rect_.right, rect_.bottom), colorBorder_);
  rt->FillSolidRect(CRect(rect_.left, client.top, client.left, client.bottom), colorBorder_);
  rt->FillSolidRect(CRect(client.right, client.top, rect_.right, client.bottom), colorBorder_);
}

void SWindow::DrawChildren(IRenderTarget* rt) {
  for (SWindow* c : children_) c->Draw(rt);
}

int SWindow::SkinStateIndex(ISkinObj* skin) const {
  int states = skin ? skin->GetStates() : 1;
  if (states <= 1) return 0;
  int index = 0;
  if (IsDisabled(true)) {
    index = 3;
  } else if (state_ & WndState_PushDown) {
    index = 2;
  } else if (state_ & WndState_Hover) {
    index = 1;
  }
  // States the skin does not have show the normal look.
  if (index >= (states >= 8 ? 4 : states)) index = 0;
  // A hovered, checked window gets 1 + 4 = 5 from an 8-state skin. With fewer than 8 states the
  // check mark does not change the index, and a disabled window on a 3-state skin falls back from
  // 3 to 0.
  if (IsChecked() && states >= 8) index += 4;
  return index;
}

UINT SWindow::TextFormat() const {
  // An explicit textMode replaces all the flags, those for dotted and multiLines included.
  if (textMode_ >= 0) return static_cast<UINT>(textMode_);
  UINT format = static_cast<UINT>(align_ | valign_);
  format |= multiLines_ ? DT_WORDBREAK : DT_SINGLELINE;
  if (dotted_) format |= DT_END_ELLIPSIS;
  return format;
}

void SWindow::DrawWindowText(IRenderTarget* rt, const CRect& rc) {
  if (text_.empty()) return;
  CRect area = rc;
  if (maxWidth_ > 0 && area.Width() > maxWidth_) {
    int extra = area.Width() - maxWidth_;
    UINT format = TextFormat();
    if (format & DT_CENTER) {
      // The odd pixel goes to the right: 205 wide with maxWidth_ 100 leaves 105 to trim, 52 on the
      // left and 53 on the right.
      area.DeflateRect(extra / 2, 0, extra - extra / 2, 0);
    } else if (format & DT_RIGHT) {
      area.left += extra;
    } else {
      area.right -= extra;
    }
  }
  rt->DrawText(text_, area, CurrentFont(), GetTextColor(), TextFormat(), lineInter_);
}

ISkinObj* SWindow::LookupSkin(const SStringW& name) {
  SApplication* app = SApplication::getSingletonPtr();
  // An empty name gives nullptr, so setting a skin attribute to an empty value removes the skin.
  return app && !name.empty() ? app->GetSkin(name) : nullptr;
}

}  // namespace SOUI
