// Every layout builds, and each named (or numbered) element lands where the wizard expects it.
#include <gtest/gtest.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "kit/souistd.h"
#include "template_adapter.h"
#include "ui_kit_session.h"

namespace {

using namespace SOUI;

// An element by name, or by ID when the name is empty; rectangles in host coordinates.
struct PlacedCase {
  // Must not be null: an empty string selects the lookup by ID, and with a name given the id field
  // is not used.
  const wchar_t* name;
  int id;
  int x, y, width, height;  // height -1: the text's own height
};

// Pages of tab_main start at y 30; tab_config's pages at y 320 (30 + 290).
const PlacedCase kMainWindow[] = {
    {L"root", 0, 0, 0, 340, 420},
    {L"animate_request_install_menifest", 0, 0, 0, 340, 420},
    {L"animate_install1", 0, 0, 0, 340, 420},
    {L"animate_install2", 0, 0, 0, 340, 420},
    {L"animate_install3", 0, 0, 0, 340, 420},
    {L"animate_install4", 0, 0, 0, 340, 420},
    {L"animate_install_finished", 0, 0, 0, 340, 420},
    {L"btn_min", 0, 280, 0, 30, 30},
    {L"btn_close", 0, 310, 0, 30, 30},
    {L"tab_main", 0, 0, 30, 340, 390},
    {L"tab0", 0, 0, 30, 340, 390},
    {L"tab4", 0, 0, 30, 340, 390},
    // module page
    {L"download_listview", 0, 20, 78, 300, 241},
    {L"tab_config", 0, 0, 320, 340, 100},
    {L"tab11", 0, 0, 320, 340, 100},
    {L"tab22", 0, 0, 320, 340, 100},
    {L"btn_next_to_choose_res_directory", 0, 90, 330, 160, 40},
    {L"check_read_info", 0, 20, 390, 100, 15},
    {L"check_first_boot", 0, 160, 390, 100, 15},
    {L"customize", 0, 268, 391, 51, 13},
    {L"reback_tab11", 0, 164, 330, 13, 13},
    {L"", 1000, 70, 354, 220, 30},
    {L"select_dir_button", 0, 300, 359, 20, 20},
    {L"icon_choose_install_directory_warning", 0, 70, 392, 14, 12},
    {L"text_choose_install_directory_warning", 0, 87, 390, 190, 14},
    // resource folder page
    {L"btn_back", 0, 20, 67, 37, 12},
    {L"", 1011, 45, 154, 220, 30},
    {L"select_bizhidir_button", 0, 275, 159, 20, 20},
    {L"", 1008, 46, 194, 340, 16},
    {L"icon_choose_res_directory_warning", 0, 45, 218, 14, 12},
    {L"text_choose_res_directory_warning", 0, 63, 215, 220, 16},
    {L"next1", 0, 90, 329, 160, 40},
    // install page
    {L"title", 0, 50, 61, 240, -1},
    {L"textline1", 0, 50, 286, 240, -1},
    {L"textline2", 0, 50, 310, 240, -1},
    {L"progress", 0, 20, 363, 254, 3},
    {L"text_percent", 0, 280, 356, 40, 16},
    {L"text_installing", 0, 20, 372, 300, 16},
    // complete page
    {L"text_main_version", 0, 0, 286, 340, 18},
    {L"btn_finished", 0, 90, 329, 160, 40},
};

// showSwitch covers (5,10)-(315,90), btnSwitch the bottom 60 pixels.
const PlacedCase kMessageBox[] = {
    {L"showSwitch", 0, 5, 10, 310, 80},
    {L"page_ok_msgtext", 0, 65, 18, 200, 50},
    {L"msgicon", 0, 45, 32, 28, 24},
    {L"page_okcancle_msgtext", 0, 78, 18, 200, 50},  // 5 px right of the (hidden) icon
    {L"btnSwitch", 0, 0, 90, 320, 60},
    {L"page_ok_btn_ok", 0, 105, 92, 110, 30},
    {L"page_okcancle_btn_ok", 0, 180, 92, 110, 30},
    {L"page_okcancle_btn_cancle", 0, 30, 92, 110, 30},
};

// Gives the trace label, such as "id 1000" for an unnamed element. Each wide character is narrowed
// to one char, so the names in the tables need to stay ASCII.
std::string Describe(const PlacedCase& c) {
  std::wstring name = *c.name ? c.name : L"id " + std::to_wstring(c.id);
  return std::string(name.begin(), name.end());
}

// Compares position and size but not visibility, so elements on unselected pages and hidden ones
// are checked too. The hidden msgicon still takes its place: it ends at 45 + 28 = 73, and the text
// beside it starts 5 pixels later at 78.
void ExpectPlaced(const SHostWnd& host, const PlacedCase& c) {
  SCOPED_TRACE(Describe(c));
  SWindow* root = host.GetRoot();
  // An unnamed row goes by ID. The root is compared by its own name first, so its row does not
  // depend on the search among the children.
  SWindow* element = !*c.name                  ? host.FindChildByID(c.id)
                     : root->GetName() == c.name ? root
                                                 : host.FindChildByName(c.name);
  // A fatal failure leaves just this function, so the caller still checks the remaining rows.
  ASSERT_NE(element, nullptr);
  CRect rc = element->GetWindowRect();
  EXPECT_EQ(rc.left, c.x);
  EXPECT_EQ(rc.top, c.y);
  EXPECT_EQ(rc.Width(), c.width);
  // Rows with height -1 depend on the font, so they accept 11 to 39 pixels instead of an exact
  // number.
  if (c.height >= 0) {
    EXPECT_EQ(rc.Height(), c.height);
  } else {
    EXPECT_GT(rc.Height(), 10);
    EXPECT_LT(rc.Height(), 40);
  }
}

// Creates each layout in a host window of its own and compares it with its table. The row counts
// come from std::size, so a row added to a table is checked without another change here.
TEST(LayoutGeometry, ElementsLandWhereTheWizardExpectsThem) {
  struct LayoutCase {
    const wchar_t* ref;
    CSize size;
    const PlacedCase* first;
    size_t count;
  };
  const LayoutCase layouts[] = {
      {L"LAYOUT:xml_mainwnd", CSize(340, 420), kMainWindow, std::size(kMainWindow)},
      {L"LAYOUT:xml_messagebox", CSize(320, 150), kMessageBox, std::size(kMessageBox)},
  };
  for (const LayoutCase& layout : layouts) {
    SCOPED_TRACE(std::string(layout.ref, layout.ref + wcslen(layout.ref)));
    SHostWnd host(layout.ref);
    // A failure here ends the whole test, so a main window that cannot be created also leaves the
    // message box unchecked.
    ASSERT_TRUE(uitest::CreateStillHost(host));
    // The client area must start at (0, 0) and have exactly the layout's size, since the table
    // rows are measured from that corner.
    EXPECT_EQ(host.GetClientRect(), CRect(CPoint(0, 0), layout.size));
    EXPECT_TRUE(host.IsTranslucent());
    for (size_t i = 0; i < layout.count; ++i) ExpectPlaced(host, layout.first[i]);
    host.DestroyWindow();
  }
}

// List items are built from a template rather than placed by the main layout, so their parts are
// measured relative to the item and not to the window.
TEST(LayoutGeometry, ModuleItemTemplatePlacesItsPartsInsideTheItemMargins) {
  SHostWnd host(L"LAYOUT:xml_mainwnd");
  ASSERT_TRUE(uitest::CreateStillHost(host));
  SListView* list = uitest::ModuleList(host, 2);
  ASSERT_NE(list, nullptr);
  SItemPanel* item = list->GetItemPanel(1);
  ASSERT_NE(item, nullptr);
  // The item's top is taken as found, and the expected rectangles are built on it. Its left edge
  // must be 20, the x of download_listview in the main table.
  CRect itemRc = item->GetWindowRect();
  EXPECT_EQ(itemRc.Height(), 70);
  EXPECT_EQ(itemRc.left, 20);
  // Children are placed in the item's client area: 2 pixels in from each edge.
  struct Part {
    const wchar_t* name;
    int x, y, width, height;
  };
  // Offsets count from the client area, which is 70 - 2 - 2 = 66 pixels high. The image, 60 high
  // at y 3, therefore leaves 3 pixels above and below.
  const Part parts[] = {
      {L"checkbox", 5, 23, 24, 24},
      {L"net_img", 34, 3, 60, 60},
      {L"text_module_name", 104, 15, 181, 16},
      {L"text_description_name", 104, 36, 181, 16},
  };
  for (const Part& p : parts) {
    SWindow* w = item->FindChildByName(p.name);
    ASSERT_NE(w, nullptr);
    // CRect takes edges, not a size. For net_img the left edge is 20 + 2 + 34 = 56 and the right
    // edge 56 + 60 = 116.
    EXPECT_EQ(w->GetWindowRect(), CRect(itemRc.left + 2 + p.x, itemRc.top + 2 + p.y,
                                        itemRc.left + 2 + p.x + p.width, itemRc.top + 2 + p.y + p.height));
    // Compares with the application's own name lookup instead of a number, so the template and the
    // lookup must agree on the ID.
    EXPECT_EQ(w->GetID(), SApplication::getSingleton().Str2ID(p.name));
  }
  host.DestroyWindow();
}

// Samples both kinds of ID: small ones such as 22 for tab22, and ones above 65535 such as 65555
// for progress. The same values stand in the expected table of the named ID test, so a change of
// numbering has to be made in both places.
TEST(LayoutGeometry, ElementsTakeTheirIdsFromTheLayoutOrTheNamedIdTable) {
  SHostWnd host(L"LAYOUT:xml_mainwnd");
  ASSERT_TRUE(uitest::CreateStillHost(host));
  const std::pair<const wchar_t*, int> cases[] = {
      {L"progress", 65555}, {L"text_percent", 65556}, {L"tab_main", 10086}, {L"tab0", 0},
      {L"tab22", 22},       {L"next1", 1004},  {L"btn_close", 65544}, {L"select_bizhidir_button", 1002},
  };
  // The root is read through GetRoot, apart from the loop, which looks its elements up as children
  // of the host.
  EXPECT_EQ(host.GetRoot()->GetID(), 65536);
  for (const auto& c : cases) {
    SWindow* w = host.FindChildByName(c.first);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetID(), c.second);
  }
  // Two unnamed edit boxes are found by their layout IDs.
  EXPECT_NE(host.FindChildByID2<SEdit>(1000), nullptr);
  EXPECT_NE(host.FindChildByID2<SEdit>(1011), nullptr);
  host.DestroyWindow();
}

// Checks the state straight after creation, before any page is selected or any text is set.
TEST(LayoutGeometry, InitialVisibilityAndSelection) {
  SHostWnd host(L"LAYOUT:xml_mainwnd");
  ASSERT_TRUE(uitest::CreateStillHost(host));
  EXPECT_TRUE(host.FindChildByName(L"animate_request_install_menifest")->IsVisible());
  // All six animations cover the same 340 by 420 rectangle, so just the first may be visible at
  // the start; another one showing would be drawn over the same area.
  for (const wchar_t* hidden : {L"animate_install1", L"animate_install2", L"animate_install3", L"animate_install4",
                                L"animate_install_finished"}) {
    SWindow* animation = host.FindChildByName(hidden);
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->IsVisible());
  }
  EXPECT_EQ(host.FindChildByName2<STabCtrl>(L"tab_main")->GetCurSel(), 0);
  // The five pages are tab0 to tab4, and their index is what SetCurSel takes.
  EXPECT_EQ(host.FindChildByName2<STabCtrl>(L"tab_main")->GetItemCount(), 5);
  EXPECT_EQ(host.FindChildByName2<STabCtrl>(L"tab_config")->GetCurSel(), 0);
  EXPECT_TRUE(host.FindChildByName2<SCheckBox>(L"check_read_info")->IsChecked());
  EXPECT_TRUE(host.FindChildByName2<SCheckBox>(L"check_first_boot")->IsChecked());
  // These texts come from the layout itself, as the test sets none, so a wording change in the
  // layout must be repeated here.
  EXPECT_EQ(host.FindChildByName(L"btn_next_to_choose_res_directory")->GetWindowText(), L"立刻安装");
  EXPECT_EQ(host.FindChildByID(1008)->GetWindowText(), L"壁纸文件较大  建议各位老司机不要存在C盘");
  EXPECT_EQ(host.FindChildByName(L"text_main_version")->GetWindowText(), L"V2.0.0.0");
  host.DestroyWindow();

  // The second window is created after the first has been destroyed, so the two hosts never exist
  // side by side in this test.
  SHostWnd box(L"LAYOUT:xml_messagebox");
  ASSERT_TRUE(uitest::CreateStillHost(box));
  EXPECT_FALSE(box.FindChildByName(L"msgicon")->IsVisible());
  // Message text and buttons sit in two separate tab controls with two pages each, one for the
  // notice and one for the question, so both must be switched together.
  EXPECT_EQ(box.FindChildByName2<STabCtrl>(L"showSwitch")->GetItemCount(), 2);
  EXPECT_EQ(box.FindChildByName2<STabCtrl>(L"btnSwitch")->GetItemCount(), 2);
  box.DestroyWindow();
}

}  // namespace
