// Host windows: layered translucent rendering, skin states in the rendered picture, the
// animated image, and the modal loop of SHostDialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "kit/layered_surface.h"
#include "kit/present_thread.h"
#include "kit/tab_ctrl.h"
#include "kit_test_env.h"

using kittest::Argb;
using SOUI::CRect;

namespace {

const uint32_t kBtnNormal = Argb(255, 128, 128, 128), kBtnHover = Argb(255, 255, 255, 255),
               kBtnPressed = Argb(255, 0, 0, 0), kBtnDisabled = Argb(255, 255, 0, 255);

uint32_t CheckColour(int state) { return Argb(255, 30 * state, 200, 255 - 30 * state); }

class Rendered : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(host_.Create(nullptr), nullptr); }
  uint32_t PixelAt(int x, int y) {
    SOUI::SOffscreenImage image;
    EXPECT_TRUE(host_.RenderOffscreen(image));
    return image.Pixel(x, y);
  }
  SOUI::SHostWnd host_{L"LAYOUT:layout_main"};
};

TEST_F(Rendered, LayeredWindowShowsWithPerPixelAlpha) {
  EXPECT_TRUE(GetWindowLongW(host_.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_TRUE(GetWindowLongW(host_.m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_FALSE(GetWindowLongW(host_.m_hWnd, GWL_STYLE) & WS_CAPTION);
  host_.CenterWindow();
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(host_.m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi));
  EXPECT_EQ(host_.GetWindowRect().TopLeft(),
            SOUI::CPoint((mi.rcWork.left + mi.rcWork.right - 200) / 2, (mi.rcWork.top + mi.rcWork.bottom - 150) / 2));
  // Away from the centre and on top, where windows of other test programs do not cover it.
  host_.SetWindowPos(HWND_TOPMOST, 803, 597, 0, 0, SWP_NOSIZE);
  host_.ShowWindow(SW_SHOWNORMAL);
  kittest::PumpPending();
  EXPECT_TRUE(host_.IsWindowVisible());
  CRect rc = host_.GetWindowRect();
  EXPECT_EQ(rc, CRect(803, 597, 1003, 747));
  SOUI::SOffscreenImage image = kittest::Screenshot(host_, L"main_test_window.png");
  // The background picture is half transparent; a button on it is opaque.
  EXPECT_EQ(image.Pixel(195, 75), Argb(128, 40, 60, 80));
  EXPECT_EQ(image.Alpha(12, 12), 255);
  // What the screen shows at the opaque button is the button (once X has mapped the window).
  auto onScreen = [&] {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, rc.left + 12, rc.top + 12);
    ReleaseDC(nullptr, screen);
    return c;
  };
  EXPECT_TRUE(kittest::PumpUntil([&] { return onScreen() == RGB(128, 128, 128); })) << std::hex << onScreen();
}

TEST_F(Rendered, ButtonSkinFollowsHoverPressAndDisable) {
  POINT c = kittest::CentreOf(host_.FindChildByName(L"btn_a"));
  EXPECT_EQ(PixelAt(11, 11), kBtnNormal);
  kittest::MoveMouse(host_.m_hWnd, c.x, c.y);
  EXPECT_EQ(PixelAt(11, 11), kBtnHover);
  SendMessageW(host_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  EXPECT_EQ(PixelAt(11, 11), kBtnPressed);
  SendMessageW(host_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  EXPECT_EQ(PixelAt(11, 11), kBtnHover);
  host_.FindChildByName(L"btn_a")->EnableWindow(false, true);
  EXPECT_EQ(PixelAt(11, 11), kBtnDisabled);
  kittest::Screenshot(host_, L"main_test_disabled_button.png");
}

TEST_F(Rendered, CheckBoxUsesTheEightStateSkin) {
  SOUI::SWindow* chk = host_.FindChildByName(L"chk");
  const int bx = 11, by = 41 + 6;  // inside the 2 x 2 box picture drawn at (10, 47)
  EXPECT_EQ(PixelAt(bx, by), CheckColour(4));  // ticked, normal
  kittest::MoveMouse(host_.m_hWnd, bx, by);
  EXPECT_EQ(PixelAt(bx, by), CheckColour(5));  // ticked, hover
  chk->SetCheck(false);
  EXPECT_EQ(PixelAt(bx, by), CheckColour(1));  // unticked, hover
  chk->EnableWindow(false);
  EXPECT_EQ(PixelAt(bx, by), CheckColour(3));  // unticked, disabled
  chk->SetCheck(true);
  EXPECT_EQ(PixelAt(bx, by), CheckColour(7));  // ticked, disabled
}

TEST_F(Rendered, WarningTextIsDrawnInItsColourWithAFallbackFont) {
  SOUI::SOffscreenImage image = kittest::Screenshot(host_, L"main_test_text.png");
  CRect rc = host_.FindChildByName(L"warn")->GetWindowRect();
  int inked = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      uint32_t p = image.Pixel(x, y);
      // Fully covered glyph pixels carry the colour #f61659.
      if ((p >> 24) == 255 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 70) ++inked;
    }
  }
  EXPECT_GT(inked, 20);
}

TEST_F(Rendered, ProgressFillsItsShareOfTheRail) {
  auto* prog = host_.FindChildByName2<SOUI::SProgress>(L"prog");
  ASSERT_NE(prog, nullptr);
  CRect rc = prog->GetWindowRect();
  // Rail: states_h state 0 (red) stretched; fill: frame9 over the left half.
  EXPECT_EQ(PixelAt(rc.right - 2, rc.top + 1), Argb(255, 255, 0, 0));
  EXPECT_EQ(PixelAt(rc.left + 1, rc.top + 1), Argb(255, 255, 0, 0));   // frame corner
  EXPECT_EQ(PixelAt(rc.left + 20, rc.top + 1), Argb(255, 0, 255, 0));  // frame top side
  prog->SetValue(0);
  EXPECT_EQ(prog->GetValue(), 0);
  EXPECT_EQ(PixelAt(rc.left + 20, rc.top + 1), Argb(255, 255, 0, 0));
  prog->SetValue(250);
  EXPECT_EQ(prog->GetValue(), 100);
}

// A frame draws again only what was invalidated since the last one: after every kind of change
// (hover, press, check, text, progress, animation frames, a sliding tab, hiding, disabling) the
// window's picture is the one a whole redraw gives.
TEST_F(Rendered, RedrawingWhatChangedGivesTheWholePicture) {
  POINT button = kittest::CentreOf(host_.FindChildByName(L"btn_a"));
  auto* anim = host_.FindChildByName2<SOUI::SAnimateImgWnd>(L"anim");
  auto* tabs = host_.FindChildByName2<SOUI::STabCtrl>(L"tabs");
  auto* prog = host_.FindChildByName2<SOUI::SProgress>(L"prog");
  ASSERT_TRUE(anim && tabs && prog);
  int ticks = 0;
  struct Step {
    const char* what;
    std::function<void()> change;
    int pumps;  // messages pumped afterwards: timers run
  } const steps[] = {
      {"hover", [&] { kittest::MoveMouse(host_.m_hWnd, button.x, button.y); }, 1},
      {"press", [&] { SendMessageW(host_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y)); }, 1},
      {"release", [&] { SendMessageW(host_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(button.x, button.y)); }, 1},
      {"leave", [&] { kittest::MoveMouse(host_.m_hWnd, 190, 140); }, 1},
      {"check", [&] { host_.FindChildByName(L"chk")->SetCheck(false); }, 1},
      {"text", [&] { host_.FindChildByName(L"warn")->SetWindowText(L"短"); }, 1},
      {"progress", [&] { prog->SetValue(80); }, 1},
      {"animation", [&] { anim->Start(); }, 4},
      {"slide starts", [&] { tabs->SetCurSel(1); }, 2},
      {"slide goes on", [&] {}, 4},
      {"slide ends", [&] { kittest::PumpUntil([&] { return ++ticks > 40; }); }, 1},
      {"hidden", [&] { host_.FindChildByName(L"lnk")->SetVisible(false); }, 1},
      {"disabled", [&] { host_.FindChildByName(L"btn_b")->EnableWindow(false, true); }, 1},
  };
  host_.ShowWindow(SW_SHOWNOACTIVATE);
  for (const Step& step : steps) {
    step.change();
    for (int i = 0; i < step.pumps; ++i) kittest::PumpPending();
    SOUI::SOffscreenImage changed, whole;
    ASSERT_TRUE(host_.RenderOffscreen(changed)) << step.what;
    host_.InvalidateAll();
    ASSERT_TRUE(host_.RenderOffscreen(whole)) << step.what;
    EXPECT_TRUE(changed.pixels == whole.pixels) << step.what;
  }
  anim->Stop();
}

TEST_F(Rendered, AnimatedImageStepsThroughItsFramesUntilStopped) {
  auto* anim = host_.FindChildByName2<SOUI::SAnimateImgWnd>(L"anim");
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(anim->GetInterval(), 10u);
  anim->Start();
  EXPECT_TRUE(anim->IsPlaying());
  std::vector<int> frames{anim->GetCurrentFrame()};
  ASSERT_TRUE(kittest::PumpUntil([&] {
    if (anim->GetCurrentFrame() != frames.back()) frames.push_back(anim->GetCurrentFrame());
    return frames.size() >= 7;
  }));
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
  anim->Stop();
  int stoppedAt = anim->GetCurrentFrame();
  CRect rc = anim->GetWindowRect();
  EXPECT_EQ(PixelAt(rc.left + 5, rc.top + 5), Argb(255, 50 * stoppedAt, 100, 100));
  kittest::PumpPending();
  EXPECT_EQ(anim->GetCurrentFrame(), stoppedAt);
}

// A layered window is drawn when it is created and shows that frame first: an animation started
// before the window shows stays on its first frame while the window is set up and shown, however
// late the showing comes, and steps on once the frame is on the screen. A window used without
// being shown runs its animations all the same.
TEST(FirstFrame, AnimationsWaitForTheFrameDrawnAtCreation) {
  for (const bool shown : {true, false}) {
    SOUI::SHostWnd host{L"LAYOUT:layout_main"};
    ASSERT_NE(host.Create(nullptr), nullptr);
    auto* anim = host.FindChildByName2<SOUI::SAnimateImgWnd>(L"anim");
    ASSERT_NE(anim, nullptr);
    anim->Start();
    Sleep(5 * anim->GetInterval());  // its timer is overdue from here on
    host.SendMessage(WM_NULL);       // a message sent while the window is being set up
    if (shown) {
      EXPECT_EQ(anim->GetCurrentFrame(), 0) << "stepped on before the window showed";
      host.SetWindowPos(HWND_TOPMOST, 803, 597, 0, 0, SWP_NOSIZE);
      host.ShowWindow(SW_SHOWNOACTIVATE);
      EXPECT_EQ(anim->GetCurrentFrame(), 0) << "stepped on while the window was shown";
    }
    EXPECT_TRUE(kittest::PumpUntil([&] { return anim->GetCurrentFrame() != 0; }))
        << (shown ? "never stepped on after the first frame" : "never stepped on in a hidden window");
    anim->Stop();
    host.DestroyWindow();
  }
}

// Presses the caption "cap" of the host standing at (x, y), drags it by (30, 20) and lets go.
void DragCaption(SOUI::SHostWnd& host, int x, int y) {
  POINT c = kittest::CentreOf(host.FindChildByName(L"cap"));
  ASSERT_TRUE(SetCursorPos(x + c.x, y + c.y));
  SendMessageW(host.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  ASSERT_TRUE(SetCursorPos(x + c.x + 30, y + c.y + 20));
  SendMessageW(host.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x + 30, c.y + 20));
  SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x + 30, c.y + 20));
}

TEST_F(Rendered, DraggingTheCaptionMovesTheWindow) {
  host_.SetWindowPos(HWND_TOPMOST, 100, 100, 0, 0, SWP_NOSIZE);
  host_.ShowWindow(SW_SHOWNORMAL);
  DragCaption(host_, 100, 100);
  EXPECT_EQ(host_.GetWindowRect().TopLeft(), SOUI::CPoint(130, 120));
  // Pressing elsewhere (on a picture-less spot of the root) does not drag.
  ASSERT_TRUE(SetCursorPos(130 + 195, 120 + 5));
  SendMessageW(host_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(195, 5));
  ASSERT_TRUE(SetCursorPos(130 + 150, 120 + 50));
  SendMessageW(host_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 50));
  SendMessageW(host_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 50));
  EXPECT_EQ(host_.GetWindowRect().TopLeft(), SOUI::CPoint(130, 120));
}

// A shown window is moved while its animation runs and the present thread is held in an update,
// as a slow X server holds it: by the user dragging its caption, or by another window's code
// (MoveWindow, place and size). The window's thread waits for nothing (the animation goes on,
// a frame asked for at once takes its turn), the move is made once that update is done, and the
// window ends at the new place showing the frame drawn last.
TEST(PresentThread, AMoveDuringAnAnimationWaitsForNoUpdate) {
  auto onScreen = [](int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  auto dragCaption = [](SOUI::SHostWnd& host) { DragCaption(host, 100, 100); };
  auto moveWindow = [](SOUI::SHostWnd& host) { ASSERT_TRUE(MoveWindow(host.m_hWnd, 130, 120, 200, 150, TRUE)); };
  const struct {
    const char* how;
    std::function<void(SOUI::SHostWnd&)> move;
  } moves[] = {{"caption dragged", dragCaption}, {"MoveWindow", moveWindow}};

  for (const auto& move : moves) {
    SCOPED_TRACE(move.how);
    SOUI::SHostWnd host{L"LAYOUT:layout_main"};
    ASSERT_NE(host.Create(nullptr), nullptr);
    auto* anim = host.FindChildByName2<SOUI::SAnimateImgWnd>(L"anim");
    ASSERT_NE(anim, nullptr);
    const CRect frameSpot = anim->GetWindowRect();
    // At the window's place: the opaque button and the animation's frame.
    auto shows = [&](SOUI::CPoint at, int frame) {
      return onScreen(at.x + 12, at.y + 12) == RGB(128, 128, 128) &&
             onScreen(at.x + frameSpot.left + 5, at.y + frameSpot.top + 5) == RGB(50 * frame, 100, 100);
    };
    host.SetWindowPos(HWND_TOPMOST, 100, 100, 0, 0, SWP_NOSIZE);
    host.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(kittest::PumpUntil([&] { return shows(SOUI::CPoint(100, 100), 0); })) << "first frame";

    SOUI::SPresentThread::HoldUpdatesForTest(testenv::kPumpPatienceMs);
    anim->Start();
    ASSERT_TRUE(kittest::PumpUntil([] { return SOUI::SPresentThread::HeldForTest() == 1; }))
        << "no animation frame went to the present thread";
    const int heldFrame = anim->GetCurrentFrame();

    move.move(host);
    host.UpdateWindowNow();  // a frame asked for at once takes its turn too
    EXPECT_FALSE(SOUI::SPresentThread::HoldRanOutForTest()) << "the window's thread waited for the present thread";
    EXPECT_TRUE(kittest::PumpUntil([&] { return anim->GetCurrentFrame() != heldFrame; }))
        << "the window's thread stood still";
    EXPECT_EQ(SOUI::SPresentThread::HeldForTest(), 1);
    EXPECT_EQ(host.GetWindowRect().TopLeft(), SOUI::CPoint(100, 100)) << "moved while its old place was updated";

    anim->Stop();
    const int lastFrame = anim->GetCurrentFrame();
    SOUI::SPresentThread::HoldUpdatesForTest(0);
    EXPECT_TRUE(kittest::PumpUntil([&] { return host.GetWindowRect() == CRect(130, 120, 330, 270); }));
    EXPECT_TRUE(kittest::PumpUntil([&] { return shows(SOUI::CPoint(130, 120), lastFrame); }))
        << "frame " << lastFrame << " at the new place";
    EXPECT_FALSE(SOUI::SPresentThread::HoldRanOutForTest());
    host.DestroyWindow();
  }
}

// --- modal loop ---

class TestDialog : public SOUI::SHostDialog {
 public:
  TestDialog() : SOUI::SHostDialog(L"LAYOUT:layout_dialog") {}
  int initialised = 0;
  BOOL OnInitDialog(HWND, LPARAM) {
    ++initialised;
    return TRUE;
  }
  void OnNamed() {
    EndDialog(7);
    DestroyWindow();
  }
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"dlg_named", OnNamed)
  EVENT_MAP_END()
  BEGIN_MSG_MAP_EX(TestDialog)
    MSG_WM_INITDIALOG(OnInitDialog)
    CHAIN_MSG_MAP(SOUI::SHostDialog)
  END_MSG_MAP()
};

// What happens while the dialog runs, driven by a timer of the owner's thread.
struct ModalScript {
  static ModalScript* current;
  TestDialog* dialog = nullptr;
  HWND owner = nullptr;
  HWND bystander = nullptr;
  const wchar_t* action = nullptr;  // element to click, or nullptr to close the window
  bool ownerDisabledMeanwhile = false;
  bool dialogShown = false;
  int bystanderMessages = 0;

  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ModalScript* s = current;
    s->ownerDisabledMeanwhile = !IsWindowEnabled(s->owner);
    s->dialogShown = IsWindowVisible(s->dialog->m_hWnd) != FALSE;
    PostMessageW(s->bystander, WM_USER + 5, 0, 0);
    if (!s->action) {
      PostMessageW(s->dialog->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    }
    POINT p = kittest::CentreOf(s->dialog->FindChildByName(s->action));
    PostMessageW(s->dialog->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(s->dialog->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  static LRESULT CALLBACK BystanderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 5) ++current->bystanderMessages;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
};
ModalScript* ModalScript::current = nullptr;

class ModalLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.Create(nullptr), nullptr);
    owner_.ShowWindow(SW_SHOWNORMAL);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ModalScript::BystanderProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KitTestBystander";
    RegisterClassW(&wc);
    script_.bystander = CreateWindowW(L"KitTestBystander", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    script_.owner = owner_.m_hWnd;
    script_.dialog = &dialog_;
    ModalScript::current = &script_;
  }
  void TearDown() override { DestroyWindow(script_.bystander); }
  INT_PTR Run(const wchar_t* action) {
    script_.action = action;
    SetTimer(nullptr, 0, 50, ModalScript::Tick);
    return dialog_.DoModal(owner_.m_hWnd);
  }
  SOUI::SHostWnd owner_{L"LAYOUT:layout_main"};
  TestDialog dialog_;
  ModalScript script_;
};

TEST_F(ModalLoop, IdOneButtonEndsWithOkAndTheOwnerComesBack) {
  EXPECT_EQ(Run(L"dlg_ok"), IDOK);
  EXPECT_EQ(dialog_.initialised, 1);
  EXPECT_TRUE(script_.dialogShown);
  EXPECT_TRUE(script_.ownerDisabledMeanwhile);
  EXPECT_EQ(script_.bystanderMessages, 1);  // other windows of the thread kept their messages
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
  EXPECT_EQ(dialog_.m_hWnd, nullptr);
}

TEST_F(ModalLoop, HandlerEndsWithItsOwnCodeAndDestroysTheWindow) {
  EXPECT_EQ(Run(L"dlg_named"), 7);
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
  EXPECT_EQ(dialog_.m_hWnd, nullptr);
}

TEST_F(ModalLoop, SystemCloseEndsWithCancel) {
  EXPECT_EQ(Run(nullptr), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
}

TEST(ModalLoopWithoutOwner, RunsAndReturns) {
  TestDialog dialog;
  ModalScript script;
  script.dialog = &dialog;
  script.owner = GetDesktopWindow();
  script.bystander = nullptr;
  script.action = L"dlg_ok";
  ModalScript::current = &script;
  SetTimer(nullptr, 0, 50, ModalScript::Tick);
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_TRUE(script.dialogShown);
}

// A window that paints nothing itself, as the kit's host windows.
LRESULT CALLBACK SilentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    ValidateRect(hwnd, nullptr);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// What the screen shows at (x, y) of the window.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, wr.left + x, wr.top + y);
  ReleaseDC(nullptr, screen);
  return c;
}

// A hidden 40 x 30 layered window at (700, 500) of a class of its own.
HWND SmallLayeredWindow(WNDPROC procedure, const wchar_t* className) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className, L"", WS_POPUP, 700, 500, 40, 30,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

// A layered window's surface is kept between frames and made again only for a new size; a
// frame hands Windows the rectangle that changed (all of it after a show or a move), and the
// screen shows the whole picture.
TEST(LayeredSurface, KeepsItsDibAndUpdatesWhatChanged) {
  HWND hwnd = SmallLayeredWindow(SilentProc, L"NivoraLayeredSurfaceTest");
  ASSERT_NE(hwnd, nullptr);
  const uint32_t kOld = Argb(255, 16, 32, 48), kNew = Argb(255, 200, 100, 50);
  enum Before { kNothing, kShow, kMove };
  struct Frame {
    Before before;
    int width, height;
    std::vector<CRect> painted;  // in kNew over kOld
    int builds;
    CRect change;
  } const frames[] = {
      {kNothing, 40, 30, {}, 1, CRect(0, 0, 40, 30)},                                // first: all of it
      {kNothing, 40, 30, {}, 1, CRect()},                                            // nothing changed
      {kShow, 40, 30, {}, 1, CRect(0, 0, 40, 30)},                                   // shown
      {kNothing, 40, 30, {CRect(5, 7, 10, 13)}, 1, CRect(5, 7, 10, 13)},             // a block
      {kNothing, 40, 30, {CRect(5, 7, 10, 13), CRect(38, 28, 40, 30)}, 1, CRect(38, 28, 40, 30)},
      {kNothing, 40, 30, {CRect(0, 0, 1, 1), CRect(38, 28, 40, 30)}, 1, CRect(0, 0, 10, 13)},  // block gone
      {kMove, 40, 30, {CRect(0, 0, 1, 1), CRect(38, 28, 40, 30)}, 1, CRect(0, 0, 40, 30)},     // moved
      {kNothing, 50, 20, {}, 2, CRect(0, 0, 50, 20)},                                // new size
  };
  auto onScreen = [&](int x, int y) { return ScreenPixel(hwnd, x, y); };
  SOUI::SLayeredSurface surface;
  for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
    const Frame& f = frames[i];
    std::vector<uint32_t> pixels(static_cast<size_t>(f.width * f.height), kOld);
    for (const CRect& rc : f.painted) {
      for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) pixels[static_cast<size_t>(y * f.width + x)] = kNew;
      }
    }
    if (f.before == kShow) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    if (f.before == kMove) SetWindowPos(hwnd, nullptr, 650, 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    kittest::PumpPending();
    EXPECT_TRUE(surface.Present(hwnd, pixels.data(), f.width, f.height)) << i;
    EXPECT_EQ(surface.Builds(), f.builds) << i;
    EXPECT_EQ(surface.LastChange(), f.change) << i;
    if (i != 4 && i != 6) continue;
    // On screen: the corner just changed, the block of the frame before and the untouched rest.
    EXPECT_TRUE(kittest::PumpUntil([&] { return onScreen(39, 29) == RGB(200, 100, 50); })) << i;
    EXPECT_EQ(onScreen(6, 8), i == 4 ? RGB(200, 100, 50) : RGB(16, 32, 48)) << i;
    EXPECT_EQ(onScreen(20, 20), RGB(16, 32, 48)) << i;
  }
  DestroyWindow(hwnd);
}

const UINT kPresented = WM_APP + 7;
int g_presentedCount = 0;
bool g_presentedShown = false;

LRESULT CALLBACK PresentedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kPresented) return SilentProc(hwnd, msg, wParam, lParam);
  ++g_presentedCount;
  g_presentedShown = wParam != FALSE;
  return 0;
}

// A frame that changes only pixels is handed to the present thread, which says when the window
// has it; the first frame, and one after a move, goes at once and whole.
TEST(LayeredSurface, HandsPixelChangesToItsThread) {
  HWND hwnd = SmallLayeredWindow(PresentedProc, L"NivoraPresentThreadTest");
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  const uint32_t kOld = Argb(255, 16, 32, 48), kNew = Argb(255, 200, 100, 50);
  using Outcome = SOUI::SLayeredSurface::Outcome;
  struct Frame {
    bool moveBefore;
    std::vector<CRect> painted;  // in kNew over kOld
    Outcome outcome;
    CRect change;
  } const frames[] = {
      {false, {}, Outcome::kShown, CRect(0, 0, 40, 30)},                                   // first
      {false, {CRect(5, 7, 10, 13)}, Outcome::kHanded, CRect(5, 7, 10, 13)},               // a block
      {false, {CRect(5, 7, 10, 13)}, Outcome::kShown, CRect()},                            // the same
      {false, {CRect(38, 28, 40, 30)}, Outcome::kHanded, CRect(5, 7, 40, 30)},             // block gone
      {true, {CRect(38, 28, 40, 30)}, Outcome::kShown, CRect(0, 0, 40, 30)},               // moved
      {false, {CRect(0, 0, 2, 2), CRect(38, 28, 40, 30)}, Outcome::kHanded, CRect(0, 0, 2, 2)},
  };
  SOUI::SLayeredSurface surface;
  std::vector<uint32_t> pixels(40 * 30);
  int handed = 0;
  for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
    const Frame& f = frames[i];
    std::fill(pixels.begin(), pixels.end(), kOld);
    for (const CRect& rc : f.painted) {
      for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) pixels[static_cast<size_t>(y * 40 + x)] = kNew;
      }
    }
    if (f.moveBefore) SetWindowPos(hwnd, nullptr, 650, 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    kittest::PumpPending();
    EXPECT_EQ(surface.PresentLater(hwnd, pixels.data(), 40, 30, kPresented), f.outcome) << i;
    EXPECT_EQ(surface.LastChange(), f.change) << i;
    if (f.outcome == Outcome::kHanded) {
      ++handed;
      EXPECT_TRUE(kittest::PumpUntil([&] { return g_presentedCount == handed; })) << i;
      EXPECT_TRUE(g_presentedShown) << i;
      surface.LaterDone(g_presentedShown);
    }
    // On screen: every painted block, and the rest as before.
    const CRect& last = f.painted.empty() ? CRect() : f.painted.back();
    if (!last.IsRectEmpty()) {
      EXPECT_TRUE(kittest::PumpUntil([&] { return ScreenPixel(hwnd, last.left, last.top) == RGB(200, 100, 50); }))
          << i;
    }
    EXPECT_EQ(ScreenPixel(hwnd, 20, 20), RGB(16, 32, 48)) << i;
  }
  EXPECT_EQ(handed, 3);
  DestroyWindow(hwnd);
}

TEST(AppMainWindow, DestroyingItEndsTheMessageLoop) {
  pugi::xml_document doc;
  doc.load_string("<SOUI width=\"50\" height=\"40\" wndType=\"appMain\"><root/></SOUI>");
  SOUI::SHostWnd host;
  ASSERT_TRUE(host.InitFromXml(doc.document_element()));
  ASSERT_NE(host.Create(nullptr), nullptr);
  host.PostMessage(WM_CLOSE);
  EXPECT_EQ(kittest::App().Run(host.m_hWnd), 0);
  EXPECT_EQ(host.m_hWnd, nullptr);
}

}  // namespace
