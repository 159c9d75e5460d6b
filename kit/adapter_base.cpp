/*
 * Keeps the observers of a list's data and tells them when that data changes or becomes invalid,
 * and supplies a default item height. InitByTemplate reads the height from the item template, and
 * getViewDesiredSize returns it later, or 40 if none was found.
 */
#include <algorithm>

#include "kit/attribute_values.h"
#include "kit/layout_pos.h"
#include "kit/list_view.h"

namespace SOUI {
namespace {

const int kDefaultItemHeight = 40;

}  // namespace

SAdapterBase::~SAdapterBase() = default;

// Null and repeated registrations are ignored, so an observer is called once per notification.
void SAdapterBase::registerDataSetObserver(ILvDataSetObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void SAdapterBase::unregisterDataSetObserver(ILvDataSetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void SAdapterBase::notifyDataSetChanged() {
  // The loop walks a copy, because a callback that registers or unregisters an observer would
  // invalidate iterators of observers_.
  std::vector<ILvDataSetObserver*> observers = observers_;
  for (ILvDataSetObserver* o : observers) o->onChanged();
}

void SAdapterBase::notifyDataSetInvalidated() {
  std::vector<ILvDataSetObserver*> observers = observers_;
  for (ILvDataSetObserver* o : observers) o->onInvalidated();
}

SIZE SAdapterBase::getViewDesiredSize(int position, SWindow* pItem, LPCRECT prcContainer) {
  return CSize(0, templateItemHeight_ > 0 ? templateItemHeight_ : kDefaultItemHeight);
}

void SAdapterBase::InitByTemplate(pugi::xml_node xmlTemplate) {
  templateItemHeight_ = xmlTemplate.attribute("itemHeight").as_int(0);
  if (templateItemHeight_ > 0) return;
  // Otherwise the height of the first item element's size="w,h".
  pugi::xml_node item = xmlTemplate.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  int w = 0, h = 0;
  if (item && ParseSize(WideFromUtf8(item.attribute("size").value()), w, h) && h > 0) templateItemHeight_ = h;
}

}  // namespace SOUI
