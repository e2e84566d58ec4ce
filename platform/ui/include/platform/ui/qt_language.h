// Qt's own texts in the suite's language: the standard buttons and titles of message boxes
// and file dialogs (是, 否, 取消, 打开, 保存) come from Qt's Chinese translation, which every
// program of the suite loads as it starts.
#pragma once

class QCoreApplication;

namespace kv::ui {

// Installs Qt's Chinese translation into `app` (the translator lives as long as the app).
// False when the translation is not installed: Qt's English texts then stay.
bool LoadQtTranslation(QCoreApplication& app);

}  // namespace kv::ui
