/*
 * Opens one window centred on the screen and pumps messages until it is destroyed. The texts and
 * the font handle sit in a WindowText on RunPortalWindow's stack; its address travels through
 * CreateWindowExW into the window's user data, where painting finds it. The timer and the user's
 * own closing both end in WM_DESTROY, whose quit message ends the loop.
 */
#include "samples/programs/portal_window.h"

#include "common/handles.h"

namespace nivora {
namespace {

struct FontTraits {
  using Type = HFONT;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type f) { return f != nullptr; }
  static void Close(Type f) { DeleteObject(f); }
};
using UniqueFont = UniqueResource<FontTraits>;

constexpr UINT_PTR kCloseTimer = 1;
constexpr int kWidth = 420;
constexpr int kHeight = 140;

struct WindowText {
  std::wstring headline;
  std::wstring programPath;
  // Borrowed from the UniqueFont in RunPortalWindow; null when no font could be made, and Paint
  // then takes the stock GUI font.
  HFONT font;
};

// Asking for the Chinese character set lets the font mapper pick a face that has the
// characters when YaHei is missing (as under Wine).
UniqueFont MakeTextFont() {
  LOGFONTW font = {};
  // A negative height asks for characters 14 units high, not counting the internal leading.
  font.lfHeight = -14;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  wcscpy_s(font.lfFaceName, L"Microsoft YaHei");
  return UniqueFont(CreateFontIndirectW(&font));
}

void Paint(HWND window, const WindowText& text) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT area;
  GetClientRect(window, &area);
  // A system colour index plus one stands in for a brush handle and needs no freeing.
  FillRect(dc, &area, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  // The previous font is kept to be selected back before EndPaint, because a font must not be
  // deleted while a device context still holds it.
  HGDIOBJ oldFont = SelectObject(dc, text.font ? text.font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  RECT line = {16, 16, area.right - 16, 40};
  DrawTextW(dc, text.headline.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  RECT path = {16, 48, area.right - 16, area.bottom - 12};
  DrawTextW(dc, text.programPath.c_str(), -1, &path, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

LRESULT CALLBACK PortalWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // Messages that arrive before this one find null user data, hence the null check when
      // painting.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_PAINT: {
      auto* text = reinterpret_cast<const WindowText*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (text) {
        Paint(window, *text);
        return 0;
      }
      // The default procedure then validates the window; otherwise WM_PAINT would keep coming.
      break;
    }
    case WM_TIMER:
      if (wParam == kCloseTimer) {
        KillTimer(window, kCloseTimer);
        DestroyWindow(window);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterPortalClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = PortalWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kPortalWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

int RunPortalWindow(HINSTANCE instance, const std::wstring& programPath, const RunOptions& options,
                    int showCommand) {
  if (!RegisterPortalClass(instance)) return 1;
  UniqueFont font = MakeTextFont();
  WindowText text{L"Nivora 已启动", programPath, font.Get()};
  // On a screen 1920 wide this gives (1920 - 420) / 2 = 750.
  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND window = CreateWindowExW(0, kPortalWindowClass, kPortalWindowTitle, WS_OVERLAPPEDWINDOW, x, y,
                                kWidth, kHeight, nullptr, nullptr, instance, &text);
  if (!window) return 1;
  if (!options.stay) SetTimer(window, kCloseTimer, options.showMilliseconds, nullptr);
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG message;
  // GetMessageW returns 0 for WM_QUIT but -1 for an error, so a plain truth test would loop on
  // errors.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace nivora
