#pragma once

#include "ui/LeakView.h"

#include <QMargins>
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

    // The frame taken for the view's before the window manager has put one round it: a
    // window manager's title bar of the larger kind.
    static QMargins frameBeforeShown() { return QMargins(6, 36, 6, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fitOnceFramed();

    LeakView& m_view;
    std::function<void()> m_closed;
    bool m_fitted = false;
};

} // namespace voidpin
