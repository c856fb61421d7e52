// --window: the demo game in a window, played with the keyboard. P1's keys
// are also the plug-in's own keyboard keys.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "frame/frame.h"
#include "tools/demo/demo.h"

namespace demo {
namespace {

// The high bit says the key is down at this moment; the other bits are masked off.
bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Builds one player's button mask from the keys held now. Several keys may give the same button,
// and held keys add up, so Up and Right together set both bits.
uint32_t KeyboardButtons(int player) {
  struct Key {
    int vk;
    uint32_t button;
  };
  static const Key keys[2][12] = {
      {{VK_UP, Up}, {'W', Up}, {VK_RIGHT, Right}, {'D', Right}, {VK_DOWN, Down}, {'S', Down}, {VK_LEFT, Left},
       {'A', Left}, {VK_RETURN, A}, {VK_SPACE, B}, {VK_BACK, Cancel}, {'E', PageForward}},
      {{'I', Up}, {'L', Right}, {'K', Down}, {'J', Left}, {'U', A}, {'O', Cancel}, {'P', PageForward},
       {'Y', PageBack}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  // GetAsyncKeyState reports keys whichever window has the focus, so without this test typing in
  // another program would play the game.
  if (GetForegroundWindow() != G.hwnd) return 0;
  uint32_t buttons = 0;
  for (const Key& key : keys[player]) {
    // A key code of 0 only fills up the shorter row of the table.
    if (key.vk != 0 && KeyDown(key.vk)) buttons |= key.button;
  }
  // P1's row already uses all twelve places, so this key is read apart from the table.
  if (player == 0 && KeyDown('Q')) buttons |= PageBack;
  return buttons;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it Windows would go on sending
    // WM_PAINT.
    HDC dc = BeginPaint(hwnd, &ps);
    // 32-bit pixels for the screen: every display driver takes them.
    std::vector<uint32_t> screen(G.capture.size());
    for (size_t i = 0; i < G.capture.size(); ++i) {
      // The capture holds 16-bit pixels: five bits of red at the top, six of green, five of blue.
      const uint32_t pixel = G.capture[i], red = pixel >> 11, green = (pixel >> 5) & 63, blue = pixel & 31;
      // Each channel's top bits are repeated in its low bits so that full strength stays full: red
      // 31 becomes 248 | 7 = 255, where a plain shift would stop at 248.
      screen[i] = (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = BitmapWidth;
    info.bmiHeader.biHeight = -BitmapHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    RECT area;
    GetClientRect(hwnd, &area);
    if (!screen.empty()) {
      // The picture fills the whole client area, so resizing the window stretches it without
      // keeping its proportions.
      StretchDIBits(dc, 0, 0, area.right, area.bottom, 0, 0, BitmapWidth, BitmapHeight, screen.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_DESTROY) {
    // This posts the WM_QUIT that ends the loop in RunWindow.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// The zoom counts in halves, so 3 means one and a half times the bitmap's size. Returns 0 once the
// window is closed and 1 when it cannot be opened.
int RunWindow(int32_t zoomTimesTwo) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PalringDemo";
  RegisterClassA(&wc);
  RECT area{0, 0, BitmapWidth * zoomTimesTwo / 2, BitmapHeight * zoomTimesTwo / 2};
  // This grows the client size to the outer size and may make left and top negative, which is why
  // the width below is right minus left.
  AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
  G.hwnd =
      CreateWindowA("PalringDemo", "Palette ring demo - P1: arrows/WASD, Return, Backspace, Q/E - P2: IJKL, U, O, Y/P",
                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, area.right - area.left,
                    area.bottom - area.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (G.hwnd == nullptr) {
    std::fprintf(stderr, "cannot open a window (no display?)\n");
    return 1;
  }
  MSG msg;
  DWORD lastFrame = GetTickCount();
  for (;;) {
    // A machine too slow for the game: frames further apart than the
    // plug-in's idle limit close its rings, as when a game leaves the screen.
    const DWORD now = GetTickCount();
    // Unsigned subtraction keeps the gap right even when the tick count wraps round to 0.
    if (now - lastFrame > IdleResetMs) {
      std::printf("slow frame: %lu ms apart (the plug-in closes its rings after %u)\n",
                  static_cast<unsigned long>(now - lastFrame), IdleResetMs);
      std::fflush(stdout);
    }
    lastFrame = now;
    // PeekMessageA does not wait, so frames keep running without input; waiting messages are all
    // handled before the next frame.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Buttons[0] = KeyboardButtons(0);
    Buttons[1] = KeyboardButtons(1);
    RunFrame();
    Sleep(16);
  }
}

}  // namespace demo
