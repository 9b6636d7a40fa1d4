// The codes of physical keys, mouse buttons and the standard gamepad's buttons and axes.
// Keys are physical positions (W A S D sit where they sit on any layout); the values are
// SDL's, so an unnamed key still passes through as its number.
#pragma once

namespace eng {

enum class Key : int {
  UNKNOWN = 0,
  A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  NUM_1 = 30, NUM_2, NUM_3, NUM_4, NUM_5, NUM_6, NUM_7, NUM_8, NUM_9, NUM_0,
  RETURN = 40,
  ESCAPE = 41,
  BACKSPACE = 42,
  TAB = 43,
  SPACE = 44,
  MINUS = 45,
  EQUALS = 46,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  INSERT = 73,
  HOME = 74,
  PAGE_UP = 75,
  DELETE = 76,
  END = 77,
  PAGE_DOWN = 78,
  RIGHT = 79,
  LEFT = 80,
  DOWN = 81,
  UP = 82,
  KP_ENTER = 88,
  LCTRL = 224,
  LSHIFT = 225,
  LALT = 226,
  LGUI = 227,
  RCTRL = 228,
  RSHIFT = 229,
  RALT = 230,
  RGUI = 231,
  // The handheld's back button.
  AC_BACK = 270,
};

enum class MouseButton : int { LEFT = 1, MIDDLE = 2, RIGHT = 3, X1 = 4, X2 = 5 };

// The standard layout: A bottom, B right, X left, Y top face button.
enum class PadButton : int {
  A = 0, B, X, Y, BACK, GUIDE, START, LEFT_STICK, RIGHT_STICK, LEFT_SHOULDER, RIGHT_SHOULDER,
  DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT, MISC, PADDLE_1, PADDLE_2, PADDLE_3, PADDLE_4,
  TOUCHPAD,
  COUNT
};

// Sticks read -1..1 (y positive downward), triggers 0..1.
enum class PadAxis : int { LEFT_X = 0, LEFT_Y, RIGHT_X, RIGHT_Y, TRIGGER_LEFT, TRIGGER_RIGHT, COUNT };

// Modifier bits of a key event.
enum KeyModifier : unsigned { MOD_SHIFT = 1u, MOD_CTRL = 2u, MOD_ALT = 4u, MOD_GUI = 8u };

}  // namespace eng
