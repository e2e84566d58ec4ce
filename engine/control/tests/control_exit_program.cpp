// A small host of the control for the tests of the engine's end with the program: it makes
// a control on a document and leaves without stopping anything itself. Exit code 0 when
// the engine ended as it should; the tests also read its error output for sanitizer
// reports.
//
//   control_exit_program leave <document>
//       a window with a control, shown, the event loop run once; main's objects then go
//       in their order (window and control, then the application object).
//   control_exit_program application-first <document>
//       the application object goes while the control is left: the engine goes on for
//       the control, and the process ends with both.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/api/window.h"
#include "engine/model/vx_startup.h"

namespace {

enum Exit { kClean = 0, kUsage = 2, kStillRunning = 3, kStoppedTooEarly = 4, kNoDocument = 5 };

std::u16string Wide(const char* s) { return std::u16string(s, s + std::strlen(s)); }

bool EngineRuns() { return vx::VxEngineHostRunning() || vx::VxIsStartedUp(); }

int Leave(int argc, char** argv, const char* document) {
    int rc = kClean;
    {
        QApplication app(argc, argv);
        QWidget window;
        auto* control = new vx::VxControl(&window);
        control->resize(200, 120);
        if (control->Design(Wide(document)) != 0 || control->SheetCount() == 0) return kNoDocument;
        window.show();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        rc = app.exec();
    }
    return EngineRuns() ? kStillRunning : rc;
}

// Widgets cannot go after the application object (Qt's rule), so a host whose application
// object goes first leaves its control for good: the process ends with it.
QWidget* g_leftWindow = nullptr;

int ApplicationFirst(int argc, char** argv, const char* document) {
    auto* app = new QApplication(argc, argv);
    g_leftWindow = new QWidget;
    auto* control = new vx::VxControl(g_leftWindow);
    if (control->Run(Wide(document)) != 0 || control->SheetCount() == 0) return kNoDocument;
    g_leftWindow->show();
    QApplication::processEvents();
    delete app;
    return EngineRuns() ? kClean : kStoppedTooEarly;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s leave|application-first <document>\n", argv[0]);
        return kUsage;
    }
    int qtArgc = 1;
    if (std::strcmp(argv[1], "leave") == 0) return Leave(qtArgc, argv, argv[2]);
    if (std::strcmp(argv[1], "application-first") == 0) return ApplicationFirst(qtArgc, argv, argv[2]);
    return kUsage;
}
