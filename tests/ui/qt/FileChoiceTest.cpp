// The Qt window offscreen, choosing files the quick ways: drops, the command line, and the
// leak file dialog's filter over real compilers' traces; and the question before a mark
// with a stale trace.
#include "BoxAnswer.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <string>
#include <vector>

using namespace voidpin::test;

namespace {

// Folders as compilers leave them: ericw-tools qbsp writes only ".pts", SDHLT ".lin" and
// ".pts"; "bare" holds a map never compiled.
class CompiledMaps {
public:
    CompiledMaps() {
        for (const char* folder : {"quake", "hl", "bare"})
            QDir(m_folder.path()).mkdir(QString::fromUtf8(folder));
        for (const char* file : {"quake/e1m1.map", "quake/e1m1.pts", "hl/e1m1.map", "hl/e1m1.lin",
                                 "hl/e1m1.pts", "bare/e1m1.map", "hl/notes.txt"})
            write(file, "{\n}\n");
    }
    QString path(const char* name) const { return m_folder.filePath(QString::fromUtf8(name)); }
    void write(const char* name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_folder;
};

// The traces of the leak bench (unpacked in the build folder), per case folder.
QStringList benchCaseFolders() {
    const QDir cases(QDir::cleanPath(QStringLiteral(VOIDPIN_LEAK_BENCH "/cases")));
    QStringList folders;
    for (const QString& id : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << cases.filePath(id + QStringLiteral("/quake"))
                << cases.filePath(id + QStringLiteral("/hl"));
    return folders;
}

} // namespace

class FileChoiceTest : public QObject, WindowFixture {
    Q_OBJECT

    QString leakFile() { return QFile::decodeName(form().LeakFileName.c_str()); }
    QString mapFile() { return QFile::decodeName(form().MapFileName.c_str()); }

    // Drags the files onto the window and drops them there, as a file manager does; true
    // when the window accepted the drag.
    bool drop(const QStringList& paths, QPoint at = QPoint(100, 190)) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << (path.contains(QStringLiteral("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget(), &dropped);
        return dropped.isAccepted();
    }

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void dropsChooseTheFiles_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("leak");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("leakLabel");
        QTest::addColumn<QString>("mapLabel");
        QTest::newRow("a trace alone, any letter case")
            << QStringList{"hl/E1M1.PTS"} << true << "hl/E1M1.PTS"
            << ""
            << "E1M1.PTS"
            << "<None>";
        QTest::newRow("a map alone, .pts beside")
            << QStringList{"quake/e1m1.map"} << true << "quake/e1m1.pts"
            << "quake/e1m1.map"
            << "e1m1.pts"
            << "e1m1.map";
        QTest::newRow("a map alone, .lin and .pts beside")
            << QStringList{"hl/e1m1.map"} << true << "hl/e1m1.lin"
            << "hl/e1m1.map"
            << "e1m1.lin"
            << "e1m1.map";
        QTest::newRow("a map alone, nothing beside") << QStringList{"bare/e1m1.map"} << true << ""
                                                     << "bare/e1m1.map"
                                                     << "<None>"
                                                     << "e1m1.map";
        QTest::newRow("both, with another file")
            << QStringList{"hl/notes.txt", "hl/e1m1.map", "hl/e1m1.pts"} << true << "hl/e1m1.pts"
            << "hl/e1m1.map"
            << "e1m1.pts"
            << "e1m1.map";
        QTest::newRow("other files only") << QStringList{"hl/notes.txt"} << false << ""
                                          << ""
                                          << "<None>"
                                          << "<None>";
        QTest::newRow("a map that is no local file")
            << QStringList{"https://example.com/e1m1.map"} << false << ""
            << ""
            << "<None>"
            << "<None>";
    }
    void dropsChooseTheFiles() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, accepted);
        QFETCH(QString, leak);
        QFETCH(QString, map);
        QFETCH(QString, leakLabel);
        QFETCH(QString, mapLabel);
        const CompiledMaps maps;
        const auto inFolder = [&maps](const QString& name) {
            return name.isEmpty() || name.contains(QStringLiteral("://"))
                       ? name
                       : maps.path(name.toUtf8().constData());
        };
        QStringList paths;
        for (const QString& name : dropped)
            paths << inFolder(name);
        QCOMPARE(drop(paths), accepted);
        QCOMPARE(leakFile(), inFolder(leak));
        QCOMPARE(mapFile(), inFolder(map));
        QCOMPARE(QString::fromStdString(form().PointFileLabel.Text), leakLabel);
        QCOMPARE(QString::fromStdString(form().MapFileLabel.Text), mapLabel);
    }

    void aDropOnAFieldIsForTheWindow() {
        for (auto* edit : widget().findChildren<QLineEdit*>())
            QVERIFY2(!edit->acceptDrops(), qPrintable(edit->objectName()));
        const CompiledMaps maps;
        QVERIFY(drop({maps.path("hl/e1m1.map")}, QPoint(20, 90))); // over texture
        QCOMPARE(widget().findChild<QLineEdit*>(QStringLiteral("texture"))->text(),
                 QStringLiteral("RED"));
        QCOMPARE(mapFile(), maps.path("hl/e1m1.map"));
    }

    void theCommandLineNamesTheFiles() {
        const CompiledMaps maps;
        const QString folderBefore = QDir::currentPath();
        QVERIFY(QDir::setCurrent(maps.path("hl")));
        // "voidpin MAP", as a compile tool runs it from the map's folder.
        window().openWith({"e1m1.map"});
        QCOMPARE(mapFile(), maps.path("hl/e1m1.map"));
        QCOMPARE(leakFile(), maps.path("hl/e1m1.lin"));
        QCOMPARE(form().PointFileLabel.Text, "e1m1.lin");
        // "voidpin LEAK MAP".
        window().openWith({"e1m1.pts", maps.path("quake/e1m1.map").toStdString()});
        QVERIFY(QDir::setCurrent(folderBefore));
        QCOMPARE(leakFile(), maps.path("hl/e1m1.pts"));
        QCOMPARE(mapFile(), maps.path("quake/e1m1.map"));
    }

    // Every trace of the bench is listed by the leak file dialog's filter, dropped with its
    // map or named with it on the command line is chosen; its maps are not listed.
    void everyBenchTraceIsOfferedAndChosen() {
        const QStringList folders = benchCaseFolders();
        if (folders.isEmpty())
            QSKIP("no leak bench at " VOIDPIN_LEAK_BENCH);
        QCOMPARE(folders.size(), 48);

        QStringList filters;
        ModalDriver driver({[&filters](QWidget* modal) {
                                auto* dialog = qobject_cast<QFileDialog*>(modal);
                                QVERIFY(dialog != nullptr);
                                filters = dialog->nameFilters();
                                dialog->reject();
                            },
                            [](QWidget* modal) { qobject_cast<QFileDialog*>(modal)->reject(); }});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QCOMPARE(filters, QStringList{QStringLiteral("LeakFiles (*.lin *.pts)")});
        // The patterns between the parentheses, blank-separated, as Qt's dialog reads them.
        const QRegularExpression patternList(QStringLiteral("\\(([^)]*)\\)$"));
        const QStringList patterns =
            patternList.match(filters.front()).captured(1).split(QLatin1Char(' '));

        int traces = 0;
        for (const QString& folder : folders) {
            const QString id = QDir(folder).absolutePath().section(QLatin1Char('/'), -2, -2);
            const QString map = folder + QLatin1Char('/') + id + QStringLiteral(".map");
            const QStringList listed = QDir(folder).entryList(patterns, QDir::Files, QDir::Name);
            const QStringList expected = folder.endsWith(QStringLiteral("/hl"))
                                             ? QStringList{id + ".lin", id + ".pts"}
                                             : QStringList{id + ".pts"};
            QCOMPARE(listed, expected);
            for (const QString& name : listed) {
                const QString trace = folder + QLatin1Char('/') + name;
                QVERIFY(drop({trace, map}));
                QCOMPARE(leakFile(), trace);
                window().openWith({trace.toStdString(), map.toStdString()});
                QCOMPARE(leakFile(), trace);
                QCOMPARE(mapFile(), map);
                ++traces;
            }
            // Alone, a map brings the ".lin" where there is one, else the ".pts".
            form().LeakFileName.clear();
            window().openWith({map.toStdString()});
            QCOMPARE(leakFile(), folder + QLatin1Char('/') + expected.front());
        }
        QCOMPARE(traces, 72);
    }

    void aStaleTraceAsksFirst() {
        const CompiledMaps maps;
        const QByteArray map = "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
        maps.write("quake/e1m1.map", map);
        maps.write("quake/e1m1.pts", "32 -300 40\n");
        QFile trace(maps.path("quake/e1m1.pts"));
        QVERIFY(trace.open(QIODevice::ReadWrite));
        QVERIFY(trace.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        trace.close();
        QVERIFY(drop({maps.path("quake/e1m1.map")}));

        BoxSeen question;
        {
            ModalDriver driver({answerBox(question, QMessageBox::No)});
            QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkLeak);
            QTest::qWait(100);
            QCOMPARE(driver.answered(), std::size_t(1));
            QCOMPARE(driver.uninvited(), 0); // No shows nothing more
        }
        QCOMPARE(question.text, QStringLiteral("The leak file is older than the map, so it may "
                                               "come from an earlier compile. Mark anyway?"));
        QCOMPARE(question.caption, QStringLiteral("Voidpin"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QFile mapFile(maps.path("quake/e1m1.map"));
        QVERIFY(mapFile.open(QIODevice::ReadOnly));
        QCOMPARE(mapFile.readAll(), map);
        mapFile.close();

        BoxSeen marked;
        ModalDriver driver(
            {answerBox(question, QMessageBox::Yes), answerBox(marked, QMessageBox::Ok)});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkLeak);
        QCOMPARE(marked.text, QStringLiteral("Leak has been marked"));
        QCOMPARE(form().LeakX, 32);
    }
};

int main(int argc, char* argv[]) {
    return runWindowTests<FileChoiceTest>(argc, argv);
}

#include "FileChoiceTest.moc"
