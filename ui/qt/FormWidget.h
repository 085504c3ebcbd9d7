#pragma once

#include "ui/Unit1.h"

#include <QWidget>

#include <optional>

namespace voidpin {

class QtPlatform;

// The window on screen: paints the layout's shapes and labels as the model holds them,
// hosts the four edit fields and hands every pointer event to the model unchanged.
class FormWidget : public QWidget {
public:
    FormWidget(TForm1& form, QtPlatform& platform);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createEdits();
    void paintControl(QPainter& painter, const Control& control);
    // The button as the model knows it, nothing for other buttons; notes the pointer.
    std::optional<MouseButton> takeButton(QMouseEvent* event);

    TForm1& m_form;
    QtPlatform& m_platform;
};

} // namespace voidpin
