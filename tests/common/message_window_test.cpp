// Hidden message windows: message-only, on the calling thread, their owner reachable from
// the procedure, and gone with their holder.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/message_window.h"

namespace {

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

TEST(MessageWindowTest, IsAMessageOnlyWindowOfThisThreadThatReachesItsOwner) {
  // Declared before the window, so it is destroyed after it and the window never points to a dead
  // owner.
  Owner owner;
  nivora::UniqueWindow window = nivora::CreateMessageWindow(kClass, CountPings, &owner);
  ASSERT_TRUE(window);
  wchar_t className[64] = {};
  GetClassNameW(window.Get(), className, 64);
  EXPECT_STREQ(className, kClass);
  EXPECT_EQ(GetWindowThreadProcessId(window.Get(), nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(window.Get()));
  // A search below HWND_MESSAGE finds message-only windows alone. It returns the first of this
  // class, so no other may be alive at this point.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, nullptr), window.Get()) << "message-only";

  // Sent within one thread, the message runs the procedure directly; the count is up to date on
  // return without a message loop.
  SendMessageW(window.Get(), kPing, 0, 0);
  EXPECT_EQ(owner.pings, 1);
}

TEST(MessageWindowTest, ASecondWindowOfTheClassHasItsOwnOwner) {
  Owner first;
  Owner second;
  nivora::UniqueWindow one = nivora::CreateMessageWindow(kClass, CountPings, &first);
  nivora::UniqueWindow two = nivora::CreateMessageWindow(kClass, CountPings, &second);
  ASSERT_TRUE(one);
  ASSERT_TRUE(two);
  EXPECT_NE(one.Get(), two.Get());
  SendMessageW(two.Get(), kPing, 0, 0);
  EXPECT_EQ(first.pings, 0);
  EXPECT_EQ(second.pings, 1);
}

// The owner is let go first: an owner that is itself being destroyed hears nothing more.
TEST(MessageWindowTest, TheHolderDestroysTheWindowWithoutReachingTheOwner) {
  Owner owner;
  HWND handle = nullptr;
  {
    nivora::UniqueWindow window = nivora::CreateMessageWindow(kClass, CountPings, &owner);
    // A plain copy of the handle, to ask about the window once its holder is gone.
    handle = window.Get();
    ASSERT_TRUE(IsWindow(handle));
  }
  EXPECT_FALSE(IsWindow(handle));
  // CountPings would count WM_DESTROY if it still found the owner, so 0 shows that the link was
  // cut before the window was destroyed.
  EXPECT_EQ(owner.destroys, 0);
}

}  // namespace
