// Evidence that a test wrote nothing outside its scratch folder: the entries of the
// places an escaping write would reach, compared before and after, and files of known
// content beside the folders a test writes into, compared byte for byte.
#ifndef NIVORA_TESTS_FUZZ_OUTSIDE_WATCH_H
#define NIVORA_TESTS_FUZZ_OUTSIDE_WATCH_H

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"

namespace nivora {
namespace fuzz {

// The paths below the system drive (C:\, whole tree), the Unix root (Z:\, top level),
// the user's home and the folder that holds the scratch folder (top levels); the
// scratch folder itself is left out.
class OutsideWatch {
 public:
  OutsideWatch();
  // Entries that exist now and did not when the watch began.
  std::vector<std::wstring> Appeared() const;

 private:
  std::set<std::wstring> ListWatched() const;

  std::wstring scratch_;
  std::set<std::wstring> before_;
};

// True when path (after resolving "." and "..") lies strictly below folder.
bool LiesBelow(const std::wstring& folder, const std::wstring& path);

// Files of known content; whatever of them is gone or changed counts as bytes lost.
class SentinelFiles {
 public:
  // Writes size deterministic bytes to path; false when it cannot.
  bool Plant(const std::wstring& path, size_t size);
  // Bytes of planted files that no longer read back as written.
  uint64_t BytesLost() const;
  // Those files.
  std::vector<std::wstring> Damaged() const;
  const std::vector<std::wstring>& Paths() const { return paths_; }

 private:
  std::vector<std::wstring> paths_;
  std::vector<Bytes> contents_;
};

}  // namespace fuzz
}  // namespace nivora

#endif
