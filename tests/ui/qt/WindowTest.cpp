// The Qt window offscreen: what it shows, what it asks, and how it answers the pointer.
#include "BoxAnswer.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "support/MapText.h"
#include "ui/Layout.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace voidpin::test;
using voidpin::testing::boxBrush;
using voidpin::testing::entity;

namespace {

const QColor kWhiteQ(255, 255, 255);
const QColor kBlackQ(0, 0, 0);
const QColor kAccentQ(245, 228, 131);
const QColor kGreyQ(128, 128, 128);

const QPoint kClose(185, 12);

int countPixels(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QRect boundsOf(const voidpin::Control& control) {
    const voidpin::Rect& r = control.Layout->Bounds;
    return {r.left, r.top, r.width, r.height};
}

struct DialogSeen {
    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
};

// Goes to the file's folder, types its name into the file name box and clicks "Open", as a
// user would. The name need not exist.
ModalDriver::Step typeFileName(const QString& path, DialogSeen& seen) {
    return [path, &seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->fileMode()};
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        dialog->setDirectory(QFileInfo(path).absolutePath());
        QTest::keyClicks(edit, QFileInfo(path).fileName());
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons != nullptr);
        QTRY_VERIFY(buttons->button(QDialogButtonBox::Open)->isEnabled());
        buttons->button(QDialogButtonBox::Open)->click();
    };
}

ModalDriver::Step cancelDialog(std::function<void()> meanwhile = {}) {
    return [meanwhile](QWidget* modal) {
        if (meanwhile) {
            meanwhile();
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    };
}

} // namespace

class WindowTest : public QObject, WindowFixture {
    Q_OBJECT

    QLineEdit* edit(const char* name) {
        return widget().findChild<QLineEdit*>(QString::fromUtf8(name));
    }

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void startsAtItsPlaceWithItsDefaults() {
        QCOMPARE(widget().pos(), QPoint(199, 112));
        QCOMPARE(widget().size(), QSize(199, 220));
        QCOMPARE(widget().frameGeometry(), widget().geometry());
        QVERIFY(widget().windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(widget().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(widget().windowTitle(), QStringLiteral("Voidpin 0.1B"));
        QCOMPARE(edit("texture")->text(), QStringLiteral("RED"));
        QCOMPARE(edit("EntityClass")->text(), QStringLiteral("LEAK_MARK"));
        QCOMPARE(edit("entityname")->text(), QStringLiteral("My_Leak"));
        QCOMPARE(edit("xxzzyy")->text(), QStringLiteral("20,200,20"));
        QCOMPARE(edit("xxzzyy")->geometry(), QRect(117, 126, 70, 15));
        QCOMPARE(form().PointFileLabel.Text, "<None>");
        QCOMPARE(form().MapFileLabel.Text, "<None>");
    }

    void usesTahoma() {
        const QFontInfo regular(voidpin::formFont(voidpin::Look::WindowFont));
        QCOMPARE(regular.family(), QStringLiteral("Tahoma"));
        QCOMPARE(regular.pixelSize(), 11);
        const QFontInfo bold(voidpin::formFont(voidpin::Look::BoldFont));
        QCOMPARE(bold.family(), QStringLiteral("Tahoma"));
        QCOMPARE(bold.styleName(), QStringLiteral("Bold"));
        QCOMPARE(QFontInfo(edit("texture")->font()).family(), QStringLiteral("Tahoma"));
    }

    void focusStartsInTextureAndTabCyclesTheFields() {
        widget().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&widget()));
        QCOMPARE(QApplication::focusWidget(), edit("texture"));
        QVERIFY(!edit("texture")->hasSelectedText());
        for (const char* next : {"EntityClass", "entityname", "xxzzyy", "texture"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), edit(next));
            QVERIFY2(!edit(next)->hasSelectedText(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit("xxzzyy"));
        QVERIFY(!edit("xxzzyy")->hasSelectedText());
    }

    void paintsOutlinesFillsAndTexts() {
        const QImage image = widget().grab().toImage();
        const struct {
            QPoint at;
            QColor color;
        } pixels[] = {
            {{0, 0}, kWhiteQ},     {{198, 0}, kWhiteQ},   {{0, 219}, kWhiteQ},
            {{198, 219}, kWhiteQ}, {{197, 100}, kWhiteQ}, {{100, 218}, kWhiteQ},
            {{196, 100}, kBlackQ}, {{100, 217}, kBlackQ}, {{1, 100}, kBlackQ},
            {{100, 24}, kWhiteQ},  {{198, 24}, kWhiteQ},  {{100, 23}, kBlackQ},
            {{100, 25}, kBlackQ},  {{174, 4}, kWhiteQ},   {{193, 20}, kWhiteQ},
            {{176, 6}, kBlackQ},   {{102, 150}, kWhiteQ}, {{190, 165}, kWhiteQ},
            {{103, 164}, kBlackQ}, {{102, 170}, kWhiteQ}, {{190, 185}, kWhiteQ},
            {{103, 184}, kBlackQ}, {{150, 167}, kBlackQ}, {{6, 86}, kWhiteQ},
            {{82, 102}, kWhiteQ},  {{7, 87}, kBlackQ},    {{81, 101}, kBlackQ},
            {{189, 95}, kBlackQ},
        };
        for (const auto& p : pixels) {
            QVERIFY2(image.pixelColor(p.at) == p.color,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                    .arg(p.at.x())
                                    .arg(p.at.y())
                                    .arg(image.pixelColor(p.at).name())));
        }
        // Texts in their colours, and nothing of a label outside its rectangle.
        QVERIFY(countPixels(image, boundsOf(form().Label10), kWhiteQ) > 20);
        QVERIFY(countPixels(image, boundsOf(form().PointFileLabel), kAccentQ) > 20);
        QVERIFY(countPixels(image, boundsOf(form().texture), kAccentQ) > 10);
        QVERIFY(countPixels(image, boundsOf(form().Label7), kWhiteQ) > 5);
        QVERIFY(countPixels(image, boundsOf(form().Label4), kGreyQ) > 20);
        QCOMPARE(countPixels(image, boundsOf(form().Label4), kWhiteQ), 0);
        QCOMPARE(countPixels(image, QRect(0, 190, 6, 25), kGreyQ), 0);
        QCOMPARE(countPixels(image, QRect(193, 190, 6, 25), kGreyQ), 0);
        // The information line is centred across the window.
        {
            const QRect line = boundsOf(form().Label4);
            int first = line.right();
            int last = line.left();
            for (int y = line.top(); y <= line.bottom(); ++y)
                for (int x = line.left(); x <= line.right(); ++x)
                    if (image.pixelColor(x, y) == kGreyQ) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            QVERIFY2(std::abs((first - line.left()) - (line.right() - last)) <= 2,
                     qPrintable(QStringLiteral("grey from %1 to %2").arg(first).arg(last)));
        }
        // The text sits in the 13-pixel cell the layout was made for: its baseline (the
        // lowest row of "Mark Leak" and "Mark Hole", which have no descender) 11 pixels below
        // the top.
        for (const voidpin::Control* caption : {&form().Label3, &form().Label13}) {
            const QRect box = boundsOf(*caption);
            int lowestRow = -1;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                if (countPixels(image, QRect(box.left(), y, box.width(), 1), kWhiteQ) > 0) {
                    lowestRow = y;
                }
            }
            QCOMPARE(lowestRow, box.top() + 10);
        }
    }

    void cutsALongFileNameAtTheLabelsEdge() {
        QTemporaryDir folder;
        const QString longName = folder.filePath(
            QStringLiteral("a_leak_file_with_a_name_far_too_long_for_its_label.lin"));
        DialogSeen leakDialog;
        DialogSeen mapDialog;
        ModalDriver driver({typeFileName(longName, leakDialog), cancelDialog()});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QCOMPARE(form().PointFileLabel.Text,
                 "a_leak_file_with_a_name_far_too_long_for_its_label.lin");
        const QImage image = widget().grab().toImage();
        QVERIFY(countPixels(image, QRect(180, 33, 13, 13), kAccentQ) > 0);
        QCOMPARE(countPixels(image, QRect(193, 26, 4, 20), kAccentQ), 0);
    }

    void lightsTheButtonsUnderThePointer() {
        auto litPixels = [this](const voidpin::Control& caption) {
            return countPixels(widget().grab().toImage(), boundsOf(caption), kAccentQ);
        };
        QTest::mouseMove(&widget(), QPoint(7, 150));
        QVERIFY(litPixels(form().Label6) > 20);
        QTest::mouseMove(&widget(), kClose);
        QVERIFY(litPixels(form().Label7) > 5);
        QTest::mouseMove(&widget(), QPoint(190, 190));
        QCOMPARE(litPixels(form().Label6), 0);
        QCOMPARE(litPixels(form().Label7), 0);

        QTest::mouseMove(&widget(), kMarkLeak);
        QCOMPARE(litPixels(form().Label3), 0); // no files chosen yet
        form().LeakFileName = "/maps/a.lin";
        form().MapFileName = "/maps/a.map";
        QTest::mouseMove(&widget(), kMarkLeak + QPoint(1, 0));
        QVERIFY(litPixels(form().Label3) > 20);
        QTest::mouseMove(&widget(), kMarkHole);
        QVERIFY(litPixels(form().Label13) > 20);
        QVERIFY(litPixels(form().Label3) > 20); // nothing but the background turns it white
        QTest::mouseMove(&widget(), QPoint(150, 167));
        QCOMPARE(litPixels(form().Label3), 0);
        QCOMPARE(litPixels(form().Label13), 0);
    }

    void markLeakWithoutFilesAsksForThem() {
        BoxSeen box;
        ModalDriver driver({answerBox(box, QMessageBox::Ok)});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkLeak);
        QCOMPARE(driver.answered(), std::size_t(1));
        QCOMPARE(box.text, QStringLiteral("Please select leakfile and mapfile"));
        QCOMPARE(box.caption, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void selectFilesThenMarkLeakMarksTheMap() {
        QTemporaryDir folder;
        const QString leak = folder.filePath(QStringLiteral("e1m1.lin"));
        const QString map = folder.filePath(QStringLiteral("e1m1.map"));
        // The compile writes the trace after the map was saved: a fresh trace, no question.
        QFile mapFile(map);
        QVERIFY(mapFile.open(QIODevice::WriteOnly));
        mapFile.write("{\n\"classname\" \"worldspawn\"\n}\n");
        mapFile.close();
        QFile leakFile(leak);
        QVERIFY(leakFile.open(QIODevice::WriteOnly));
        leakFile.write("1024.000000 -512.500000 64.250000\n");
        leakFile.close();

        DialogSeen leakDialog;
        DialogSeen mapDialog;
        std::string leakLabelWhileMapDialogOpen;
        std::size_t dialogsAnswered = 0;
        {
            ModalDriver driver({typeFileName(leak, leakDialog), [&](QWidget* modal) {
                                    leakLabelWhileMapDialogOpen = form().PointFileLabel.Text;
                                    typeFileName(map, mapDialog)(modal);
                                }});
            QTest::mouseClick(&widget(), Qt::LeftButton, {}, kSelectFiles);
            dialogsAnswered = driver.answered();
        }
        QCOMPARE(dialogsAnswered, std::size_t(2));
        QCOMPARE(leakDialog.title, QStringLiteral("Please select LeakFile"));
        QCOMPARE(leakDialog.filters, QStringList{QStringLiteral("LeakFiles (*.lin *.pts)")});
        QCOMPARE(leakDialog.mode, QFileDialog::AnyFile);
        QCOMPARE(mapDialog.title, QStringLiteral("Please select MapFile"));
        QCOMPARE(mapDialog.filters, QStringList{QStringLiteral("MapFiles (*.map)")});
        QCOMPARE(leakLabelWhileMapDialogOpen, "<None>");
        QCOMPARE(QString::fromStdString(form().LeakFileName), leak);
        QCOMPARE(QString::fromStdString(form().MapFileName), map);
        QCOMPARE(form().PointFileLabel.Text, "e1m1.lin");
        QCOMPARE(form().MapFileLabel.Text, "e1m1.map");

        BoxSeen box;
        ModalDriver boxDriver({answerBox(box, QMessageBox::Ok)});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkLeak);
        QCOMPARE(box.text, QStringLiteral("Leak has been marked"));
        QCOMPARE(box.caption, QStringLiteral("Information"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(form().LeakX, 1024);
        QCOMPARE(form().LeakY, -512);
        QVERIFY(mapFile.open(QIODevice::ReadOnly));
        const QByteArray marked = mapFile.readAll();
        QVERIFY(marked.startsWith("{\r\n\"classname\" \"worldspawn\"\r\n}\r\n"));
        QVERIFY(marked.contains("\"LEAK_MARK\""));
        QVERIFY(marked.contains("\"My_Leak\""));
    }

    void markHoleMarksTheMapAtTheHole() {
        QTemporaryDir folder;
        const std::string map = folder.filePath(QStringLiteral("e1m1.map")).toStdString();
        const std::string leak = folder.filePath(QStringLiteral("e1m1.pts")).toStdString();
        // A room with a slit 2 units wide through its east wall, and a trace out through it.
        const std::string room =
            entity("\"classname\" \"worldspawn\"\r\n",
                   boxBrush(-16, -16, -16, 272, 272, 0) + boxBrush(-16, -16, 128, 272, 272, 144) +
                       boxBrush(-16, 0, 0, 0, 256, 128) + boxBrush(-16, -16, 0, 272, 0, 128) +
                       boxBrush(-16, 256, 0, 272, 272, 128) + boxBrush(256, 0, 0, 272, 127, 128) +
                       boxBrush(256, 129, 0, 272, 256, 128));
        writeBytes(map, room);
        writeBytes(leak, "64 128 64\n256 128 64\n272 128 64\n400 128 64\n");
        form().FilesDropped({map});

        BoxSeen box;
        ModalDriver driver({answerBox(box, QMessageBox::Ok)});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkHole);
        QCOMPARE(driver.answered(), std::size_t(1));
        QVERIFY2(form().LeakX >= 256 && form().LeakX <= 272, qPrintable(box.text));
        QVERIFY2(form().LeakY >= 127 && form().LeakY <= 129, qPrintable(box.text));
        QCOMPARE(box.text, QStringLiteral("Leak has been marked at the hole (%1 %2 %3)")
                               .arg(form().LeakX)
                               .arg(form().LeakY)
                               .arg(form().LeakZ));
        QCOMPARE(box.caption, QStringLiteral("Information"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QFile marked(QString::fromStdString(map));
        QVERIFY(marked.open(QIODevice::ReadOnly));
        QCOMPARE(marked.readAll().count("\"LEAK_MARK\""), 1);
    }

    // What the user does while the window is busy reaches it neither then nor afterwards.
    void theWaitShowsTheWaitCursorAndDropsTheInputMeanwhile() {
        voidpin::QtPlatform platform;
        platform.attach(&widget());
        ModalDriver driver({});
        platform.beginWait();
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // As a click waits in the queue while the thread is busy: without files chosen, a
        // Mark Leak that got through would ask for them.
        const QPointF at(kMarkLeak);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                &widget(),
                new QMouseEvent(type, at, widget().mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        }
        platform.endWait();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QTest::qWait(100);
        QCOMPARE(driver.uninvited(), 0);
        QCOMPARE(form().capturedControl(), nullptr);
    }

    void aTypedNewNameIsKeptAndACancelEmptiesItsPath() {
        QTemporaryDir folder;
        const QString typed = folder.filePath(QStringLiteral("not-there-yet.lin"));
        DialogSeen leakDialog;
        ModalDriver driver({typeFileName(typed, leakDialog), cancelDialog()});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QCOMPARE(QString::fromStdString(form().LeakFileName), typed);
        QCOMPARE(form().MapFileName, "");
        QCOMPARE(form().PointFileLabel.Text, "not-there-yet.lin");
        QCOMPARE(form().MapFileLabel.Text, "");
    }

    void aDoubleClickSelectsFilesOnce() {
        ModalDriver driver({cancelDialog(), cancelDialog()});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QTest::mousePress(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QTest::mouseDClick(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QTest::mouseRelease(&widget(), Qt::LeftButton, {}, kSelectFiles);
        QTest::qWait(50);
        QCOMPARE(driver.answered(), std::size_t(2));
        QCOMPARE(driver.uninvited(), 0);
    }

    void aFailureShowsTheErrorBoxAndTheWindowGoesOn() {
        QTemporaryDir folder;
        const std::string missing = folder.filePath(QStringLiteral("gone.lin")).toStdString();
        form().LeakFileName = missing;
        form().MapFileName = folder.filePath(QStringLiteral("e1m1.map")).toStdString();
        BoxSeen error;
        BoxSeen second;
        ModalDriver driver({answerBox(error, QMessageBox::Ok), answerBox(second, QMessageBox::Ok)});
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkLeak);
        QCOMPARE(error.text, QString::fromStdString("Cannot open file " + missing + "."));
        QCOMPARE(error.caption, QStringLiteral("Voidpin_window_tests"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        form().LeakFileName.clear();
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kMarkLeak);
        QCOMPARE(second.text, QStringLiteral("Please select leakfile and mapfile"));
    }

    void theTitleStripDragsTheWindowOnlyOnceArmed() {
        // Disarmed at start: a press on the title label is an ordinary press.
        QTest::mouseMove(&widget(), QPoint(50, 10));
        QTest::mousePress(&widget(), Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseMove(&widget(), QPoint(150, 60));
        QTest::mouseRelease(&widget(), Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(widget().pos(), QPoint(199, 112));

        QTest::mouseMove(&widget(), QPoint(120, 10)); // arms dragging
        QTest::mouseMove(&widget(), QPoint(121, 10));
        QTest::mousePress(&widget(), Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseMove(&widget(), QPoint(150, 60));
        QTest::mouseRelease(&widget(), Qt::LeftButton, {}, QPoint(50, 10));
        QTRY_COMPARE(widget().pos(), QPoint(299, 162));
    }

    void xClosesTheWindow() {
        QTest::mousePress(&widget(), Qt::LeftButton, {}, kClose);
        QTest::mouseRelease(&widget(), Qt::LeftButton, {}, QPoint(120, 100));
        QVERIFY(widget().isVisible()); // released away from "X": no click
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, kClose);
        QVERIFY(!widget().isVisible());
    }
};

int main(int argc, char* argv[]) {
    return runWindowTests<WindowTest>(argc, argv);
}

#include "WindowTest.moc"
