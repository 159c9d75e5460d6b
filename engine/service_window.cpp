// The hidden service window: its procedure runs on the user-interface thread, takes
// the worker threads' reports, updates the module list and forwards one message per
// report to the main window.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "common/message_window.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"

namespace nivora {
namespace {

// Window class name that CreateServiceWindow registers its message window under.
const wchar_t kServiceWindowClass[] = L"InstallServiceMsgWndClass";

// part ÷ whole × 100 in double precision, truncated toward zero. A whole of 0 or less
// (no selected module, or sizes the server did not announce) gives 0 instead of a
// division by zero, and values beyond int are held at its limits.
int TruncatedPercent(double part, double whole) {
  // A total of zero arises when no module is selected, since the totals below are sums over
  // selected modules only.
  if (whole <= 0) return 0;
  double percent = part / whole * 100;
  // Converting a double outside the range of int is undefined in C++, so both limits are tested
  // before the cast. In the normal case 1 of 3 gives 33.33 and returns 33.
  if (percent >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (percent <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(percent);
}

// Matches appPath exactly, letter case included, and returns null when no module has it. The
// pointer leads into the vector itself, so it must not be kept past the next manifest, which
// replaces the list.
ModuleRecord* FindModule(ModuleList& modules, const std::wstring& appPath) {
  auto found = std::find_if(modules.begin(), modules.end(),
                            [&](const ModuleRecord& m) { return m.appPath == appPath; });
  return found == modules.end() ? nullptr : &*found;
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void Append(std::vector<std::wstring>& to, const std::vector<std::wstring>& items) {
  to.insert(to.end(), items.begin(), items.end());
}

}  // namespace

// Message-only: every report's lParam is a record the procedure takes over and deletes, and
// a top-level window would also receive any program's broadcast of these message numbers.
void InstallService::CreateServiceWindow() {
  serviceWindow = CreateMessageWindow(kServiceWindowClass, ServiceWndProc, this,
                                      MessageWindowKind::kMessageOnly);
}

LRESULT CALLBACK InstallService::ServiceWndProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  // Without an owner there is no service to dispatch to, and the message gets default handling
  // only.
  auto* service = MessageWindowOwner<InstallService>(window);
  if (service != nullptr) {
    switch (message) {
      case WM_SVC_MANIFEST_TEXT: service->OnManifestText(lParam); break;
      case WM_SVC_MANIFEST_DONE: service->OnManifestDone(wParam, lParam); break;
      case WM_SVC_MIGRATION_PROGRESS: service->OnMigrationProgress(lParam); break;
      case WM_SVC_DOWNLOAD_PROGRESS: service->OnDownloadReport(wParam, lParam); break;
      case WM_SVC_EXTRACT_PROGRESS: service->OnExtractProgress(wParam, lParam); break;
      case WM_SVC_INSTALL_DONE: service->OnInstallDone(); break;
      default: break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void InstallService::OnManifestText(LPARAM manifest) {
  std::unique_ptr<AcceptedManifest> received = TakeRecord<AcceptedManifest>(manifest);
  if (!received) return;
  rawManifest = std::move(received->text);
  manifestSignedAt = received->signedAt;
}

void InstallService::OnManifestDone(WPARAM succeeded, LPARAM list) {
  // Ownership is taken before the success test, so a list that arrives with a failure code is
  // freed as well.
  std::unique_ptr<ModuleList> received = TakeRecord<ModuleList>(list);
  if (!succeeded || !received) {
    PostMessageW(uiWindow, WM_UI_MANIFEST_RESULT, 0, 0);
    return;
  }
  // The new list replaces the old one whole, so progress kept in the earlier records, such as
  // downloaded and extracted, goes with it.
  modules = std::move(*received);
  received.reset();
  for (ModuleRecord& module : modules) {
    if (!installDir.empty()) module.installFolder = installDir;
    // A later manifest appends again: the list is only used to stop processes.
    Append(killList, module.secondAppNames);
    Append(killList, module.thirdAppNames);
    // A component of either earlier installation is both selected and locked, while WallPaper
    // below is only selected unless it is also among those components.
    if (Contains(legacyComponents, module.appPath) ||
        Contains(previousComponents, module.appPath)) {
      module.locked = module.selected = true;
    }
    if (module.appPath == L"WallPaper") module.selected = true;
  }
  // Posted last, when folders and selection flags are already set on every module.
  PostMessageW(uiWindow, WM_UI_MANIFEST_RESULT, 1, 0);
}

// The same heap record travels on to the main window without a copy; PostRecord frees it if it
// cannot be posted.
void InstallService::OnMigrationProgress(LPARAM record) {
  std::unique_ptr<MigrationProgress> received = TakeRecord<MigrationProgress>(record);
  if (!received) return;
  PostRecord(uiWindow, WM_UI_MIGRATION_PROGRESS, 0, std::move(received));
}

// Turns one package's byte count into progress over all selected packages. A failure report
// forwards the name alone, with the numbers left at 0.
void InstallService::OnDownloadReport(WPARAM progressing, LPARAM record) {
  std::unique_ptr<RawDownloadProgress> report = TakeRecord<RawDownloadProgress>(record);
  if (!report) return;
  auto progress = std::make_unique<DownloadProgress>();
  progress->name = report->name;
  if (progressing) {
    if (ModuleRecord* module = FindModule(modules, report->name)) {
      module->downloaded = report->downloaded;
    }
    int64_t others = 0;
    int64_t total = 0;
    for (const ModuleRecord& module : modules) {
      if (!module.selected) continue;
      total += module.downloadSize;
      // The reporting module is left out here because its bytes are added from the report below.
      // With selected sizes 100 and 300, the first complete and the second at 150, others is 100,
      // the sum 250 of 400, and the percentage 62.
      if (module.appPath != report->name) others += module.downloaded;
    }
    progress->downloaded = report->downloaded + others;
    progress->total = total;
    progress->percent = TruncatedPercent(static_cast<double>(progress->downloaded),
                                         static_cast<double>(total));
  }
  PostRecord(uiWindow, WM_UI_DOWNLOAD_PROGRESS, progressing ? 1 : 0, std::move(progress));
}

void InstallService::OnExtractProgress(WPARAM extractedOne, LPARAM record) {
  std::unique_ptr<RawExtractProgress> report = TakeRecord<RawExtractProgress>(record);
  if (!report) return;
  auto progress = std::make_unique<ExtractProgress>();
  progress->name = report->name;
  if (extractedOne) {
    if (ModuleRecord* module = FindModule(modules, report->name)) module->extracted = true;
    // Both counts are rebuilt from the flags on each report, so a second report for the same
    // module does not count it twice. One of three selected modules extracted gives 33 percent.
    for (const ModuleRecord& module : modules) {
      if (!module.selected) continue;
      ++progress->selected;
      if (module.extracted) ++progress->extracted;
    }
    progress->percent = TruncatedPercent(progress->extracted, progress->selected);
  }
  PostRecord(uiWindow, WM_UI_EXTRACT_PROGRESS, extractedOne ? 1 : 0, std::move(progress));
}

void InstallService::OnInstallDone() { PostMessageW(uiWindow, WM_UI_INSTALL_FINISHED, 0, 0); }

}  // namespace nivora
