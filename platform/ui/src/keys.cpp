// Qt key events mapped to virtual key codes, key data and typed characters.
#include "platform/ui/keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace kv::ui {

namespace {

// Shifted symbols of the US layout and the plain keys they sit on.
int KeyUnderSymbol(int qtKey) {
  // With Shift held Qt reports the symbol, not the key: Shift+1 arrives as Key_Exclam and comes
  // back as '1'. Zero means that no key is known.
  switch (qtKey) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vk::kOemSemicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return vk::kOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vk::kOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return vk::kOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return vk::kOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return vk::kOemSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vk::kOemTilde;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vk::kOemOpenBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vk::kOemBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vk::kOemCloseBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vk::kOemQuote;
    default: return 0;
  }
}

// Maps keys that carry the keypad flag; 7 becomes kNumpad0 + 7. Zero is not a failure but sends
// VirtualKeyOf on to the ordinary keys, so a keypad left arrow still ends up as kLeft.
int KeypadKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return vk::kNumpad0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return vk::kMultiply;
    case Qt::Key_Plus: return vk::kAdd;
    case Qt::Key_Minus: return vk::kSubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return vk::kDecimal;
    case Qt::Key_Slash: return vk::kDivide;
    case Qt::Key_Enter: return vk::kReturn;
    default: return 0;
  }
}

}  // namespace

// Tries the keypad first, then the ranges, the named keys and last the symbols. The keypad must
// lead, because Qt gives its digits the same key codes as the top row and only the modifier tells
// them apart. An unknown key gives 0.
int VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (event.modifiers() & Qt::KeypadModifier) {
    if (int k = KeypadKey(key)) return k;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // same codes
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  // Function keys run in step in both sets, so F5 is kF1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::kF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return vk::kBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the Shift itself is left to KeyModifiersOf.
    case Qt::Key_Backtab: return vk::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kReturn;
    case Qt::Key_Shift: return vk::kShift;
    case Qt::Key_Control: return vk::kControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::kMenu;
    case Qt::Key_Pause: return vk::kPause;
    case Qt::Key_CapsLock: return vk::kCapital;
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Space: return vk::kSpace;
    case Qt::Key_PageUp: return vk::kPrior;
    case Qt::Key_PageDown: return vk::kNext;
    case Qt::Key_End: return vk::kEnd;
    case Qt::Key_Home: return vk::kHome;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Insert: return vk::kInsert;
    case Qt::Key_Delete: return vk::kDelete;
    case Qt::Key_NumLock: return vk::kNumLock;
    case Qt::Key_ScrollLock: return vk::kScroll;
    default: return KeyUnderSymbol(key);
  }
}

unsigned KeyModifiersOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers m = event.modifiers();
  return ((m & Qt::ShiftModifier) ? km::kShift : 0u) | ((m & Qt::ControlModifier) ? km::kControl : 0u) |
         ((m & Qt::AltModifier) ? km::kAlt : 0u);
}

// Packs the key state into one word: a first press gives 1, a held key repeating 0x40000001 and a
// release 0xC0000001, each with bit 29 added while Alt is down.
std::uint32_t KeyDataOf(const QKeyEvent& event) {
  std::uint32_t data = 1;
  if (event.modifiers() & Qt::AltModifier) data |= 1u << 29;
  if (event.isAutoRepeat() || event.type() == QEvent::KeyRelease) data |= 1u << 30;
  if (event.type() == QEvent::KeyRelease) data |= 1u << 31;
  return data;
}

// Gives the characters a key types, or an empty string when nothing printable is left. The keys
// named in the switch are settled first, so their result does not depend on modifiers or on the
// text Qt supplies.
std::u16string CharactersOf(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return u"\r";
    case Qt::Key_Backspace: return u"\b";
    case Qt::Key_Escape: return u"\x1b";
    case Qt::Key_Tab: return u"\t";
    default: break;
  }
  // Ctrl with a letter gives its control code, so Ctrl+C is 67 - 65 + 1 = 3.
  if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::u16string(1, char16_t(key - Qt::Key_A + 1));
  const QString text = event.text();
  std::u16string out;
  for (QChar c : text) {
    // Control characters and DEL in the text are dropped; a character beyond 16 bits passes as its
    // two surrogates.
    if (c.unicode() >= 0x20 && c.unicode() != 0x7F) out.push_back(c.unicode());
  }
  return out;
}

}  // namespace kv::ui
