// Events: command routing by name and ID, state-changed bits, subscribe-once, muting, and the
// order subscribers - host event map.
#include <gtest/gtest.h>

#include <vector>

#include "kit_test_env.h"
#include "support/test_env.h"

namespace {

// Builds a host window from layout_main, drives it with simulated mouse input and direct calls,
// and checks which events come out and in what order. A click reaches the child's own subscribers
// first and then the host's event map, whose handlers append a label to commands. Recorder stands
// in as a subscriber, noting what it receives and choosing through its return value whether the
// event goes further. The fixture creates a new window for every test, so checks, mutes and
// subscriptions do not carry over. The last test uses a plain host with no map, so that a link
// click falls through to the shell.
class EventHost : public SOUI::SHostWnd {
 public:
  EventHost() : SOUI::SHostWnd(L"LAYOUT:layout_main") {}
  std::vector<std::wstring> commands;

  void OnA() { commands.push_back(L"btn_a"); }
  void OnB() { commands.push_back(L"id1234"); }
  void OnChk() { commands.push_back(L"chk"); }
  void OnLink() { commands.push_back(L"lnk"); }

  // The strings pushed by the handlers are labels for the tests, not control names: btn_b is
  // routed by its ID 1234 and shows up as "id1234".
  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_a", OnA)
    EVENT_ID_COMMAND(1234, OnB)
    EVENT_NAME_COMMAND(L"chk", OnChk)
    EVENT_NAME_COMMAND(L"lnk", OnLink)
  EVENT_MAP_END()
};

class Recorder {
 public:
  std::vector<std::pair<DWORD, DWORD>> states;
  int commands = 0;
  // Returned by both handlers. True marks the event as handled and keeps it from the host map;
  // false lets it pass on.
  bool claim = false;
  bool OnState(SOUI::EventArgs* e) {
    // The cast is unchecked, so this handler may be subscribed to EventSwndStateChanged only.
    auto* s = static_cast<SOUI::EventSwndStateChanged*>(e);
    states.emplace_back(s->dwOldState, s->dwNewState);
    return claim;
  }
  // Ignores its argument, so unlike OnState it can be subscribed to any event type.
  bool OnCommand(SOUI::EventArgs*) {
    ++commands;
    return claim;
  }
};

class Events : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(host_.Create(nullptr), nullptr); }
  // The name must exist in layout_main. The centre is looked up on each call, so the click follows
  // the current layout.
  void ClickOn(const wchar_t* name) {
    POINT p = kittest::CentreOf(host_.FindChildByName(name));
    kittest::Click(host_.m_hWnd, p.x, p.y);
  }
  EventHost host_;
};

TEST_F(Events, ClicksReachTheHostEventMapByNameAndId) {
  ClickOn(L"btn_a");
  ClickOn(L"btn_b");
  ClickOn(L"lnk");  // handled by the map, so the shell opens nothing
  EXPECT_EQ(host_.commands, (std::vector<std::wstring>{L"btn_a", L"id1234", L"lnk"}));
}

TEST_F(Events, DisabledOrHiddenButtonsRaiseNothing) {
  host_.FindChildByName(L"btn_a")->EnableWindow(false);
  ClickOn(L"btn_a");
  host_.FindChildByName(L"btn_b")->SetVisible(false);
  POINT p = kittest::CentreOf(host_.FindChildByName(L"btn_b"));
  kittest::Click(host_.m_hWnd, p.x, p.y);
  EXPECT_TRUE(host_.commands.empty());
}

TEST_F(Events, PressOutsideReleaseIsNoClick) {
  POINT a = kittest::CentreOf(host_.FindChildByName(L"btn_a"));
  SendMessageW(host_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  EXPECT_TRUE(host_.FindChildByName(L"btn_a")->GetState() & SOUI::WndState_PushDown);
  // The release lands far from btn_a. The button must still drop its pushed state, though no
  // command is raised.
  SendMessageW(host_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(190, 140));
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_FALSE(host_.FindChildByName(L"btn_a")->GetState() & SOUI::WndState_PushDown);
}

TEST_F(Events, CheckBoxTogglesRaisesStateChangeThenCommand) {
  auto* chk = host_.FindChildByName2<SOUI::SCheckBox>(L"chk");
  ASSERT_NE(chk, nullptr);
  ASSERT_TRUE(chk->IsChecked());  // checked="1"
  Recorder r;
  chk->SubscribeEvent(SOUI::EventSwndStateChanged::EventID, SOUI::Subscriber(&Recorder::OnState, &r));
  ClickOn(L"chk");
  EXPECT_FALSE(chk->GetCheck());
  EXPECT_EQ(host_.commands, (std::vector<std::wstring>{L"chk"}));
  // hover on, pressed on, pressed off + check off: the check change carries bit 4.
  bool sawCheckChange = false;
  // Each recorded pair is turned back into an event so that CheckState can pick out the change of
  // the check bit from the hover and press changes. The box starts ticked, so that change must run
  // from set to clear.
  for (auto [oldState, newState] : r.states) {
    SOUI::EventSwndStateChanged e(chk, oldState, newState);
    if (e.CheckState(SOUI::WndState_Check)) {
      sawCheckChange = true;
      EXPECT_TRUE(oldState & SOUI::WndState_Check);
      EXPECT_FALSE(newState & SOUI::WndState_Check);
    }
  }
  EXPECT_TRUE(sawCheckChange);
}

TEST_F(Events, SameSubscriberSubscribesOnce) {
  Recorder r;
  SOUI::SWindow* btn = host_.FindChildByName(L"btn_a");
  EXPECT_TRUE(btn->SubscribeEvent(SOUI::EventCmd::EventID, SOUI::Subscriber(&Recorder::OnCommand, &r)));
  EXPECT_FALSE(btn->SubscribeEvent(SOUI::EventCmd::EventID, SOUI::Subscriber(&Recorder::OnCommand, &r)));
  Recorder other;
  EXPECT_TRUE(btn->SubscribeEvent(SOUI::EventCmd::EventID, SOUI::Subscriber(&Recorder::OnCommand, &other)));
  // The same handler for another event is another subscription.
  EXPECT_TRUE(btn->SubscribeEvent(SOUI::EventSwndStateChanged::EventID, SOUI::Subscriber(&Recorder::OnCommand, &r)));
  // r is also subscribed to state changes with the same handler, so a count of exactly 1 also
  // shows that FireCommand raises no state change.
  btn->FireCommand();
  EXPECT_EQ(r.commands, 1);
  EXPECT_EQ(other.commands, 1);
  // A newly built Subscriber removes the earlier one, so subscriptions are matched by object and
  // method, not by the Subscriber instance. The second FireCommand then reaches other alone: r
  // stays at 1, other goes to 2.
  EXPECT_TRUE(btn->GetEventSet()->unsubscribeEvent(SOUI::EventCmd::EventID, SOUI::Subscriber(&Recorder::OnCommand, &r)));
  btn->FireCommand();
  EXPECT_EQ(r.commands, 1);
  EXPECT_EQ(other.commands, 2);
}

TEST_F(Events, HandledBySubscriberStopsBeforeTheHostMap) {
  Recorder r;
  r.claim = true;
  host_.FindChildByName(L"btn_a")->SubscribeEvent(SOUI::EventCmd::EventID, SOUI::Subscriber(&Recorder::OnCommand, &r));
  ClickOn(L"btn_a");
  EXPECT_EQ(r.commands, 1);
  EXPECT_TRUE(host_.commands.empty());
  // The subscription points at r itself, so the new value applies to the next click without
  // subscribing again.
  r.claim = false;
  ClickOn(L"btn_a");
  EXPECT_EQ(r.commands, 2);
  EXPECT_EQ(host_.commands, (std::vector<std::wstring>{L"btn_a"}));
}

TEST_F(Events, MutedWindowRaisesNothing) {
  auto* chk = host_.FindChildByName(L"chk");
  Recorder r;
  chk->SubscribeEvent(SOUI::EventSwndStateChanged::EventID, SOUI::Subscriber(&Recorder::OnState, &r));
  chk->GetEventSet()->setMutedState(true);
  // Unticks the box while muted, so the click that follows ticks it again; state keeps changing
  // and just the notifications are held back.
  chk->SetCheck(false);
  ClickOn(L"chk");
  EXPECT_TRUE(r.states.empty());
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_TRUE(chk->IsChecked());  // the click still toggled it
  chk->GetEventSet()->setMutedState(false);
  // The box is ticked at this point, so this is a real change and gives exactly one event. Nothing
  // from the muted period is delivered late.
  chk->SetCheck(false);
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0].first & SOUI::WndState_Check, static_cast<DWORD>(SOUI::WndState_Check));
}

TEST_F(Events, VisibilityAndEnableRaiseTheirBits) {
  Recorder r;
  auto* w = host_.FindChildByName(L"warn");
  w->SubscribeEvent(SOUI::EventSwndStateChanged::EventID, SOUI::Subscriber(&Recorder::OnState, &r));
  w->SetVisible(false, true);
  w->EnableWindow(false, false);
  w->SetVisible(false, true);  // no change, no event
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_EQ(r.states[0].second, static_cast<DWORD>(SOUI::WndState_Invisible));
  // States are compared whole, not by bit: the second event must still carry the invisible bit
  // next to the new disabled one, and nothing else.
  EXPECT_EQ(r.states[1].second, static_cast<DWORD>(SOUI::WndState_Invisible | SOUI::WndState_Disable));
  EXPECT_FALSE(w->IsVisible());
  EXPECT_TRUE(w->IsDisabled());
}

TEST_F(Events, HoverFollowsTheMouse) {
  auto* a = host_.FindChildByName(L"btn_a");
  auto* b = host_.FindChildByName(L"btn_b");
  POINT pa = kittest::CentreOf(a), pb = kittest::CentreOf(b);
  kittest::MoveMouse(host_.m_hWnd, pa.x, pa.y);
  EXPECT_TRUE(a->GetState() & SOUI::WndState_Hover);
  kittest::MoveMouse(host_.m_hWnd, pb.x, pb.y);
  EXPECT_FALSE(a->GetState() & SOUI::WndState_Hover);
  EXPECT_TRUE(b->GetState() & SOUI::WndState_Hover);
  // Sent by hand, as no further move inside the window would tell btn_b that the mouse has gone.
  SendMessageW(host_.m_hWnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(b->GetState() & SOUI::WndState_Hover);
}

TEST(LinkWithoutHandler, OpensItsHrefWithTheShell) {
  // The "page" the link opens is a script that leaves a marker file.
  const std::wstring folder = testenv::ScratchFolder();
  const std::wstring script = folder + L"\\open_me.cmd", marker = folder + L"\\opened.txt";
  FILE* f = _wfopen(script.c_str(), L"w");
  ASSERT_NE(f, nullptr);
  fprintf(f, "@echo opened> \"%ls\"\r\n", marker.c_str());
  // Closed before the click so that the script is complete on disk when the shell runs it.
  fclose(f);
  SOUI::SHostWnd host(L"LAYOUT:layout_main");  // no event map: nothing handles the click
  ASSERT_NE(host.Create(nullptr), nullptr);
  auto* link = host.FindChildByName2<SOUI::SLink>(L"lnk");
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(link->SetAttribute(L"href", script), S_OK);
  POINT p = kittest::CentreOf(link);
  kittest::Click(host.m_hWnd, p.x, p.y);
  // The script runs in another process, so the marker appears some time after the click and has to
  // be waited for.
  EXPECT_TRUE(kittest::PumpUntil([&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }));
}

}  // namespace
