// PLC address text: the entry check that parses a typed address into one of the ten
// address slots of the page being edited, the kind check of one register name and number,
// and the display form of a stored address.
//
// Accepted entries (nothing is trimmed):
//   LW10, RWI7, LB5                internal registers (link 0); number decimal digits
//   D100                           link 1, station of link 1 (link 1 in standard mode)
//   3:D100                         link 1 at station 3 (link 1 in extended mode)
//   n/D100, n/5:D100               link n = 0, 1 or 2, standard or extended mode of link n
// Which register names and numbers links 1 and 2 take is Valdrex's answer for the PLC
// family and model of the link. The display form never shows "1/"; link 2 shows "2/".
//
// Texts are the editor's GBK strings; labels (the fields' captions, which begin every
// message) are UTF-8. `links` always points at the two link records, link 1 first.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "address/link_settings.h"

namespace kv {

class EntryField;

// One parsed address.
struct AddressSlot {
  std::string text;     // the address as typed
  int32_t link = 0;     // 0 internal registers, 1 link 1, 2 link 2
  int32_t plcNo = 0;    // 1 for every accepted entry, 0 in a cleared slot
  int32_t station = 0;  // PLC station; 100 for internal registers
  std::string number;   // everything after the register name
  std::string regName;  // the register name as checked (LW, D, 4x, ...)
};

inline constexpr int kAddressSlotCount = 10;
// The slots of the page being edited; the page names the slot of each address field.
extern std::array<AddressSlot, kAddressSlotCount> g_addressSlots;
// A monitor address that follows a write address: the fields of slot `from` (not its text)
// copied into slot `to`.
inline void CopyAddressFields(int from, int to) {
  const AddressSlot& source = g_addressSlots[size_t(from)];
  AddressSlot& target = g_addressSlots[size_t(to)];
  target.link = source.link;
  target.station = source.station;
  target.plcNo = source.plcNo;
  target.regName = source.regName;
  target.number = source.number;
}

// Expected kinds and results of the kind check.
inline constexpr int32_t kAddressBit = 0;
inline constexpr int32_t kAddressWord = 1;

// Parses `text` as an address of the expected kind (kAddressBit or kAddressWord) and stores
// it in `slot`. On any refusal shows one message that begins with the label (LabelledMessage:
// "地址不能为空" for an empty entry, "输入有误，请重新输入!" otherwise), focuses the field with its
// selection removed and returns false; the slot is then unchanged. A missing Valdrex is
// reported once per entry and refuses every address of links 1 and 2.
bool CheckAddressEntry(std::string_view text, int slot, int32_t expectedKind, EntryField* field,
                       std::string_view label, const LinkSettings* links);

// The kind of a register name and number on a link: 0 bit, 1 word, -1 unknown name (also a
// link outside 0..2), -2 bad number. Link 0 is checked here, links 1 and 2 by Valdrex; a
// missing Valdrex is reported with its numbered message and gives kAddressNotChecked.
int32_t CheckAddressKind(int32_t link, std::string_view regName, std::string_view number,
                         const LinkSettings* links);

// The display text of a stored address, in the current address mode of its link; "" for an
// empty register name, for the never-set record (link 0, station 0, plcNo 0, register "0",
// number "0"), for a link outside 0..2 and for an address mode other than 0 and 1.
std::string FormatAddressText(int32_t link, int32_t station, int32_t plcNo,
                              std::string_view regName, std::string_view number,
                              const LinkSettings* links);

// Link, plcNo and station 0, number and register name empty; the text stays. Slots
// outside 0..9 are ignored, as by StoreAddressSlot.
void ClearAddressSlot(int slot);
void StoreAddressSlot(std::string_view text, int slot, int32_t link, int32_t station,
                      std::string_view plcNo, std::string_view regName, std::string_view number);

// The label and "输入有误，请重新输入!"; the field gets the focus and loses its selection.
void ShowAddressError(std::string_view label, EntryField* field);

// The fixed spelling of the mixed-case register names typed as spelled, in lower or in
// upper case ("dbbit" and "DBBIT" -> "DBBit", "4X" -> "4x", "d_double" -> "D_Double");
// every other name upper-cased (ASCII letters only), so "DaTa" gives "DATA", which no
// family takes: kinds compare byte for byte.
std::string NormalizeRegisterName(std::string_view name);

// The position of the first digit found by the last GetAddressNumber that found one.
extern int g_addressDigitPos;
// The signed decimal value of the text from its first digit on (D100 -> 100, LW25 -> 25,
// 2/D100 -> 2); 0, with g_addressDigitPos unchanged, for a text without digits.
int32_t GetAddressNumber(std::string_view text);

}  // namespace kv
