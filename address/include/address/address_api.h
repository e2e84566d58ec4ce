// C exports of the address helper libraries and the small C interface the list libraries
// write through. The editor binds these by name at run time (Corvane, Valdrex, Brisolt,
// Glimmex, RQComReg); the typedefs give the exact signatures to bind.
#pragma once
#include <cstdint>

#include "address/link_settings.h"

extern "C" {

// Results of qv_check.
enum QvCheckResult : int32_t {
  QV_CHECK_BIT = 0,         // valid bit register
  QV_CHECK_WORD = 1,        // valid word register
  QV_CHECK_REFUSED = -1,    // bad link, family, kind, or (in most families) number
  QV_CHECK_BAD_NUMBER = -2  // number text malformed, where the family separates this case
};

// Status of qv_convcom_ex. The libraries show no windows: where a conversion would have
// stopped at an error box the status says so and the caller shows the text.
enum QvConvertStatus : int32_t {
  QV_CONVERT_OK = 0,
  QV_CONVERT_UNKNOWN_KIND = 1  // family 4, model 0: the kind is in none of its lists
};

// One parsed address of the editor's address table. Texts are zero-terminated; a null
// text counts as empty.
struct QvAddressSlot {
  const char* text;    // the address as the user typed it
  int32_t link;        // 0 internal registers, 1 link 1, 2 link 2
  int32_t station;
  int32_t device;
  const char* number;  // address number text
  const char* kind;    // register kind text
};

// The editor's address table as the list libraries see it.
struct QvAddressTable {
  const QvAddressSlot* slots;
  int32_t count;
};

// Stands in for the grid control: the list libraries only set cell texts, through this.
struct QvGridWriter {
  void* context;
  void (*setCell)(void* context, int32_t row, int32_t column, const char* text);
};

// Valdrex. `links` points at the two records, link 1 first.
typedef int32_t (*QvCheckFn)(const kv::LinkSettings* links, int32_t link, const char* kind,
                             const char* number);
// Corvane.
typedef int32_t (*QvConvcomFn)(const char* number, int32_t family, int32_t model,
                               const char* kind);
typedef int32_t (*QvGetAddressValueFn)(const char* number, int32_t family, int32_t model,
                                       const char* kind);
typedef int32_t (*QvConvcomExFn)(const char* number, int32_t family, int32_t model,
                                 const char* kind, int32_t* value);
// RQComReg: the panel's register name (one letter, or empty) of a kind under a family and model;
// the text is static (address/register_letters.h holds the table).
typedef const char* (*QvConvregFn)(const char* kind, int32_t family, int32_t model);
// Brisolt: one address per data row.
typedef void (*QvSettextFn)(const QvGridWriter* grid, const kv::LinkSettings* links,
                            const QvAddressTable* slots, int32_t rowCount, int32_t slotIndex);
// Glimmex: every fourth row, stepped by each row's numeric type code.
typedef void (*QvSettextExFn)(const QvGridWriter* grid, const kv::LinkSettings* links,
                              const QvAddressTable* slots, const int32_t* dataTypes,
                              int32_t rowCount, int32_t slotIndex);

}  // extern "C"
