#include "archive/archive_formats.h"

#include <algorithm>

namespace SevenZip {
namespace {

struct FormatHandler {
  int32_t format;
  uint8_t handlerId;
};

constexpr FormatHandler kHandlers[] = {
    {kFormat7z, 7}, {kFormatZip, 1}, {kFormatCab, 8}, {kFormatLzma, 10}, {kFormatLzma86, 11},
};

constexpr int32_t kDetectionOrder[] = {kFormat7z, kFormatLzma86, kFormatLzma, kFormatCab,
                                       kFormatZip};

}  // namespace

uint8_t HandlerIdOf(int32_t format) {
  for (const FormatHandler& entry : kHandlers) {
    if (entry.format == format) return entry.handlerId;
  }
  return 7;
}

std::vector<int32_t> DetectionCandidates(int32_t currentFormat) {
  std::vector<int32_t> candidates{currentFormat};
  candidates.insert(candidates.end(), std::begin(kDetectionOrder), std::end(kDetectionOrder));
  // Dropping the last occurrence leaves the current format first when it is one of the
  // five, and drops it altogether when it is not.
  auto last = std::find(candidates.rbegin(), candidates.rend(), currentFormat);
  candidates.erase(std::next(last).base());
  return candidates;
}

}  // namespace SevenZip
