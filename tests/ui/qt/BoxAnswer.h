#pragma once

// A ModalDriver step for a message box: it keeps what the box showed, then clicks one of its
// buttons as the user would.
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QtTest>

namespace voidpin::test {

struct BoxSeen {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Every button of the box: the step fails on a box with any button of its own making.
    QMessageBox::StandardButtons buttons;
};

inline ModalDriver::Step answerBox(BoxSeen& seen, QMessageBox::StandardButton answer) {
    return [&seen, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        for (QAbstractButton* button : box->buttons())
            QVERIFY2(box->standardButton(button) != QMessageBox::NoButton,
                     qPrintable(button->text()));
        QVERIFY(box->button(answer) != nullptr);
        box->button(answer)->click();
    };
}

} // namespace voidpin::test
