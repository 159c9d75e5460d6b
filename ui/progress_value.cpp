#include "ui/progress_value.h"

namespace nivora {

namespace {

// The shares as the double-precision sums they are, not their exact decimal values:
// 0.3 + 0.6 is 0.8999999999999999, which is why the last point of a phase can be missing.
constexpr double kMigrationShare = 0.3;
constexpr double kDownloadShare = 0.6;
constexpr double kExtractShare = 0.1;
constexpr double kMigrationAndDownload = kMigrationShare + kDownloadShare;
constexpr double kAllShares = kMigrationShare + kDownloadShare + kExtractShare;

int Truncated(double value) { return static_cast<int>(value); }

}  // namespace

int MigrationBarValue(int percent) { return Truncated(percent * kMigrationShare); }

int DownloadBarValue(int percent, bool migrationSeen) {
  if (migrationSeen) return Truncated(percent * kDownloadShare + 30);
  return Truncated(percent * kMigrationAndDownload);
}

int ExtractBarValue(int percent, bool migrationSeen, bool downloadSeen) {
  if (migrationSeen && downloadSeen) return Truncated(percent * kExtractShare + 90);
  if (migrationSeen) return Truncated(percent * 0.7 + 30);
  if (downloadSeen) return Truncated(percent * kExtractShare + kMigrationAndDownload * 100);
  return Truncated(percent * kAllShares);
}

}  // namespace nivora
