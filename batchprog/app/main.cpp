// Lumbervex, the batch download program (see batchprog/batch_app.h).
#include <QApplication>

#include <cstdlib>

#include "batchprog/batch_app.h"
#include "platform/ui/qt_language.h"

int main(int argc, char** argv) {
  const bool headless = kv::batch::HeadlessStart();
  // Without a window the program needs no display: Qt's platform plugin would abort where
  // there is none, so a headless start picks the offscreen one unless the caller chose.
  if (headless && std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  kv::ui::LoadQtTranslation(app);
  return kv::batch::RunLumbervex(headless);
}
