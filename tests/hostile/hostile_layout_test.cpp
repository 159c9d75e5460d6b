// Layouts made to hurt the kit: documents that include themselves, nesting far beyond
// any real layout, hosts of absurd sizes. Each must end as a host or a refusal, never
// as a crash or a hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_over_ui_files.h"

namespace nivora {
namespace {

using fuzz::HostOutcome;

// Copies the bytes exactly, without a terminating NUL.
std::vector<BYTE> Buffer(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// Both arguments go in verbatim, so a caller can pass any attribute text or markup, well formed or
// not.
std::string Host(const std::string& attributes, const std::string& content) {
  return "<SOUI name=\"hostile\" " + attributes + "><root name=\"root\">" + content + "</root></SOUI>";
}

std::string Nested(const std::string& tag, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<" + tag + ">";
  for (int i = 0; i < depth; ++i) text += "</" + tag + ">";
  return text;
}

// GoogleTest makes a new fixture for each test, and with it a new kit_. A kit that is not ready
// ends the test in SetUp, before any layout is built.
class HostileLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kit_.Ready()); }
  // Pages are stored before the host is built, so its includes can find them. The host takes the
  // name "hostile" on each call and replaces the one before; pages of earlier calls in the same
  // test stay until a page of the same name replaces them.
  HostOutcome Build(const std::string& host, const std::vector<std::pair<std::wstring, std::string>>& pages = {}) {
    for (const auto& page : pages) kit_.Provider().Put(L"layout", page.first, Buffer(page.second));
    kit_.Provider().Put(L"layout", L"hostile", Buffer(host));
    return fuzz::BuildAndDraw(L"layout:hostile");
  }
  fuzz::KitOverUiFiles kit_;
};

const char kSize[] = "width=\"340\" height=\"200\"";

TEST_F(HostileLayoutTest, IncludesThatComeBackToThemselvesEnd) {
  struct Case {
    const char* what;
    std::string host;
    std::vector<std::pair<std::wstring, std::string>> pages;
  };
  // The last case needs no page of its own, because Build stores the host under the very name it
  // includes.
  const Case cases[] = {
      {"a page that includes itself",
       Host(kSize, "<include src=\"layout:loop\"/>"),
       {{L"loop", "<include><window pos=\"0,0\" size=\"1,1\"/><include src=\"layout:loop\"/></include>"}}},
      {"two pages that include each other",
       Host(kSize, "<include src=\"layout:ping\"/>"),
       {{L"ping", "<include><include src=\"layout:pong\"/></include>"},
        {L"pong", "<include><window/><include src=\"layout:ping\"/></include>"}}},
      {"a window that includes its own layout", Host(kSize, "<window><include src=\"layout:hostile\"/></window>"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ending is not enough: the host around the loop must still be built and drawn.
    EXPECT_EQ(Build(c.host, c.pages), HostOutcome::Drawn);
  }
}

TEST_F(HostileLayoutTest, DeepNestingEnds) {
  for (const char* tag : {"window", "include", "tabctrl"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Build(Host(kSize, Nested(tag, 100000))), HostOutcome::Drawn);
  }
}

// No picture is made at such sizes (it would take gigabytes, or overflow the pixel count
// on 32 bits): the host exists but is not drawn, and nothing throws.
TEST_F(HostileLayoutTest, AbsurdHostSizesAreNotDrawn) {
  // Each size defeats a different simple check. 65536 * 65536 is 2^32, which wraps to 0 in 32
  // bits; 2147483647 * 2 exceeds a signed 32-bit count; -5 * -5 is a plausible 25, so the sides
  // need checking as well as their product.
  for (const char* size : {"width=\"100000\" height=\"100000\"", "width=\"2147483647\" height=\"2\"",
                           "width=\"65536\" height=\"65536\"", "width=\"-5\" height=\"-5\"", "width=\"0\" height=\"10\""}) {
    SCOPED_TRACE(size);
    // Accepts any outcome except a drawn host, so refusing the layout also passes.
    EXPECT_NE(Build(Host(size, "<window pos=\"0,0,-0,-0\" colorBkgnd=\"#ff0000ff\"/>")), HostOutcome::Drawn);
  }
  // The counterpart: one long side is fine while the picture stays small, here 16384 pixels.
  EXPECT_EQ(Build(Host("width=\"8192\" height=\"2\"", "<window colorBkgnd=\"#ff0000ff\"/>")), HostOutcome::Drawn);
}

TEST_F(HostileLayoutTest, AbsurdElementGeometryIsDrawn) {
  // The host keeps its ordinary size, so the extreme values reach only the element. They include
  // the limits of a 32-bit int, where adding an offset can overflow, a progress range of zero (min
  // and max both 5), a zero interval and a negative page index.
  for (const char* element :
       {"<window pos=\"0,0\" size=\"2147483647,2147483647\" colorBkgnd=\"#ff0000ff\"/>",
        "<window pos=\"-2147483648,-2147483648,@2147483647,@2147483647\" colorBkgnd=\"#ff0000ff\"/>",
        "<text pos=\"0,0\" size=\"-1,-1\" multiLines=\"1\" maxWidth=\"1\" lineInter=\"-100000\">壁纸 壁纸 壁纸</text>",
        "<text pos=\"0,0\" size=\"100,20\" font=\"size:100000\">x</text>",
        "<animateimg pos=\"0,0\" size=\"10,10\" skin=\"png_animate_request_png\" interval=\"0\"/>",
        "<tabctrl pos=\"0,0,-0,-0\" curSel=\"-7\" animateSteps=\"2147483647\"><page/></tabctrl>",
        "<progress pos=\"0,0\" size=\"10,3\" min=\"5\" max=\"5\" value=\"2147483647\" railSkin=\"png_progress_bk_png\"/>",
        "<window pos=\"0,0\" size=\"10,10\" margin=\"2147483647\" colorBorder=\"#ffffffff\"/>"}) {
    SCOPED_TRACE(element);
    EXPECT_EQ(Build(Host(kSize, element)), HostOutcome::Drawn);
  }
}

}  // namespace
}  // namespace nivora
