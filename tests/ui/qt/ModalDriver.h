#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace voidpin::test {

// Answers the modal boxes and dialogs the window opens, one step per modal window, from
// inside their own event loops. Made before the click that opens the first one.
class ModalDriver {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalDriver(std::vector<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    // How many modal windows were answered by a step, and how many came uninvited or
    // stayed open seconds after their step (those are rejected, so no test hangs on them).
    std::size_t answered() const { return m_next; }
    int uninvited() const { return m_uninvited; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (modal == m_current) {
            if (++m_ticksOpen == kTicksBeforeGivingUp) {
                ++m_uninvited;
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            }
            return;
        }
        m_current = modal;
        m_ticksOpen = 0;
        if (m_next == m_steps.size()) {
            ++m_uninvited;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        m_steps[m_next++](modal);
    }

    static constexpr int kTicksBeforeGivingUp = 500;

    std::vector<Step> m_steps;
    int m_ticksOpen = 0;
    std::size_t m_next = 0;
    int m_uninvited = 0;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

} // namespace voidpin::test
