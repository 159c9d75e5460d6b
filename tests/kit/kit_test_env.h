// The kit set up the way the installer sets it up, over the test programs' own resources.
#ifndef NIVORA_TESTS_KIT_KIT_TEST_ENV_H
#define NIVORA_TESTS_KIT_KIT_TEST_ENV_H

#include <functional>
#include <string>

#include "kit/souistd.h"
#include "support/message_pump.h"

namespace kittest {

SOUI::SApplication& App();

using testenv::PumpPending;
using testenv::PumpUntil;

// Sends a left click at a point of a host's client area.
void Click(HWND hwnd, int x, int y);
void MoveMouse(HWND hwnd, int x, int y);
// The centre of a window of the tree (host client coordinates).
POINT CentreOf(const SOUI::SWindow* window);

// Renders the host and writes the picture to the scratch folder as name (a test artifact).
SOUI::SOffscreenImage Screenshot(SOUI::SHostWnd& host, const std::wstring& name);

// 0xAARRGGBB from components, for comparisons with SOffscreenImage::Pixel.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace kittest

#endif
