// The macro editor (宏指令编辑器) as a user works it in a test through the real main frame:
// 新建 in the macro manager opens the new macro's page, the test writes and builds on it,
// and both close. Header only; the test links the macro editor (kv_macro).
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "editor/frame/main_frame.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_manager.h"
#include "platform/ui/modal_loop.h"
#include "view/compile_commands.h"

namespace kv::test {

// 编译 on the page (its OK) and the build awaited, bounded; the build's output lines.
inline std::vector<std::string> BuildMacro(MacroCompilerPage& page) {
  EXPECT_TRUE(page.Click(ui::kIdOk));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (page.Building() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return page.OutputLines();
}

// 宏指令编辑器 from the frame, 新建, `onPage` on the new macro's page, which then closes, and
// the manager closed with OK. The number of built macros the manager lists then (-1 when
// the manager or the page did not open).
inline int WithNewMacro(CMainFrame& frame, const std::function<void(MacroCompilerPage& page)>& onPage) {
  int built = -1;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* manager = dynamic_cast<CMacrion*>(window);
    ASSERT_NE(manager, nullptr);
    bool opened = false;
    ui::QueueModalActionForTesting([&](QWidget* pageWindow) {
      auto* page = dynamic_cast<MacroCompilerPage*>(pageWindow);
      ASSERT_NE(page, nullptr);
      opened = true;
      onPage(*page);
      if (page->InModalLoop()) page->Click(ui::kIdCancel);
    });
    manager->Click(CMacrion::kIdNew);
    if (opened) built = manager->ItemCount(CMacrion::kIdCompiled);
    manager->Click(ui::kIdOk);
  });
  frame.RunCommand(kCmdMacroEditor);
  return built;
}

}  // namespace kv::test
