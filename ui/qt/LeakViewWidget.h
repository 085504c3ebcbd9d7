#pragma once

#include "ui/LeakView.h"

#include <QWidget>

#include <functional>

namespace voidpin {

// The leak view on screen: a window of its own, resizable, that paints the view's drawing
// with QPainter and hands it its size and keys.
class LeakViewWidget : public QWidget {
public:
    LeakViewWidget(LeakView& view, std::function<void()> closed);

    // The view changed: its title and its pixels follow.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LeakView& m_view;
    std::function<void()> m_closed;
};

} // namespace voidpin
