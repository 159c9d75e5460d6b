// SHostWnd: a real Win32 window that holds a tree of kit windows built from a layout.
#ifndef NIVORA_KIT_HOST_WND_H
#define NIVORA_KIT_HOST_WND_H

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "kit/layered_surface.h"
#include "kit/msg_map.h"
#include "kit/offscreen.h"
#include "kit/swindow.h"
#include "kit/timer_clock.h"

namespace SOUI {

class SHostWnd;

// The host's root element ("root" in the layout).
class SRootWindow : public SWindow {
  SOUI_CLASS_NAME(SRootWindow, SWindow, L"root")
};

// Layout document attributes (<SOUI ...>): name, title, width, height, smallIcon, bigIcon
// ("icon_logo:16"), margin, resizable, wndType ("appMain": destroying the window ends the
// application's message loop), appWnd (taskbar button), translucent (per-pixel alpha: a layered
// window updated with UpdateLayeredWindow), minsize, frameSize, trCtx (accepted, no effect).
class SHostWnd : public ISwndContainer {
 public:
  // layoutRef: the layout resource, e.g. "LAYOUT:xml_mainwnd" (may be null: an empty root).
  explicit SHostWnd(LPCWSTR layoutRef = nullptr);
  ~SHostWnd() override;
  SHostWnd(const SHostWnd&) = delete;
  SHostWnd& operator=(const SHostWnd&) = delete;

  // Builds the tree from the layout and creates the popup window; width/height 0 take the
  // layout's size. Returns the window handle, or nullptr.
  HWND Create(HWND parent, int x = 0, int y = 0, int width = 0, int height = 0);
  HWND Create(HWND parent, DWORD style, DWORD exStyle, int x, int y, int width, int height);

  HWND m_hWnd = nullptr;
  HWND GetHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Win32 conveniences on m_hWnd.
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL DestroyWindow();
  BOOL ShowWindow(int cmd);
  BOOL CenterWindow(HWND center = nullptr);
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
  BOOL KillTimer(UINT_PTR id);
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags);
  CRect GetWindowRect() const;  // screen coordinates
  CRect GetClientRect() const;  // (0, 0, width, height)

  // The tree.
  SWindow* GetRoot() const { return root_.get(); }
  SWindow* FindChildByName(const SStringW& name, int deep = -1) const;
  SWindow* FindChildByID(int id, int deep = -1) const;
  template <class T>
  T* FindChildByName2(const SStringW& name, int deep = -1) const {
    return root_->FindChildByName2<T>(name, deep);
  }
  template <class T>
  T* FindChildByID2(int id, int deep = -1) const {
    return root_->FindChildByID2<T>(id, deep);
  }
  // Builds the tree from a layout document's root (<SOUI>). Create does this with layoutRef.
  bool InitFromXml(pugi::xml_node soui);
  const SStringW& GetLayoutName() const { return name_; }
  bool IsTranslucent() const { return translucent_; }

  // Draws the tree as it is now into image (the window's size), whether or not the window is
  // shown; false when there is no tree or no size.
  bool RenderOffscreen(SOffscreenImage& image);
  // Draws now what changed (also done by the message loop soon after every change).
  void UpdateWindowNow();
  // The next frame draws the whole window again, not only what changed.
  void InvalidateAll();
  // Runs work on this thread once the window's first frame is on the screen, so that start-up
  // work that draws nothing (starting a worker thread, say) keeps off the way to that frame.
  // The work waits for a message posted now: a window shown by then whose frame is not on
  // the screen yet draws and shows it first; a window not shown runs the work at once. Without
  // a window the work runs now.
  void AfterFirstFrame(std::function<void()> work);

  // Message map of a derived window (see msg_map.h); runs before the kit's own handling.
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD dwMsgMapID = 0) {
    return FALSE;
  }
  // Event map of a derived window (see msg_map.h): events no subscriber handled.
  virtual bool _HandleEvent(EventArgs* evt) { return false; }

  // ISwndContainer.
  HWND GetHostHwnd() override { return m_hWnd; }
  void OnFireEvent(EventArgs& evt) override;
  void OnInvalidate(const CRect& rc) override;
  void OnRelayoutRequest(SWindow* window) override;
  bool SetSwndTimer(SWindow* window, char id, UINT elapse) override;
  void KillSwndTimer(SWindow* window, char id) override;
  void OnSwndDestroy(SWindow* window) override;
  void OnSwndReplaced(SWindow* old, SWindow* replacement) override;
  void SetCapture(SWindow* window) override;
  void ReleaseCapture(SWindow* window) override;

  pugi::xml_node GetLocalStyle(const SStringW& className) override;

  void SetMsgHandled(BOOL handled) { msgHandled_ = handled; }

  // The host object behind a window of the kit's host window class; nullptr for any other
  // window (or once the object is gone).
  static SHostWnd* FromHwnd(HWND hwnd);
  // Window procedure of the host window class (registered by SApplication).
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  BOOL IsMsgHandled() const { return msgHandled_; }

 protected:
  // Events the event map left: SHostDialog ends the modal loop for IDs 1 and 2 here.
  virtual bool _HandleDefaultEvent(EventArgs* evt) { return false; }
  // The kit's own handling of a message (after the message map).
  virtual LRESULT HandleKitMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // WM_CLOSE default: destroy the window.
  virtual void OnKitClose();
  virtual void OnFinalMessage() {}

 private:
  LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool LoadLayout();
  void LayoutRoot();
  // Draws and shows the window at once.
  void Render();
  // Draws the window now; a translucent one is shown by the present thread when only its
  // pixels changed, so that what waits in the queue (input too) is not held up meanwhile.
  void RenderThenPresent();
  void Present();
  void PresentLater();
  // The present thread's message: a held move is made, and the next frame may go.
  void OnPresented(bool shown);
  // A move or resize that comes while the present thread shows a frame is taken out of the
  // WINDOWPOS and made once the thread's message has come (ApplyHeldPlace): under Wine that
  // update puts back the place it read, and this thread may not wait for it in a handler.
  void HoldPlaceWhilePresenting(WINDOWPOS& pos);
  void ApplyHeldPlace();
  // Draws what changed of the tree into the window's surface (kept while the size stays):
  // the bounding rectangle of everything invalidated since the last frame, all of it after a
  // layout. nullptr when there is nothing to draw.
  IRenderTarget* DrawFrame();
  void MarkDirty(const CRect& rc);
  void MarkAllDirty();
  void PaintOpaque(HDC dc);
  void ScheduleUpdate();
  void OnMouse(UINT msg, CPoint pt);
  void SetHover(SWindow* window);
  void UpdateToolTip(SWindow* window);
  void ApplyIcons();
  void ApplyIconsOnceShown();
  // The message AfterFirstFrame posted.
  void RunAfterFirstFrame();
  void ArmTimers();
  bool HandleSwndTimer(UINT_PTR timerId);
  // Whether the elements' timers wait for the window's first frame on the screen (see
  // timersAwaitFirstFrame_); ends the wait once the host turns out to be used hidden.
  bool TimersAwaitFirstFrame(bool hiddenUse);
  // Runs the timers whose WM_TIMER is overdue: Windows makes WM_TIMER only when no posted
  // message waits, and a worker's stream of progress reports would otherwise freeze every
  // animation until the stream ends.
  void RunOverdueTimers(HWND hwnd);
  SWindow* ClickTarget(SWindow* hit, CPoint pt) const;

  SStringW layoutRef_;
  std::unique_ptr<SRootWindow> root_;
  SStringW name_;
  SStringW title_;
  SStringW smallIcon_;
  SStringW bigIcon_;
  int width_ = 0;
  int height_ = 0;
  bool translucent_ = false;
  bool appMain_ = false;
  bool appWnd_ = false;
  bool updatePending_ = false;
  bool presentPending_ = false;
  bool layoutPending_ = false;
  BOOL msgHandled_ = FALSE;
  SWindow* hover_ = nullptr;
  SWindow* capture_ = nullptr;
  SWindow* pressed_ = nullptr;
  HWND toolTip_ = nullptr;
  SWindow* tipOwner_ = nullptr;
  HICON iconSmall_ = nullptr;
  HICON iconBig_ = nullptr;
  bool iconsPending_ = false;  // given once the window's first frame is on the screen
  std::vector<std::function<void()>> afterFirstFrame_;
  struct SwndTimer {
    SWindow* window;
    char id;
    UINT elapse;
  };
  std::map<UINT_PTR, SwndTimer> swndTimers_;  // by Win32 timer id
  STimerClock timerClock_;                    // every timer of this window, own and kit's
  bool runningOverdue_ = false;
  // From its creation until its first frame is on the screen, a layered window's element timers
  // wait: the frame drawn at creation is then the one that shows first, rather than a later one
  // drawn for an animation step while the window was being set up and shown. A host used without
  // being shown (a posted update or an element's timer while hidden) stops waiting.
  bool timersAwaitFirstFrame_ = false;
  pugi::xml_document localStyles_;
  SWindow* hit_ = nullptr;  // the deepest window under the mouse
  bool trackingLeave_ = false;
  bool destroying_ = false;
  UINT_PTR nextTimerId_;
  SAutoRefPtr<IRenderTarget> surface_;
  CRect dirty_;  // what the next frame draws again
  SLayeredSurface layered_;  // translucent windows
  struct HeldPlace {
    bool moves = false;
    bool sizes = false;
    int x = 0, y = 0, cx = 0, cy = 0;
  };
  HeldPlace heldPlace_;  // see HoldPlaceWhilePresenting
  SOffscreenImage frame_;    // opaque windows: what WM_PAINT copies
};

}  // namespace SOUI

#endif
