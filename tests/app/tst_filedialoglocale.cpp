// The program's file dialogs on a real X screen of 1280 x 800: sized to the screen, with a name column wide
// enough for long file names.

#include "app/filedialoglocale.h"
#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "support/xvfbmain.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace widget_test;

// Opens a Qt-drawn file dialog over a folder holding one long and one short file name, once to
// open and once to save, and measures the window and its name column. The folder, the settings and
// the interface language are prepared once; each data row then builds its own parent and dialog.
class TestFileDialogLocale : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sizedToTheScreen_data();
    void sizedToTheScreen();

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_folder;
    // Both the name of a file on disk and the text whose width the name column must hold.
    QString m_longName;
};

void TestFileDialogLocale::initTestCase()
{
    QVERIFY(m_settings.isValid() && m_folder.isValid());
    isolateSettings(m_settings.path());
    m_longName = QStringLiteral("IMG_20240512_183512_Strandspaziergang_am_Abend.jpg");
    for (const QString &name : {m_longName, QStringLiteral("a.png")}) {
        QFile file(m_folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Every file dialog follows the interface language from here on.
    QVERIFY(ui_language::install(QStringLiteral("en-US")));
}

void TestFileDialogLocale::sizedToTheScreen_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("open") << int(QFileDialog::AcceptOpen);
    QTest::newRow("save") << int(QFileDialog::AcceptSave);
}

void TestFileDialogLocale::sizedToTheScreen()
{
    QFETCH(int, mode);
    QWidget parent;
    parent.resize(900, 600);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QFileDialog dialog(&parent, QStringLiteral("Files"), m_folder.path());
    // A native dialog would have no QFileSystemModel or tree view among its children, and the
    // lookups below would fail.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    // Set up before the dialog opens, so a load that finishes while the window is being exposed is
    // still counted and the wait is skipped.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(loaded.count() > 0 || loaded.wait(10000));
    QCoreApplication::processEvents();

    const QRect available = dialog.screen()->availableGeometry();
    // Multiplied before the integer division: with all 1280 px available, the dialog must be at
    // least 896 px wide.
    QVERIFY2(dialog.width() >= available.width() * 7 / 10,
             qPrintable(QStringLiteral("%1 px wide on a %2 px screen").arg(dialog.width()).arg(available.width())));
    QVERIFY(available.contains(dialog.frameGeometry().topLeft()) || available.contains(dialog.geometry()));
    QVERIFY(dialog.width() <= available.width() && dialog.height() <= available.height());

    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(list);
    // Rows can arrive after the window is shown, so this retries until both files are listed.
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) >= 2);
    // The whole name fits its column: the text, the icon and the cell's margins.
    const int needed = list->fontMetrics().horizontalAdvance(m_longName) + qMax(16, list->iconSize().width()) + 24;
    // Section 0 is the name column. The width needed is the text plus at least 40 px: 16 for the
    // icon and 24 for margins.
    QVERIFY2(list->header()->sectionSize(0) >= needed,
             qPrintable(QStringLiteral("name column %1 px, name needs %2 px")
                            .arg(list->header()->sectionSize(0))
                            .arg(needed)));
    // The row's tag keeps the two pictures apart, as in filedialog-open and filedialog-save.
    QVERIFY(saveScreen(dialog.grab(), QStringLiteral("filedialog-%1").arg(QTest::currentDataTag())));
    dialog.reject();
}

int main(int argc, char **argv)
{
    return x_session::runTestsOnXvfb<TestFileDialogLocale>(argc, argv, "1280x800x24");
}

#include "tst_filedialoglocale.moc"
