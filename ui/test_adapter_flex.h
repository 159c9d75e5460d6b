// The module list's adapter: one 300 x 70 item per visible component, with its picture,
// name, description and tick. The ticks are the install service's `selected` flags.
#ifndef NIVORA_UI_TEST_ADAPTER_FLEX_H
#define NIVORA_UI_TEST_ADAPTER_FLEX_H

#include <cstdint>
#include <vector>

#include "engine/install_service.h"
#include "kit/souistd.h"

namespace nivora {

// Module indices are held in 8 signed bits, so the list serves up to 128 components.
using ModuleIndexList = std::vector<int8_t>;

class CTestAdapterFlex : public SOUI::SAdapterBase {
 public:
  // indices: for each list position, the index of its module in the service's list.
  CTestAdapterFlex(const ModuleIndexList& indices, InstallService& service = InstallService::Instance());
  ~CTestAdapterFlex() override = default;

  int getCount() override { return static_cast<int>(indices_.size()); }
  void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override;
  // 2 while hovered; otherwise 0 for even and 2 for odd positions.
  int getItemViewType(int position, DWORD dwState) override;
  int getViewTypeCount() override { return 3; }
  // Every item is as high as the template's even-selected height, whatever its state.
  SIZE getViewDesiredSize(int position, SOUI::SWindow* pItem, LPCRECT prcContainer) override;
  void InitByTemplate(pugi::xml_node xmlTemplate) override;

 private:
  bool OnItemClick(SOUI::EventArgs* evt);
  bool OnItemStateChanged(SOUI::EventArgs* evt);
  bool OnCheckStateChanged(SOUI::EventArgs* evt);
  static void ShowSelection(SOUI::SWindow* item, bool selected);

  int oddHeight_ = 40;
  int evenHeight_ = 40;
  int evenSelHeight_ = 40;
  ModuleIndexList indices_;
  std::vector<SOUI::SAutoRefPtr<SOUI::IBitmap>> pictures_;
  InstallService& service_;
};

}  // namespace nivora

#endif
