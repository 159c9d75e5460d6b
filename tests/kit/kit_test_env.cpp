/*
 * Starts the kit once for the whole test program and drives host windows for the tests. A global
 * environment, registered during static initialisation, fills g_kit before the first test and
 * empties it after the last, so App() works only in between. The mouse helpers send their messages
 * instead of posting them, so the window has handled them on return.
 */
#include "kit_test_env.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/kit_start.h"
#include "support/test_env.h"

namespace kittest {
namespace {

// Named IDs of the test layouts (deliberately unsorted: the kit sorts them).
const SOUI::SNamedValue kNamedIds[] = {
    {L"p_xy", 70001}, {L"btn_a", 70002}, {L"chk", 70003}, {L"styled", 70004}, {L"_name_start", 65535},
};

std::unique_ptr<testenv::KitStart> g_kit;

// Mirrors the installer's start-up: renderer with the GDI+ decoder, application, named IDs and
// the executable's resources with its UI definition.
class KitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_kit = std::make_unique<testenv::KitStart>(L"SOUIHOST");
    provider_.Attach(new SOUI::SResProviderPE());
    provider_->Init(GetModuleHandleW(nullptr));
    g_kit->App().InitXmlNamedID(kNamedIds, static_cast<int>(sizeof(kNamedIds) / sizeof(kNamedIds[0])), false);
    ASSERT_TRUE(g_kit->UseResources(provider_));
  }
  void TearDown() override {
    // The kit goes first, while the resource provider it was given is still held.
    g_kit.reset();
    provider_.Reset();
  }

 private:
  SOUI::SAutoRefPtr<SOUI::IResProvider> provider_;
};

// The variable exists only to run the registration before main; the test framework owns and
// deletes the environment.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

}  // namespace

SOUI::SApplication& App() { return g_kit->App(); }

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
  // A failure is recorded but the image is still returned.
  EXPECT_TRUE(host.RenderOffscreen(image));
  EXPECT_TRUE(image.SavePng(testenv::ScratchFolder() + L"\\" + name));
  return image;
}

}  // namespace kittest
