// The click that drops what a new-unit command hangs on a document window's cursor (a part
// of the editor's insert commands, a library unit): queued before the command, it runs
// inside the placement's loop, moves the mouse to the client point and clicks there.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include "platform/ui/modal_loop.h"
#include "tests/support/input_events.h"

namespace kv::test {

inline void QueueDropAt(QWidget* viewport, QPoint at) {
    QPointer<QWidget> view(viewport);
    kv::ui::QueueModalActionForTesting([view, at](QWidget*) {
        if (view == nullptr) return;
        QCursor::setPos(view->mapToGlobal(at));
        MouseMove(view, at);
        MouseClick(view, at);
    });
}

}  // namespace kv::test
