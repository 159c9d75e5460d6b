/*
 * Creates a host window whose animations stand still, by walking its window tree after creation,
 * and supplies the folder that test pictures are written to.
 */
#include "ui_kit_session.h"

#include "common/files.h"
#include "support/test_env.h"

namespace uitest {

using namespace SOUI;

static void StopAnimations(SWindow* window) {
  if (window->IsClass(SAnimateImgWnd::GetClassName())) static_cast<SAnimateImgWnd*>(window)->Stop();
  for (int i = 0; i < window->GetChildrenCount(); ++i) StopAnimations(window->GetChild(i));
}

bool CreateStillHost(SHostWnd& host) {
  if (!host.Create(nullptr)) return false;
  StopAnimations(host.GetRoot());
  return true;
}

std::wstring ArtifactFolder() {
  std::wstring folder = testenv::UnixToWindowsPath(testenv::Var(L"NIVORA_BINARY_DIR"));
  // An empty build path falls back to the scratch folder itself.
  folder = folder.empty() ? testenv::ScratchFolder() : folder + L"\\test-artifacts\\ui_res";
  nivora::CreateFolderTree(folder);
  return folder;
}

}  // namespace uitest
