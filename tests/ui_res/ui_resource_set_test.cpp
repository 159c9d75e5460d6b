// The UI resources compiled into the program: every layout, table, picture and the icon under
// its upper-cased kit type and name in language 2052, pictures of the listed sizes, and a skin
// table whose entries match the pictures.
#include <windows.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Works out as 2052: sublanguage 2 shifted left by 10 bits, plus primary language 4.
const WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// Copies a resource out of the running program. Resource memory belongs to the module and is not
// freed here. An empty vector stands for a resource that is not found, cannot be locked or has no
// bytes, so callers test for emptiness before they use the data.
std::vector<BYTE> ResourceBytes(LPCWSTR type, LPCWSTR name) {
  // A null name means the executable of the process, so the resources must be linked into the test
  // program itself.
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceExW(self, type, name, kChinesePrc);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(self, found);
  const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
  DWORD size = SizeofResource(self, found);
  return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

// Reads four bytes, highest first: 00 00 02 A8 gives 680. The caller must make sure that at + 3
// lies inside the vector. The casts come before the shifts because a BYTE would otherwise be
// promoted to a signed int, which a high byte shifted by 24 can overflow.
uint32_t BigEndian32(const std::vector<BYTE>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// A picture that fails the header check keeps these defaults, so valid has to be tested before the
// sizes mean anything.
struct PngSize {
  bool valid = false;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Width and height from the IHDR chunk that every PNG starts with.
PngSize ReadPngSize(const std::vector<BYTE>& png) {
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  PngSize size;
  // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 length, 4 type, 13 data and 4
  // checksum bytes. The length test stands first so that the comparisons and the size reads below
  // stay inside the buffer. The chunk type sits at offset 12, the width at 16 and the height at
  // 20.
  if (png.size() < 33 || memcmp(png.data(), kSignature, 8) != 0 || memcmp(&png[12], "IHDR", 4) != 0) {
    return size;
  }
  size.valid = true;
  size.width = BigEndian32(png, 16);
  size.height = BigEndian32(png, 20);
  return size;
}

// Cuts each character down to a char, which is enough for the ASCII resource names used in the
// traces.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Turns a name from the skin table into the stored resource name, so png_btn_ok_png becomes
// PNG_BTN_OK_PNG.
std::wstring Upper(std::string s) {
  std::wstring w(s.begin(), s.end());
  for (auto& c : w) c = towupper(c);
  return w;
}

TEST(UiResourceSet, EveryDocumentIsStoredUnderItsUpperCasedTypeAndNameInChinesePrc) {
  struct Case {
    LPCWSTR type;
    LPCWSTR name;
    // Compared with its exact case, since XML element names are case-sensitive.
    const char* rootElement;
  };
  const Case cases[] = {
      {L"UIDEF", L"XML_INIT", "UIDEF"},
      {L"VALUES", L"STRING", "string"},
      {L"VALUES", L"COLOR", "color"},
      {L"VALUES", L"SKIN", "skin"},
      {L"LAYOUT", L"XML_MAINWND", "SOUI"},
      {L"LAYOUT", L"XML_MESSAGEBOX", "SOUI"},
      {L"LAYOUT", L"PAGE_REQUEST_MENIFEST", "include"},
      {L"LAYOUT", L"PAGE_SELECT_MODULE", "include"},
      {L"LAYOUT", L"PAGE_SELECT_RES", "include"},
      {L"LAYOUT", L"PAGE_INSTALL", "include"},
      {L"LAYOUT", L"PAGE_COMPLETE", "include"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.type) + ":" + Narrow(c.name));
    std::vector<BYTE> bytes = ResourceBytes(c.type, c.name);
    // Stops at the first missing document, because an empty buffer has nothing to parse.
    ASSERT_FALSE(bytes.empty());
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed) << parsed.description();
    EXPECT_STREQ(doc.document_element().name(), c.rootElement);
  }
}

TEST(UiResourceSet, TablesHoldTheirEntries) {
  pugi::xml_document strings, colors, uidef;
  std::vector<BYTE> s = ResourceBytes(L"VALUES", L"STRING");
  std::vector<BYTE> c = ResourceBytes(L"VALUES", L"COLOR");
  std::vector<BYTE> u = ResourceBytes(L"UIDEF", L"XML_INIT");
  ASSERT_TRUE(strings.load_buffer(s.data(), s.size()));
  ASSERT_TRUE(colors.load_buffer(c.data(), c.size()));
  ASSERT_TRUE(uidef.load_buffer(u.data(), u.size()));

  // pugixml returns UTF-8 text here, hence the u8 literal. A missing node or attribute yields an
  // empty string instead of a crash, so a broken chain shows up as a failed comparison.
  EXPECT_STREQ(strings.child("string").child("title").attribute("value").value(), u8"Nivora安装");
  EXPECT_STREQ(strings.child("string").child("ver").attribute("value").value(), "1.0");
  const std::pair<const char*, const char*> colorCases[] = {
      {"red", "rgb(255,0,0)"}, {"green", "rgb(0,255,0)"}, {"blue", "rgb(0,0,255)"},
      {"white", "rgb(255,255,255)"}, {"gray", "#808080"}};
  for (const auto& cc : colorCases) {
    EXPECT_STREQ(colors.child("color").child(cc.first).attribute("value").value(), cc.second) << cc.first;
  }

  pugi::xml_node def = uidef.child("UIDEF");
  EXPECT_STREQ(def.child("font").attribute("face").value(), u8"宋体");
  EXPECT_EQ(def.child("font").attribute("size").as_int(), 15);
  EXPECT_STREQ(def.child("string").attribute("src").value(), "values:string");
  EXPECT_STREQ(def.child("skin").attribute("src").value(), "values:skin");
  EXPECT_STREQ(def.child("color").attribute("src").value(), "values:color");
  // The classes share one element name and are told apart by their name attribute.
  pugi::xml_node normal = def.child("style").find_child_by_attribute("class", "name", "normalbtn");
  pugi::xml_node weblink = def.child("style").find_child_by_attribute("class", "name", "cls_btn_weblink");
  ASSERT_TRUE(normal);
  ASSERT_TRUE(weblink);
  EXPECT_STREQ(normal.attribute("colorText").value(), "#385e8b");
  EXPECT_STREQ(normal.attribute("colorTextDisable").value(), "#91a7c0");
  EXPECT_STREQ(normal.attribute("textMode").value(), "0x25");
  EXPECT_STREQ(weblink.attribute("colorText").value(), "#1e78d5");
  EXPECT_STREQ(weblink.attribute("fontHover").value(), "underline:1,italic:1");
}

// The skin table's entries: kind, state count and the stored picture's size.
struct SkinCase {
  const char* name;
  const char* kind;
  int states;
  // The width covers the whole stored strip, not one state: png_animate_request_png has 115 states
  // of 340 pixels, which makes 39100.
  uint32_t width;  // 0: no picture stored
  uint32_t height;
};

// The order counts: the test walks this array and the table's elements in step, so an entry added
// to the table needs its row at the same position here.
const SkinCase kSkins[] = {
    {"png_main_bk_png", "imgframe", 1, 680, 840},
    {"png_btn_file_png", "imglist", 3, 120, 42},
    {"png_btn_down_png", "imgframe", 3, 78, 22},
    {"png_check_24_png", "imglist", 8, 192, 24},
    {"png_check_15_png", "imglist", 8, 120, 15},
    {"png_btn_custom_png", "imglist", 3, 306, 26},
    {"skin_new_scrollbar", "newScrollbar", 3, 9, 43},
    {"png_progress_bk_png", "imgframe", 1, 254, 3},
    {"png_progress_fore_png", "imgframe", 1, 166, 3},
    {"png_custom_bk_png", "imgframe", 1, 340, 100},
    {"png_animate_request_png", "imglist", 115, 39100, 420},
    {"png_caption_logo_png", "imgframe", 1, 128, 24},
    {"png_main_bk_float_png", "imgframe", 1, 340, 260},
    {"png_module_bk_png", "imgframe", 1, 300, 70},
    {"png_animate_install1_png", "imgframe", 10, 3400, 420},
    {"png_animate_install2_png", "imgframe", 8, 2720, 420},
    {"png_animate_install3_png", "imgframe", 10, 3400, 420},
    {"png_animate_install4_png", "imgframe", 9, 3060, 420},
    {"png_module_list_bk_png", "imgframe", 1, 300, 278},
    {"png_btn_min_png", "imglist", 3, 180, 60},
    {"png_btn_close_png", "imglist", 3, 180, 60},
    {"png_module_bk_selected_png", "imgframe", 1, 600, 140},
    {"png_animate_install_finished_png", "imglist", 67, 22780, 420},
    {"png_page_install_finished_bk_png", "imgframe", 1, 682, 396},
    {"png_messagebox_bk_png", "imglist", 3, 640, 300},
    {"png_msgbox_btn_ok_png", "imglist", 3, 660, 60},
    {"png_msgbox_btn_cancle_png", "imglist", 3, 660, 60},
    {"png_icon_warning_png", "imgframe", 1, 28, 24},
    {"png_update_png", "imgframe", 4, 0, 0},
    {"png_btn_back_png", "imgframe", 3, 111, 12},
    {"png_btn_ok_png", "imgframe", 3, 330, 30},
    {"png_module_icon_bk_png", "imgframe", 1, 60, 60},
    {"png_btn_basic_png", "imgframe", 4, 640, 40},
};

TEST(UiResourceSet, SkinTableMatchesThePicturesInOrder) {
  std::vector<BYTE> bytes = ResourceBytes(L"VALUES", L"SKIN");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
  pugi::xml_node entry = doc.child("skin").first_child();
  int stored = 0;
  for (const SkinCase& c : kSkins) {
    SCOPED_TRACE(c.name);
    // Fails when the table is shorter than the list, before the null entry is read.
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry.attribute("name").value(), c.name);
    EXPECT_STREQ(entry.name(), c.kind);
    EXPECT_EQ(entry.attribute("states").as_int(), c.states);
    // A missing attribute reads as 0, so an entry without it passes just like one that says 0.
    EXPECT_NE(entry.attribute("vertical").as_int(), 1);

    // The scroll-bar entry names its picture in srcVert and srcHorz instead of src, and that
    // picture's name differs from the entry's name. For the other kinds the two names are the
    // same.
    bool scrollbar = std::string(c.kind) == "newScrollbar";
    std::string src = scrollbar ? entry.attribute("srcVert").value() : entry.attribute("src").value();
    std::string picture = scrollbar ? "png_scorll_png" : c.name;
    EXPECT_EQ(src, "png:" + picture);
    if (scrollbar) {
      EXPECT_STREQ(entry.attribute("srcHorz").value(), "png:png_scorll_png");
      EXPECT_EQ(entry.attribute("margin").as_int(), 4);
    }

    std::vector<BYTE> png = ResourceBytes(L"PNG", Upper(picture).c_str());
    // For png_update_png the entry must be in the table while its picture is absent, so a picture
    // added later fails here until its size is listed.
    if (c.width == 0) {
      EXPECT_TRUE(png.empty()) << "no picture is stored for this entry";
    } else {
      PngSize size = ReadPngSize(png);
      ASSERT_TRUE(size.valid);
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
      ++stored;
    }
    entry = entry.next_sibling();
  }
  // After the last listed row the walk must have run out of siblings; an entry left over means
  // that the table is longer than the list.
  EXPECT_FALSE(entry) << "unexpected entry " << entry.attribute("name").value();
  // 33 rows less the one without a picture.
  EXPECT_EQ(stored, 32);
}

#pragma pack(push, 2)
// The packing of 2 makes this header 6 bytes and an entry 14, as they lie in the resource. With
// default alignment an entry would be padded to 16 bytes, and each one after the first would be
// read from the wrong place.
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(UiResourceSet, IconGroupHoldsSixImagesAndLoadsAtSmallAndLargeSize) {
  std::vector<BYTE> group = ResourceBytes(RT_GROUP_ICON, L"ICON_LOGO");
  ASSERT_GE(group.size(), sizeof(GroupIconHeader));
  const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
  ASSERT_EQ(header->count, 6);
  // 6 + 6 * 14 = 90 bytes. The exact match guarantees that the loop below reads six whole entries
  // within the buffer.
  ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + 6 * sizeof(GroupIconEntry));
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(group.data() + sizeof(GroupIconHeader));
  std::vector<int> sizes;
  for (int i = 0; i < 6; ++i) {
    // The width is a single byte, which cannot hold 256, so the icon format writes 0 for it.
    sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
    EXPECT_EQ(entries[i].bitCount, 32);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));

  for (int size : {16, 32}) {
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"ICON_LOGO", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    // GetIconInfo creates new colour and mask bitmaps that the caller owns, so both are deleted
    // below along with the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(UiResourceSet, ModulePageLinkOpensTheLicencePage) {
  std::vector<BYTE> bytes = ResourceBytes(L"LAYOUT", L"PAGE_SELECT_MODULE");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
  // The first <link> anywhere in the page, in document order.
  pugi::xml_node link = doc.find_node([](pugi::xml_node node) { return std::strcmp(node.name(), "link") == 0; });
  ASSERT_TRUE(link);
  std::string href = link.attribute("href").value();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // http and https both pass.
  EXPECT_EQ(href.rfind("http", 0), 0u) << href;
  EXPECT_NE(href.find("/templates/protocol.html"), std::string::npos) << href;
  EXPECT_STREQ(link.text().get(), u8"使用许可");
}

}  // namespace
