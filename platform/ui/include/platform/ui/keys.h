// Key codes and modifier flags as the suite's window code expects them: the virtual key
// codes of the system it was written for ('A' is 0x41, F2 is 0x71, Alt is 18) and the
// key and button flags of mouse messages, mapped from Qt's key events.
#pragma once
#include <cstdint>
#include <string>

class QKeyEvent;

namespace kv::ui {

namespace vk {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;  // Page Up
inline constexpr int kNext = 0x22;   // Page Down
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr int kNumpad0 = 0x60;  // ..0x69
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // ..kF1 + 23 for F24
inline constexpr int kF2 = 0x71;
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
inline constexpr int kOemSemicolon = 0xBA;
inline constexpr int kOemPlus = 0xBB;
inline constexpr int kOemComma = 0xBC;
inline constexpr int kOemMinus = 0xBD;
inline constexpr int kOemPeriod = 0xBE;
inline constexpr int kOemSlash = 0xBF;
inline constexpr int kOemTilde = 0xC0;
inline constexpr int kOemOpenBracket = 0xDB;
inline constexpr int kOemBackslash = 0xDC;
inline constexpr int kOemCloseBracket = 0xDD;
inline constexpr int kOemQuote = 0xDE;
}  // namespace vk

// Flags of mouse messages: buttons held and modifier keys down.
namespace mk {
inline constexpr unsigned kLButton = 0x01;
inline constexpr unsigned kRButton = 0x02;
inline constexpr unsigned kShift = 0x04;
inline constexpr unsigned kControl = 0x08;
inline constexpr unsigned kMButton = 0x10;
inline constexpr unsigned kAlt = 0x20;  // Alt held (the message's own state)
}  // namespace mk

// Modifiers of key routing (PreTranslateKey and the like).
namespace km {
inline constexpr unsigned kShift = 0x1;
inline constexpr unsigned kControl = 0x2;
inline constexpr unsigned kAlt = 0x4;
}  // namespace km

// The virtual key of a Qt key event; 0 for keys without one. Shifted symbols give the key
// they sit on ("!" gives '1'), keypad keys give the numpad codes.
int VirtualKeyOf(const QKeyEvent& event);
// km flags of the event's modifiers.
unsigned KeyModifiersOf(const QKeyEvent& event);
// The key data word of a key message: repeat count 1, bit 29 while Alt is down, bit 30
// for an auto-repeated press, bit 31 for a release.
std::uint32_t KeyDataOf(const QKeyEvent& event);
// The characters a key press types, as WM_CHAR would bring them: the event's text, or for
// Ctrl with a letter its control code (Ctrl+A gives 1), Enter gives 13, Backspace 8,
// Escape 27, Tab 9. Empty when the key types nothing.
std::u16string CharactersOf(const QKeyEvent& event);

}  // namespace kv::ui
