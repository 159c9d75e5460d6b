/*
 * Fills list items from the install service's module records and writes the user's ticks back to
 * it. Each list position maps through the index list to a module, and that index travels on the
 * item's check box for the handlers to read. A click flips the box, the box's state event stores
 * the new value in the service, and the next getView reads it from there again.
 */
#include "ui/test_adapter_flex.h"

namespace nivora {

using namespace SOUI;

namespace {

const wchar_t kSelectedBackground[] = L"png_module_bk_selected_png";
const wchar_t kBackground[] = L"png_module_bk_png";

// A bitmap for the module's picture bytes; an empty one when there are none or they do
// not decode.
SAutoRefPtr<IBitmap> PictureOf(const ModuleRecord& module) {
  SAutoRefPtr<IBitmap> picture;
  IRenderFactory* render = SApplication::getSingleton().GetRenderFactory();
  // With no render factory or no new bitmap the result is a null pointer, not an empty bitmap;
  // getView tests for that.
  if (render == nullptr || !render->CreateBitmap(&picture)) return picture;
  if (!module.iconBytes.empty()) picture->LoadFromMemory(module.iconBytes.data(), module.iconBytes.size());
  return picture;
}

int TemplateHeight(pugi::xml_node xmlTemplate, const char* name) {
  // A missing attribute gives 40, the same as the fields' initial value.
  return xmlTemplate.attribute(name).as_int(40);
}

}  // namespace

CTestAdapterFlex::CTestAdapterFlex(const ModuleIndexList& indices, InstallService& service)
    : indices_(indices), service_(service) {
  // Pictures are decoded once, in the order of the indices, so one position serves both lists. The
  // service is kept by reference and must outlive the adapter.
  for (int8_t index : indices_) pictures_.push_back(PictureOf(service_.GetModule(index)));
}

void CTestAdapterFlex::getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) {
  // An item that already has children is being reused: its layout stays and only its contents are
  // replaced below.
  if (pItem->GetChildrenCount() == 0) pItem->InitFromXml(xmlTemplate.child("itemOdd"));
  pItem->SubscribeEvent(EventSwndStateChanged::EventID, Subscriber(&CTestAdapterFlex::OnItemStateChanged, this));
  pItem->SubscribeEvent(EventCmd::EventID, Subscriber(&CTestAdapterFlex::OnItemClick, this));

  const int index = indices_[position];
  const ModuleRecord module = service_.GetModule(index);
  if (SCheckBox* check = pItem->FindChildByName2<SCheckBox>(L"checkbox")) {
    // On a reused item the check handler is already attached and the user data still holds the
    // previous module's index. Unmuted, SetCheck could write this module's tick to that other
    // module.
    check->GetEventSet()->setMutedState(true);
    check->SetCheck(module.selected);
    check->GetEventSet()->setMutedState(false);
    ShowSelection(pItem, check->IsChecked());
    check->SetUserData(static_cast<ULONG_PTR>(index));
    // The item takes the click; the box only shows the tick, in its disabled look.
    check->EnableWindow(false, false);
    check->SubscribeEvent(EventSwndStateChanged::EventID,
                          Subscriber(&CTestAdapterFlex::OnCheckStateChanged, this));
  }
  SImageWnd* image = pItem->FindChildByName2<SImageWnd>(L"net_img");
  if (image != nullptr && static_cast<size_t>(position) < pictures_.size() && pictures_[position]) {
    image->SetImage(pictures_[position], kNone_FilterLevel);
  }
  if (SWindow* description = pItem->FindChildByName(L"text_description_name")) {
    description->SetWindowText(module.desc);
    description->SetToolTipText(module.desc);
  }
  if (SWindow* name = pItem->FindChildByName(L"text_module_name")) name->SetWindowText(module.name);
}

int CTestAdapterFlex::getItemViewType(int position, DWORD dwState) {
  if (dwState & WndState_Hover) return 2;
  return position % 2 == 0 ? 0 : 2;
}

SIZE CTestAdapterFlex::getViewDesiredSize(int, SWindow*, LPCRECT) { return SIZE{0, evenSelHeight_}; }

void CTestAdapterFlex::InitByTemplate(pugi::xml_node xmlTemplate) {
  oddHeight_ = TemplateHeight(xmlTemplate, "oddHeight");
  evenHeight_ = TemplateHeight(xmlTemplate, "evenHeight");
  evenSelHeight_ = TemplateHeight(xmlTemplate, "evenSelHeight");
}

// Called on binding and on clicking, so the background follows the tick without waiting for a
// refresh.
void CTestAdapterFlex::ShowSelection(SWindow* item, bool selected) {
  item->SetAttribute(L"ncskin", selected ? kSelectedBackground : kBackground);
}

bool CTestAdapterFlex::OnItemClick(EventArgs* evt) {
  SWindow* item = evt->sender;
  SCheckBox* check = item->FindChildByName2<SCheckBox>(L"checkbox");
  if (check == nullptr) return false;
  const ModuleRecord module = service_.GetModule(static_cast<int>(check->GetUserData()));
  // A locked module keeps its tick, yet the click still counts as handled.
  if (!module.locked) {
    // Events are not muted here, so this change reaches OnCheckStateChanged, which does the
    // storing.
    check->SetCheck(!check->IsChecked());
    ShowSelection(item, check->IsChecked());
  }
  evt->handled++;
  return true;
}

bool CTestAdapterFlex::OnCheckStateChanged(EventArgs* evt) {
  auto* change = static_cast<EventSwndStateChanged*>(evt);
  if (!change->CheckState(WndState_Check)) return false;
  const int index = static_cast<int>(change->sender->GetUserData());
  const bool ticked = change->sender->IsChecked();
  service_.SetModuleSelected(index, ticked);  // ignores an index out of range
  evt->handled++;
  return true;
}

bool CTestAdapterFlex::OnItemStateChanged(EventArgs* evt) {
  auto* change = static_cast<EventSwndStateChanged*>(evt);
  if (!change->CheckState(WndState_Check)) return false;
  // Makes the list bind its items again from the service's current flags.
  notifyDataSetChanged();
  evt->handled++;
  return true;
}

}  // namespace nivora
