// Offscreen pictures of every page of the main window and of the message box: saved for a
// person to look at (build folder, test-artifacts/ui_res) and checked at a few pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/souistd.h"
#include "template_adapter.h"
#include "ui_kit_session.h"

namespace {

using namespace SOUI;

struct Rgba {
  int r, g, b, a;
};

Rgba At(const SOffscreenImage& image, int x, int y) {
  uint32_t p = image.Pixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
          static_cast<int>(p >> 24)};
}

int Brightness(const Rgba& c) { return c.r + c.g + c.b; }

bool IsWarningRed(const Rgba& c) { return c.a > 120 && c.r > 150 && c.g < 100 && c.b < 150 && c.r > 2 * c.g; }

// Pixels within rc for which the test holds.
template <class Test>
int CountPixels(const SOffscreenImage& image, const CRect& rc, Test test) {
  int count = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) count += test(At(image, x, y)) ? 1 : 0;
  }
  return count;
}

// A slide of ten 15 ms steps ends in a fraction of a second; the limit, far above that,
// only ends a hang.
constexpr ULONGLONG kHangLimitMs = 60 * 1000;

// Selects the page and lets the slide, which runs on window timers, finish.
void SelectAndSettle(STabCtrl* tab, int page) {
  ASSERT_NE(tab, nullptr);
  tab->SetCurSel(page);
  const ULONGLONG limit = GetTickCount64() + kHangLimitMs;
  while (tab->IsAnimating() && GetTickCount64() < limit) {
    testenv::PumpPending();
    Sleep(5);
  }
  ASSERT_FALSE(tab->IsAnimating()) << "hang: the slide to page " << page << " has not ended after "
                                   << kHangLimitMs / 1000 << " s";
}

SOffscreenImage Render(SHostWnd& host, const std::wstring& artifact) {
  SOffscreenImage image;
  EXPECT_TRUE(host.RenderOffscreen(image));
  EXPECT_TRUE(image.SavePng(uitest::ArtifactFolder() + L"\\" + artifact + L".png")) << "saving the picture";
  return image;
}

// A translucent window: the rounded corner is clear, the body behind the pages is see-through
// but nearly opaque.
void ExpectTranslucentBackground(const SOffscreenImage& image, int bodyX, int bodyY) {
  EXPECT_EQ(image.Alpha(0, 0), 0);
  EXPECT_EQ(image.Alpha(image.width - 1, image.height - 1), 0);
  int body = image.Alpha(bodyX, bodyY);
  EXPECT_GT(body, 200);
  EXPECT_LT(body, 255);
}

class MainWindowPages : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(uitest::CreateStillHost(host_));
    tab_ = host_.FindChildByName2<STabCtrl>(L"tab_main");
    ASSERT_NE(tab_, nullptr);
  }
  void TearDown() override { host_.DestroyWindow(); }

  SOffscreenImage ShowPage(int page, const std::wstring& artifact) {
    SelectAndSettle(tab_, page);
    EXPECT_FALSE(tab_->IsAnimating());
    EXPECT_EQ(tab_->GetCurSel(), page);
    return Render(host_, artifact);
  }
  // As the wizard does on each page: one animation or none (name nullptr) shows.
  void ShowOnlyAnimation(const wchar_t* name) {
    for (const wchar_t* n : {L"animate_request_install_menifest", L"animate_install1", L"animate_install2",
                             L"animate_install3", L"animate_install4", L"animate_install_finished"}) {
      host_.FindChildByName(n)->SetVisible(name && std::wstring(n) == name);
    }
  }
  // Runs an animation on until it shows one of its last frames, then holds it there. Only its
  // timer messages are served meanwhile, so the window is drawn once at the end, not per frame.
  void PlayToEnd(const wchar_t* name, int lastFrames) {
    auto* animation = host_.FindChildByName2<SAnimateImgWnd>(name);
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetSkin(), nullptr);
    const int target = animation->GetSkin()->GetStates() - lastFrames;
    animation->SetAttribute(L"interval", L"1");
    animation->Start();
    MSG msg;
    const ULONGLONG limit = GetTickCount64() + kHangLimitMs;
    while (animation->GetCurrentFrame() < target && GetTickCount64() < limit) {
      if (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        DispatchMessageW(&msg);
      } else {
        Sleep(1);
      }
    }
    animation->Stop();
    ASSERT_GE(animation->GetCurrentFrame(), target) << "hang: the animation has not reached its last frames after "
                                                    << kHangLimitMs / 1000 << " s";
    testenv::PumpPending();
  }

  SHostWnd host_{L"LAYOUT:xml_mainwnd"};
  STabCtrl* tab_ = nullptr;
};

TEST_F(MainWindowPages, StartPageShowsTheAnimationOverTheTranslucentBackground) {
  SOffscreenImage image = ShowPage(0, L"main_page0_request");
  ASSERT_EQ(image.width, 340);
  ASSERT_EQ(image.height, 420);
  ExpectTranslucentBackground(image, 5, 150);
  // The product mark at the centre of the start animation is opaque.
  EXPECT_EQ(image.Alpha(170, 125), 255);
  // Slogans in white on the lower panel.
  EXPECT_GT(CountPixels(image, CRect(0, 290, 340, 344), [](const Rgba& c) { return Brightness(c) > 600; }), 30);
}

TEST_F(MainWindowPages, ModulePageButtonShowsTheSkinStateOfItsWindowState) {
  ASSERT_NE(uitest::ModuleList(host_, 3), nullptr);
  ShowOnlyAnimation(nullptr);
  SOffscreenImage normal = ShowPage(1, L"main_page1_modules");
  ExpectTranslucentBackground(normal, 5, 150);

  SWindow* button = host_.FindChildByName(L"btn_next_to_choose_res_directory");
  ASSERT_NE(button, nullptr);
  // A point on the button's face left of its caption: the accent colour (violet, blue above green).
  const int x = 100, y = 350;
  Rgba face = At(normal, x, y);
  EXPECT_GT(face.b, face.g);
  EXPECT_GT(face.r, face.g);

  button->ModifyState(WndState_Hover, 0);
  Rgba hover = At(Render(host_, L"main_page1_button_hover"), x, y);
  button->ModifyState(WndState_PushDown, WndState_Hover);
  Rgba pressed = At(Render(host_, L"main_page1_button_pressed"), x, y);
  button->ModifyState(0, WndState_PushDown);
  button->EnableWindow(false);
  SOffscreenImage disabledImage = Render(host_, L"main_page1_button_disabled");
  Rgba disabled = At(disabledImage, x, y);

  EXPECT_GT(Brightness(hover), Brightness(face));
  EXPECT_LT(Brightness(pressed), Brightness(face));
  EXPECT_LT(std::abs(disabled.r - disabled.b), 40) << "the disabled state is grey";
  // The caption keeps showing, in the disabled colour.
  EXPECT_GT(CountPixels(disabledImage, CRect(130, 340, 210, 360), [](const Rgba& c) { return Brightness(c) > 500; }),
            10);
}

TEST_F(MainWindowPages, FolderRowShowsItsWarningInTheWarningColour) {
  auto* options = host_.FindChildByName2<STabCtrl>(L"tab_config");
  ASSERT_NE(options, nullptr);
  ASSERT_NE(uitest::ModuleList(host_, 6), nullptr);
  ShowOnlyAnimation(nullptr);
  SelectAndSettle(tab_, 1);
  SelectAndSettle(options, 1);
  host_.FindChildByID(1000)->SetWindowText(L"C:\\Program Files\\Nivora");
  host_.FindChildByName(L"text_choose_install_directory_warning")->SetWindowText(L"空间不足，至少需要1.20GB！");
  SOffscreenImage image = Render(host_, L"main_page1_folder_row");
  EXPECT_GT(CountPixels(image, CRect(87, 390, 277, 404), IsWarningRed), 15);
  EXPECT_GT(CountPixels(image, CRect(70, 392, 84, 404), IsWarningRed), 20) << "warning icon";
}

TEST_F(MainWindowPages, ResourceFolderPageShowsItsWarningInTheWarningColour) {
  ShowOnlyAnimation(nullptr);
  host_.FindChildByID(1011)->SetWindowText(L"C:\\NivoraResource");
  host_.FindChildByName(L"text_choose_res_directory_warning")->SetWindowText(L"目录没有写入权限！");
  SOffscreenImage image = ShowPage(2, L"main_page2_resource_folder");
  ExpectTranslucentBackground(image, 5, 150);
  EXPECT_GT(CountPixels(image, CRect(63, 215, 283, 231), IsWarningRed), 15);
  EXPECT_GT(CountPixels(image, CRect(45, 218, 59, 230), IsWarningRed), 20) << "warning icon";
  EXPECT_EQ(CountPixels(image, CRect(90, 100, 250, 150), IsWarningRed), 0) << "no red elsewhere";
}

TEST_F(MainWindowPages, InstallPageShowsProgressOverTheSlideshow) {
  ShowOnlyAnimation(L"animate_install1");
  host_.FindChildByName2<SProgress>(L"progress")->SetValue(50);
  host_.FindChildByName(L"text_percent")->SetWindowText(L"50%");
  host_.FindChildByName(L"text_installing")->SetWindowText(L"正在下载 壁纸商店…");
  SOffscreenImage image = ShowPage(3, L"main_page3_install");
  ExpectTranslucentBackground(image, 5, 150);
  // The fill covers the left half of the 254-pixel rail: coloured and opaque there, faint after.
  Rgba fill = At(image, 60, 364);
  Rgba rail = At(image, 230, 364);
  EXPECT_GT(fill.b, fill.g);
  EXPECT_GT(Brightness(fill), Brightness(rail));
}

TEST_F(MainWindowPages, CompletePageShowsTheVersionAndTheFinishButton) {
  ShowOnlyAnimation(L"animate_install_finished");
  PlayToEnd(L"animate_install_finished", 10);
  host_.FindChildByName(L"text_main_version")->SetWindowText(L"v2.0.2.1");
  SOffscreenImage image = ShowPage(4, L"main_page4_complete");
  ExpectTranslucentBackground(image, 5, 150);
  EXPECT_GT(CountPixels(image, CRect(130, 286, 210, 304), [](const Rgba& c) { return Brightness(c) > 600; }), 10);
  // The finished animation holds its tick: white strokes inside the circle above the panel.
  EXPECT_GT(CountPixels(image, CRect(150, 110, 195, 150), [](const Rgba& c) { return Brightness(c) > 700; }), 30);
  Rgba face = At(image, 100, 349);
  EXPECT_GT(face.b, face.g);
}

class MessageBoxPages : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(uitest::CreateStillHost(box_)); }
  void TearDown() override { box_.DestroyWindow(); }
  SOffscreenImage Show(int page, const wchar_t* textName, const wchar_t* text, const std::wstring& artifact) {
    SelectAndSettle(box_.FindChildByName2<STabCtrl>(L"showSwitch"), page);
    SelectAndSettle(box_.FindChildByName2<STabCtrl>(L"btnSwitch"), page);
    box_.FindChildByName(textName)->SetWindowText(text);
    return Render(box_, artifact);
  }
  SHostWnd box_{L"LAYOUT:xml_messagebox"};
};

TEST_F(MessageBoxPages, NoticeShowsItsTextAndTheConfirmButton) {
  SOffscreenImage image = Show(0, L"page_ok_msgtext", L"安装程序已经启动！", L"messagebox_notice");
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 150);
  ExpectTranslucentBackground(image, 10, 75);
  EXPECT_GT(CountPixels(image, CRect(65, 18, 265, 68), [](const Rgba& c) { return Brightness(c) > 600; }), 20);
  Rgba button = At(image, 112, 107);
  EXPECT_GT(button.b, button.g) << "accent face of 确定";
}

TEST_F(MessageBoxPages, QuestionShowsBothButtonsAndWrapsLongText) {
  SOffscreenImage image =
      Show(1, L"page_okcancle_msgtext", L"检测到Nivora正在运行，确定要强制关闭并继续安装吗？", L"messagebox_question");
  ExpectTranslucentBackground(image, 10, 75);
  // Two lines of text: bright pixels in the upper and in the lower half of the text box.
  auto bright = [](const Rgba& c) { return Brightness(c) > 600; };
  EXPECT_GT(CountPixels(image, CRect(78, 18, 278, 43), bright), 20);
  EXPECT_GT(CountPixels(image, CRect(78, 43, 278, 68), bright), 20);
  Rgba confirm = At(image, 188, 107);
  Rgba exit = At(image, 40, 107);
  EXPECT_GT(confirm.b, confirm.g) << "继续安装 has the accent face";
  EXPECT_LT(std::abs(exit.r - exit.b), 40) << "退出 is a neutral outline button";
}

}  // namespace
