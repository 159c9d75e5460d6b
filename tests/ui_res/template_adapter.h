// A list adapter that builds every item from the list view's "itemOdd" template and gives it
// a name and a description; every other item is ticked. Enough to lay out and show the module
// list with its scroll bar.
#ifndef NIVORA_TESTS_UI_RES_TEMPLATE_ADAPTER_H
#define NIVORA_TESTS_UI_RES_TEMPLATE_ADAPTER_H

#include <string>

#include "kit/host_wnd.h"
#include "kit/list_view.h"
#include "ui_kit_session.h"

namespace uitest {

class TemplateAdapter : public SOUI::SAdapterBase {
 public:
  explicit TemplateAdapter(int count) : count_(count) {}
  int getCount() override { return count_; }
  void getView(int position, SOUI::SWindow* item, pugi::xml_node xmlTemplate) override {
    if (item->GetChildrenCount() == 0) item->InitFromXml(xmlTemplate.child("itemOdd"));
    if (SOUI::SWindow* name = item->FindChildByName(L"text_module_name")) {
      name->SetWindowText(L"组件 " + std::to_wstring(position + 1));
    }
    if (SOUI::SWindow* text = item->FindChildByName(L"text_description_name")) {
      text->SetWindowText(L"动态壁纸、桌面美化与资源下载的组合说明文字");
    }
    if (SOUI::SWindow* check = item->FindChildByName(L"checkbox")) check->SetCheck(position % 2 == 0);
  }

 private:
  int count_;
};

// The main window's module list, given an adapter of count items (the list view keeps the
// only reference) and laid out; nullptr when the layout has no such list.
inline SOUI::SListView* ModuleList(SOUI::SHostWnd& host, int count) {
  auto* list = host.FindChildByName2<SOUI::SListView>(L"download_listview");
  if (!list) return nullptr;
  SOUI::SAutoRefPtr<TemplateAdapter> adapter;
  adapter.Attach(new TemplateAdapter(count));
  list->SetAdapter(adapter);
  testenv::PumpPending();
  return list;
}

}  // namespace uitest

#endif
