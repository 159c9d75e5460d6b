// The kit's simple controls: caption, image, text, buttons, check box, edit box, link, icon,
// progress bar and animated image.
#ifndef NIVORA_KIT_CONTROLS_H
#define NIVORA_KIT_CONTROLS_H

#include "kit/swindow.h"

namespace SOUI {

// Drag area: pressing the left button in it and moving drags the host window.
class SCaption : public SWindow {
  SOUI_CLASS_NAME(SCaption, SWindow, L"caption")

 public:
  bool IsClickable() const override { return true; }
  void OnLButtonDown(CPoint pt) override;
  void OnMouseMove(CPoint pt) override;
  void OnLButtonUp(CPoint pt, bool inside) override;
  void OnCaptureLost() override { dragging_ = false; }

 private:
  bool dragging_ = false;
  POINT dragStartScreen_{};
  RECT hostStartRect_{};
};

// A picture: its skin, or a bitmap given by SetImage (drawn stretched to the window).
class SImageWnd : public SWindow {
  SOUI_CLASS_NAME(SImageWnd, SWindow, L"img")

 public:
  void SetImage(IBitmap* image, FilterLevel filter = kNone_FilterLevel);
  IBitmap* GetImage() const { return image_; }
  // "iconIndex"/"skinIndex": the skin state shown (default 0).
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;
  CSize GetDesiredSize(int widthLimit) override;

 protected:
  void OnPaint(IRenderTarget* rt) override;
  SAutoRefPtr<IBitmap> image_;
  FilterLevel filter_ = kNone_FilterLevel;
  int skinIndex_ = 0;
};

// A skin picture without its own behaviour ("icon").
class SIconWnd : public SImageWnd {
  SOUI_CLASS_NAME(SIconWnd, SImageWnd, L"icon")
};

// Text: align, valign, dotted (ellipsis), multiLines with maxWidth, lineInter, tip.
class SStatic : public SWindow {
  SOUI_CLASS_NAME(SStatic, SWindow, L"text")

 public:
  CSize GetDesiredSize(int widthLimit) override;
};

// Push button: skin by state (normal, hover, pressed, disabled), centred text in colorText,
// colorTextHover or colorTextDisable. A click raises EventCmd.
class SButton : public SWindow {
  SOUI_CLASS_NAME(SButton, SWindow, L"button")

 public:
  SButton();
  bool IsClickable() const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonDown(CPoint pt) override;
  void OnLButtonUp(CPoint pt, bool inside) override;
  void OnCaptureLost() override;
  CSize GetDesiredSize(int widthLimit) override;
};

// Button drawn by its skin only (text optional).
class SImageButton : public SButton {
  SOUI_CLASS_NAME(SImageButton, SButton, L"imgbtn")
};

// Check box: an 8-state skin (4 unticked, 4 ticked) at the left, the text right of it. A click
// toggles the tick (raising EventSwndStateChanged) and then raises EventCmd.
class SCheckBox : public SButton {
  SOUI_CLASS_NAME(SCheckBox, SButton, L"check")

 public:
  SCheckBox();
  void OnLButtonUp(CPoint pt, bool inside) override;
  CSize GetDesiredSize(int widthLimit) override;

 protected:
  void OnPaint(IRenderTarget* rt) override;
};

// Link text: hand cursor, hover colour and font; a click raises EventCmd and, when the event
// is not handled, opens "href" with the shell.
class SLink : public SButton {
  SOUI_CLASS_NAME(SLink, SButton, L"link")

 public:
  SLink();
  void OnLButtonUp(CPoint pt, bool inside) override;
  const SStringW& GetHref() const { return href_; }
  // "href".
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 private:
  SStringW href_;
};

// Single-line edit box. The kit's edit box shows text and takes no keyboard input ("readOnly"
// is accepted; every edit box behaves read-only): margin and colorBorder draw the frame,
// colorBkgnd the inside.
class SEdit : public SWindow {
  SOUI_CLASS_NAME(SEdit, SWindow, L"edit")

 public:
  SEdit();
  bool IsReadOnly() const { return true; }
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 protected:
  void OnPaint(IRenderTarget* rt) override;
};

// Progress bar: "railSkin" (or "bkgndSkin") over the whole bar, "foreSkin" (or "posSkin") over the
// filled part; "min", "max", "value", "showPercent", "vertical".
class SProgress : public SWindow {
  SOUI_CLASS_NAME(SProgress, SWindow, L"progress")

 public:
  void SetValue(int value);
  int GetValue() const { return value_; }
  void SetRange(int minValue, int maxValue);
  void GetRange(int* minValue, int* maxValue) const;
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;

 protected:
  void OnPaint(IRenderTarget* rt) override;

 private:
  SAutoRefPtr<ISkinObj> rail_;
  SAutoRefPtr<ISkinObj> fore_;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool showPercent_ = false;
  bool vertical_ = false;
};

// Animated picture: the skin's states are the frames, shown one after another every
// "interval" milliseconds ("speed" is the same). "autoStart" starts it when its host is created;
// "repeat" -1 (default) loops for ever.
class SAnimateImgWnd : public SWindow {
  SOUI_CLASS_NAME(SAnimateImgWnd, SWindow, L"animateimg")

 public:
  void Start();
  void Stop();
  bool IsPlaying() const { return playing_; }
  int GetCurrentFrame() const { return frame_; }
  UINT GetInterval() const { return interval_; }
  HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) override;
  void OnTimer(char id) override;
  void OnInitFinished(pugi::xml_node node) override;
  CSize GetDesiredSize(int widthLimit) override;

 protected:
  void OnPaint(IRenderTarget* rt) override;

 private:
  UINT interval_ = 50;
  bool autoStart_ = false;
  bool playing_ = false;
  int frame_ = 0;
  int repeat_ = -1;
  int loops_ = 0;
};

}  // namespace SOUI

#endif
