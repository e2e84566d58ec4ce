/*
 * Builds the sample document that the round trip, comparison and truncation tests start from, and
 * turns documents into comparable text and bytes. The sample is made through the model's own
 * functions: sheets first, then units and scripts, then settings and file fields. The remaining
 * helpers run a script statement on a unit or an outside program and reduce the outcome to a
 * return code.
 */
#include "engine/document/tests/document_io_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/document/vx_document_io.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_value.h"

namespace vx::testing {

void BuildSampleDocument(VxDocument& doc, bool withUnits) {
    VxSheet* first = doc.AddSheet(u"first");
    VxSheet* second = doc.AddSheet(u"second");
    doc.SetActiveSheet(first);
    if (withUnits) {
    static_cast<VxText*>(VxCreateUnit(doc, first, u"text", 10, 20, 100, 30))->SetText(u"a \"quoted\" & <tagged> text");
    // The name is needed a few lines on, where the unit is looked up by it to receive its script.
    VxCreateUnit(doc, first, u"rect", 5.5, 6.25, 40, 40)->StoreName(u"box");
    VxCreateUnit(doc, first, u"circle", 100, 100, 20, 20);
    VxCreateUnit(doc, first, u"line", 0, 0, 50, 70);
    VxCreateUnit(doc, second, u"linkline", 1, 2, 3, 4);
    VxUnit* element = VxCreateUnit(doc, second, u"element", 30, 30, 60, 60);
    // Scripts whose bodies would end or break an XML comment, and a stored value.
    doc.GetSheet(0)->UnitByName(u"box")->SetProgram(
        u"<!--\r\npublic function OnClick(x, y)\r\n  s = '-->' + ']]>' -- 1\r\nend function\r\n-->\r\n");
    first->SetProgram(u"<!--\r\nprivate function Setup()\r\n  Tag = 1\r\nend function\r\n-->\r\n");
    VxScriptValue value(nullptr, VxAllocString(std::u16string_view(u"M1 & <2>")), kVxString, true);
    element->SetPropertyValue(u"motor", value);
    }
    // Activates the second sheet after the first, so a reader that always picks the first sheet is
    // noticed.
    doc.SetActiveSheet(second);
    doc.SetCoordinate(1);
    doc.SetGridSize(16);
    doc.SetZoomLineWidth(false);
    doc.SetZoom(2.5);
    doc.SetUnitProperty(u"mm & <cm>");
    doc.SetRange({-10, -20, 1000.5, 800.25});
    doc.SetCaption(u"Caption \"with\" & 'quotes' 中文");
    doc.SetScrollBars(1);
    VxDocumentFileFields& f = doc.FileFields();
    f.borderIcons = 5;
    f.borderStyle = 2;
    f.windowState = 1;
    f.backColor = 0x123456;
    f.frontColor = 0xABCDEF;
    f.pattern = 7;
    f.pictureFile = u"pictures/back.bmp";
    f.paperBounds = {1, 2, 200, 280};
    f.paperMargin = {5, 6, 7, 8};
    f.paperWidth = 297;
    f.paperHeight = 210;
    f.paperOrientation = 2;
    f.paperVisible = false;
}

std::u16string XmlOf(const VxDocument& doc) { return VxSaveDocumentBuffer(doc); }

std::string BytesOfUnits(std::u16string_view units) {
    std::string bytes;
    for (char16_t c : units) {
        // Low byte first, whatever the machine's own order: "v" (0x0076) becomes the bytes 76 00.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the spawn. The list must hold at
    // least the program's name, since args[0] is what gets started.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // A program ended by a signal has no exit status and gives -1 too, like one that never
    // started.
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int RunOnUnit(VxDocument& doc, VxUnit* unit, std::u16string_view statement, int32_t& tag) {
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(&doc, u"host", unit, nullptr);
    int rc = engine.Run(statement, unit, &locals, &result);
    // Set before the read, so a Tag that get_Tag doesn't deliver shows as -1 and not as the
    // caller's earlier value.
    tag = -1;
    unit->get_Tag(tag);
    return rc;
}

}  // namespace vx::testing
