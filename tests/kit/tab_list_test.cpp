// Tab control page slides and the list view with its adapter (recycling, ticks, view types).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kit_test_env.h"

using SOUI::CRect;

namespace {

TEST(TabCtrl, SwitchSlidesInTenStepsAndLandsOnThePage) {
  SOUI::SHostWnd host(L"LAYOUT:layout_main");
  ASSERT_NE(host.Create(nullptr), nullptr);
  auto* tabs = host.FindChildByName2<SOUI::STabCtrl>(L"tabs");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetItemCount(), 2);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(tabs->GetAnimateSteps(), 10);
  SOUI::SWindow* page1 = tabs->GetItem(1);
  EXPECT_FALSE(page1->IsVisible());

  ASSERT_TRUE(tabs->SetCurSel(1));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_TRUE(tabs->IsAnimating());
  // The new page starts just right of the tab control, then moves once per step until it lands.
  std::vector<int> lefts{page1->GetWindowRect().left};
  EXPECT_EQ(lefts[0], tabs->GetWindowRect().right);
  MSG msg;
  while (tabs->IsAnimating()) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) break;
    DispatchMessageW(&msg);
    int left = page1->GetWindowRect().left;
    if (lefts.back() == left) continue;
    lefts.push_back(left);
    if (lefts.size() == 6) kittest::Screenshot(host, L"tab_switch_midway.png");
  }
  ASSERT_EQ(lefts.size(), 11u);
  for (size_t i = 1; i < lefts.size(); ++i) EXPECT_LT(lefts[i], lefts[i - 1]);
  CRect tabRect = tabs->GetWindowRect();
  EXPECT_EQ(page1->GetWindowRect(), tabRect);
  EXPECT_TRUE(page1->IsVisible());
  EXPECT_FALSE(tabs->GetItem(0)->IsVisible());

  SOUI::SOffscreenImage image = kittest::Screenshot(host, L"tab_switched.png");
  EXPECT_EQ(image.Pixel(tabRect.left + 5, tabRect.top + 5), kittest::Argb(255, 0, 255, 0));  // pg1_mark
  EXPECT_FALSE(tabs->SetCurSel(2));
  EXPECT_TRUE(tabs->SetCurSel(L"page0"));
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST(TabCtrl, WithoutStepsTheSwitchIsImmediate) {
  SOUI::SHostWnd host(L"LAYOUT:layout_main");
  ASSERT_NE(host.Create(nullptr), nullptr);
  auto* tabs = host.FindChildByName2<SOUI::STabCtrl>(L"tabs");
  tabs->SetAttribute(L"animateSteps", L"0");
  tabs->SetCurSel(1);
  EXPECT_FALSE(tabs->IsAnimating());
  EXPECT_TRUE(tabs->GetItem(1)->IsVisible());
  EXPECT_FALSE(tabs->GetItem(0)->IsVisible());
}

// A host whose queue never runs dry, as the installer's main window during a download:
// each flood message posts the next one and invalidates the window, like a progress report.
class FloodedHost : public SOUI::SHostWnd {
 public:
  static constexpr UINT kFlood = WM_APP + 7;
  FloodedHost() : SOUI::SHostWnd(L"LAYOUT:layout_main") {}
  bool flooding = false;
  int floodMessages = 0;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId) override {
    if (msg != kFlood) return SOUI::SHostWnd::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    ++floodMessages;
    if (flooding) ::PostMessageW(hwnd, kFlood, 0, 0);
    GetRoot()->Invalidate();
    result = 0;
    return TRUE;
  }
};

// Windows makes WM_TIMER only when no posted message waits, so a steady stream of posted
// messages would freeze every timer-driven animation until the stream ends.
TEST(TabCtrl, SlideFinishesWhilePostedMessagesKeepArriving) {
  FloodedHost host;
  ASSERT_NE(host.Create(nullptr), nullptr);
  auto* tabs = host.FindChildByName2<SOUI::STabCtrl>(L"tabs");
  ASSERT_NE(tabs, nullptr);
  host.flooding = true;
  ASSERT_TRUE(::PostMessageW(host.m_hWnd, FloodedHost::kFlood, 0, 0));
  ASSERT_TRUE(tabs->SetCurSel(1));

  // Ten steps of 15 ms; a slide that timers never reach would run as long as the flood, so
  // the flood ends at a limit far above the normal time, which only ends a hang.
  constexpr ULONGLONG kHangLimitMs = 60 * 1000;
  const ULONGLONG floodEnd = GetTickCount64() + kHangLimitMs;
  MSG msg;
  while (tabs->IsAnimating() && GetTickCount64() < floodEnd && GetMessageW(&msg, nullptr, 0, 0)) {
    DispatchMessageW(&msg);
  }
  const bool hung = tabs->IsAnimating();
  host.flooding = false;
  kittest::PumpUntil([&] { return !tabs->IsAnimating(); });
  EXPECT_FALSE(hung) << "hang: the slide stood still for " << kHangLimitMs / 1000 << " s of "
                     << host.floodMessages << " posted messages";
  EXPECT_GT(host.floodMessages, 10);
  EXPECT_EQ(tabs->GetItem(1)->GetWindowRect(), tabs->GetWindowRect());
}

// Thirty items with a tick each, like the installer's module list: the tick lives in the data,
// each build of an item shows it; a click flips it unless the item is locked.
class TickAdapter : public SOUI::SAdapterBase {
 public:
  std::vector<bool> ticks = std::vector<bool>(30, false);
  std::vector<bool> locked = std::vector<bool>(30, false);
  int builds = 0;

  int getCount() override { return static_cast<int>(ticks.size()); }
  int getViewTypeCount() override { return 3; }
  int getItemViewType(int position, DWORD state) override {
    if (state & SOUI::WndState_Hover) return 2;
    return position % 2 == 0 ? 0 : 2;
  }
  SIZE getViewDesiredSize(int, SOUI::SWindow*, LPCRECT) override { return SOUI::CSize(0, 40); }
  void getView(int position, SOUI::SWindow* item, pugi::xml_node tmpl) override {
    ++builds;
    if (item->GetChildrenCount() == 0) item->InitFromXml(tmpl.child("itemOdd"));
    item->SubscribeEvent(SOUI::EventCmd::EventID, SOUI::Subscriber(&TickAdapter::OnItemClick, this));
    auto* check = item->FindChildByName2<SOUI::SCheckBox>(L"checkbox");
    check->GetEventSet()->setMutedState(true);
    check->SetCheck(ticks[static_cast<size_t>(position)]);
    check->GetEventSet()->setMutedState(false);
    check->SetUserData(static_cast<ULONG_PTR>(position));
    check->EnableWindow(false, false);
    item->FindChildByName(L"label")->SetWindowText(L"item " + std::to_wstring(position));
  }
  bool OnItemClick(SOUI::EventArgs* e) {
    auto* check = e->sender->FindChildByName2<SOUI::SCheckBox>(L"checkbox");
    size_t i = static_cast<size_t>(check->GetUserData());
    if (locked[i]) return true;
    ticks[i] = !ticks[i];
    check->SetCheck(ticks[i]);
    return true;
  }
};

class ListView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host_.Create(nullptr), nullptr);
    lv_ = host_.FindChildByName2<SOUI::SListView>(L"lv");
    ASSERT_NE(lv_, nullptr);
    adapter_ = new TickAdapter();
    lv_->SetAdapter(adapter_);
    adapter_->Release();  // the list view keeps its own reference
  }
  bool TickShown(int position) {
    SOUI::SItemPanel* item = lv_->GetItemPanel(position);
    EXPECT_NE(item, nullptr) << position;
    return item && item->FindChildByName(L"checkbox")->IsChecked();
  }
  void ClickItem(int position) {
    SOUI::SItemPanel* item = lv_->GetItemPanel(position);
    ASSERT_NE(item, nullptr) << position;
    POINT p = kittest::CentreOf(item);
    kittest::Click(host_.m_hWnd, p.x + 40, p.y);
  }
  SOUI::SHostWnd host_{L"LAYOUT:layout_list"};
  SOUI::SListView* lv_ = nullptr;
  TickAdapter* adapter_ = nullptr;
};

TEST_F(ListView, ItemsAreBuiltFromTheTemplateAndLaidOutTopDown) {
  SOUI::SItemPanel* first = lv_->GetItemPanel(0);
  SOUI::SItemPanel* second = lv_->GetItemPanel(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetWindowRect().top, 0);
  EXPECT_EQ(first->GetWindowRect().Height(), 40);
  EXPECT_EQ(second->GetWindowRect().top, 41);  // divider 1
  EXPECT_EQ(first->FindChildByName(L"label")->GetWindowText(), L"item 0");
  // Margins 2 and 2 put the children inside the item's client area.
  EXPECT_EQ(first->FindChildByName(L"checkbox")->GetWindowRect().TopLeft(), SOUI::CPoint(2 + 5, 2 + 10));
  EXPECT_EQ(lv_->GetItemPanel(10), nullptr);  // not on screen
  // 30 x 40 + 29 dividers, less the 200 shown.
  EXPECT_EQ(lv_->GetScrollRange(), 30 * 40 + 29 - 200);
  EXPECT_FALSE(lv_->GetScrollBarPartRect(SOUI::SB_PART_THUMB).IsRectEmpty());
  EXPECT_EQ(lv_->GetScrollBarPartRect(SOUI::SB_PART_THUMB).Width(), 2);  // the skin's ideal size
  kittest::Screenshot(host_, L"list_top.png");
}

TEST_F(ListView, ScrollingRecyclesItemWindowsAndKeepsEveryTick) {
  ClickItem(2);
  EXPECT_TRUE(adapter_->ticks[2]);
  EXPECT_TRUE(TickShown(2));
  EXPECT_FALSE(TickShown(3));
  const int madeAtTop = lv_->GetItemPanelCount();

  std::set<SOUI::SItemPanel*> seen;
  for (int pos = 0; pos <= lv_->GetScrollRange(); pos += 37) {
    lv_->SetScrollPos(pos);
    for (int i = 0; i < 30; ++i) {
      if (SOUI::SItemPanel* p = lv_->GetItemPanel(i)) seen.insert(p);
    }
  }
  lv_->SetScrollPos(lv_->GetScrollRange());
  EXPECT_EQ(lv_->GetItemPanel(0), nullptr);
  ASSERT_NE(lv_->GetItemPanel(29), nullptr);
  ClickItem(27);
  EXPECT_TRUE(adapter_->ticks[27]);
  EXPECT_TRUE(TickShown(27));
  kittest::Screenshot(host_, L"list_bottom.png");

  // Back to the top with the wheel: the tick of item 2 comes back from the data.
  for (int i = 0; i < 40 && lv_->GetScrollPos() > 0; ++i) {
    SOUI::CRect rc = host_.GetWindowRect();
    SendMessageW(host_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(rc.left + 50, rc.top + 50));
  }
  EXPECT_EQ(lv_->GetScrollPos(), 0);
  EXPECT_TRUE(TickShown(2));
  EXPECT_FALSE(TickShown(3));
  EXPECT_FALSE(TickShown(0));
  // A handful of windows served all thirty items (at most 6 on screen, per view type).
  EXPECT_LE(lv_->GetItemPanelCount(), 14);
  EXPECT_LE(static_cast<int>(seen.size()), lv_->GetItemPanelCount());
  EXPECT_GE(lv_->GetItemPanelCount(), madeAtTop);
}

TEST_F(ListView, ClickSelectsTheItemAndLockedItemsKeepTheirTick) {
  adapter_->locked[1] = true;
  adapter_->ticks[1] = true;
  adapter_->notifyDataSetChanged();
  EXPECT_TRUE(TickShown(1));
  ClickItem(1);
  EXPECT_TRUE(adapter_->ticks[1]);
  EXPECT_TRUE(TickShown(1));
  EXPECT_EQ(lv_->GetSel(), 1);
  EXPECT_TRUE(lv_->GetItemPanel(1)->GetState() & SOUI::WndState_Check);
  ClickItem(4);
  EXPECT_EQ(lv_->GetSel(), 4);
  EXPECT_FALSE(lv_->GetItemPanel(1)->GetState() & SOUI::WndState_Check);
  EXPECT_TRUE(lv_->GetItemPanel(4)->GetState() & SOUI::WndState_Check);
}

TEST_F(ListView, HoverChangesTheViewTypeWithoutLosingTheTick) {
  ClickItem(0);
  ASSERT_TRUE(adapter_->ticks[0]);
  POINT p = kittest::CentreOf(lv_->GetItemPanel(2));
  kittest::MoveMouse(host_.m_hWnd, p.x + 40, p.y);
  EXPECT_EQ(lv_->GetItemPanel(2)->GetViewType(), 2);
  POINT q = kittest::CentreOf(lv_->GetItemPanel(0));
  kittest::MoveMouse(host_.m_hWnd, q.x + 40, q.y);
  EXPECT_EQ(lv_->GetItemPanel(0)->GetViewType(), 2);
  EXPECT_EQ(lv_->GetItemPanel(2)->GetViewType(), 0);
  EXPECT_TRUE(lv_->GetItemPanel(0)->GetState() & SOUI::WndState_Hover);
  EXPECT_TRUE(TickShown(0));
  EXPECT_FALSE(TickShown(2));
}

TEST_F(ListView, DataSetChangeRebuildsVisibleItems) {
  int before = adapter_->builds;
  adapter_->ticks[0] = true;
  EXPECT_FALSE(TickShown(0));
  adapter_->notifyDataSetChanged();
  EXPECT_TRUE(TickShown(0));
  EXPECT_GT(adapter_->builds, before);
  adapter_->ticks.resize(3);
  adapter_->notifyDataSetChanged();
  EXPECT_EQ(lv_->GetScrollRange(), 0);
  EXPECT_EQ(lv_->GetItemPanel(3), nullptr);
  EXPECT_TRUE(lv_->GetScrollBarPartRect(SOUI::SB_PART_THUMB).IsRectEmpty());
}

}  // namespace
