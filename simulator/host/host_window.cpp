// The simulator window (see host_window.h). The composition runs on the user-interface
// thread every 20 ms (Qt paints only there); the firmware writes the display buffer from
// its own threads without a lock, so a frame may show a picture that is partly updated.
#include "simulator/host/host_window.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "common/file_io.h"
#include "platform/dialog_service.h"
#include "platform/settings.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_timer.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/host/host_serial_choice.h"

QImage host_panel_picture() {
  QImage picture(host_panel_width, host_panel_height, QImage::Format_RGB32);
  picture.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath body;
  body.addRoundedRect(QRectF(2, 2, host_panel_width - 4, host_panel_height - 4), 18, 18);
  p.fillPath(body, QColor(0x3C, 0x41, 0x46));
  p.setPen(QPen(QColor(0x22, 0x25, 0x28), 3));
  p.drawPath(body);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The frame around the opening, then the opening itself.
  p.fillRect(host_lcd_origin_x - 6, host_lcd_origin_y - 6, lcd_width() + 12, lcd_height() + 12, QColor(0x1A, 0x1C, 0x1E));
  p.fillRect(host_lcd_origin_x, host_lcd_origin_y, lcd_width(), lcd_height(), Qt::black);
  // The power lamp below the LCD.
  p.setBrush(QColor(0x30, 0xC0, 0x40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(host_panel_width / 2, host_lcd_origin_y + lcd_height() + 30), 5, 5);
  return picture;
}

bool host_window_to_lcd(int x, int y, int* lcd_x, int* lcd_y) {
  if (x < host_lcd_origin_x || x > host_lcd_origin_x + lcd_width()) return false;
  if (y <= host_lcd_origin_y || y > host_lcd_origin_y + lcd_height()) return false;
  *lcd_x = x - host_lcd_origin_x;
  *lcd_y = y - host_lcd_origin_y;
  return true;
}

void host_delete_flash_files() {
  const kv::FileStatus status = kv::RemoveFilesBelow(host_program_folder(), "Flash");
  if (status != kv::FileStatus::kOk && status != kv::FileStatus::kMissing)
    host_log("the Flash folder was not cleared: %s", kv::FileStatusText(status));
}

static bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool host_headless() {
  if (env_set("QVHMI_HEADLESS")) return std::string(std::getenv("QVHMI_HEADLESS")) != "0";
  // Qt's off-screen platform shows nothing either.
  return env_set("QT_QPA_PLATFORM") && std::string(std::getenv("QT_QPA_PLATFORM")) == "offscreen";
}

bool host_display_missing() {
  if (host_headless()) return false;
  // A platform chosen by name other than the two window systems brings its own output.
  if (env_set("QT_QPA_PLATFORM")) {
    const std::string platform = std::getenv("QT_QPA_PLATFORM");
    if (platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0) return false;
  }
  return !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
}

bool host_write_png(const QImage& image, const std::string& path) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  return kv::WriteFileReplacing(path, std::string_view(png.constData(), size_t(png.size()))) == kv::FileStatus::kOk;
}

QvhmiWindow::QvhmiWindow(const host_start_args& args, QWidget* parent) : QWidget(parent), args_(args) {
  setWindowTitle("QVHMI");
  setWindowFlag(Qt::FramelessWindowHint);
  panel_ = host_panel_picture();
  shown_ = panel_;
  setFixedSize(panel_.size());
  refresh_timer_.setInterval(20);
  connect(&refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
  refresh_timer_.start();
}

QvhmiWindow::~QvhmiWindow() { teardown(); }

bool QvhmiWindow::start_runtime() {
  flash_set_archive(args_.archive_path, kv::ArchivePassword());
  if (flash_load_archive() == 0) {
    std::fprintf(stderr, "QVHMI: %s\n", flash_last_error().c_str());
  }
  host_firmware_stop();
  host_display_free();
  int width = lcd_width() != 0 ? lcd_width() : 800;
  int height = lcd_height() != 0 ? lcd_height() : 480;
  if (host_display_alloc(width, height) == 0) return false;
  touch_reset();
  host_firmware_start();
  running_ = true;
  return true;
}

QImage QvhmiWindow::compose() const {
  QImage picture = panel_.copy();
  const uint32_t* pixels = host_display_pixels();
  if (pixels != nullptr) {
    // Rows are stored bottom-up: the last buffer row is the top line of the LCD.
    const int w = host_display_width();
    const int h = host_display_height();
    QImage lcd(reinterpret_cast<const uchar*>(pixels), w, h, w * 4, QImage::Format_RGB32);
    QPainter p(&picture);
    p.drawImage(QRect(host_lcd_origin_x, host_lcd_origin_y, lcd_width(), lcd_height()), lcd.mirrored(false, true));
  }
  if (!serial_message_.empty()) {
    // On the bezel above the LCD: the panel's own screens stay as the firmware draws them.
    QPainter p(&picture);
    const QRect box(host_lcd_origin_x - 6, 8, lcd_width() + 12, host_lcd_origin_y - 18);
    p.fillRect(box, QColor(0x8B, 0x1A, 0x1A));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box.adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QString::fromStdString(serial_message_));
  }
  return picture;
}

void QvhmiWindow::refresh() {
  // The count is read first: a frame handed over while this one is composed is written
  // on the next refresh, so the last frame written is never a torn one.
  const unsigned frames = host_display_frame_count();
  if (const uint32_t changes = host_serial_problem_changes(); changes != serial_problem_seen_) {
    serial_problem_seen_ = changes;
    serial_message_ = host_serial_problem_message(host_serial_last_problem());
    setToolTip(QString::fromStdString(serial_message_));
    // Headless there is no window to read it on: the log says it, once per change.
    if (host_headless() && !serial_message_.empty()) host_log("%s", serial_message_.c_str());
    last_frame_ = frames - 1;  // the frame files show it too
  }
  shown_ = compose();
  if (frames != last_frame_) {
    last_frame_ = frames;
    if (const char* folder = std::getenv("QVHMI_FRAMES"); folder != nullptr && *folder != '\0') {
      host_write_png(shown_, std::string(folder) + "/frame.png");
    }
  }
  update();
}

void QvhmiWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, shown_);
}

void QvhmiWindow::press(int x, int y) {
  int lx;
  int ly;
  if (host_window_to_lcd(x, y, &lx, &ly)) {
    host_touch_down(lx, ly);
  } else if (windowHandle() != nullptr && !host_headless()) {
    windowHandle()->startSystemMove();
  }
  refresh();
}

// Off the LCD the point goes on outside it; the panel holds it to the LCD's edges.
void QvhmiWindow::move(int x, int y) { host_touch_drag(x - host_lcd_origin_x, y - host_lcd_origin_y); }

void QvhmiWindow::release() { host_touch_up(); }

void QvhmiWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    press(int(event->position().x()), int(event->position().y()));
  } else if (event->button() == Qt::RightButton) {
    QMenu menu(this);
    menu.addAction("重启HMI", this, [this] { command(host_cmd_restart); });
    menu.addSeparator();
    menu.addAction("清除掉电", this, [this] { command(host_cmd_clear_retained); });
    menu.addSeparator();
    serial_menu_add(&menu);
    menu.addSeparator();
    menu.addAction("退出程序", this, [this] { command(host_cmd_exit); });
    menu.exec(event->globalPosition().toPoint());
  }
}

void QvhmiWindow::serial_menu_add(QMenu* menu) {
  const std::string in_use = host_serial_device();
  QMenu* serial = menu->addMenu(QString::fromStdString("串口: " + in_use));
  for (const std::string& device : host_serial_device_list()) {
    QAction* action = serial->addAction(QString::fromStdString(device), this, [this, device] { choose_serial_device(device); });
    action->setCheckable(true);
    action->setChecked(device == in_use);
  }
  serial->addSeparator();
  serial->addAction("输入设备路径...", this, [this] { serial_path_ask(); });
}

void QvhmiWindow::serial_path_ask() {
  bool ok = false;
  const QString path = QInputDialog::getText(this, "串口设备", "设备路径:", QLineEdit::Normal,
                                             QString::fromStdString(host_serial_device()), &ok);
  if (ok) choose_serial_device(path.trimmed().toStdString());
}

void QvhmiWindow::choose_serial_device(const std::string& path) {
  if (const std::string refusal = host_serial_path_refusal(path); !refusal.empty()) {
    kv::Dialogs().MessageBox(refusal, "串口设备", kv::mb::kOk | kv::mb::kIconExclamation);
    return;
  }
  if (!host_serial_choose(path)) {
    kv::Dialogs().MessageBox("串口设备已切换，但无法保存到设置文件: " + kv::SettingsPath(), "串口设备",
                             kv::mb::kOk | kv::mb::kIconExclamation);
  }
}

void QvhmiWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(int(event->position().x()), int(event->position().y()));
}

void QvhmiWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) release();
}

void QvhmiWindow::restart_threads() {
  host_firmware_stop();
  touch_reset();
  host_firmware_start();
}

void QvhmiWindow::command(int id) {
  switch (id) {
    case host_cmd_restart:
      host_save_retained();
      restart_threads();
      break;
    case host_cmd_clear_retained:
      // Clearing must also drop the copies in memory: they would otherwise be read by the
      // restarted firmware and written back at exit, undoing the clear. The firmware is
      // stopped first so nothing touches the store while it is reloaded from the archive.
      host_firmware_stop();
      host_delete_flash_files();
      flash_free_all();
      flash_load_archive();
      touch_reset();
      host_firmware_start();
      break;
    case host_cmd_exit:
      // The program ends here whether the window was ever shown or not: closing a
      // window that was never shown does not end the application by itself.
      shut_down();
      close();
      QCoreApplication::quit();
      break;
    default:
      break;
  }
}

void QvhmiWindow::shut_down() {
  if (!running_) return;
  host_save_retained();
  teardown();
}

void QvhmiWindow::teardown() {
  if (!running_) return;
  running_ = false;
  refresh_timer_.stop();
  host_firmware_stop();
  host_display_free();
  flash_free_all();
  host_timer_clear();
}

void QvhmiWindow::closeEvent(QCloseEvent* event) {
  shut_down();
  event->accept();
}
