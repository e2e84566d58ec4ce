// A host of the control for the clipboard's peer test, one process per side, on the desktop
// the test's X server gives:
//
//   clipboard_peer_program copy <document> <units file>
//       every unit of the document's active sheet selected and copied; the unit text copied
//       is written to the file (UTF-8) once the copy is on the clipboard, and the program
//       stays to serve the clipboard until it is ended or ten minutes have passed.
//   clipboard_peer_program paste <units file>
//       the clipboard pasted into an empty document (a paste that finds nothing is tried
//       again for a while); the pasted units' text is written to the file, and one line
//       per pasted unit to standard output: its class id and, for a unit showing a
//       picture, the picture's width and height ("3 picture 70x51").
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "common/gbk.h"
#include "engine/api/window.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_picture.h"

namespace {

enum Exit { kDone = 0, kUsage = 2, kNoDocument = 3, kNothingCopied = 4, kNothingPasted = 5 };

void Write(const char* file, const std::u16string& text) { std::ofstream(file, std::ios::binary) << kv::Utf16ToUtf8(text); }

int Copy(const char* document, const char* unitsFile) {
    vx::VxControl control;
    control.resize(400, 300);
    control.show();
    const std::string name(document);
    if (control.Design(std::u16string(name.begin(), name.end())) != 0 || control.ActiveSheet() == nullptr)
        return kNoDocument;
    vx::VxSheet* sheet = control.ActiveSheet();
    sheet->ClearSelection();
    for (int i = 0; i < sheet->UnitCount(); ++i) sheet->Select(sheet->UnitAt(i));
    control.CopyToClipboard();
    const std::optional<std::u16string> units = vx::ReadClipboardUnits();
    if (!units || units->empty()) return kNothingCopied;
    Write(unitsFile, *units);
    QTimer::singleShot(600000, qApp, &QCoreApplication::quit);
    return QApplication::exec() == 0 ? kDone : kNothingCopied;
}

int Paste(const char* unitsFile) {
    vx::VxControl control;
    control.resize(400, 300);
    if (control.Design(u"") != 0 || control.LoadFromBuffer(u"<vx version=\"723\" range=\"0,0,400,300\"><sheet name=\"main\"/></vx>") != 0)
        return kNoDocument;
    vx::VxSheet* sheet = control.ActiveSheet();
    if (sheet == nullptr) return kNoDocument;
    // The other program's answer may come late on a busy machine: a paste that found
    // nothing is tried again, for up to two minutes.
    QElapsedTimer waited;
    waited.start();
    while (sheet->UnitCount() == 0 && waited.elapsed() < 120000) {
        control.PasteFromClipboard();
        if (sheet->UnitCount() == 0) QThread::msleep(200);
    }
    if (sheet->UnitCount() == 0) return kNothingPasted;
    Write(unitsFile, vx::VxSaveUnitToString(*sheet->SelectionGroup()));
    for (int i = 0; i < sheet->UnitCount(); ++i) {
        vx::VxUnit* unit = sheet->UnitAt(i);
        std::printf("%d", unit->ClassId());
        if (auto* filled = dynamic_cast<vx::VxFilledUnit*>(unit); filled != nullptr && filled->Picture() != nullptr)
            std::printf(" picture %dx%d", filled->Picture()->GetWidth(), filled->Picture()->GetHeight());
        std::printf("\n");
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return kUsage;
    QApplication app(argc, argv);
    if (std::strcmp(argv[1], "copy") == 0 && argc == 4) return Copy(argv[2], argv[3]);
    if (std::strcmp(argv[1], "paste") == 0 && argc == 3) return Paste(argv[2]);
    return kUsage;
}
