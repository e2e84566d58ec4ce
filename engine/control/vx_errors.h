// Engine error codes (-1101 .. -1186) and their texts. Operations return 0 or one of
// these negative codes; the text of -N is the engine's string entry N.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

class VxDocument;

enum VxError : int32_t {
    kErrOk = 0,
    kErrFirst = -1101,
    kErrTooManyOperand = -1104,
    kErrParameterType = -1107,
    kErrIndexOutOfRange = -1111,
    kErrInvalidNumber = -1119,
    kErrNotDefined = -1116,
    kErrUnitBusy = -1133,
    kErrReadOnly = -1134,
    kErrUnknownNode = -1135,
    kErrNoSuchUnit = -1136,
    kErrProtectedUnit = -1137,
    kErrPropertySyntax = -1140,
    kErrNoSuchSheet = -1141,
    kErrCannotOpenFile = -1145,
    kErrAlphaValue = -1146,
    kErrSelectModeValue = -1147,
    kErrTooManyEmbed = -1152,
    kErrLockedSheet = -1159,
    kErrProtectValue = -1160,
    kErrGroupDeclare = -1163,
    kErrZoomValue = -1166,
    kErrGridSizeValue = -1175,
    kErrUnitName = -1177,
    kErrReadFileFail = -1185,
    kErrShadowAlphaValue = -1186,
    kErrLast = -1186,
};

// The text of an engine error code; empty for a code without text.
std::u16string_view ErrorText(int32_t code);
// The text of string entry number (positive), as the engine's string table gives it.
std::u16string LoadText(int32_t number);

// Where texts go when no control owns the document (the engine's trace output).
using VxTraceHandler = void (*)(std::u16string_view text);
void SetTraceHandler(VxTraceHandler handler);
void TraceOutput(std::u16string_view text);

// Hands an error text to the document's control (its error handler), or to the trace
// output when there is no document or no control.
void ReportError(VxDocument* document, std::u16string_view text);
// Reports the text of a code and returns the code.
int32_t ReportErrorCode(VxDocument* document, int32_t code);

}  // namespace vx
