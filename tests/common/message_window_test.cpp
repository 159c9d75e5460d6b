// Hidden message windows: of either kind, on the calling thread, their owner reachable from
// the procedure, and gone with their holder. Only the top-level kind is found by a peer.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/message_window.h"

namespace {

using nivora::MessageWindowKind;

// Shared by all the tests here, so creating a window must also work when the class is already
// registered.
const wchar_t kClass[] = L"NivoraTestMsgWndClass";
// WM_APP and up is left to applications, so the system doesn't send this message by itself.
const UINT kPing = WM_APP + 1;

struct Owner {
  int pings = 0;
  int destroys = 0;
};

// Looks up the owner anew for each message and counts only while there is one. The null check is
// needed because messages also arrive when no owner is attached, as during destruction by the
// holder.
LRESULT CALLBACK CountPings(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Owner* owner = nivora::MessageWindowOwner<Owner>(window);
  if (owner != nullptr && message == kPing) ++owner->pings;
  if (owner != nullptr && message == WM_DESTROY) ++owner->destroys;
  return DefWindowProcW(window, message, wParam, lParam);
}

class MessageWindowTest : public ::testing::TestWithParam<MessageWindowKind> {
 protected:
  nivora::UniqueWindow Create(Owner* owner) {
    return nivora::CreateMessageWindow(kClass, CountPings, owner, GetParam());
  }
  bool TopLevel() const { return GetParam() == MessageWindowKind::kHiddenTopLevel; }
};

TEST_P(MessageWindowTest, IsAHiddenWindowOfThisThreadThatReachesItsOwner) {
  Owner owner;
  nivora::UniqueWindow window = Create(&owner);
  ASSERT_TRUE(window);
  wchar_t className[64] = {};
  GetClassNameW(window.Get(), className, 64);
  EXPECT_STREQ(className, kClass);
  EXPECT_EQ(GetWindowThreadProcessId(window.Get(), nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(window.Get()));

  SendMessageW(window.Get(), kPing, 0, 0);
  EXPECT_EQ(owner.pings, 1);
}

// What another program sees. Windows' FindWindowW looks among the desktop's children only;
// Wine's also finds message-only windows, so the parent is what tells the kinds apart.
TEST_P(MessageWindowTest, OnlyTheTopLevelKindIsAChildOfTheDesktop) {
  Owner owner;
  nivora::UniqueWindow window = Create(&owner);
  ASSERT_TRUE(window);
  EXPECT_EQ(GetAncestor(window.Get(), GA_PARENT) == GetDesktopWindow(), TopLevel());
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, nullptr),
            TopLevel() ? nullptr : window.Get());
  if (!TopLevel()) return;
  EXPECT_EQ(FindWindowW(kClass, nullptr), window.Get());
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window.Get(), GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
            static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
}

TEST_P(MessageWindowTest, ASecondWindowOfTheClassHasItsOwnOwner) {
  Owner first;
  Owner second;
  nivora::UniqueWindow one = Create(&first);
  nivora::UniqueWindow two = Create(&second);
  ASSERT_TRUE(one);
  ASSERT_TRUE(two);
  EXPECT_NE(one.Get(), two.Get());
  SendMessageW(two.Get(), kPing, 0, 0);
  EXPECT_EQ(first.pings, 0);
  EXPECT_EQ(second.pings, 1);
}

// The owner is let go first: an owner that is itself being destroyed hears nothing more.
TEST_P(MessageWindowTest, TheHolderDestroysTheWindowWithoutReachingTheOwner) {
  Owner owner;
  HWND handle = nullptr;
  {
    nivora::UniqueWindow window = Create(&owner);
    handle = window.Get();
    ASSERT_TRUE(IsWindow(handle));
  }
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(owner.destroys, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageWindowTest,
                         ::testing::Values(MessageWindowKind::kMessageOnly,
                                           MessageWindowKind::kHiddenTopLevel),
                         [](const ::testing::TestParamInfo<MessageWindowKind>& info) {
                           return info.param == MessageWindowKind::kMessageOnly ? "MessageOnly"
                                                                                : "HiddenTopLevel";
                         });

}  // namespace
