#include "kit/host_wnd.h"

#include <commctrl.h>

#include <algorithm>

#include "kit/application.h"
#include "kit/attribute_values.h"
#include "kit/work_meter.h"

namespace SOUI {
namespace {

// Posted to itself when something changed: the tree is drawn once for any number of changes.
const UINT kMsgKitUpdate = WM_APP + 0x3F00;
// Posted by the present thread when it has handed a layered window's frame to the window.
const UINT kMsgKitPresented = WM_APP + 0x3F01;
// Posted by AfterFirstFrame.
const UINT kMsgKitAfterFirstFrame = WM_APP + 0x3F02;
// Win32 timer ids of window timers; far above the ids host windows use themselves.
const UINT_PTR kFirstSwndTimer = 0x4B490000;
// The tooltip has a single tool, whose rectangle and text are changed as the mouse goes from owner
// to owner.
const UINT_PTR kToolId = 1;

// A 32-bit top-down DIB of the picture's size.
BITMAPINFO TopDownInfo(const SOffscreenImage& image) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = image.width;
  // A negative height puts the first row at the top: a picture 300 rows high gives -300.
  bi.bmiHeader.biHeight = -image.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// The common controls (the tooltip class) load with the first tooltip: under Wine loading them
// registers all their window classes, tens of milliseconds that no frame needs.
void LoadCommonControls() {
  // The static's initialiser runs on the first call only.
  static const bool loaded = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)loaded;
}

CPoint PointOf(LPARAM lParam) {
  // The casts to short keep the sign. With the mouse captured and 5 pixels left of the window, the
  // low word is 0xFFFB, which must become -5 and not 65531.
  return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

}  // namespace

SHostWnd::SHostWnd(LPCWSTR layoutRef)
    : layoutRef_(layoutRef ? layoutRef : L""), root_(new SRootWindow()), nextTimerId_(kFirstSwndTimer) {
  root_->SetContainer(this);
}

SHostWnd::~SHostWnd() {
  if (m_hWnd) {
    // The derived object is gone: the window's last messages must not reach its message map.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    HWND hwnd = m_hWnd;
    // Cleared by hand, because the WM_NCDESTROY that otherwise does it no longer reaches this
    // object.
    m_hWnd = nullptr;
    ::DestroyWindow(hwnd);
  }
  // Set before the tree goes, so that OnSwndDestroy calls made during its destruction return at
  // once.
  destroying_ = true;
  root_.reset();
  if (iconSmall_) DestroyIcon(iconSmall_);
  if (iconBig_) DestroyIcon(iconBig_);
}

HWND SHostWnd::Create(HWND parent, int x, int y, int width, int height) {
  return Create(parent, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, x, y, width, height);
}

HWND SHostWnd::Create(HWND parent, DWORD style, DWORD exStyle, int x, int y, int width, int height) {
  SApplication* app = SApplication::getSingletonPtr();
  // A second call gives back the existing window unchanged.
  if (!app || m_hWnd) return m_hWnd;
  if (!LoadLayout()) return nullptr;
  // The layout laid the tree out at its own size: again only for another one (each layout
  // measures every text of every page).
  const bool laidOut = !layoutRef_.empty();
  // Taken before the arguments override it. For a 600 x 400 layout, arguments of 0 keep that size
  // and the second layout pass is skipped; a width of 800 lays the tree out again at 800 x 400.
  const CSize layoutSize(width_, height_);
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
  if (translucent_) exStyle |= WS_EX_LAYERED;
  if (appWnd_) exStyle |= WS_EX_APPWINDOW;
  if (!laidOut || CSize(width_, height_) != layoutSize) LayoutRoot();
  timersAwaitFirstFrame_ = translucent_;  // creating the window sends it messages already
  // The last argument reaches WindowProc in WM_NCCREATE, which stores it with the window and sets
  // m_hWnd, so m_hWnd is valid before this call returns.
  HWND hwnd = CreateWindowExW(exStyle, app->GetHostClassName().c_str(), title_.c_str(), style, x, y, width_, height_,
                              parent, nullptr, app->GetInstance(), this);
  if (!hwnd) return nullptr;
  // Timers that controls set before there was a window were only recorded; they start here.
  ArmTimers();
  iconsPending_ = true;
  // Drawn now, presented once shown: an update of a hidden layered window is work that its
  // showing repeats whole.
  if (translucent_) DrawFrame();
  else Render();
  return m_hWnd;
}

bool SHostWnd::LoadLayout() {
  // No reference counts as success: the tree stays as it is and Create lays it out.
  if (layoutRef_.empty()) return true;
  SApplication* app = SApplication::getSingletonPtr();
  pugi::xml_document doc;
  if (!app || !app->LoadXmlDocument(doc, layoutRef_)) {
    OutputDebugStringW((L"kit: layout not found: " + layoutRef_ + L"\n").c_str());
    return false;
  }
  return InitFromXml(doc.document_element());
}

bool SHostWnd::InitFromXml(pugi::xml_node soui) {
  if (!soui) return false;
  SApplication* app = SApplication::getSingletonPtr();
  for (pugi::xml_attribute attr : soui.attributes()) {
    SStringW name = WideFromUtf8(attr.name());
    SStringW value = WideFromUtf8(attr.value());
    if (app) value = app->ResolveValue(value);
    if (IEquals(name, L"name")) name_ = value;
    else if (IEquals(name, L"title")) title_ = value;
    else if (IEquals(name, L"width")) width_ = ParseInt(value);
    else if (IEquals(name, L"height")) height_ = ParseInt(value);
    else if (IEquals(name, L"translucent")) translucent_ = ParseBool(value);
    else if (IEquals(name, L"wndType")) appMain_ = IEquals(value, L"appMain");
    else if (IEquals(name, L"appWnd")) appWnd_ = ParseBool(value);
    else if (IEquals(name, L"smallIcon")) smallIcon_ = value;
    else if (IEquals(name, L"bigIcon")) bigIcon_ = value;
  }
  // Copied, because the document belongs to the caller and LoadLayout's is gone when it returns.
  // The copies are in place before the root is built, so GetLocalStyle can find them meanwhile.
  localStyles_.reset();
  for (pugi::xml_node style : soui.children("style")) {
    for (pugi::xml_node cls : style.children("class")) localStyles_.append_copy(cls);
  }
  root_->DestroyAllChildren();
  if (pugi::xml_node rootNode = soui.child("root")) root_->InitFromXml(rootNode);
  LayoutRoot();
  return true;
}

pugi::xml_node SHostWnd::GetLocalStyle(const SStringW& className) {
  std::string name = Utf8FromWide(className);
  // Gives an empty node when the layout has no class of that name.
  return localStyles_.find_child_by_attribute("class", "name", name.c_str());
}

void SHostWnd::LayoutRoot() {
  if (root_ && width_ > 0 && height_ > 0) root_->Move(CRect(0, 0, width_, height_));
  MarkAllDirty();
}

BOOL SHostWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL SHostWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }

BOOL SHostWnd::CenterWindow(HWND center) {
  if (!m_hWnd) return FALSE;
  if (!center) center = GetWindow(m_hWnd, GW_OWNER);
  RECT area;
  // A minimised window's rectangle lies off the screen, so a hidden or minimised one is passed
  // over for the monitor's work area.
  if (center && ::IsWindowVisible(center) && !IsIconic(center)) {
    ::GetWindowRect(center, &area);
  } else {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi)) return FALSE;
    area = mi.rcWork;
  }
  CRect mine = GetWindowRect();
  // An area from 100 to 900 and a window 300 wide give 100 + (800 - 300) / 2 = 350.
  int x = area.left + (area.right - area.left - mine.Width()) / 2;
  int y = area.top + (area.bottom - area.top - mine.Height()) / 2;
  return ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT SHostWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, msg, wParam, lParam);
}

BOOL SHostWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, msg, wParam, lParam);
}

UINT_PTR SHostWnd::SetTimer(UINT_PTR id, UINT elapse) {
  UINT_PTR result = ::SetTimer(m_hWnd, id, elapse, nullptr);
  // The clock also notes the timer, so RunOverdueTimers can run it when a busy queue holds its
  // WM_TIMER back.
  if (result) timerClock_.Started(id, elapse, GetTickCount64());
  return result;
}

BOOL SHostWnd::KillTimer(UINT_PTR id) {
  timerClock_.Stopped(id);
  return ::KillTimer(m_hWnd, id);
}

BOOL SHostWnd::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

CRect SHostWnd::GetWindowRect() const {
  RECT rc{};
  if (m_hWnd) ::GetWindowRect(m_hWnd, &rc);
  return rc;
}

CRect SHostWnd::GetClientRect() const { return CRect(0, 0, width_, height_); }

SWindow* SHostWnd::FindChildByName(const SStringW& name, int deep) const { return root_->FindChildByName(name, deep); }

SWindow* SHostWnd::FindChildByID(int id, int deep) const { return root_->FindChildByID(id, deep); }

// --- drawing ---

IRenderTarget* SHostWnd::DrawFrame() {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || !root_ || width_ <= 0 || height_ <= 0) return nullptr;
  const CRect whole(0, 0, width_, height_);
  if (!surface_ || surface_->GetSize() != CSize(width_, height_)) {
    surface_ = nullptr;
    if (!app->GetRenderFactory()->CreateRenderTarget(&surface_, width_, height_)) return nullptr;
    // A new surface shows nothing of the tree yet, so a partial redraw would not do.
    dirty_ = whole;
  }
  CRect area = dirty_;
  area.IntersectRect(whole);
  // Cleared before drawing, so that an area invalidated while the tree draws is kept for the next
  // frame.
  dirty_ = CRect();
  if (area.IsRectEmpty()) return surface_;  // it shows the tree as it is
  SKitWorkTimer timer(KitWork().drawMs);
  // The clip confines both the clearing and the drawing; outside it the surface keeps the pixels
  // of earlier frames.
  surface_->PushClipRect(area);
  surface_->Clear(0);  // transparent
  root_->Draw(surface_);
  surface_->PopClip();
  return surface_;
}

void SHostWnd::MarkDirty(const CRect& rc) {
  if (rc.IsRectEmpty()) return;
  // An empty rectangle is replaced, not merged, or its zero corner would stretch the area to the
  // origin. Otherwise the union is kept: (10,10,20,20) and (90,90,100,100) become (10,10,100,100).
  if (dirty_.IsRectEmpty()) {
    dirty_ = rc;
    return;
  }
  dirty_.left = (std::min)(dirty_.left, rc.left);
  dirty_.top = (std::min)(dirty_.top, rc.top);
  dirty_.right = (std::max)(dirty_.right, rc.right);
  dirty_.bottom = (std::max)(dirty_.bottom, rc.bottom);
}

// At least 1 x 1, because MarkDirty ignores an empty rectangle.
void SHostWnd::MarkAllDirty() { MarkDirty(CRect(0, 0, (std::max)(width_, 1), (std::max)(height_, 1))); }

bool SHostWnd::RenderOffscreen(SOffscreenImage& image) {
  IRenderTarget* rt = DrawFrame();
  if (!rt) return false;
  image.width = width_;
  image.height = height_;
  const uint32_t* bits = rt->GetPixelBits();
  // Rows follow each other without padding, so 800 x 600 copies 480000 pixels. Both factors are
  // widened first, so the product does not overflow an int.
  image.pixels.assign(bits, bits + static_cast<size_t>(width_) * static_cast<size_t>(height_));
  return true;
}

void SHostWnd::UpdateWindowNow() { Render(); }

void SHostWnd::InvalidateAll() {
  MarkAllDirty();
  ScheduleUpdate();
}

void SHostWnd::AfterFirstFrame(std::function<void()> work) {
  // With no window, or when the message cannot be posted, the work runs at once instead of being
  // lost.
  if (!m_hWnd || !::PostMessageW(m_hWnd, kMsgKitAfterFirstFrame, 0, 0)) {
    work();
    return;
  }
  afterFirstFrame_.push_back(std::move(work));
}

void SHostWnd::RunAfterFirstFrame() {
  // Each AfterFirstFrame call posts a message, but the first one handled runs all the work
  // gathered so far; the later ones find nothing.
  if (afterFirstFrame_.empty()) return;
  // Gets the frame onto the screen before the work starts: an opaque window is drawn and painted
  // at once, a translucent one only if its surface has not been shown yet. A hidden window goes
  // straight to the work.
  if (::IsWindowVisible(m_hWnd)) {
    if (!translucent_) {
      Render();
      ::UpdateWindow(m_hWnd);
    } else if (!layered_.ShownVisible()) {
      Render();
    }
  }
  std::vector<std::function<void()>> work;
  // Swapped out first, so a piece that calls AfterFirstFrame adds to a fresh list and not to the
  // one being walked.
  work.swap(afterFirstFrame_);
  for (auto& piece : work) piece();
}

void SHostWnd::Render() {
  updatePending_ = false;
  ++KitWork().renders;
  if (translucent_) {
    ApplyHeldPlace();
    if (DrawFrame()) Present();
    return;
  }
  if (RenderOffscreen(frame_) && m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
  ApplyIconsOnceShown();
}

void SHostWnd::RenderThenPresent() {
  if (!translucent_) {
    Render();
    return;
  }
  updatePending_ = false;
  ++KitWork().renders;
  ApplyHeldPlace();
  if (DrawFrame()) PresentLater();
}

void SHostWnd::Present() {
  presentPending_ = false;
  if (!surface_ || !m_hWnd) return;
  if (layered_.Busy()) {
    presentPending_ = true;  // the present thread's message brings it
    return;
  }
  {
    SKitWorkTimer timer(KitWork().presentMs);
    layered_.Present(m_hWnd, surface_->GetPixelBits(), width_, height_);
  }
  ApplyIconsOnceShown();
}

// The window's update runs on the present thread when only pixels changed; a frame drawn while
// it still shows the one before waits for its message, and the newest frame drawn by then goes.
void SHostWnd::PresentLater() {
  presentPending_ = false;
  if (!surface_ || !m_hWnd) return;
  SLayeredSurface::Outcome outcome;
  {
    SKitWorkTimer timer(KitWork().presentMs);
    outcome = layered_.PresentLater(m_hWnd, surface_->GetPixelBits(), width_, height_, kMsgKitPresented);
  }
  // Remembers that a frame is owed; OnPresented tries again when the present thread has reported
  // back.
  if (outcome == SLayeredSurface::Outcome::kBusy) presentPending_ = true;
  ApplyIconsOnceShown();
}

void SHostWnd::OnPresented(bool shown) {
  layered_.LaterDone(shown);
  ApplyHeldPlace();  // before the next frame can make the thread busy again
  if (!shown) ScheduleUpdate();
  if (presentPending_) PresentLater();
  ApplyIconsOnceShown();
}

void SHostWnd::HoldPlaceWhilePresenting(WINDOWPOS& pos) {
  if (!layered_.Busy()) return;
  if (!(pos.flags & SWP_NOMOVE)) {
    heldPlace_.moves = true;
    heldPlace_.x = pos.x;
    heldPlace_.y = pos.y;
  }
  if (!(pos.flags & SWP_NOSIZE)) {
    heldPlace_.sizes = true;
    heldPlace_.cx = pos.cx;
    heldPlace_.cy = pos.cy;
  }
  pos.flags |= SWP_NOMOVE | SWP_NOSIZE;
}

void SHostWnd::ApplyHeldPlace() {
  if (!(heldPlace_.moves || heldPlace_.sizes) || !m_hWnd || layered_.Busy()) return;
  const HeldPlace place = heldPlace_;
  heldPlace_ = HeldPlace();
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (!place.moves) flags |= SWP_NOMOVE;
  if (!place.sizes) flags |= SWP_NOSIZE;
  ::SetWindowPos(m_hWnd, nullptr, place.x, place.y, place.cx, place.cy, flags);
}

// Wine turns icons into window manager properties, tens of milliseconds at start-up: given
// after the window's first frame shown, they keep off the way to it.
void SHostWnd::ApplyIconsOnceShown() {
  if (!iconsPending_ || !m_hWnd || !::IsWindowVisible(m_hWnd)) return;
  // Cleared first, because WM_SETICON is sent through Dispatch, where an overdue timer may run and
  // lead back here.
  iconsPending_ = false;
  ApplyIcons();
}

void SHostWnd::PaintOpaque(HDC dc) {
  if (frame_.pixels.empty()) return;
  BITMAPINFO bi = TopDownInfo(frame_);
  // Copies the whole frame; the DC from BeginPaint clips it to the part that needs painting.
  SetDIBitsToDevice(dc, 0, 0, frame_.width, frame_.height, 0, 0, 0, frame_.height, frame_.pixels.data(), &bi,
                    DIB_RGB_COLORS);
}

void SHostWnd::ScheduleUpdate() {
  if (updatePending_ || !m_hWnd) return;
  // If posting fails the flag stays false, so the next change tries again.
  updatePending_ = ::PostMessageW(m_hWnd, kMsgKitUpdate, 0, 0) != FALSE;
}

void SHostWnd::ApplyIcons() {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || !m_hWnd) return;
  // The window only borrows its icons: they stay in the members until the destructor destroys
  // them.
  if (!smallIcon_.empty() && (iconSmall_ = app->LoadIconRef(smallIcon_)) != nullptr) {
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));
  }
  if (!bigIcon_.empty() && (iconBig_ = app->LoadIconRef(bigIcon_)) != nullptr) {
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_));
  }
}

// --- ISwndContainer ---

void SHostWnd::OnFireEvent(EventArgs& evt) {
  // The derived class's event map goes first; the default handling gets only what it left
  // unhandled.
  if (_HandleEvent(&evt)) return;
  _HandleDefaultEvent(&evt);
}

void SHostWnd::OnInvalidate(const CRect& rc) {
  MarkDirty(rc);
  ScheduleUpdate();
}

void SHostWnd::OnRelayoutRequest(SWindow* window) {
  LayoutRoot();
  MarkAllDirty();
  ScheduleUpdate();
}

bool SHostWnd::SetSwndTimer(SWindow* window, char id, UINT elapse) {
  if (!window) return false;
  UINT_PTR timerId = 0;
  for (auto& entry : swndTimers_) {
    if (entry.second.window == window && entry.second.id == id) timerId = entry.first;
  }
  // Setting the same window and id again reuses the Win32 id and restarts the period. New ids only
  // count up, so a late WM_TIMER of a stopped timer cannot be taken for a newer one.
  if (!timerId) timerId = nextTimerId_++;
  swndTimers_[timerId] = SwndTimer{window, id, elapse};
  if (m_hWnd) ::SetTimer(m_hWnd, timerId, elapse, nullptr);
  timerClock_.Started(timerId, elapse, GetTickCount64());
  return true;
}

void SHostWnd::KillSwndTimer(SWindow* window, char id) {
  for (auto it = swndTimers_.begin(); it != swndTimers_.end(); ++it) {
    if (it->second.window == window && it->second.id == id) {
      if (m_hWnd) ::KillTimer(m_hWnd, it->first);
      timerClock_.Stopped(it->first);
      swndTimers_.erase(it);
      return;
    }
  }
}

void SHostWnd::ArmTimers() {
  for (const auto& entry : swndTimers_) {
    ::SetTimer(m_hWnd, entry.first, entry.second.elapse, nullptr);
    timerClock_.Started(entry.first, entry.second.elapse, GetTickCount64());
  }
}

bool SHostWnd::TimersAwaitFirstFrame(bool hiddenUse) {
  // The wait ends when the layered surface has been shown or, if hiddenUse is set, when the window
  // is hidden, since a hidden window may show no frame for a long time. Once over, it stays over
  // until the next Create.
  if (timersAwaitFirstFrame_ && (layered_.ShownVisible() || (hiddenUse && !::IsWindowVisible(m_hWnd)))) {
    timersAwaitFirstFrame_ = false;
  }
  return timersAwaitFirstFrame_;
}

void SHostWnd::RunOverdueTimers(HWND hwnd) {
  // Dispatching a timer can bring further messages through Dispatch and back here; the flag stops
  // that nesting.
  if (runningOverdue_ || timerClock_.Empty() || TimersAwaitFirstFrame(false)) return;
  runningOverdue_ = true;
  for (UINT_PTR id : timerClock_.Overdue(GetTickCount64())) {
    if (!timerClock_.Has(id)) continue;  // an earlier timer's handler stopped it
    // Setting the timer again restarts its period, so its own WM_TIMER does not follow at once.
    ::SetTimer(hwnd, id, timerClock_.ElapseOf(id), nullptr);
    Dispatch(hwnd, WM_TIMER, id, 0);
  }
  runningOverdue_ = false;
}

bool SHostWnd::HandleSwndTimer(UINT_PTR timerId) {
  auto it = swndTimers_.find(timerId);
  // An unknown id from the range already given out is a late message of a stopped timer and is
  // swallowed. After three timers nextTimerId_ is 0x4B490003, so 0x4B490000 to 0x4B490002 are
  // recognised; other ids go on to the derived class.
  if (it == swndTimers_.end()) return timerId >= kFirstSwndTimer && timerId < nextTimerId_;
  // Copied, because OnTimer may stop the timer and so erase the entry.
  SwndTimer timer = it->second;
  timer.window->OnTimer(timer.id);
  return true;
}

void SHostWnd::OnSwndDestroy(SWindow* window) {
  if (destroying_) return;
  // Drops whatever still points at the window, its timers and the mouse and tooltip slots, so that
  // none is used after the window is gone.
  for (auto it = swndTimers_.begin(); it != swndTimers_.end();) {
    if (it->second.window == window) {
      if (m_hWnd) ::KillTimer(m_hWnd, it->first);
      timerClock_.Stopped(it->first);
      it = swndTimers_.erase(it);
    } else {
      ++it;
    }
  }
  if (hover_ == window) hover_ = nullptr;
  if (hit_ == window) hit_ = nullptr;
  if (capture_ == window) capture_ = nullptr;
  if (pressed_ == window) pressed_ = nullptr;
  if (tipOwner_ == window) tipOwner_ = nullptr;
}

void SHostWnd::OnSwndReplaced(SWindow* old, SWindow* replacement) {
  // A press or hover begun on the old window carries on with its replacement.
  for (SWindow** slot : {&hover_, &hit_, &capture_, &pressed_, &tipOwner_}) {
    if (*slot == old) *slot = replacement;
  }
}

void SHostWnd::SetCapture(SWindow* window) {
  capture_ = window;
  if (m_hWnd) ::SetCapture(m_hWnd);
}

void SHostWnd::ReleaseCapture(SWindow* window) {
  // A window that no longer holds the capture cannot release another's.
  if (capture_ != window) return;
  capture_ = nullptr;
  if (GetCapture() == m_hWnd) ::ReleaseCapture();
}

// --- mouse ---

SWindow* SHostWnd::ClickTarget(SWindow* hit, CPoint pt) const {
  // The nearest clickable window from the hit one upward wins, so a click on a label inside a
  // button goes to the button. Disabled and hidden ones are passed over.
  for (SWindow* w = hit; w; w = w->GetParent()) {
    if (w->IsClickable() && !w->IsDisabled(true) && w->IsVisible(true)) return w;
  }
  // A label or picture drawn over a button (with nothing clickable above it) lets the click
  // through to the button below.
  return root_ ? root_->HitTestClickable(pt) : nullptr;
}

void SHostWnd::SetHover(SWindow* window) {
  if (window == hover_) return;
  SWindow* old = hover_;
  // Set before the handlers run, so that a nested call already compares with the new window.
  hover_ = window;
  if (old) {
    old->ModifyState(0, WndState_Hover, true);
    old->OnMouseLeave();
  }
  // The old window's handlers may have moved the hover or destroyed the new window, in which case
  // OnSwndDestroy has cleared hover_. The comparison then skips it.
  if (window && window == hover_) {
    window->ModifyState(WndState_Hover, 0, true);
    window->OnMouseEnter();
  }
}

void SHostWnd::UpdateToolTip(SWindow* window) {
  SWindow* owner = window;
  while (owner && owner->GetToolTipText().empty()) owner = owner->GetParent();
  // Moves within the same owner end here, so the tip is not reset at every mouse move.
  if (owner == tipOwner_ || !m_hWnd) return;
  tipOwner_ = owner;
  if (!toolTip_) {
    LoadCommonControls();
    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                               SApplication::getSingleton().GetInstance(), nullptr);
    if (!toolTip_) return;
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // With this flag the tooltip watches the host's mouse messages itself, so none have to be
    // relayed to it.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = m_hWnd;
    info.uId = kToolId;
    info.lpszText = const_cast<LPWSTR>(L"");
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = m_hWnd;
  info.uId = kToolId;
  info.rect = owner ? owner->GetWindowRect() : CRect();
  SStringW text = owner ? owner->GetToolTipText() : SStringW();
  info.lpszText = const_cast<LPWSTR>(text.c_str());
  ::SendMessageW(toolTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
  ::SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  ::SendMessageW(toolTip_, TTM_ACTIVATE, owner ? TRUE : FALSE, 0);
}

void SHostWnd::OnMouse(UINT msg, CPoint pt) {
  if (!root_) return;
  switch (msg) {
    case WM_MOUSEMOVE: {
      // Windows answers each request with a single WM_MOUSELEAVE, which clears the flag; the next
      // move asks again.
      if (!trackingLeave_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWnd, 0};
        trackingLeave_ = TrackMouseEvent(&tme) != FALSE;
      }
      hit_ = root_->HitTest(pt);
      SetHover(ClickTarget(hit_, pt));
      UpdateToolTip(hit_);
      // A window that holds the capture keeps getting the moves, even with the mouse outside it.
      if (SWindow* target = capture_ ? capture_ : hover_) target->OnMouseMove(pt);
      break;
    }
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      // During a press the hover is left alone; the button-up works it out anew.
      if (!capture_) SetHover(nullptr);
      hit_ = nullptr;
      break;
    case WM_LBUTTONDOWN: {
      hit_ = root_->HitTest(pt);
      SWindow* target = ClickTarget(hit_, pt);
      if (!target) break;
      SetHover(target);
      // Set before OnLButtonDown, so if the handler destroys the target, OnSwndDestroy finds the
      // slot and clears it.
      pressed_ = target;
      SetCapture(target);
      target->OnLButtonDown(pt);
      break;
    }
    case WM_LBUTTONUP: {
      SWindow* target = pressed_;
      // Cleared before the capture is released: Windows sends WM_CAPTURECHANGED during the
      // release, and with pressed_ still set an ordinary click would be reported as a lost
      // capture.
      pressed_ = nullptr;
      if (target) ReleaseCapture(target);
      if (!target) break;
      // Worked out before the handler runs, since the click may move or hide the target. A release
      // outside it is still delivered, with inside false.
      bool inside = target->IsVisible(true) && target->GetWindowRect().PtInRect(pt);
      target->OnLButtonUp(pt, inside);
      // The click may have changed the tree (page switch) or destroyed the window.
      if (m_hWnd) {
        hit_ = root_->HitTest(pt);
        SetHover(ClickTarget(hit_, pt));
      }
      break;
    }
    default:
      break;
  }
}

// --- messages ---

SHostWnd* SHostWnd::FromHwnd(HWND hwnd) {
  // Another window class may keep anything in its user data, so the pointer is read only when the
  // window procedure is this one.
  if (!::IsWindow(hwnd) || GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&SHostWnd::WindowProc)) {
    return nullptr;
  }
  return reinterpret_cast<SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK SHostWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Earlier messages find no pointer in the user data and go to DefWindowProc; from here on they
  // reach the object.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* created = static_cast<SHostWnd*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    if (created) created->m_hWnd = hwnd;
  }
  auto* host = reinterpret_cast<SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!host) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return host->Dispatch(hwnd, msg, wParam, lParam);
}

LRESULT SHostWnd::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kMsgKitUpdate) {
    TimersAwaitFirstFrame(true);
    RenderThenPresent();
    return 0;
  }
  if (msg == kMsgKitPresented) {
    OnPresented(wParam != FALSE);
    return 0;
  }
  if (msg == kMsgKitAfterFirstFrame) {
    RunAfterFirstFrame();
    return 0;
  }
  if (msg == WM_WINDOWPOSCHANGING && translucent_) {
    HoldPlaceWhilePresenting(*reinterpret_cast<WINDOWPOS*>(lParam));
  }
  if (msg == WM_WINDOWPOSCHANGED && translucent_) {
    // Shown, hidden, moved or sized: the layered surface is presented whole again.
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    const UINT changes = SWP_SHOWWINDOW | SWP_HIDEWINDOW;
    if ((pos->flags & changes) || (~pos->flags & (SWP_NOMOVE | SWP_NOSIZE))) ScheduleUpdate();
  }
  if (msg == WM_TIMER) {
    const auto id = static_cast<UINT_PTR>(wParam);
    if (swndTimers_.count(id) && TimersAwaitFirstFrame(true)) return 0;  // it comes again in its period
    timerClock_.Ran(id, GetTickCount64());
    if (HandleSwndTimer(id)) return 0;
  } else if (!destroying_ && msg != WM_DESTROY && msg != WM_NCDESTROY) {
    RunOverdueTimers(hwnd);
  }
  LRESULT result = 0;
  if (ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) return result;
  bool handled = false;
  result = HandleKitMessage(msg, wParam, lParam, handled);
  if (handled) return result;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT SHostWnd::HandleKitMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (msg) {
    case WM_CREATE:
      return 0;
    case WM_CLOSE:
      OnKitClose();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (!translucent_) PaintOpaque(dc);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT) break;
      HCURSOR cursor = nullptr;
      for (SWindow* w = hit_; w && !cursor; w = w->GetParent()) cursor = w->GetCursor();
      ::SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      OnMouse(msg, PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE:
      OnMouse(msg, CPoint());
      return 0;
    case WM_MOUSEWHEEL: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(m_hWnd, &pt);
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      for (SWindow* w = root_->HitTest(pt); w; w = w->GetParent()) {
        if (w->OnMouseWheel(delta, pt)) break;
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (pressed_ && reinterpret_cast<HWND>(lParam) != m_hWnd) {
        SWindow* lost = pressed_;
        pressed_ = nullptr;
        capture_ = nullptr;
        lost->OnCaptureLost();
      }
      return 0;
    case WM_NCDESTROY:
      if (appMain_) PostQuitMessage(0);
      m_hWnd = nullptr;
      toolTip_ = nullptr;
      hover_ = hit_ = capture_ = pressed_ = tipOwner_ = nullptr;
      updatePending_ = false;
      presentPending_ = false;
      heldPlace_ = HeldPlace();
      OnFinalMessage();
      break;
    default:
      break;
  }
  handled = false;
  return 0;
}

void SHostWnd::OnKitClose() { DestroyWindow(); }

}  // namespace SOUI
