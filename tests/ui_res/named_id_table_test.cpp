// The named-ID table generated from the layouts at build time.
#include "ui/named_id_table.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// One expected row. IDs need not be unique: btnSwitch and btn_next_to_choose_res_directory share
// 2001, and the two folder buttons share 1002. From root at 65536 to page_okcancle_btn_cancle at
// 65568 the numbers run without a gap.
struct Entry {
  const wchar_t* name;
  int id;
};

// The table the wizard's code relies on, in table order.
const Entry kExpected[] = {
    {L"_name_start", 65535},
    {L"animate_install1", 65538},
    {L"animate_install2", 65539},
    {L"animate_install3", 65540},
    {L"animate_install4", 65541},
    {L"animate_install_finished", 65542},
    {L"animate_request_install_menifest", 65537},
    {L"btnSwitch", 2001},
    {L"btn_back", 65560},
    {L"btn_close", 65544},
    {L"btn_finished", 65559},
    {L"btn_min", 65543},
    {L"btn_next_to_choose_res_directory", 2001},
    {L"check_first_boot", 1006},
    {L"check_read_info", 1003},
    {L"checkbox", 65546},
    {L"customize", 2002},
    {L"download_listview", 65545},
    {L"icon_choose_install_directory_warning", 65550},
    {L"icon_choose_res_directory_warning", 65561},
    {L"msgicon", 65564},
    {L"net_img", 65547},
    {L"next1", 1004},
    {L"page_ok_btn_ok", 65566},
    {L"page_ok_msgtext", 65563},
    {L"page_okcancle_btn_cancle", 65568},
    {L"page_okcancle_btn_ok", 65567},
    {L"page_okcancle_msgtext", 65565},
    {L"progress", 65555},
    {L"reback_tab11", 2004},
    {L"root", 65536},
    {L"select_bizhidir_button", 1002},
    {L"select_dir_button", 1002},
    {L"showSwitch", 2000},
    {L"tab0", 0},
    {L"tab1", 1},
    {L"tab11", 11},
    {L"tab2", 2},
    {L"tab22", 22},
    {L"tab3", 3},
    {L"tab4", 4},
    {L"tab_config", 10088},
    {L"tab_main", 10086},
    {L"text_choose_install_directory_warning", 65551},
    {L"text_choose_res_directory_warning", 65562},
    {L"text_description_name", 65549},
    {L"text_installing", 65557},
    {L"text_main_version", 65558},
    {L"text_module_name", 65548},
    {L"text_percent", 65556},
    {L"textline1", 65553},
    {L"textline2", 65554},
    {L"title", 65552},
};

TEST(NamedIdTable, MatchesTheWizardsTableEntryByEntry) {
  // Has to be fatal: the loop below indexes kExpected by the generated count and would read past
  // its end if that were larger.
  ASSERT_EQ(nivora::kNamedIdCount, static_cast<int>(std::size(kExpected)));
  for (int i = 0; i < nivora::kNamedIdCount; ++i) {
    SCOPED_TRACE(i);
    // Compares the characters, not the pointers.
    EXPECT_STREQ(nivora::kNamedIds[i].strName, kExpected[i].name);
    EXPECT_EQ(nivora::kNamedIds[i].value, kExpected[i].id);
  }
}

// Works on the generated table alone, so it holds for new names too.
TEST(NamedIdTable, IsSortedByUtf16CodeUnitsAndNamesFitTheEntry) {
  for (int i = 0; i < nivora::kNamedIdCount; ++i) {
    const wchar_t* name = nivora::kNamedIds[i].strName;
    // The terminating zero is not counted here. The longest expected names, such as
    // icon_choose_install_directory_warning, have 37 characters.
    EXPECT_LE(wcslen(name), 51u) << i;
    // The first entry has no predecessor to compare with.
    if (i == 0) continue;
    std::u16string previous(nivora::kNamedIds[i - 1].strName,
                            nivora::kNamedIds[i - 1].strName + wcslen(nivora::kNamedIds[i - 1].strName));
    // Copies into char16_t strings compare by code unit value, without any locale. Hence btnSwitch
    // comes before btn_back, as S (0x53) is below the underscore (0x5F).
    std::u16string current(name, name + wcslen(name));
    // Strictly less, so a duplicate name fails as well as a wrong order.
    EXPECT_LT(previous, current) << i;
  }
}

}  // namespace
