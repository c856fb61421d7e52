// --window: the demo game in a window, played with the keyboard. P1's keys
// are also the plug-in's own keyboard keys.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "frame/frame.h"
#include "tools/demo/demo.h"

namespace demo {
namespace {

bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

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
  if (GetForegroundWindow() != G.hwnd) return 0;
  uint32_t b = 0;
  for (const Key& k : keys[player]) {
    if (k.vk != 0 && KeyDown(k.vk)) b |= k.button;
  }
  if (player == 0 && KeyDown('Q')) b |= PageBack;
  return b;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // 32-bit pixels for the screen: every display driver takes them.
    std::vector<uint32_t> screen(G.capture.size());
    for (size_t i = 0; i < G.capture.size(); ++i) {
      const uint32_t p = G.capture[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      screen[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = BitmapWidth;
    info.bmiHeader.biHeight = -BitmapHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    RECT r;
    GetClientRect(hwnd, &r);
    if (!screen.empty()) {
      StretchDIBits(dc, 0, 0, r.right, r.bottom, 0, 0, BitmapWidth, BitmapHeight, screen.data(), &info, DIB_RGB_COLORS,
                    SRCCOPY);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, w, l);
}

}  // namespace

int RunWindow(int32_t zoomTimesTwo) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PalringDemo";
  RegisterClassA(&wc);
  RECT r{0, 0, BitmapWidth * zoomTimesTwo / 2, BitmapHeight * zoomTimesTwo / 2};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  G.hwnd = CreateWindowA("PalringDemo", "Palette ring demo - P1: arrows/WASD, Return, Backspace, Q/E - P2: IJKL, U, O, Y/P",
                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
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
    if (now - lastFrame > IdleResetMs) {
      std::printf("slow frame: %lu ms apart (the plug-in closes its rings after %u)\n",
                  static_cast<unsigned long>(now - lastFrame), IdleResetMs);
      std::fflush(stdout);
    }
    lastFrame = now;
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
