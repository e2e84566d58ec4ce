// Printing to PDF through the print dialog service, checked with poppler's pdfinfo (page
// count and size) and pdftoppm (what a printed page shows).
#include <gtest/gtest.h>

#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>

#include "engine/document/tests/paint_probe.h"
#include "engine/document/vx_document_paint.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_system_params.h"
#include "platform/recording_dialog_service.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using kv::draw::Rgb;
using testing::AddProbe;

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "printing_peer_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;  // points
};

PdfInfo Info(const fs::path& pdf) {
    const QString out = RunTool("pdfinfo", {QString::fromStdString(pdf.string())});
    PdfInfo info;
    QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(out);
    if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
    if (size.hasMatch()) {
        info.width = size.captured(1).toDouble();
        info.height = size.captured(2).toDouble();
    }
    return info;
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        dir = fs::temp_directory_path() / ("kv_printing_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        pdf = dir / "out.pdf";
        for (const char16_t* name : {u"one", u"two", u"three"}) sheets.push_back(doc.AddSheet(name));
        doc.SetActiveSheet(sheets[0]);
    }
    void TearDown() override {
        SetPrintDialog(nullptr);
        SystemParams().printColor = false;
        fs::remove_all(dir);
    }
    // A dialog that prints the sheets from..to to the test's file and remembers its request.
    void Answer(int from, int to, int copies = 1) {
        SetPrintDialog([this, from, to, copies](const VxPrintRequest& r, VxPrintChoice& c) {
            request = r;
            c.fromPage = from;
            c.toPage = to;
            c.copies = copies;
            c.outputFile = pdf.string();
            return true;
        });
    }
    VxDocument doc{true};
    std::vector<VxSheet*> sheets;
    fs::path dir, pdf;
    VxPrintRequest request;
};

TEST_F(Printing, SheetsThatAreNotVisiblePrintOnePagePerSheetOfTheRange) {
    Answer(2, 3);
    EXPECT_EQ(doc.Print(), 2);
    EXPECT_EQ(request.minPage, 1);
    EXPECT_EQ(request.maxPage, 3);
    EXPECT_EQ(request.toPage, 3);
    EXPECT_EQ(Info(pdf).pages, 2);
    // Copies repeat the pages; unprintable sheets are left out.
    bool printable = false;
    sheets[2]->put_Printable(0);
    sheets[2]->get_Printable(printable);
    ASSERT_FALSE(printable);
    Answer(1, 3, 2);
    EXPECT_EQ(doc.Print(), 4);
    EXPECT_EQ(Info(pdf).pages, 4);
}

TEST_F(Printing, VisibleSheetsShareOnePage) {
    sheets[1]->SetVisibleState(true);
    testing::PaintProbe* first = AddProbe(sheets[0], Rgb(0, 0, 255), 0, 0, 10, 10);
    testing::PaintProbe* shown = AddProbe(sheets[1], Rgb(0, 0, 255), 0, 0, 10, 10);
    testing::PaintProbe* other = AddProbe(sheets[2], Rgb(0, 0, 255), 0, 0, 10, 10);
    Answer(1, 3);
    EXPECT_EQ(doc.Print(), 1);
    EXPECT_EQ(Info(pdf).pages, 1);
    // The active sheet and the shown one are drawn on it; the third sheet is neither.
    EXPECT_EQ(first->paints, 1);
    EXPECT_EQ(shown->paints, 1);
    EXPECT_EQ(other->paints, 0);
    // Units paint for a printer, in grey while colour printing is off.
    EXPECT_TRUE(shown->sawPrinting);
    EXPECT_TRUE(shown->sawGreyPrint);
    EXPECT_FALSE(GreyPrint().on);
    SystemParams().printColor = true;
    EXPECT_EQ(doc.Print(), 1);
    EXPECT_FALSE(shown->sawGreyPrint);
    EXPECT_EQ(request.devMode->color, VxDevMode::kColorPrint);
}

TEST_F(Printing, PageSizeFollowsThePaperAndOrientation) {
    struct Case {
        const char* name;
        double width, height;  // paper, millimetres
        int orientation;
        double ptWidth, ptHeight;
    };
    const Case cases[] = {
        {"default A4 portrait", 210, 296.9, 1, 595.3, 841.6},
        {"A4 landscape", 210, 297, 2, 841.9, 595.3},
        {"custom 100 x 150", 100, 150, 1, 283.5, 425.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Page()->SetPaperSize(c.width, c.height);
        doc.Page()->SetOrientation(c.orientation);
        Answer(1, 1);
        ASSERT_EQ(doc.Print(), 1);
        ASSERT_TRUE(request.devMode);
        EXPECT_EQ(request.devMode->orientation, c.orientation);
        const PdfInfo info = Info(pdf);
        EXPECT_NEAR(info.width, c.ptWidth, 1.0);
        EXPECT_NEAR(info.height, c.ptHeight, 1.0);
    }
}

TEST_F(Printing, PrintedPageShowsTheSheetInsideTheMargins) {
    // A4 paper on the sheet; one unit covering the whole page, one in the upper half.
    AddProbe(sheets[0], Rgb(0, 0, 255), 0, 0, 210, 296.9);
    AddProbe(sheets[0], Rgb(255, 0, 0), 50, 50, 160, 100);
    SystemParams().printColor = true;
    Answer(1, 1);
    ASSERT_EQ(doc.Print(), 1);
    EXPECT_FALSE(doc.IsPrinting());
    EXPECT_DOUBLE_EQ(doc.Zoom(), 1.0);
    // 10 dpi: a millimetre is 0.39 pixels, the 10 mm margins about 4 pixels.
    RunTool("pdftoppm", {"-r", "10", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                     QString::fromStdString((dir / "page").string())});
    QImage page(QString::fromStdString((dir / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 83, 1);
    auto isColour = [&](int x, int y, QRgb want) {
        const QRgb got = page.pixel(x, y);
        return std::abs(qRed(got) - qRed(want)) < 60 && std::abs(qGreen(got) - qGreen(want)) < 60 &&
               std::abs(qBlue(got) - qBlue(want)) < 60;
    };
    EXPECT_TRUE(isColour(1, 1, qRgb(255, 255, 255)));    // margin: clipped
    EXPECT_TRUE(isColour(10, 10, qRgb(0, 0, 255)));      // inside the margins
    EXPECT_TRUE(isColour(41, 29, qRgb(255, 0, 0)));      // the unit at 105 x 75 mm
    EXPECT_TRUE(isColour(81, 115, qRgb(255, 255, 255)));
}

TEST_F(Printing, WithoutAPrintDialogTheFileDialogChoosesThePdf) {
    doc.SetFileName(u"C:\\projects\\line.qvhmi");
    kv::RecordingDialogService dialogs;
    dialogs.QueueFiles({pdf.string()});
    EXPECT_EQ(doc.Print(), 3);  // every sheet, one copy
    EXPECT_EQ(Info(pdf).pages, 3);
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    const kv::FileDialogRequest& asked = dialogs.fileDialogs()[0].request;
    EXPECT_EQ(asked.kind, kv::FileDialogRequest::Kind::Save);
    EXPECT_EQ(asked.fileName, "line.pdf");
    EXPECT_EQ(asked.defaultExtension, ".pdf");
    // Cancelled: nothing printed.
    dialogs.QueueCancel();
    fs::remove(pdf);
    EXPECT_EQ(doc.Print(), 0);
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(Printing, CancelledOrMissingDialogPrintsNothing) {
    // No print dialog and no user interface to ask.
    EXPECT_EQ(doc.Print(), 0);
    SetPrintDialog([](const VxPrintRequest&, VxPrintChoice&) { return false; });
    EXPECT_EQ(doc.Print(), 0);
    EXPECT_FALSE(fs::exists(pdf));
    // An output file that cannot be written prints nothing and leaves the view as it was.
    SetPrintDialog([this](const VxPrintRequest&, VxPrintChoice& c) {
        c.outputFile = (dir / "missing" / "out.pdf").string();
        return true;
    });
    EXPECT_EQ(doc.Print(), 0);
    EXPECT_FALSE(doc.IsPrinting());
    EXPECT_FALSE(GreyPrint().on);
    // A paper too large for any page image: nothing printed.
    doc.Page()->SetPaperSize(1e6, 1e6);
    Answer(1, 3);
    EXPECT_EQ(doc.Print(), 0);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(doc.IsPrinting());
    // Nothing printable in the range: no job and no file.
    for (VxSheet* sheet : sheets) sheet->put_Printable(0);
    Answer(1, 3);
    EXPECT_EQ(doc.Print(), 0);
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace vx
