// Tab control: pages on top of each other, one shown; switching slides the pages in steps.
#ifndef NIVORA_KIT_TAB_CTRL_H
#define NIVORA_KIT_TAB_CTRL_H

#include "kit/swindow.h"

namespace SOUI {

// One page ("page" element); "title" is kept for tab headers.
class STabPage : public SWindow {
  SOUI_CLASS_NAME(STabPage, SWindow, L"page")

 public:
  const SStringW& GetTitle() const { return title_; }
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 private:
  SStringW title_;
};

// The kit draws no tab headers: "tabWidth"/"tabHeight" are accepted (the layouts give 0).
// "curSel" selects the first page shown; "animateSteps" (default 0: switch at once) makes a
// page switch slide the old page out to the left and the new one in from the right in that many
// steps, one every "animateInterval" ms (default 15).
class STabCtrl : public SWindow {
  SOUI_CLASS_NAME(STabCtrl, SWindow, L"tabctrl")

 public:
  int GetCurSel() const { return curSel_; }
  // Selects the page; the selection changes at once (EventTabSelChanged), the slide follows.
  // False when the index is out of range. Selecting the current page does nothing.
  bool SetCurSel(int index);
  bool SetCurSel(const SStringW& pageName);
  int GetItemCount() const { return static_cast<int>(pages_.size()); }
  STabPage* GetItem(int index) const;
  bool IsAnimating() const { return animating_; }
  int GetAnimateSteps() const { return animateSteps_; }

  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;
  bool CreateChildren(pugi::xml_node node) override;
  void UpdateChildrenPosition() override;
  void OnTimer(char id) override;
  void OnInitFinished(pugi::xml_node node) override;

 protected:
  void DrawChildren(IRenderTarget* rt) override;

 private:
  void ShowOnly(int index);
  void FinishAnimation();

  std::vector<STabPage*> pages_;
  int curSel_ = -1;
  int initialSel_ = 0;
  int animateSteps_ = 0;
  UINT animateInterval_ = 15;
  bool animating_ = false;
  int animStep_ = 0;  // steps done of the current slide
  int animFrom_ = -1;
};

}  // namespace SOUI

#endif
