// Every way out of an editor with unsaved changes asks "Save your edits?" first: delete, rename, opening
// another file and closing the window. "Keep editing" stops them, and a copy saved during the question does
// not become the target of the delete or rename that asked.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "editor/editortesthelpers.h"
#include "mainwindow/editsavedialog.h"

using file_commands_test::onNextModal;
using navigation_test::absolute;
using navigation_test::waitUntil;
using navigation_test::writeImage;

namespace {

enum Answer { KeepEditing = 0, SaveAs = 3, Discard = 4 };

} // namespace

class TestMainWindowEditingExits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return absolute(m_dir->filePath(name)); }

    void show(MainWindow &window)
    {
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, path("photo.png")));
    }

    // The editor on the shown photo, with one change not saved yet.
    void editWithChange(MainWindow &window)
    {
        show(window);
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
        QVERIFY(waitUntil([&] { return window.editor()->width() > 200; }));
        QTest::qWait(20);
        editor_test::drag(*window.editor(), {QPointF(5, 5), QPointF(30, 25)});
        QVERIFY(window.editor()->needsSave());
    }

    int m_asked = 0;
    void answer(int result)
    {
        edit_save_dialog::setAnswerForTest([this, result](QWidget *, const QString &, bool) {
            ++m_asked;
            return result;
        });
    }

    // Deletes or renames the shown file; true when its dialog showed (the dialog is cancelled). The row's watch
    // expects the dialog only when the row does: one that shows otherwise is closed unanswered, and still counts.
    bool fileCommandShowsItsDialog(ModalWatch &watch, MainWindow &window, const QString &command, bool expected)
    {
        const bool deleting = command == QLatin1String("delete");
        const QString dialogName = deleting ? QStringLiteral("deleteConfirmDialog") : QStringLiteral("renameDialog");
        // The command runs its dialog modally inside the call, so the answer is known when it returns. The watch
        // waits as long as the suite waits for any dialog and ends with the test row.
        if (expected)
            onNextModal(watch, [](QDialog *dialog) { dialog->reject(); }, dialogName);
        if (deleting)
            MainWindowTestAccess::deleteCurrentFile(window);
        else
            MainWindowTestAccess::renameCurrentFile(window);
        return watch.seenNames().contains(dialogName);
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir(QDir::homePath() + QStringLiteral("/edits-XXXXXX")));
        QVERIFY(m_dir->isValid());
        QVERIFY(writeImage(path("photo.png"), Qt::darkCyan, QSize(60, 40)));
        QVERIFY(writeImage(path("other.png"), Qt::darkRed, QSize(60, 40)));
        m_asked = 0;
    }

    void cleanup() { edit_save_dialog::setAnswerForTest({}); }

    void fileCommandsAskFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("delete, keep editing") << "delete" << int(KeepEditing) << false;
        QTest::newRow("delete, discard") << "delete" << int(Discard) << true;
        QTest::newRow("rename, keep editing") << "rename" << int(KeepEditing) << false;
        QTest::newRow("rename, discard") << "rename" << int(Discard) << true;
    }

    void fileCommandsAskFirst()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        MainWindow window;
        editWithChange(window);
        this->answer(answer);
        ModalWatch watch;
        const bool shown = fileCommandShowsItsDialog(watch, window, command, goesOn);
        QCOMPARE(m_asked, 1);
        QCOMPARE(shown, goesOn);
        QCOMPARE(window.editor()->isVisible(), !goesOn);
        if (!goesOn)
            QVERIFY(window.editor()->needsSave());
        QVERIFY(QFile::exists(path("photo.png")));
    }

    void openingAnotherFileAsksFirst()
    {
        MainWindow window;
        editWithChange(window);
        answer(KeepEditing);
        QVERIFY(!window.openImageFile(path("other.png"), false));
        QCOMPARE(window.currentFilePathForTest(), path("photo.png"));
        QVERIFY(window.editor()->isVisible());
        answer(Discard);
        QVERIFY(window.openImageFile(path("other.png"), false));
        QCOMPARE(window.currentFilePathForTest(), path("other.png"));
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(m_asked, 2);
    }

    void closingAsksFirst()
    {
        MainWindow window;
        editWithChange(window);
        answer(KeepEditing);
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(!window.isClosed());
        QVERIFY(window.editor()->isVisible());
        answer(Discard);
        QVERIFY(window.close());
        QVERIFY(window.isClosed());
        QCOMPARE(m_asked, 2);
    }

    // "Save as" in the question makes the saved copy the shown file; the command that asked was about the
    // photo and stops rather than act on the copy.
    void copySavedDuringTheQuestionIsLeftAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("delete") << "delete";
        QTest::newRow("rename") << "rename";
    }

    void copySavedDuringTheQuestionIsLeftAlone()
    {
        QFETCH(QString, command);
        MainWindow window;
        editWithChange(window);
        answer(SaveAs);
        const QString copy = path("photo-edited.png");
        ModalWatch watch;
        const auto saved = onNextModal(watch, [&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            files->selectFile(copy);
            static_cast<QDialog *>(files)->done(QDialog::Accepted);
        }, QStringLiteral("imageSaveAsDialog"));
        const bool shown = fileCommandShowsItsDialog(watch, window, command, false);
        QVERIFY(*saved);
        QCOMPARE(m_asked, 1);
        QVERIFY(!shown);
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(window.currentFilePathForTest(), copy);
        QVERIFY(QFile::exists(copy));
        QVERIFY(QFile::exists(path("photo.png")));
    }

    // Closing the window while the full-resolution original loads for the editor cancels the load.
    void closeCancelsTheEditingLoad()
    {
        MainWindow window;
        show(window);
        MainWindowTestAccess::ShownImage shown;
        shown.sourceSize = QSize(60, 40);
        shown.downscaled = true;
        MainWindowTestAccess::setShownImage(window, shown);
        navigation_test::PoolBlocker blocker(MainWindow::imageDecodePool());
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.isEditingLoadPending());
        QVERIFY(window.close());
        QVERIFY(!window.isEditingLoadPending());
        blocker.release();
        QThreadPool *pool = MainWindow::imageDecodePool();
        QVERIFY(pool->waitForDone(30000));
        QTest::qWait(50);
        QVERIFY(!window.editor()->isVisible());
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowEditingExits)
#include "tst_mainwindoweditingexits.moc"
