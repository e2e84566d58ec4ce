// Lumbervex, the batch download program (see batchprog/batch_app.h).
#include <QApplication>

#include "batchprog/batch_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return kv::batch::RunLumbervex(kv::batch::HeadlessStart());
}
