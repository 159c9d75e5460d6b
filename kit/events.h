// Events raised by windows, their subscribers and the per-window event set.
#ifndef NIVORA_KIT_EVENTS_H
#define NIVORA_KIT_EVENTS_H

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "kit/types.h"

namespace SOUI {

class SWindow;

enum EventIds {
  EVT_CMD = 10000,
  EVT_STATECHANGED = 10001,
  EVT_TAB_SELCHANGED = 10002,
  EVT_LV_SELCHANGED = 10003,
};

class EventArgs {
 public:
  explicit EventArgs(SWindow* sender);
  virtual ~EventArgs() = default;
  virtual int GetID() const = 0;
  virtual LPCWSTR GetName() const = 0;

  SWindow* sender;       // the window that raised the event
  int idFrom;            // its ID
  SStringW nameFrom;     // its name
  int handled = 0;       // handlers count up what they handled
  bool bubbleUp = true;  // unhandled events go on to the host's event map
};

#define SOUI_EVENT_ID(id, name)                      \
  enum { EventID = id };                             \
  static LPCWSTR EventName() { return name; }        \
  int GetID() const override { return EventID; }     \
  LPCWSTR GetName() const override { return EventName(); }

// A click on a button, image button, check box, link, or on a list view item.
class EventCmd : public EventArgs {
 public:
  using EventArgs::EventArgs;
  SOUI_EVENT_ID(EVT_CMD, L"on_command")
};

// A change of the window's state bits (WndState_*): hover, pressed, check, disabled, hidden.
class EventSwndStateChanged : public EventArgs {
 public:
  EventSwndStateChanged(SWindow* sender, DWORD oldState, DWORD newState);
  SOUI_EVENT_ID(EVT_STATECHANGED, L"on_state_changed")
  // True when the change touches any bit of mask.
  bool CheckState(DWORD mask) const { return ((dwOldState ^ dwNewState) & mask) != 0; }
  DWORD dwOldState;
  DWORD dwNewState;
};

// A tab control selected another page (raised when the selection changes, before the animation).
class EventTabSelChanged : public EventArgs {
 public:
  EventTabSelChanged(SWindow* sender, int oldSel, int newSel);
  SOUI_EVENT_ID(EVT_TAB_SELCHANGED, L"on_tab_sel_changed")
  int uOldSel;
  int uNewSel;
};

// A list view selected another item (-1: none).
class EventLVSelChanged : public EventArgs {
 public:
  EventLVSelChanged(SWindow* sender, int oldSel, int newSel);
  SOUI_EVENT_ID(EVT_LV_SELCHANGED, L"on_listview_select_changed")
  int iOldSel;
  int iNewSel;
};

// A handler: bool (EventArgs*), true when it handled the event. A subscriber made from an object
// and a member function (or from a plain function) has an identity, so subscribing it twice to
// the same event keeps one.
class Subscriber {
 public:
  template <class T>
  Subscriber(bool (T::*method)(EventArgs*), T* object) : call_([object, method](EventArgs* e) {
                                                           return (object->*method)(e);
                                                         }) {
    SetKey(object, &method, sizeof(method));
  }
  Subscriber(bool (*function)(EventArgs*)) : call_(function) { SetKey(nullptr, &function, sizeof(function)); }
  // A functor has no identity: every subscription of it is kept.
  explicit Subscriber(std::function<bool(EventArgs*)> functor) : call_(std::move(functor)) {}

  bool operator()(EventArgs* e) const { return call_(e); }
  bool SameAs(const Subscriber& other) const { return hasKey_ && other.hasKey_ && key_ == other.key_; }

 private:
  void SetKey(const void* object, const void* fn, size_t fnSize);
  std::function<bool(EventArgs*)> call_;
  bool hasKey_ = false;
  std::array<unsigned char, sizeof(void*) + 4 * sizeof(void*)> key_{};
};

class SEventSet {
 public:
  // False (and nothing added) when the same subscriber is already there.
  bool subscribeEvent(int eventId, const Subscriber& subscriber);
  bool unsubscribeEvent(int eventId, const Subscriber& subscriber);
  // Runs the subscribers of the event in subscription order; counts those that report handled.
  void FireEvent(EventArgs& evt);
  // A muted set raises nothing (its window's events are dropped, also for the host).
  void setMutedState(bool muted) { muted_ = muted; }
  bool isMuted() const { return muted_; }

 private:
  struct Entry {
    int eventId;
    Subscriber subscriber;
  };
  std::vector<Entry> entries_;
  bool muted_ = false;
};

inline void Subscriber::SetKey(const void* object, const void* fn, size_t fnSize) {
  std::memcpy(key_.data(), &object, sizeof(object));
  size_t room = key_.size() - sizeof(object);
  std::memcpy(key_.data() + sizeof(object), fn, fnSize < room ? fnSize : room);
  hasKey_ = true;
}

}  // namespace SOUI

#endif
