#pragma once

#include "ui/Unit1.h"
#include "ui/qt/FormWidget.h"
#include "ui/qt/QtPlatform.h"

namespace voidpin {

// The program's one window: the model, the Qt services it uses and the widget that shows
// it, built in that order. The program's entry makes one; the tests make one per case.
class VoidpinWindow {
public:
    VoidpinWindow() : m_form(m_platform), m_widget(m_form, m_platform) {}

    TForm1& form() { return m_form; }
    FormWidget& widget() { return m_widget; }

private:
    QtPlatform m_platform;
    TForm1 m_form;
    FormWidget m_widget;
};

} // namespace voidpin
