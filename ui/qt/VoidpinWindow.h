#pragma once

#include "ui/Unit1.h"
#include "ui/qt/FormWidget.h"
#include "ui/qt/QtPlatform.h"

#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace voidpin {

// The program's one window: the model, the Qt services it uses and the widget that shows
// it, built in that order. The program's entry makes one; the tests make one per case.
class VoidpinWindow {
public:
    VoidpinWindow() : m_form(m_platform), m_widget(m_form, m_platform) {}

    TForm1& form() { return m_form; }
    FormWidget& widget() { return m_widget; }

    // The files named on the command line, taken as if dropped on the window, so that an
    // editor's compile tools can open it ready to mark. Names are taken from the current
    // folder; the window keeps full paths.
    void openWith(const std::vector<std::string>& arguments) {
        std::vector<std::string> files;
        for (const std::string& argument : arguments) {
            const QString path = QFileInfo(QFile::decodeName(argument.c_str())).absoluteFilePath();
            files.push_back(QFile::encodeName(path).toStdString());
        }
        m_form.FilesDropped(files);
    }

private:
    QtPlatform m_platform;
    TForm1 m_form;
    FormWidget m_widget;
};

} // namespace voidpin
