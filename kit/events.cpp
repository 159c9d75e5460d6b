/*
 * Fills in event objects and keeps each window's list of subscribers. FireEvent picks the entries
 * whose ID matches the event and calls them in the order they were added.
 */
#include "kit/events.h"

#include "kit/swindow.h"

namespace SOUI {

// A null sender gives ID 0 and an empty name.
EventArgs::EventArgs(SWindow* from)
    : sender(from), idFrom(from ? from->GetID() : 0), nameFrom(from ? from->GetName() : SStringW()) {}

EventSwndStateChanged::EventSwndStateChanged(SWindow* sender, DWORD oldState, DWORD newState)
    : EventArgs(sender), dwOldState(oldState), dwNewState(newState) {}

EventTabSelChanged::EventTabSelChanged(SWindow* sender, int oldSel, int newSel)
    : EventArgs(sender), uOldSel(oldSel), uNewSel(newSel) {}

EventLVSelChanged::EventLVSelChanged(SWindow* sender, int oldSel, int newSel)
    : EventArgs(sender), iOldSel(oldSel), iNewSel(newSel) {}

bool SEventSet::subscribeEvent(int eventId, const Subscriber& subscriber) {
  for (const Entry& e : entries_) {
    if (e.eventId == eventId && e.subscriber.SameAs(subscriber)) return false;
  }
  entries_.push_back(Entry{eventId, subscriber});
  return true;
}

bool SEventSet::unsubscribeEvent(int eventId, const Subscriber& subscriber) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->eventId == eventId && it->subscriber.SameAs(subscriber)) {
      // The erase invalidates the iterator, so the loop ends here; subscribeEvent has kept out a
      // second match.
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

void SEventSet::FireEvent(EventArgs& evt) {
  if (muted_) return;
  // A handler may subscribe more handlers: run the ones present when the event started.
  std::vector<Subscriber> current;
  for (const Entry& e : entries_) {
    if (e.eventId == evt.GetID()) current.push_back(e.subscriber);
  }
  // Works on copies, so a handler unsubscribed during the event still gets it. One that returns
  // true does not stop those after it.
  for (const Subscriber& s : current) {
    if (s(&evt)) evt.handled++;
  }
}

}  // namespace SOUI
