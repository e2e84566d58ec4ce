// Writes the wiring picture the new-project wizard shows for a device without a picture of
// its own, "Diagram/unknow.bmp" of the program folder (500 x 240).
//   diagram_gen <picture>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: diagram_gen <picture>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QImage picture(500, 240, QImage::Format_RGB888);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(QPen(QColor(128, 128, 128), 2));
  painter.drawRect(picture.rect().adjusted(1, 1, -2, -2));
  QFont font(QStringLiteral("Sans"));
  font.setPixelSize(28);
  painter.setFont(font);
  painter.setPen(QColor(64, 64, 64));
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("暂无接线图"));
  painter.end();
  if (!picture.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
    std::fprintf(stderr, "diagram_gen: %s not written\n", argv[1]);
    return 1;
  }
  return 0;
}
