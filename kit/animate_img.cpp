/*
 * Plays a skin's states as frames, driven by one window timer. Start resets the counters and sets
 * the timer, OnTimer advances the frame and asks for a repaint, and OnPaint draws the current
 * frame. The playing_ flag makes repeated Start and Stop calls harmless.
 */
#include "kit/attribute_values.h"
#include "kit/controls.h"

namespace SOUI {
namespace {

const char kFrameTimer = 1;

}  // namespace

void SAnimateImgWnd::Start() {
  if (playing_) return;
  playing_ = true;
  frame_ = 0;
  loops_ = 0;
  SetTimer(kFrameTimer, interval_);
  Invalidate();
}

void SAnimateImgWnd::Stop() {
  if (!playing_) return;
  playing_ = false;
  KillTimer(kFrameTimer);
  Invalidate();
}

HRESULT SAnimateImgWnd::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"interval") || IEquals(name, L"speed")) {
    int ms = ParseInt(value, 50);
    interval_ = static_cast<UINT>(ms > 0 ? ms : 1);
    // Setting a timer again under the same ID replaces its period, so a running animation changes
    // speed without restarting.
    if (playing_) SetTimer(kFrameTimer, interval_);
    return S_OK;
  }
  if (IEquals(name, L"autoStart")) {
    autoStart_ = ParseBool(value);
    return S_OK;
  }
  if (IEquals(name, L"repeat")) {
    repeat_ = ParseInt(value, -1);
    return S_OK;
  }
  return SWindow::SetAttribute(name, value, loading);
}

void SAnimateImgWnd::OnTimer(char id) {
  if (id != kFrameTimer || !playing_ || !skin_) return;
  int frames = skin_->GetStates();
  if (++frame_ >= frames) {
    frame_ = 0;
    ++loops_;
    // A repeat of 0 or less plays endlessly. With 3 frames and repeat 2, the sixth tick completes
    // the second loop and playback stops on frame 2, the last one.
    if (repeat_ > 0 && loops_ >= repeat_) {
      frame_ = frames - 1;
      Stop();
    }
  }
  // A hidden animation keeps counting frames but costs no drawing.
  if (IsVisible(true)) Invalidate();
}

void SAnimateImgWnd::OnInitFinished(pugi::xml_node node) {
  if (autoStart_) Start();
}

CSize SAnimateImgWnd::GetDesiredSize(int widthLimit) { return skin_ ? skin_->GetSkinSize() : CSize(); }

void SAnimateImgWnd::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  if (colorBkgnd_ != CR_INVALID) rt->FillSolidRect(client, colorBkgnd_);
  if (skin_) skin_->Draw(rt, client, static_cast<DWORD>(frame_), alpha_);
}

}  // namespace SOUI
