// Engine error texts, the trace output and the error report routine.
#include "engine/control/vx_errors.h"

#include <cstdio>

#include "engine/document/vx_document.h"

namespace vx {

namespace {

struct ErrorEntry {
    int32_t code;
    const char16_t* text;
};

// ORDER ERROR CODES: one row per code from -1101 to -1186, without gaps.
constexpr ErrorEntry kErrorTexts[] = {
    {-1101, u"float overflow."},
    {-1102, u"math overflow."},
    {-1103, u"too many operator."},
    {-1104, u"too many operand."},
    {-1105, u"bracket error."},
    {-1106, u"too many function parameters."},
    {-1107, u"parameter type error."},
    {-1108, u"divid by zero."},
    {-1109, u"math operator type error."},
    {-1110, u"array size not match."},
    {-1111, u"array index out of range."},
    {-1112, u"logical operator type not match."},
    {-1113, u"function parameter not match."},
    {-1114, u"too less function parameter."},
    {-1115, u"array use error."},
    {-1116, u"not defined varible."},
    {-1117, u"too long varible."},
    {-1118, u"no meaning dot."},
    {-1119, u"invalid number."},
    {-1120, u"quot not match."},
    {-1121, u"invalid charactor."},
    {-1122, u"syntax error."},
    {-1123, u"function has no return value"},
    {-1124, u"invalid coma."},
    {-1125, u"invalid set value."},
    {-1126, u"too less operand."},
    {-1127, u"extern syntax error."},
    {-1128, u"cannot create timer."},
    {-1129, u"no dll specified in the extern syntax."},
    {-1130, u"load dll failed in the extern syntax."},
    {-1131, u"no specified function in the DLL."},
    {-1132, u"extern syntax must define a return type(no return type is void)."},
    {-1133, u"a unit is protected or programe is running, cannot modify or delete it."},
    {-1134, u"readonly, cannot set value."},
    {-1135, u"cannot recognize xml node name."},
    {-1136, u"no specified unit in the sheet."},
    {-1137, u"cannot delete a protected unit."},
    {-1138, u"no specified unit in the group."},
    {-1139, u"error fontsize value."},
    {-1140, u"error property syntax."},
    {-1141, u"no specified sheet."},
    {-1142, u"error lineiconlocation value."},
    {-1143, u"error string."},
    {-1144, u"cannot read the file."},
    {-1145, u"cannot open file."},
    {-1146, u"error alpha value(0-100)."},
    {-1147, u"error selectmode value(0-1)."},
    {-1148, u"property not define set function."},
    {-1149, u"& must followed by a string varible."},
    {-1150, u"property not define get function."},
    {-1151, u"THEN syntax error."},
    {-1152, u"too many embed."},
    {-1153, u"sub programe not found."},
    {-1154, u"WHILE syntax error."},
    {-1155, u"unwanted ENDIF."},
    {-1156, u"ELSE syntax error."},
    {-1157, u"control syntax not match."},
    {-1158, u"error unit type."},
    {-1159, u"cannot add unit on locked sheet."},
    {-1160, u"error protect value(0-1023)."},
    {-1161, u"error cursor value."},
    {-1162, u"error linkline type."},
    {-1163, u"error group declare."},
    {-1164, u"error borderstyle value."},
    {-1165, u"error scrollbars value."},
    {-1166, u"error zoom value(0.00001-100000)."},
    {-1167, u"error fillmode value(0-1)."},
    {-1168, u"error maxlen value(>=0)."},
    {-1169, u"error arrow type."},
    {-1170, u"error paper size."},
    {-1171, u"error window size."},
    {-1172, u"error text border."},
    {-1173, u"error bordericons value(0-7)."},
    {-1174, u"wrong file version."},
    {-1175, u"error gridsize value(1-32)."},
    {-1176, u"error function syntax."},
    {-1177, u"duplicate or wrong unit name."},
    {-1178, u"error color value."},
    {-1179, u"error pattern value."},
    {-1180, u"error linetype value."},
    {-1181, u"error linewidth value."},
    {-1182, u"error line endcap value."},
    {-1183, u"error textalign value(1-9)."},
    {-1184, u"error read line points."},
    {-1185, u"read file fail."},
    {-1186, u"error shadowalpha value(0-100)."},};

static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == 86);

void DefaultTrace(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    std::fprintf(stderr, "%s\n", out.c_str());
}

VxTraceHandler g_trace = DefaultTrace;

}  // namespace

std::u16string_view ErrorText(int32_t code) {
    if (code > kErrFirst || code < kErrLast) return {};
    const ErrorEntry& e = kErrorTexts[kErrFirst - code];
    return e.code == code ? std::u16string_view(e.text) : std::u16string_view();
}

std::u16string LoadText(int32_t number) {
    // The string table holds the error texts; at most 255 characters are handed out.
    std::u16string text(ErrorText(-number));
    if (text.size() > 255) text.resize(255);
    return text;
}

void SetTraceHandler(VxTraceHandler handler) { g_trace = handler ? handler : DefaultTrace; }

void TraceOutput(std::u16string_view text) { g_trace(text); }

void ReportError(VxDocument* document, std::u16string_view text) {
    if (document != nullptr && document->ErrorHandler() != nullptr) {
        document->ErrorHandler()(document, text);
        return;
    }
    TraceOutput(text);
}

int32_t ReportErrorCode(VxDocument* document, int32_t code) {
    if (code < 0) ReportError(document, LoadText(-code));
    return code;
}

}  // namespace vx
