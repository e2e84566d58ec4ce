// Engine error texts, the trace output and the error report routine.
#include "engine/control/vx_errors.h"

#include <cstdio>
#include <iterator>

#include "engine/document/vx_document.h"

namespace vx {

namespace {

// Turns negative codes into fixed texts and hands texts to a document's handler or, without one,
// to a process-wide trace function. ReportErrorCode gets its text through LoadText, which negates
// the positive number back into a code for ErrorText, and ReportError then picks the receiver.
constexpr VxErrorInfo kErrorTable[] = {
#define VX_ERROR_ROW(code, name, text) {(code), #name, (text)},
    VX_ERROR_LIST(VX_ERROR_ROW)
#undef VX_ERROR_ROW
};

// Checks the row count alone: -1101 - (-1186) + 1 = 86. A row out of order shows up in ErrorText,
// which compares the code.
static_assert(std::size(kErrorTable) == static_cast<size_t>(kErrFirst - kErrLast + 1), "one row per code, without gaps");

void DefaultTrace(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    std::fprintf(stderr, "%s\n", out.c_str());
}

VxTraceHandler g_trace = DefaultTrace;

}  // namespace

std::span<const VxErrorInfo> ErrorTable() { return kErrorTable; }

std::u16string_view ErrorText(int32_t code) {
    if (code > kErrFirst || code < kErrLast) return {};
    // Codes run downward, so -1103 gives index -1101 - (-1103) = 2.
    const VxErrorInfo& e = kErrorTable[kErrFirst - code];
    return e.code == code ? e.text : std::u16string_view();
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
    // Zero and positive codes are returned without a report.
    if (code < 0) ReportError(document, LoadText(-code));
    return code;
}

}  // namespace vx
