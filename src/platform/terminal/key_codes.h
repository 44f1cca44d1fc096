#pragma once
// The key codes the key loops act on: read_key gives the ASCII code of a key, or its scan code
// when the ASCII code is 0 (an extended key).
namespace tvx::key {

// ASCII codes.
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int CtrlR = 18;
constexpr int Esc = 27;
constexpr int Space = 32;

// Scan codes of extended keys.
constexpr int Refused = 0; // a typed character that code page 437 lacks (key word 0000h)
constexpr int AltC = 46;
constexpr int F2 = 60;
constexpr int F3 = 61;
constexpr int F4 = 62;
constexpr int Home = 71;
constexpr int Up = 72;
constexpr int PgUp = 73;
constexpr int Left = 75;
constexpr int Right = 77;
constexpr int End = 79;
constexpr int Down = 80;
constexpr int PgDn = 81;
constexpr int Ins = 82;
constexpr int Del = 83;
constexpr int CtrlEnd = 117;
constexpr int CtrlHome = 119;

} // namespace tvx::key
