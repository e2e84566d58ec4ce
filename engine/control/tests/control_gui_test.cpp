// The control: the engine started once with its host, Design and Run with their reuse and
// refusals, the members' checks and result conventions in C++ and by DISPID, Execute and
// AddFunction, the built-in forms it shows, and its events to a C++ listener and to
// advised sinks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/api/window.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_handles.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"
#include "platform/draw/draw.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"

namespace vx {
namespace {

using kv::com::CallMethod;
using kv::com::ComPtr;
using kv::com::GetProperty;
using kv::com::PutProperty;
using kv::com::S_FALSE;
using kv::com::S_OK;
using kv::ui::QueueModalActionForTesting;

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Records the events as "name" or "name:argument".
struct Listener : VxControlEvents {
    std::vector<std::string> heard;
    void OnModifyChange(bool m) override { heard.push_back(std::string("modify:") + (m ? "1" : "0")); }
    void OnError(std::u16string_view text) override { heard.push_back("error:" + Narrow(text)); }
    void OnAddSheet(VxSheet*) override { heard.push_back("addsheet"); }
    void OnSheetChange(VxSheet*) override { heard.push_back("sheetchange"); }
    void OnAddUnit(VxUnit*) override { heard.push_back("addunit"); }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& h : heard) n += h.rfind(prefix, 0) == 0;
        return n;
    }
};

// An advised sink: records each event's DISPID and first argument.
class Sink : public kv::com::ComObject<IDispatch> {
public:
    HRESULT GetIDOfName(std::u16string_view, kv::com::DISPID*) override { return kv::com::DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(kv::com::DISPID id, uint16_t, std::span<Variant> args, Variant*, unsigned*) override {
        events.push_back(id);
        if (!args.empty()) first.push_back(args[0]);
        return S_OK;
    }
    std::vector<kv::com::DISPID> events;
    std::vector<Variant> first;
};

class Control : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kv_control_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Two sheets, version 723.
        std::ofstream(folder / "two.tbl", std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\" range=\"0,0,200,100\">"
               "<sheet name=\"first\"><rect name=\"box\" bounds=\"10,10,50,40\"/></sheet><sheet name=\"second\"/></vx>";
        control = std::make_unique<VxControl>();
        control->resize(240, 160);
        control->show();
        control->SetListener(&listener);
    }
    void TearDown() override {
        control.reset();
        std::filesystem::remove_all(folder);
    }
    std::u16string File(const char* name) const { return Wide((folder / name).string()); }
    IDispatch* D() const { return control->Dispatch(); }
    Variant Get(kv::com::DISPID id, std::vector<Variant> index = {}, HRESULT* hr = nullptr) {
        Variant v;
        const HRESULT rc = GetProperty(D(), id, &v, std::move(index));
        if (hr) *hr = rc;
        return v;
    }

    std::filesystem::path folder;
    std::unique_ptr<VxControl> control;
    Listener listener;
};

TEST_F(Control, TheFirstControlStartsTheEngineWithItsHost) {
    EXPECT_TRUE(VxEngineHostRunning());
    EXPECT_TRUE(VxIsStartedUp());
    EXPECT_EQ(VxLibraryFolder(), VxEngineLibraryFolder());
    // ShowMessage goes to the dialog service.
    kv::RecordingDialogService dialogs;
    Variant v;
    ASSERT_EQ(control->Execute(u"ShowMessage('你好')", &v), 0);
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, "你好");
    EXPECT_EQ(dialogs.messageBoxes()[0].caption, "Vectrel");
    // A second control shares the engine.
    { VxControl second; }
    EXPECT_TRUE(VxEngineHostRunning());
}

TEST_F(Control, DesignAndRunReuseOrReplaceTheDocument) {
    EXPECT_EQ(control->Document(), nullptr);
    EXPECT_FALSE(control->IsDesign());
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    VxDocument* doc = control->Document();
    ASSERT_NE(doc, nullptr);
    Variant design;
    ASSERT_EQ(CallMethod(D(), 2, {}, &design), S_OK);
    EXPECT_EQ(design.AsBool(), kv::com::VARIANT_TRUE);
    EXPECT_TRUE(doc->IsShown());
    EXPECT_EQ(doc->Window().Widget()->geometry(), QRect(0, 0, 240, 160)) << "the window fills the control";
    EXPECT_EQ(doc->Window().Widget()->frameWidth(), 0) << "no border";
    EXPECT_EQ(doc->GetSheetCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    // The same mode again: the same document, reset and loaded again.
    ASSERT_EQ(CallMethod(D(), 36, {Variant::String(control->FileName()->c_str())}), S_OK);
    EXPECT_EQ(control->Document(), doc);
    // Run after Design drops the design document without telling the host it is no longer
    // modified; Design after Run does tell.
    doc->SetModified();
    listener.heard.clear();
    ASSERT_EQ(control->Run(File("two.tbl")), 0);
    EXPECT_TRUE(listener.heard.empty() || listener.heard[0] != "modify:0");
    EXPECT_FALSE(control->IsDesign());
    control->Document()->SetModified();
    listener.heard.clear();
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard[0], "modify:0");
    // A file that cannot be read: reported, an empty document, S_OK.
    listener.heard.clear();
    ASSERT_EQ(CallMethod(D(), 36, {Variant::String(File("missing.tbl").c_str())}), S_OK);
    EXPECT_EQ(listener.Count("error:cannot open file.\r\n"), 1);
    EXPECT_EQ(control->Document()->GetSheetCount(), 0);
}

// A host whose event handler opens another file in the control.
struct Reopener : VxControlEvents {
    VxControl* control = nullptr;
    std::u16string file;
    int result = 1;
    void OnSheetChange(VxSheet*) override { result = control->Design(file); }
};

TEST_F(Control, TheDocumentIsNotReplacedWhileItsFormLoopOrAnEventHandlerRuns) {
    ASSERT_EQ(control->Run(File("two.tbl")), 0);
    VxDocument* doc = control->Document();
    Reopener host;
    host.control = control.get();
    host.file = File("two.tbl");
    control->SetListener(&host);
    ASSERT_EQ(control->SetActiveSheetIndex(1), 0);
    EXPECT_EQ(host.result, kErrUnitBusy);
    EXPECT_EQ(control->Document(), doc);
    control->SetListener(&listener);
    int during = 1;
    QueueModalActionForTesting([&](QWidget*) {
        during = control->Design(File("two.tbl"));
        control->LoadFromFile(File("missing.tbl"));
        doc->Window().PostClose(2);
    });
    EXPECT_EQ(doc->ShowModal(), 2);
    EXPECT_EQ(during, kErrUnitBusy);
    EXPECT_EQ(control->Document(), doc);
    EXPECT_EQ(doc->GetSheetCount(), 2) << "not reset either";
}

TEST_F(Control, MembersCheckTheirArguments) {
    HRESULT hr = S_OK;
    // Without a document: S_OK and the documented out values.
    EXPECT_EQ(Get(28).AsI4(), -1);
    Get(32, {Variant::I4(0)}, &hr);
    EXPECT_EQ(hr, kErrIndexOutOfRange);
    EXPECT_EQ(PutProperty(D(), 66, Variant::I4(8)), S_OK);
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    VxDocument* doc = control->Document();
    // Sheets by index.
    EXPECT_EQ(PutProperty(D(), 28, Variant::I4(2)), kErrIndexOutOfRange);
    EXPECT_EQ(doc->ActiveSheet(), doc->GetSheet(0));
    EXPECT_EQ(PutProperty(D(), 28, Variant::I4(1)), S_OK);
    EXPECT_EQ(doc->ActiveSheet(), doc->GetSheet(1));
    Variant sheet = Get(32, {Variant::I4(5)}, &hr);
    EXPECT_EQ(hr, kErrIndexOutOfRange);
    EXPECT_EQ(sheet.AsDispatch(), nullptr);
    // A sheet of another document, or none.
    VxDocument other(true);
    VxSheet* stranger = other.AddSheet(u"x");
    EXPECT_EQ(PutProperty(D(), 31, Variant::Dispatch(VxAutomationObject(stranger))), kErrParamMismatch);
    EXPECT_EQ(PutProperty(D(), 31, Variant::Dispatch(nullptr)), kErrParamMismatch);
    EXPECT_EQ(CallMethod(D(), 33, {Variant::Dispatch(VxAutomationObject(stranger))}), kErrNoSuchSheet);
    Variant index;
    ASSERT_EQ(CallMethod(D(), 29, {Variant::Dispatch(VxAutomationObject(stranger))}, &index), S_OK);
    EXPECT_EQ(index.AsI4(), -1);
    // Zoom: a host gets -1166 outside the range.
    for (double bad : {0.0, std::nan(""), 1e6, -2.0})
        EXPECT_EQ(PutProperty(D(), 19, Variant::R8(bad)), kErrZoomValue) << bad;
    EXPECT_EQ(PutProperty(D(), 19, Variant::R8(2)), S_OK);
    EXPECT_EQ(Get(19).AsR8(), 2);
    // Values out of range are ignored or answered with False.
    EXPECT_EQ(PutProperty(D(), 66, Variant::I4(3)), S_OK);
    EXPECT_EQ(doc->GridSize(), 8);
    EXPECT_EQ(PutProperty(D(), 66, Variant::I4(4)), S_OK);
    EXPECT_EQ(doc->GridSize(), 4);
    Variant table;
    ASSERT_EQ(CallMethod(D(), 59, {Variant::I4(33), Variant::I4(2)}, &table), S_OK);
    EXPECT_EQ(table.AsBool(), kv::com::VARIANT_FALSE);
    EXPECT_EQ(PutProperty(D(), 62, Variant::I4(3)), S_OK);
    EXPECT_EQ(doc->FileFields().paperOrientation, 1);
    // Library: False from any control clears it, whichever document it was.
    ASSERT_EQ(PutProperty(D(), 8, Variant::Bool(true)), S_OK);
    EXPECT_EQ(Get(8).AsBool(), kv::com::VARIANT_TRUE);
    {
        VxControl second;
        EXPECT_EQ(PutProperty(second.Dispatch(), 8, Variant::Bool(false)), S_OK);
    }
    EXPECT_EQ(Get(8).AsBool(), kv::com::VARIANT_FALSE);
    // UnitToElement of a sheet is the sheet's own object, which answers IElement.
    Variant element;
    ASSERT_EQ(CallMethod(D(), 70, {Variant::Dispatch(VxAutomationObject(doc->GetSheet(0)))}, &element), S_OK);
    EXPECT_EQ(element.AsDispatch(), VxAutomationObject(doc->GetSheet(0)));
    EXPECT_TRUE(ComPtr<IDispatch>(element.AsDispatch()).As<IElement>());
    Variant none;
    ASSERT_EQ(CallMethod(D(), 67, {Variant::Dispatch(VxAutomationObject(doc->GetSheet(0)))}, &none), S_OK);
    EXPECT_EQ(none.AsDispatch(), nullptr) << "a sheet is no shape";
    // By name, as scripting hosts call.
    Variant zoom;
    ASSERT_EQ(kv::com::InvokeByName(D(), u"ZOOM", kv::com::dispatch::kPropertyGet, {}, &zoom), S_OK);
    EXPECT_EQ(zoom.AsR8(), 2);
}

TEST_F(Control, CopySheetNamesAndSaveResults) {
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    VxDocument* doc = control->Document();
    // A sheet of the same document: a generated name.
    Variant copy;
    ASSERT_EQ(CallMethod(D(), 21, {Variant::Dispatch(VxAutomationObject(doc->GetSheet(0)))}, &copy), S_OK);
    VxUnit* made = UnitOfObject(copy.AsDispatch());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name().rfind(u"sheet", 0), 0u);
    EXPECT_NE(static_cast<VxSheet*>(made)->UnitByName(u"box"), nullptr) << "with the content";
    // An element whose name no sheet has: that name.
    VxDocument other(true);
    VxSheet* page = other.AddSheet(u"page9");
    VxSheet* named = control->CopySheet(page);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name(), u"page9");
    // SaveToFile: S_FALSE when written, S_OK when not.
    EXPECT_EQ(CallMethod(D(), 4, {Variant::String(File("saved.tbl").c_str())}), S_FALSE);
    EXPECT_EQ(CallMethod(D(), 4, {Variant::String(File("no/such/folder/x.tbl").c_str())}), S_OK);
    // The buffer round trip.
    Variant text;
    ASSERT_EQ(CallMethod(D(), 11, {}, &text), S_OK);
    ASSERT_EQ(CallMethod(D(), 6, {text}), S_OK);
    EXPECT_EQ(doc->GetSheetCount(), 4);
    EXPECT_EQ(CallMethod(D(), 6, {Variant::String(u"not a document")}), kErrReadFileFail);
}

// The real dialog service for a test's scope.
struct QtDialogs {
    QtDialogs() { kv::SetDialogService(&service); }
    ~QtDialogs() { kv::SetDialogService(nullptr); }
    kv::ui::QtDialogService service;
};

// Without a name the user picks one in the save dialog (the real one, answered from
// inside its loop); a cancelled dialog writes nothing and says so.
TEST_F(Control, SaveToFileWithoutANameAsksTheUser) {
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    control->AddSheet();
    ASSERT_TRUE(control->Modified());
    {
        QtDialogs dialogs;
        // Cancelled: S_OK, no file, the name and the modified flag as they were.
        QStringList types;
        QueueModalActionForTesting([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            types = dialog->nameFilters();
            dialog->reject();
        });
        EXPECT_EQ(CallMethod(D(), 4, {Variant::String(u"")}), S_OK);
        EXPECT_EQ(types, (QStringList{"vectrel files (*.tbl)", "vectrel binary files (*.bin)", "all files (*.*)"}));
        EXPECT_EQ(control->FileName(), File("two.tbl"));
        EXPECT_TRUE(control->Modified());
        // A name typed without an extension gets ".tbl"; the document is written there,
        // takes the name and is no longer modified.
        QueueModalActionForTesting([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(QString::fromStdString(folder.string()));
            dialog->selectFile("chosen");
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_TRUE(control->SaveToFile(u""));
    }
    EXPECT_EQ(control->FileName(), File("chosen.tbl"));
    EXPECT_FALSE(control->Modified());
    VxDocument reread(true);
    ASSERT_EQ(VxLoadDocumentFile(reread, File("chosen.tbl"), false), 0);
    EXPECT_EQ(reread.GetSheetCount(), 3);
    // Without a user interface nobody answers and the dialog counts as cancelled.
    control->SetModified(true);
    EXPECT_EQ(CallMethod(D(), 4, {Variant::String(u"")}), S_OK);
    EXPECT_TRUE(control->Modified());
}

// The background picture through bitmap handles: a host's bitmap replaces it, it reads as
// a handle that a unit's PictureBitmap takes, 0 removes it, and the handle goes with the
// document's window.
TEST_F(Control, TheBackgroundPictureTakesAndGivesBitmaps) {
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    EXPECT_EQ(Get(18).AsI4(), 0) << "no picture";
    kv::draw::Bitmap image;
    ASSERT_TRUE(image.Create(8, 6, 0x0000FF));
    image.SetPixel(7, 5, 0x00FF00);
    const int32_t host = VxRegisterHandle(VxHandleKind::Bitmap, &image);
    ASSERT_EQ(PutProperty(D(), 18, Variant::I4(host)), S_OK);
    EXPECT_TRUE(control->PictureData().has_value()) << "kept as picture data";
    EXPECT_FALSE(control->Picture().has_value());
    EXPECT_TRUE(control->Modified());
    kv::draw::Bitmap copy;
    ASSERT_TRUE(control->PictureBitmap(&copy));
    ASSERT_EQ(copy.Width(), 8);
    ASSERT_EQ(copy.Height(), 6);
    EXPECT_EQ(copy.GetPixel(0, 0), image.GetPixel(0, 0));
    EXPECT_EQ(copy.GetPixel(7, 5), image.GetPixel(7, 5));
    // Its handle gives a unit the same picture.
    const int32_t background = Get(18).AsI4();
    ASSERT_NE(background, 0);
    auto* box = static_cast<VxFilledUnit*>(control->Document()->ActiveSheet()->UnitByName(u"box"));
    ASSERT_NE(box, nullptr);
    IDispatch* boxObject = VxAutomationObject(box);
    ASSERT_EQ(kv::com::InvokeByName(boxObject, u"PictureBitmap", kv::com::dispatch::kPropertyPut, {Variant::I4(background)}, nullptr),
              S_OK);
    const kv::draw::Bitmap* onBox = nullptr;
    box->GetPictureBitmap(onBox);
    ASSERT_NE(onBox, nullptr);
    EXPECT_EQ(onBox->GetPixel(7, 5), image.GetPixel(7, 5));
    // Numbers that name no bitmap are refused and change nothing; 0 removes the picture.
    EXPECT_EQ(PutProperty(D(), 18, Variant::I4(123456)), kErrParamMismatch);
    EXPECT_TRUE(control->PictureData().has_value());
    ASSERT_EQ(PutProperty(D(), 18, Variant::I4(0)), S_OK);
    EXPECT_FALSE(control->PictureData().has_value());
    EXPECT_EQ(Get(18).AsI4(), 0);
    // The handle is taken back with the window of the document it read.
    ASSERT_EQ(PutProperty(D(), 18, Variant::I4(host)), S_OK);
    const int32_t old = Get(18).AsI4();
    ASSERT_EQ(control->Run(File("two.tbl")), 0);
    box = static_cast<VxFilledUnit*>(control->Document()->ActiveSheet()->UnitByName(u"box"));
    EXPECT_EQ(kv::com::InvokeByName(VxAutomationObject(box), u"PictureBitmap", kv::com::dispatch::kPropertyPut,
                                    {Variant::I4(old)}, nullptr),
              kErrParamMismatch);
    VxReleaseHandle(host);
}

int32_t Twice(int32_t n) { return 2 * n; }

TEST_F(Control, ExecuteAndAddFunction) {
    // Without a document the script's error is the result.
    Variant v;
    EXPECT_EQ(control->Execute(u"RETURN 1 +", &v), kErrTooFewOperand);
    ASSERT_EQ(control->Execute(u"RETURN 6 * 7", &v), 0);
    EXPECT_EQ(v.AsI4(), 42);
    control->AddFunction(u"Twice", u"1", '1', reinterpret_cast<void*>(&Twice));
    ASSERT_EQ(CallMethod(D(), 34, {Variant::String(u"RETURN Twice(21)")}, &v), S_OK);
    EXPECT_EQ(v.AsI4(), 42);
    // Through dispatch the function is a handle the host registered; a raw number is refused.
    EXPECT_EQ(CallMethod(D(), 38, {Variant::String(u"Thrice"), Variant::String(u"1"), Variant::I4('1'), Variant::I4(123456)}),
              kErrParamMismatch);
    const int32_t handle = VxRegisterHandle(VxHandleKind::Function, reinterpret_cast<void*>(&Twice));
    ASSERT_EQ(CallMethod(D(), 38, {Variant::String(u"Double"), Variant::String(u"1"), Variant::I4('1'), Variant::I4(handle)}),
              S_OK);
    ASSERT_EQ(control->Execute(u"RETURN Double(4)", &v), 0);
    EXPECT_EQ(v.AsI4(), 8);
    // With a document: the active sheet is the context, errors go to OnError once, S_OK.
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    ASSERT_EQ(control->Execute(u"RETURN box.Right", &v), 0);
    EXPECT_EQ(v.AsR8(), 50);
    listener.heard.clear();
    Variant untouched = Variant::I4(-9);
    ASSERT_EQ(CallMethod(D(), 34, {Variant::String(u"RETURN nothere + 1")}, &untouched), S_OK);
    EXPECT_EQ(listener.Count("error:"), 1);
}

std::u16string& HintShown() {
    static std::u16string text;
    return text;
}

// The user draws the table in the control's window: the click that places it, then the drag.
TEST_F(Control, NewTableMakesTheCellsOfTheDraggedBandAsOneUndoStep) {
    std::ofstream(folder / "table.tbl", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\" range=\"0,0,600,400\">"
           "<sheet name=\"first\"><text name=\"text2\" bounds=\"500,300,540,320\"/></sheet></vx>";
    const VxSystemParams params = SystemParams();
    SystemParams().showGrid = false;
    control->resize(640, 440);
    ASSERT_EQ(control->Design(File("table.tbl")), 0);
    VxDocument* doc = control->Document();
    VxSheet* sheet = doc->ActiveSheet();
    doc->ScrollTo(0, 0);
    QApplication::processEvents();
    QWidget* view = doc->Window().Widget()->viewport();
    auto at = [doc](double x, double y) {
        VxPoint p{x, y};
        doc->SheetToClient(p);
        return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    };
    auto draw = [&](QPoint from, QPoint to) {
        QueueModalActionForTesting([view, from](QWidget*) { kv::test::MousePress(view, from); });
        QueueModalActionForTesting([view, from, to](QWidget*) {
            kv::test::MouseMove(view, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2), Qt::LeftButton);
            kv::test::MouseMove(view, to, Qt::LeftButton);
            kv::test::MouseRelease(view, to);
        });
    };
    // Sizes out of range draw nothing: false for the host, -1113 for a script.
    EXPECT_FALSE(control->NewTable(0, 2));
    EXPECT_FALSE(control->NewTable(3, 33));
    listener.heard.clear();
    Variant v;
    ASSERT_EQ(control->Execute(u"NewTable(33, 1)", &v), 0);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_NE(listener.heard[0].find("\r\nfunction parameter not match.\r\n"), std::string::npos) << listener.heard[0];

    const std::u16string before = [&] {
        std::u16string text;
        sheet->SaveToBuffer(text);
        return text;
    }();
    listener.heard.clear();
    draw(at(50, 40), at(350, 140));
    ASSERT_TRUE(control->NewTable(3, 2));
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    ASSERT_EQ(sheet->UnitCount(), 7);
    std::vector<std::string> cells;
    for (int i = 1; i < 7; ++i) {
        auto* cell = static_cast<VxText*>(sheet->UnitAt(i));
        ASSERT_EQ(cell->ClassId(), kClassText);
        int32_t mode = 0, sides = 0;
        cell->get_SelectMode(mode);
        cell->GetBorder(sides);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(sides, 15);
        EXPECT_EQ(cell->Pattern(), 1);
        EXPECT_TRUE(sheet->IsInSelection(cell));
        cells.push_back(Narrow(cell->Name()) + " " + std::to_string(std::lround(cell->Left())) + "," +
                        std::to_string(std::lround(cell->Top())) + "," + std::to_string(std::lround(cell->Right())) +
                        "," + std::to_string(std::lround(cell->Bottom())));
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"text1 50,40,150,90", "text3 150,40,250,90", "text4 250,40,350,90",
                                               "text5 50,90,150,140", "text6 150,90,250,140", "text7 250,90,350,140"}));
    EXPECT_EQ(sheet->Selection().size(), 6u);
    EXPECT_EQ(listener.Count("addunit"), 6) << "the host hears of each cell once the table stands";
    ASSERT_EQ(doc->Undo(), 0);
    std::u16string after;
    sheet->SaveToBuffer(after);
    EXPECT_EQ(after, before) << "one undo step";
    EXPECT_FALSE(doc->CanUndo());

    // A band without extent makes nothing; a locked sheet is refused with the hint.
    QueueModalActionForTesting([&](QWidget*) { kv::test::MousePress(view, at(60, 60)); });
    QueueModalActionForTesting([&](QWidget*) { kv::test::MouseRelease(view, at(60, 60)); });
    EXPECT_FALSE(control->NewTable(2, 2));
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_FALSE(doc->CanUndo());
    const VxHintHook hint = VxHintHookInUse();
    VxHintHookInUse() = [](std::u16string_view text, bool) { HintShown() = std::u16string(text); };
    sheet->SetLockedState(true);
    EXPECT_FALSE(control->NewTable(2, 2));
    EXPECT_EQ(HintShown(), u"cannot add unit on locked sheet.");
    EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "no wait for a click";
    VxHintHookInUse() = hint;
    SystemParams() = params;
}

TEST_F(Control, TheBuiltInFormsAreShownModally) {
    QWidget* seen = nullptr;
    QueueModalActionForTesting([&](QWidget* w) {
        seen = w;
        VxDocWindow* window = VxDocWindow::FromWidget(w);
        ASSERT_NE(window, nullptr);
        EXPECT_GT(window->Document().GetSheetCount(), 0) << "the about form is loaded";
        window->PostClose(0);
    });
    ASSERT_EQ(CallMethod(D(), -552), S_OK);
    EXPECT_NE(seen, nullptr);
    // The page-setup form: its sheet gets CurSheet and GetAvailablePapers; closed with 1.
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    std::vector<std::u16string> answers;
    QueueModalActionForTesting([&](QWidget* w) {
        VxDocWindow* window = VxDocWindow::FromWidget(w);
        ASSERT_NE(window, nullptr);
        window->PostClose(1);  // ends the loop once this action has returned
        VxDocument& form = window->Document();
        for (const char16_t* script : {u"RETURN CurSheet.Name",
                                       u"N = Array(1)\nS = Array(1)\nGetAvailablePapers(N, S)\n"
                                       u"RETURN N.Count = S.Count"}) {
            VxScriptTable locals;
            VxScriptValue result;
            VxScriptEngine engine(&form, nullptr, nullptr, nullptr);
            EXPECT_EQ(engine.Run(script, form.ActiveSheet(), &locals, &result), 0) << Narrow(script);
            answers.push_back(result.type == kVxBool ? (result.payload.b ? u"true" : u"false") : result.Text());
        }
    });
    Variant done;
    ASSERT_EQ(CallMethod(D(), 5, {}, &done), S_OK);
    EXPECT_EQ(done.AsBool(), kv::com::VARIANT_TRUE);
    EXPECT_EQ(answers, (std::vector<std::u16string>{u"first", u"true"})) << "CurSheet is the active sheet";
    // Closed with anything else: False.
    QueueModalActionForTesting([&](QWidget* w) { VxDocWindow::FromWidget(w)->PostClose(2); });
    ASSERT_EQ(CallMethod(D(), 5, {}, &done), S_OK);
    EXPECT_EQ(done.AsBool(), kv::com::VARIANT_FALSE);
}

// A click on a unit of a form's window: the window of the widget given.
void ClickUnit(QWidget* w, const char16_t* name) {
    VxDocWindow* window = VxDocWindow::FromWidget(w);
    ASSERT_NE(window, nullptr);
    VxDocument& form = window->Document();
    VxUnit* unit = form.ActiveSheet() != nullptr ? form.ActiveSheet()->UnitByName(name) : nullptr;
    ASSERT_NE(unit, nullptr) << Narrow(name);
    VxRect r;
    unit->GetBounds(r);
    VxPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    form.SheetToClient(centre);
    kv::test::MouseClick(window->Widget()->viewport(), QPoint(static_cast<int>(centre.x), static_cast<int>(centre.y)));
}

TEST_F(Control, FormButtonsRunTheirClickHandlers) {
    // The page-setup form: "ok" closes it with 1, "cancel" with 0.
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    QueueModalActionForTesting([](QWidget* w) { ClickUnit(w, u"ok"); });
    EXPECT_TRUE(control->SetPage());
    QueueModalActionForTesting([](QWidget* w) { ClickUnit(w, u"cancel"); });
    EXPECT_FALSE(control->SetPage());
    // A form of a script, shown modally: its button's handler gives the result.
    std::ofstream(folder / "form.tbl", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\" range=\"0,0,200,100\">"
           "<sheet name=\"page\"><text name=\"go\" bounds=\"20,20,120,60\" text=\"OK\"><programe><!--\r\n"
           "published function onclick(Sender)\r\n  Close(7)\r\nend function\r\n--></programe></text></sheet></vx>";
    QueueModalActionForTesting([](QWidget* w) { ClickUnit(w, u"go"); });
    Variant result;
    ASSERT_EQ(control->Execute(u"F = Create(0, '" + File("form.tbl") + u"', false, false)\nRETURN F.ShowModal()", &result),
              0);
    EXPECT_EQ(result.AsI4(), 7);
    // A document the control runs: the click reaches the unit's handler.
    std::ofstream(folder / "run.tbl", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\" range=\"0,0,200,100\">"
           "<sheet name=\"page\"><text name=\"go\" bounds=\"20,20,120,60\" text=\"Go\"><programe><!--\r\n"
           "published function onclick(Sender)\r\n  Sender.Hint = 'clicked'\r\nend function\r\n--></programe></text>"
           "<text name=\"modal\" bounds=\"20,70,120,95\" text=\"Form\"><programe><!--\r\n"
           "published function onlbuttondown(Sender, X, Y)\r\n  F = Create(0, '"
        << (folder / "form.tbl").string()
        << "', false, false)\r\n  F.ShowModal()\r\nend function\r\n--></programe></text></sheet></vx>";
    ASSERT_EQ(control->Run(File("run.tbl")), 0);
    QApplication::processEvents();
    ClickUnit(control->Document()->Window().Widget(), u"go");
    EXPECT_EQ(control->Document()->ActiveSheet()->UnitByName(u"go")->Hint(), u"clicked");
    // A press that opens a modal form: the form takes the mouse, the press captures
    // nothing, and the next click works.
    control->Document()->ActiveSheet()->UnitByName(u"go")->SetHint(u"");
    QueueModalActionForTesting([](QWidget* w) { ClickUnit(w, u"go"); });
    ClickUnit(control->Document()->Window().Widget(), u"modal");
    EXPECT_EQ(InputState().captureUnit, nullptr);
    ClickUnit(control->Document()->Window().Widget(), u"go");
    EXPECT_EQ(control->Document()->ActiveSheet()->UnitByName(u"go")->Hint(), u"clicked");
}

TEST_F(Control, EventsReachTheListenerAndTheAdvisedSinksInOrder) {
    ComPtr<Sink> a = ComPtr<Sink>::Adopt(new Sink), b = ComPtr<Sink>::Adopt(new Sink);
    uint32_t ca = 0, cb = 0;
    ASSERT_EQ(control->Advise(a.get(), &ca), S_OK);
    ASSERT_EQ(control->Advise(b.get(), &cb), S_OK);
    ASSERT_EQ(control->Design(File("two.tbl")), 0);
    for (Sink* sink : {a.get(), b.get()}) {
        sink->events.clear();
        sink->first.clear();
    }
    listener.heard.clear();
    control->AddSheet();
    EXPECT_EQ(listener.Count("addsheet"), 1);
    ASSERT_FALSE(a->events.empty());
    EXPECT_EQ(a->events, b->events);
    EXPECT_EQ(a->events[0], kEventAddSheet);
    EXPECT_TRUE(IsEngineWrapper(a->first[0].AsDispatch())) << "the sheet as its wrapper";
    ASSERT_EQ(control->Unadvise(cb), S_OK);
    const size_t heardByB = b->events.size();
    control->SetActiveSheetIndex(2);
    EXPECT_EQ(b->events.size(), heardByB) << "no events after Unadvise";
    bool sawSheetChange = false;
    for (kv::com::DISPID id : a->events) sawSheetChange = sawSheetChange || id == kEventSheetChange;
    EXPECT_TRUE(sawSheetChange);
    // The automation object outlives the control safely.
    ComPtr<IDispatch> kept(control->Dispatch());
    control.reset();
    Variant v;
    EXPECT_EQ(GetProperty(kept.get(), 19, &v), kv::com::E_FAIL);
}

}  // namespace
}  // namespace vx
