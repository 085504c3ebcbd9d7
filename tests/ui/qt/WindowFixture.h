#pragma once

// What the tests of the Qt window share: the window, made afresh and shown offscreen for
// each test so that none sees what another left, the points of its buttons, and the
// test program's start.
#include "ui/qt/Fonts.h"
#include "ui/qt/VoidpinWindow.h"

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace voidpin::test {

inline const QPoint kSelectFiles(30, 155);
inline const QPoint kMarkLeak(140, 156);
inline const QPoint kMarkHole(140, 176);

// A test class derives from this beside QObject, and opens the window in its init() and
// closes it in its cleanup().
class WindowFixture {
protected:
    void openWindow() {
        m_window = std::make_unique<VoidpinWindow>();
        widget().show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget()));
    }
    void closeWindow() { m_window.reset(); }

    VoidpinWindow& window() { return *m_window; }
    TForm1& form() { return m_window->form(); }
    QWidget& widget() { return m_window->widget(); }

private:
    std::unique_ptr<VoidpinWindow> m_window;
};

// Runs the tests of one class, offscreen unless QT_QPA_PLATFORM names another platform, with
// the window's font registered as the program registers it.
template <class Tests> int runWindowTests(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    registerTahoma();
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}

} // namespace voidpin::test
