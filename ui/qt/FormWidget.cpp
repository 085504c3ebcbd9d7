#include "ui/qt/FormWidget.h"

#include "core/mark/TraceBeside.h"
#include "ui/Layout.h"
#include "ui/qt/FlatEdit.h"
#include "ui/qt/Fonts.h"
#include "ui/qt/QtPlatform.h"

#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace voidpin {

namespace {

QColor toQColor(Color color) {
    return {color.r, color.g, color.b};
}

QRect toQRect(const Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

// Flat fields: a plain black one-pixel border inside the white frame drawn around them.
const char* const kEditStyle = "QLineEdit { background: black; color: rgb(245, 228, 131);"
                               " border: 1px solid black; padding: 0px; margin: 0px; }";

// The local files a drag carries, as 8-bit paths in the system's encoding.
std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return files;
}

// Only a drag that carries a trace or a map is welcome: the pointer shows the others will
// do nothing.
bool carriesLeakOrMapFile(const QMimeData* data) {
    for (const std::string& file : localFiles(data)) {
        if (IsLeakFileName(file) || IsMapFileName(file)) {
            return true;
        }
    }
    return false;
}

} // namespace

FormWidget::FormWidget(TForm1& form, QtPlatform& platform) : m_form(form), m_platform(platform) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QString::fromUtf8(kFormCaption));
    setFixedSize(kFormWidth, kFormHeight);
    move(kFormPosition.x, kFormPosition.y);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Movement without a button pressed reaches the model too: it drives the highlights.
    setMouseTracking(true);
    // Files dropped anywhere on the window choose the leak file and the map file.
    setAcceptDrops(true);
    setFont(formFont(Look::WindowFont));
    createEdits();
    m_platform.attach(this);
}

void FormWidget::createEdits() {
    FlatEdit* first = nullptr;
    // Created in layout order, which makes the Tab order texture, EntityClass, entityname,
    // xxzzyy; nothing else in the window takes the focus.
    for (const Control& control : m_form.controls()) {
        if (control.Layout->Kind != ControlKind::Edit) {
            continue;
        }
        auto* edit = new FlatEdit(this);
        edit->setObjectName(QString::fromUtf8(control.Layout->Name));
        edit->setGeometry(toQRect(control.Layout->Bounds));
        edit->setFont(formFont(Look::EditField));
        edit->setStyleSheet(QString::fromUtf8(kEditStyle));
        edit->setText(QString::fromStdString(control.Text));
        // A file dropped on a field is meant for the window, not typed into the field.
        edit->setAcceptDrops(false);
        connect(edit, &QLineEdit::textChanged, this, [this, &control](const QString& text) {
            m_form.editChanged(control, text.toStdString());
        });
        if (first == nullptr) {
            first = edit;
        }
    }
    if (first != nullptr) {
        // Set without a Tab reason, so nothing is selected when the window first gets focus.
        first->setFocus(Qt::OtherFocusReason);
    }
}

void FormWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    for (const Control& control : m_form.controls()) {
        paintControl(painter, control);
    }
}

void FormWidget::paintControl(QPainter& painter, const Control& control) {
    const ControlLayout& entry = *control.Layout;
    const Rect& r = entry.Bounds;
    if (entry.Kind == ControlKind::Shape) {
        if (entry.look == Look::OutlineFilled) {
            painter.fillRect(toQRect(r), Qt::black);
        }
        // One-pixel outline on the rectangle's own edge rows and columns; the window clips
        // whatever lies outside it.
        painter.fillRect(r.left, r.top, r.width, 1, Qt::white);
        painter.fillRect(r.left, r.bottom(), r.width, 1, Qt::white);
        painter.fillRect(r.left, r.top, 1, r.height, Qt::white);
        painter.fillRect(r.right(), r.top, 1, r.height, Qt::white);
        return;
    }
    if (entry.Kind != ControlKind::Label) {
        return; // edits are widgets of their own; the line buffer is never shown
    }
    const QRect box = toQRect(r);
    painter.fillRect(box, Qt::black);
    painter.save();
    // A fixed-size label cuts off what does not fit, without an ellipsis; the others are as
    // large as their text, whatever this system's Tahoma makes of it. "&" marks an accelerator.
    const int clipping = entry.FixedSize ? 0 : Qt::TextDontClip;
    if (entry.FixedSize) {
        painter.setClipRect(box);
    }
    painter.setFont(formFont(entry.look));
    painter.setPen(toQColor(control.FontColor));
    // The layout was made for a 13-pixel text cell with the baseline 11 pixels down; Qt
    // measures this font's cell shorter, so the text moves down by the difference.
    const int cellGap = std::max(0, kDesignTextHeight - QFontMetrics(painter.font()).height());
    const int align = Qt::AlignTop | (entry.CentredText ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.drawText(box.adjusted(0, cellGap, 0, cellGap),
                     align | clipping | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     QString::fromStdString(control.Text));
    painter.restore();
}

std::optional<MouseButton> FormWidget::takeButton(QMouseEvent* event) {
    m_platform.notePointer(event->globalPosition().toPoint());
    switch (event->button()) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    m_platform.notePointer(event->globalPosition().toPoint());
    const QPoint pos = event->position().toPoint();
    m_form.pointerMove(pos.x(), pos.y());
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    if (const auto button = takeButton(event)) {
        const QPoint pos = event->position().toPoint();
        m_form.pointerDown(pos.x(), pos.y(), *button);
    }
}

// Qt delivers the second press of a double click as a press and then this event.
void FormWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (takeButton(event)) {
        m_form.pointerDoubleClick();
    }
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto button = takeButton(event)) {
        const QPoint pos = event->position().toPoint();
        m_form.pointerUp(pos.x(), pos.y(), *button);
    }
}

void FormWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (carriesLeakOrMapFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void FormWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (carriesLeakOrMapFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void FormWidget::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = localFiles(event->mimeData());
    if (files.empty()) {
        return;
    }
    event->acceptProposedAction();
    m_form.FilesDropped(files);
}

} // namespace voidpin
