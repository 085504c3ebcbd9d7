#include "ui/qt/FlatEdit.h"

#include <QFocusEvent>

namespace voidpin {

void FlatEdit::focusInEvent(QFocusEvent* event) {
    const int cursor = cursorPosition();
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        setCursorPosition(cursor);
    }
}

} // namespace voidpin
