/*
 * Gives the UI layer Windows-shaped names as portable types. It holds integer aliases sized for
 * message parameters, point, size and rectangle values, and constant message, system-command and
 * dialog-result numbers. RECT treats its right and bottom edges as exclusive, and IntersectRect
 * relies on that test.
 */
#pragma once
// The small Windows-style vocabulary the UI layer's interface speaks: message
// parameters, rectangles and the message numbers windows exchange. These are
// plain values; nothing here touches a real Windows API.

#include <cstdint>

// A forward declaration is enough, because HWND only names a pointer to it.
class QWidget;

namespace zodez {

using UINT = unsigned int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// A window handle is the window's host widget.
using HWND = QWidget*;

struct POINT {
  int x = 0;
  int y = 0;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Width and Height go negative for an inverted rectangle, which IsEmpty treats as empty.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // The right and bottom edges are exclusive: a rectangle from 0 to 10 contains x 9 but not x 10.
  bool Contains(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
  bool operator==(const RECT&) const = default;
};

inline bool IntersectRect(RECT& out, const RECT& a, const RECT& b) {
  // Takes the larger left and top and the smaller right and bottom: {0,0,10,10} and {5,5,20,20}
  // give {5,5,10,10}.
  out = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  // Disjoint or merely touching inputs, such as {0,0,5,5} and {5,0,10,5}, give an empty result; it
  // is zeroed and the call returns false.
  if (out.IsEmpty()) {
    out = {};
    return false;
  }
  return true;
}

// Message numbers.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// DefWindowProc compares these values after masking off the low four bits of wParam.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

}  // namespace zodez
