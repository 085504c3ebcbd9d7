#pragma once

#include "ui/FormPlatform.h"

#include "ui/qt/LeakViewWidget.h"

#include <QPoint>
#include <QPointer>

class QWidget;

namespace voidpin {

// The window's system services over Qt Widgets: boxes, file dialogs, closing, repainting
// and moving the window. The window widget is attached once it exists.
class QtPlatform : public FormPlatform {
public:
    QtPlatform() = default;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;
    // A leak view still open when the program ends goes with it, without a word to the form.
    ~QtPlatform() override { delete m_leakView.data(); }

    void attach(QWidget* window) { m_window = window; }

    // The screen position of the pointer event being handled: the hit test reads the
    // pointer there, which stays right while the window moves under it.
    void notePointer(QPoint globalPos) {
        m_pointer = globalPos;
        m_pointerKnown = true;
    }

    void showMessageBox(const std::string& text, const std::string& caption, BoxIcon icon) override;
    std::string openFileName(const std::string& title, const std::string& filterDescription,
                             const std::string& pattern) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    char filterPatternSeparator() const override { return ' '; }
    void beginWait() override;
    void endWait() override;
    void closeWindow() override;
    void repaintControl(const Control& control) override;
    ScreenPoint cursorPos() const override;
    ScreenPoint windowPos() const override;
    std::int32_t defaultHitTest(const HitTestMessage& message) const override;
    bool startSystemMove() override;
    void moveWindow(ScreenPoint topLeft) override;
    void runOnWindowThread(std::function<void()> work) override;
    void showLeakView(LeakView& view, std::function<void()> closed) override;
    void repaintLeakView() override;
    bool putOnClipboard(const std::string& text) override;
    // The leak view's window, while it is open.
    QWidget* leakViewWidget() const;
    char pathSeparator() const override { return '/'; }
    std::string executablePath() const override;

private:
    QWidget* m_window = nullptr;
    QPointer<LeakViewWidget> m_leakView;
    QPoint m_pointer;
    bool m_pointerKnown = false;
};

} // namespace voidpin
