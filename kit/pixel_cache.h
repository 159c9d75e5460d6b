// Pixels kept for later frames, most recently used first, up to a count and a byte budget
// (kit-internal). Key needs operator==.
#ifndef NIVORA_KIT_PIXEL_CACHE_H
#define NIVORA_KIT_PIXEL_CACHE_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

namespace SOUI {

template <class Key>
class SPixelCache {
 public:
  SPixelCache(size_t maxEntries, size_t budgetBytes) : maxEntries_(maxEntries), budgetBytes_(budgetBytes) {}

  const std::vector<uint32_t>* Find(const Key& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!(it->key == key)) continue;
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().pixels;
    }
    return nullptr;
  }

  // Keeps the pixels; returns them, or nullptr when they alone are beyond the budget.
  const std::vector<uint32_t>* Add(Key key, std::vector<uint32_t> pixels) {
    const size_t bytes = pixels.size() * sizeof(uint32_t);
    if (bytes > budgetBytes_) return nullptr;
    entries_.push_front(Entry{std::move(key), std::move(pixels)});
    bytes_ += bytes;
    while (entries_.size() > maxEntries_ || bytes_ > budgetBytes_) {
      bytes_ -= entries_.back().pixels.size() * sizeof(uint32_t);
      entries_.pop_back();
    }
    return &entries_.front().pixels;  // the newest entry fits, so it is never the one dropped
  }

  void Clear() {
    entries_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    Key key;
    std::vector<uint32_t> pixels;
  };
  size_t maxEntries_;
  size_t budgetBytes_;
  std::list<Entry> entries_;
  size_t bytes_ = 0;
};

}  // namespace SOUI

#endif
