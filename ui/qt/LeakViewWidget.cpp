#include "ui/qt/LeakViewWidget.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace voidpin {

namespace {

QColor toQColor(const Color& c) {
    return QColor(c.r, c.g, c.b);
}

QPolygonF polygonOf(const std::vector<Vec2>& points) {
    QPolygonF polygon;
    for (const Vec2& p : points)
        polygon << QPointF(p.x, p.y);
    return polygon;
}

} // namespace

LeakViewWidget::LeakViewWidget(LeakView& view, std::function<void()> closed)
    : m_view(view), m_closed(std::move(closed)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its small window, whether this one is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(LeakView::kLeastWidth, LeakView::kLeastHeight);
    resize(LeakView::kFirstWidth, LeakView::kFirstHeight);
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

void LeakViewWidget::refresh() {
    setWindowTitle(QString::fromStdString(m_view.caption()));
    update();
}

void LeakViewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DrawItem& item : m_view.drawing()) {
        painter.save();
        if (item.clip.width > 0)
            painter.setClipRect(item.clip.left, item.clip.top, item.clip.width, item.clip.height);
        const QColor color = toQColor(item.color);
        switch (item.kind) {
        case DrawItem::Kind::Fill:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPolygon(polygonOf(item.points));
            break;
        case DrawItem::Kind::Outline:
            painter.setPen(QPen(color, item.size));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(polygonOf(item.points));
            break;
        case DrawItem::Kind::Line:
        case DrawItem::Kind::Dashed: {
            QPen pen(color, item.size);
            if (item.kind == DrawItem::Kind::Dashed)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawPolyline(polygonOf(item.points));
            break;
        }
        case DrawItem::Kind::Dot:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QPointF(item.points[0].x, item.points[0].y), item.size, item.size);
            break;
        case DrawItem::Kind::Text: {
            QFont font(QStringLiteral("Sans Serif"));
            font.setPixelSize(static_cast<int>(item.size));
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QRectF(item.points[0].x, item.points[0].y, width(), item.size * 1.5),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             QString::fromStdString(item.text));
            break;
        }
        }
        painter.restore();
    }
}

void LeakViewWidget::resizeEvent(QResizeEvent*) {
    m_view.resize(width(), height());
    fitOnceFramed();
}

void LeakViewWidget::moveEvent(QMoveEvent*) {
    fitOnceFramed();
}

// Once the window manager's frame is round the view, it is known: a frame larger than the one
// taken for it would put the view's foot off the screen, where it could not be resized back.
void LeakViewWidget::fitOnceFramed() {
    if (m_fitted || !isVisible() || frameGeometry().size() == size())
        return;
    m_fitted = true;
    // After the event: moving a window from within its own move is the window manager's to
    // refuse.
    QTimer::singleShot(0, this, [this] {
        const QRect area = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        const int frameWidth = frame.width() - width();
        const int frameHeight = frame.height() - height();
        const ViewPlace now{frame.x(), frame.y(), width(), height()};
        const ViewPlace fitted = LeakView::keepWithin(
            Rect{area.x(), area.y(), area.width(), area.height()}, now, frameWidth, frameHeight);
        if (fitted == now)
            return;
        resize(fitted.width, fitted.height);
        move(fitted.left, fitted.top);
    });
}

void LeakViewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_view.pressed(at.x(), at.y());
    refresh();
}

void LeakViewWidget::keyPressEvent(QKeyEvent* event) {
    LeakView::Key key = event->key() == Qt::Key_Left     ? LeakView::Key::Left
                        : event->key() == Qt::Key_Right  ? LeakView::Key::Right
                        : event->key() == Qt::Key_Escape ? LeakView::Key::Escape
                                                         : LeakView::Key::Other;
    // Qt's codes of the letters are their capitals' ASCII codes, whatever the modifiers.
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z && !event->isAutoRepeat())
        key = LeakView::keyOfLetter(static_cast<char>(event->key()),
                                    event->modifiers().testFlag(Qt::ControlModifier));
    if (m_view.keyPressed(key)) {
        close();
        return;
    }
    refresh();
}

void LeakViewWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    // The view may be gone once this has run.
    if (m_closed)
        std::exchange(m_closed, nullptr)();
}

} // namespace voidpin
