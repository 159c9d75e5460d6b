// A download listener that keeps every report, optionally acting on each.
#ifndef NIVORA_TESTS_NET_PROGRESS_RECORDER_H
#define NIVORA_TESTS_NET_PROGRESS_RECORDER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/http_download_callback.h"

namespace nettest {

struct ProgressReport {
  int32_t percent;
  int64_t downloaded;
  int64_t total;
  int32_t tag;
  std::wstring name;
};

class ProgressRecorder : public nivora::IHttpDownloadToFileCalback {
 public:
  void OnDownloadProgress(int32_t percent, int64_t downloaded, int64_t total, int32_t tag,
                          const std::wstring& name) override {
    // The report is stored before onReport sees it, and the reference points into the vector: it
    // may dangle once the next report makes the vector grow, so onReport must not keep it.
    reports.push_back({percent, downloaded, total, tag, name});
    if (onReport) onReport(reports.back());
  }

  std::vector<ProgressReport> reports;
  // Empty by default, which the check above skips; calling an empty std::function would throw.
  std::function<void(const ProgressReport&)> onReport;
};

}  // namespace nettest

#endif
