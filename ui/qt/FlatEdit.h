#pragma once

#include <QLineEdit>

namespace voidpin {

// An edit field of the window. Entering it by Tab or Shift+Tab leaves its text unselected
// and the cursor where it was, where Qt would select all of it.
class FlatEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace voidpin
