#include "kit_test_env.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace kittest {
namespace {

// Named IDs of the test layouts (deliberately unsorted: the kit sorts them).
const SOUI::SNamedValue kNamedIds[] = {
    {L"p_xy", 70001}, {L"btn_a", 70002}, {L"chk", 70003}, {L"styled", 70004}, {L"_name_start", 65535},
};

SOUI::SApplication* g_app = nullptr;

// Mirrors the installer's start-up: renderer with the GDI+ decoder, application, named IDs and
// the executable's resources with its UI definition.
class KitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    render_.Attach(new SOUI::SRenderFactory_GDI());
    SOUI::CreateImgDecoderFactory(L"imgdecoder-gdip", &decoder_);
    render_->SetImgDecoderFactory(decoder_);
    g_app = new SOUI::SApplication(render_, GetModuleHandleW(nullptr), L"SOUIHOST");
    provider_.Attach(new SOUI::SResProviderPE());
    provider_->Init(GetModuleHandleW(nullptr));
    g_app->InitXmlNamedID(kNamedIds, static_cast<int>(sizeof(kNamedIds) / sizeof(kNamedIds[0])), false);
    ASSERT_TRUE(g_app->AddResProvider(provider_, L"uidef:xml_init"));
  }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
    provider_.Reset();
    render_.Reset();
    decoder_.Reset();
  }

 private:
  SOUI::SAutoRefPtr<SOUI::IRenderFactory> render_;
  SOUI::SAutoRefPtr<SOUI::IImgDecoderFactory> decoder_;
  SOUI::SAutoRefPtr<SOUI::IResProvider> provider_;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

// PumpUntil gives up after this many quiet waits of kWaitSliceMs (a hang guard).
const DWORD kWaitSliceMs = 50;
const int kQuietSlices = 400;

}  // namespace

SOUI::SApplication& App() { return *g_app; }

bool PumpUntil(const std::function<bool()>& done) {
  MSG msg;
  int quiet = 0;
  while (!done()) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      quiet = 0;
      continue;
    }
    // done() may also turn true without a message (a file another process writes).
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMs, QS_ALLINPUT) == WAIT_TIMEOUT && ++quiet > kQuietSlices) {
      return done();
    }
  }
  return true;
}

void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void MoveMouse(HWND hwnd, int x, int y) { SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

void Click(HWND hwnd, int x, int y) {
  MoveMouse(hwnd, x, y);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

POINT CentreOf(const SOUI::SWindow* window) {
  SOUI::CRect rc = window->GetWindowRect();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

SOUI::SOffscreenImage Screenshot(SOUI::SHostWnd& host, const std::wstring& name) {
  SOUI::SOffscreenImage image;
  EXPECT_TRUE(host.RenderOffscreen(image));
  EXPECT_TRUE(image.SavePng(testenv::ScratchFolder() + L"\\" + name));
  return image;
}

}  // namespace kittest
