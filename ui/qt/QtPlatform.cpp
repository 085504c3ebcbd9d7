#include "ui/qt/QtPlatform.h"

#include "ui/Layout.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStringDecoder>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include <utility>

namespace voidpin {

namespace {

// Swallows what the user did while the window was busy: it was meant for a window that
// could not answer, and would otherwise run once the work is done.
class InputSwallower : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void QtPlatform::showMessageBox(const std::string& text, const std::string& caption, BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    m_window);
    // Paths and messages are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool QtPlatform::askYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, m_window);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

std::string QtPlatform::openFileName(const std::string& title, const std::string& filterDescription,
                                     const std::string& pattern) {
    QFileDialog dialog(m_window, QString::fromStdString(title));
    // Qt's own dialog behaves the same on every desktop, and the tests can drive it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: opening the file is Mark Leak's business.
    dialog.setFileMode(QFileDialog::AnyFile);
    QString filter = QString::fromStdString(filterDescription);
    const QString patternText = QString::fromStdString(pattern);
    if (!filter.contains(patternText)) {
        filter += QStringLiteral(" (%1)").arg(patternText);
    }
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

void QtPlatform::beginWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The new cursor reaches the display only when events are next handled; input is left
    // waiting, for endWait to drop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtPlatform::endWait() {
    InputSwallower swallower;
    qApp->installEventFilter(&swallower);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&swallower);
    QApplication::restoreOverrideCursor();
}

void QtPlatform::closeWindow() {
    // The program ends with its small window: the leak view goes with it.
    if (m_leakView)
        m_leakView->close();
    m_window->close();
}

void QtPlatform::showLeakView(LeakView& view, std::function<void()> closed) {
    if (!m_leakView) {
        // A window of its own, above the editor as the small one is.
        m_leakView = new LeakViewWidget(view, std::move(closed));
        m_leakView->setWindowFlag(Qt::WindowStaysOnTopHint);
        // Beside the small window, not over it, and whole on its screen. The frame is the
        // window manager's, known once the view is shown: until then it is taken as a large
        // one, and the view fits itself in again when it is known (LeakViewWidget).
        const QRect screen = m_window->screen()->availableGeometry();
        const QRect small = m_window->frameGeometry();
        const QMargins frame = LeakViewWidget::frameBeforeShown();
        const ViewPlace place =
            LeakView::placeBeside(Rect{screen.x(), screen.y(), screen.width(), screen.height()},
                                  Rect{small.x(), small.y(), small.width(), small.height()},
                                  frame.left() + frame.right(), frame.top() + frame.bottom());
        m_leakView->resize(place.width, place.height);
        m_leakView->move(place.left, place.top);
    }
    m_leakView->show();
    m_leakView->raise();
    m_leakView->activateWindow();
}

void QtPlatform::repaintLeakView() {
    if (m_leakView)
        m_leakView->refresh();
}

bool QtPlatform::putOnClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    // Text as editors on Linux paste it, UTF-8; a map from an editor that wrote a Windows code
    // page is not, and its bytes go over one for one rather than being replaced.
    const QByteArray bytes = QByteArray::fromStdString(text);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(bytes);
    if (utf8.hasError())
        decoded = QString::fromLatin1(bytes);
    clipboard->setText(decoded, QClipboard::Clipboard);
    return true;
}

QWidget* QtPlatform::leakViewWidget() const {
    return m_leakView;
}

void QtPlatform::repaintControl(const Control& control) {
    const Rect& r = control.Layout->Bounds;
    m_window->update(r.left, r.top, r.width, r.height);
}

ScreenPoint QtPlatform::cursorPos() const {
    const QPoint pos = m_pointerKnown ? m_pointer : QCursor::pos();
    return {pos.x(), pos.y()};
}

ScreenPoint QtPlatform::windowPos() const {
    return {m_window->x(), m_window->y()};
}

// The window has no frame or bars: every point of it is client area.
std::int32_t QtPlatform::defaultHitTest(const HitTestMessage&) const {
    return kHitClient;
}

bool QtPlatform::startSystemMove() {
    QWindow* window = m_window->windowHandle();
    return window != nullptr && window->startSystemMove();
}

void QtPlatform::moveWindow(ScreenPoint topLeft) {
    m_window->move(topLeft.x, topLeft.y);
}

// Queued on the application, which outlives every window: a window's own queue would be
// gone with it while the watch's thread may still ask.
void QtPlatform::runOnWindowThread(std::function<void()> work) {
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

std::string QtPlatform::executablePath() const {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

} // namespace voidpin
