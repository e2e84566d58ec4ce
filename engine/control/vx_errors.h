// Engine error codes (-1101 .. -1186), their names and their texts: the one list of them.
// Operations return 0 or one of these negative codes; the text of -N is the engine's
// string entry N, and every script error, load error and setter refusal takes its text
// from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;

// ORDER ERROR CODES: X(code, name, text), one row per code from -1101 to -1186 without
// gaps. The enum, the text lookup and the table of the tests are all made from it.
#define VX_ERROR_LIST(X) \
    X(-1101, kErrFloatOverflow, u"float overflow.") \
    X(-1102, kErrMathOverflow, u"math overflow.") \
    X(-1103, kErrTooManyOperator, u"too many operator.") \
    X(-1104, kErrTooManyOperand, u"too many operand.") \
    X(-1105, kErrBracket, u"bracket error.") \
    X(-1106, kErrTooManyParams, u"too many function parameters.") \
    X(-1107, kErrParameterType, u"parameter type error.") \
    X(-1108, kErrDivideByZero, u"divid by zero.") \
    X(-1109, kErrMathType, u"math operator type error.") \
    X(-1110, kErrArraySize, u"array size not match.") \
    X(-1111, kErrIndexOutOfRange, u"array index out of range.") \
    X(-1112, kErrLogicType, u"logical operator type not match.") \
    X(-1113, kErrParamMismatch, u"function parameter not match.") \
    X(-1114, kErrTooFewParams, u"too less function parameter.") \
    X(-1115, kErrArrayUse, u"array use error.") \
    X(-1116, kErrNotDefined, u"not defined varible.") \
    X(-1117, kErrTooLong, u"too long varible.") \
    X(-1118, kErrNoMeaningDot, u"no meaning dot.") \
    X(-1119, kErrInvalidNumber, u"invalid number.") \
    X(-1120, kErrQuote, u"quot not match.") \
    X(-1121, kErrInvalidChar, u"invalid charactor.") \
    X(-1122, kErrSyntax, u"syntax error.") \
    X(-1123, kErrNoReturnValue, u"function has no return value") \
    X(-1124, kErrComma, u"invalid coma.") \
    X(-1125, kErrSetValue, u"invalid set value.") \
    X(-1126, kErrTooFewOperand, u"too less operand.") \
    X(-1127, kErrExternSyntax, u"extern syntax error.") \
    X(-1128, kErrTimer, u"cannot create timer.") \
    X(-1129, kErrNoDll, u"no dll specified in the extern syntax.") \
    X(-1130, kErrLoadDll, u"load dll failed in the extern syntax.") \
    X(-1131, kErrNoExport, u"no specified function in the DLL.") \
    X(-1132, kErrExternReturn, u"extern syntax must define a return type(no return type is void).") \
    X(-1133, kErrUnitBusy, u"a unit is protected or programe is running, cannot modify or delete it.") \
    X(-1134, kErrReadOnly, u"readonly, cannot set value.") \
    X(-1135, kErrUnknownNode, u"cannot recognize xml node name.") \
    X(-1136, kErrNoSuchUnit, u"no specified unit in the sheet.") \
    X(-1137, kErrProtectedUnit, u"cannot delete a protected unit.") \
    X(-1138, kErrNoUnitInGroup, u"no specified unit in the group.") \
    X(-1139, kErrFontSizeValue, u"error fontsize value.") \
    X(-1140, kErrPropertySyntax, u"error property syntax.") \
    X(-1141, kErrNoSuchSheet, u"no specified sheet.") \
    X(-1142, kErrLineIconLocationValue, u"error lineiconlocation value.") \
    X(-1143, kErrBadString, u"error string.") \
    X(-1144, kErrCannotReadFile, u"cannot read the file.") \
    X(-1145, kErrCannotOpenFile, u"cannot open file.") \
    X(-1146, kErrAlphaValue, u"error alpha value(0-100).") \
    X(-1147, kErrSelectModeValue, u"error selectmode value(0-1).") \
    X(-1148, kErrNoSetter, u"property not define set function.") \
    X(-1149, kErrExecString, u"& must followed by a string varible.") \
    X(-1150, kErrNoGetter, u"property not define get function.") \
    X(-1151, kErrThen, u"THEN syntax error.") \
    X(-1152, kErrTooManyEmbed, u"too many embed.") \
    X(-1153, kErrSubNotFound, u"sub programe not found.") \
    X(-1154, kErrWhile, u"WHILE syntax error.") \
    X(-1155, kErrEndIf, u"unwanted ENDIF.") \
    X(-1156, kErrElse, u"ELSE syntax error.") \
    X(-1157, kErrControl, u"control syntax not match.") \
    X(-1158, kErrUnitType, u"error unit type.") \
    X(-1159, kErrLockedSheet, u"cannot add unit on locked sheet.") \
    X(-1160, kErrProtectValue, u"error protect value(0-1023).") \
    X(-1161, kErrCursorValue, u"error cursor value.") \
    X(-1162, kErrLinkLineType, u"error linkline type.") \
    X(-1163, kErrGroupDeclare, u"error group declare.") \
    X(-1164, kErrBorderStyleValue, u"error borderstyle value.") \
    X(-1165, kErrScrollBarsValue, u"error scrollbars value.") \
    X(-1166, kErrZoomValue, u"error zoom value(0.00001-100000).") \
    X(-1167, kErrFillModeValue, u"error fillmode value(0-1).") \
    X(-1168, kErrMaxLenValue, u"error maxlen value(>=0).") \
    X(-1169, kErrArrowType, u"error arrow type.") \
    X(-1170, kErrPaperSize, u"error paper size.") \
    X(-1171, kErrWindowSize, u"error window size.") \
    X(-1172, kErrTextBorder, u"error text border.") \
    X(-1173, kErrBorderIconsValue, u"error bordericons value(0-7).") \
    X(-1174, kErrWrongFileVersion, u"wrong file version.") \
    X(-1175, kErrGridSizeValue, u"error gridsize value(1-32).") \
    X(-1176, kErrFunctionSyntax, u"error function syntax.") \
    X(-1177, kErrUnitName, u"duplicate or wrong unit name.") \
    X(-1178, kErrColorValue, u"error color value.") \
    X(-1179, kErrPatternValue, u"error pattern value.") \
    X(-1180, kErrLineTypeValue, u"error linetype value.") \
    X(-1181, kErrLineWidthValue, u"error linewidth value.") \
    X(-1182, kErrEndCapValue, u"error line endcap value.") \
    X(-1183, kErrTextAlignValue, u"error textalign value(1-9).") \
    X(-1184, kErrReadLinePoints, u"error read line points.") \
    X(-1185, kErrReadFileFail, u"read file fail.") \
    X(-1186, kErrShadowAlphaValue, u"error shadowalpha value(0-100).")

enum VxError : int32_t {
    kErrOk = 0,
#define VX_ERROR_ENUM(code, name, text) name = (code),
    VX_ERROR_LIST(VX_ERROR_ENUM)
#undef VX_ERROR_ENUM
    kErrFirst = kErrFloatOverflow,
    kErrLast = kErrShadowAlphaValue,
};

// One row of the list.
struct VxErrorInfo {
    int32_t code;
    const char* name;
    std::u16string_view text;
};
// Every row, from -1101 down to -1186.
std::span<const VxErrorInfo> ErrorTable();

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
VX_PUBLIC_END
