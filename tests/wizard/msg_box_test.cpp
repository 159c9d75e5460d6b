// The message box on its own: its two types, its buttons and its preset results.
#include <gtest/gtest.h>

#include "modal_answerer.h"
#include "ui/msg_box.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

// One way of ending a box: its type, the answer given and the result expected afterwards.
struct BoxCase {
  const char* name;
  int type;
  Answer answer;
  int result;
};

class MsgBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MsgBoxTest, ResultFollowsTheButtonOrThePreset) {
  const BoxCase& c = GetParam();
  nivora::CMsgBox box(L"一段很长的提示文字，用来看它在两百像素宽的文字区域里是否会自动换行显示", c.type);
  // Type 0 starts with 1 and type 1 with 0. Closing the box presses neither button and leaves this
  // preset, which is why NoticeClosed expects 1 and QuestionClosed 0.
  EXPECT_EQ(box.Result(), c.type == 0 ? 1 : 0) << "preset at construction";
  ModalAnswerer answerer(ScreenFolder());
  // Queued before DoModal, which returns only once the box has ended.
  answerer.Then(c.answer);
  box.DoModal(nullptr);
  EXPECT_EQ(box.Result(), c.result);
  EXPECT_FALSE(box.IsWindow());
  // An assertion, because the lines below index the first entry.
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, c.type);
  EXPECT_EQ(answerer.Asked()[0].text, box.Text());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MsgBoxTest,
    ::testing::Values(BoxCase{"NoticeConfirmed", 0, Answer::kContinue, 1},
                      BoxCase{"NoticeClosed", 0, Answer::kCloseBox, 1},
                      BoxCase{"QuestionContinue", 1, Answer::kContinue, 1},
                      BoxCase{"QuestionExit", 1, Answer::kExit, 0},
                      BoxCase{"QuestionClosed", 1, Answer::kCloseBox, 0}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The box is created without DoModal so that its elements can be measured while it exists; the
// test therefore sends WM_INITDIALOG and destroys the window itself.
TEST(MsgBoxLayoutTest, LongQuestionWrapsInsideItsTextArea) {
  nivora::CMsgBox box(L"检测到Nivora正在运行，确定要强制关闭并继续安装吗？", nivora::kMsgBoxQuestion);
  ASSERT_NE(box.Create(nullptr), nullptr);
  box.SendMessage(WM_INITDIALOG);
  SOUI::SWindow* text = box.FindChildByName(L"page_okcancle_msgtext");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsVisible(true));
  EXPECT_FALSE(box.FindChildByName(L"page_ok_msgtext")->IsVisible(true));
  EXPECT_EQ(text->GetWindowRect().Width(), 200);
  EXPECT_GT(text->GetDesiredSize(200).cy, 20) << "more than one line";
  box.DestroyWindow();
}

}  // namespace
}  // namespace wizardtest
