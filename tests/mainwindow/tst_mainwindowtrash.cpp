// Moving the shown file to the trash: the prompt, the move (with a live photo's video, all or nothing), what
// the window shows afterwards, and what it says when the move cannot be made.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"
#include "mainwindow/toasttesthelpers.h"
#include "mainwindow/windowlanguage.h"

#include "app/desktopfiles.h"
#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/videoplayerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QUrl>

using file_commands_test::onNextModal;
using file_commands_test::readAll;
using file_commands_test::toastText;
using navigation_test::absolute;
using navigation_test::waitUntil;
using navigation_test::writeImage;

namespace {

// Whether the freedesktop trash of this run holds the file that was at path.
bool inTrash(const QString &path)
{
    const QString info = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/info";
    const QByteArray wanted = "Path=" + QUrl::toPercentEncoding(absolute(path), "/");
    QDirIterator it(info, {QStringLiteral("*.trashinfo")}, QDir::Files);
    while (it.hasNext()) {
        if (readAll(it.next()).contains(wanted))
            return true;
    }
    return false;
}

// The seams' answers. The check lets everything through but the refused path; the move goes to the real trash
// until a call fails, and a "moved" file that is not really in the trash cannot be put back.
QString g_refused;
int g_movesBeforeFailure = -1;
bool g_fakeFirstMove = false;
int g_moves = 0;

QString refuseOne(const QString &path)
{
    return path == g_refused ? QStringLiteral("the file cannot be taken out of its folder; check the folder's "
                                              "permissions")
                             : QString();
}

desktop_files::TrashMove moveUntilFailure(const QString &path)
{
    const int call = g_moves++;
    if (g_movesBeforeFailure >= 0 && call >= g_movesBeforeFailure) {
        desktop_files::TrashMove failed;
        failed.error = QStringLiteral("the disk is full");
        return failed;
    }
    if (g_fakeFirstMove && call == 0) {
        // Gone from the folder, but not where the trash keeps it: another program took it meanwhile.
        desktop_files::TrashMove taken;
        taken.ok = QFile::remove(path);
        taken.trashedPath = path + QStringLiteral(".gone");
        taken.infoPath = path + QStringLiteral(".gone.trashinfo");
        return taken;
    }
    desktop_files::setTrashFunctionsForTesting(nullptr, nullptr);
    const desktop_files::TrashMove moved = desktop_files::moveToTrash(path);
    desktop_files::setTrashFunctionsForTesting(&refuseOne, &moveUntilFailure);
    return moved;
}

// The refusal as the trash check words it, in the interface language.
QString refuseOneTranslated(const QString &path)
{
    return path == g_refused ? QCoreApplication::translate("DesktopFiles", "the file cannot be taken out of its "
                                                                           "folder; check the folder's permissions")
                             : QString();
}

desktop_files::TrashMove trashNothing(const QString &)
{
    return desktop_files::TrashMove();
}

QString repeated(const QString &piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

class TestMainWindowTrash : public QObject, public file_commands_test::Fixture
{
    Q_OBJECT

private:
    // A live photo shown, with another file after it in the folder.
    void openLivePair(MainWindow &window)
    {
        writeLivePair(path("IMG_0001.jpg"), path("IMG_0001.MOV"));
        QVERIFY(writeImage(path("other.png")));
        show(window);
        open(window, path("IMG_0001.jpg"));
        QVERIFY(MainWindowTestAccess::motionPhoto(window).hasMotionVideo());
    }

private slots:
    void init()
    {
        QVERIFY(makeFolder());
        desktop_files::setTrashFunctionsForTesting(nullptr, nullptr);
        g_refused.clear();
        g_movesBeforeFailure = -1;
        g_fakeFirstMove = false;
        g_moves = 0;
    }

    void cleanup() { desktop_files::setTrashFunctionsForTesting(nullptr, nullptr); }

    void trashOpensTheNeighbour_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("trashed");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("last of three") << QStringList{"a.png", "b.png", "c.png"} << "c.png" << "b.png";
        QTest::newRow("middle of three") << QStringList{"a.png", "b.png", "c.png"} << "b.png" << "c.png";
        QTest::newRow("first of three") << QStringList{"a.png", "b.png", "c.png"} << "a.png" << "b.png";
        QTest::newRow("only one") << QStringList{"a.png"} << "a.png" << "";
    }

    void trashOpensTheNeighbour()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, trashed);
        QFETCH(QString, shownAfter);
        for (const QString &name : files)
            QVERIFY(writeImage(path(name)));
        MainWindow window;
        show(window);
        open(window, path(trashed));
        QCOMPARE(window.imageFilesInCurrentDirectory().size(), files.size());

        QVERIFY(MainWindowTestAccess::trashCurrentFile(window));
        QVERIFY(!QFile::exists(path(trashed)));
        QVERIFY(inTrash(path(trashed)));
        QVERIFY(!window.imageFilesInCurrentDirectory().contains(path(trashed)));
        if (shownAfter.isEmpty()) {
            QVERIFY(window.currentFilePathForTest().isEmpty());
            QVERIFY(window.currentImage().isNull());
            QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.welcomePage()));
        } else {
            QCOMPARE(window.currentFilePathForTest(), path(shownAfter));
            QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        }
    }

    void deleteAsksAndTakesThePairedVideo()
    {
        MainWindow window;
        openLivePair(window);

        QString message;
        bool plain = false;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("deleteConfirmMessage"));
            if (label) {
                message = label->text();
                plain = label->textFormat() == Qt::PlainText;
            }
            QVERIFY(widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_delete_paired_video")));
            if (auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("deleteConfirmAccept")))
                accept->click();
        }, QStringLiteral("deleteConfirmDialog"));
        MainWindowTestAccess::deleteCurrentFile(window);
        QVERIFY(*shown);
        QCOMPARE(message, QStringLiteral("Move IMG_0001.jpg to the trash? It can be restored from the trash.\n"
                                         "The paired live-photo video IMG_0001.MOV will also be moved to the trash."));
        QVERIFY(plain);
        QVERIFY(inTrash(path("IMG_0001.jpg")));
        QVERIFY(inTrash(path("IMG_0001.MOV")));
        QCOMPARE(window.currentFilePathForTest(), path("other.png"));
    }

    void deleteCancelledKeepsTheFile()
    {
        // A name that is markup stays a name in the question.
        const QString name = QStringLiteral("<b>x.png");
        QVERIFY(writeImage(path(name)));
        MainWindow window;
        show(window);
        open(window, path(name));
        QString message;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            message = dialog->findChild<QLabel *>(QStringLiteral("deleteConfirmMessage"))->text();
            dialog->findChild<QPushButton *>(QStringLiteral("deleteConfirmCancel"))->click();
        }, QStringLiteral("deleteConfirmDialog"));
        MainWindowTestAccess::deleteCurrentFile(window);
        QVERIFY(*shown);
        QVERIFY(message.startsWith(QStringLiteral("Move <b>x.png to the trash?")));
        QVERIFY(QFile::exists(path(name)));
        QCOMPARE(window.currentFilePathForTest(), path(name));
    }

    void unmovableVideoReopensWhereItWas()
    {
        QString error;
        QVERIFY2(makeSilentClip(path("clip.mp4"), QSize(64, 36), 10, 8.0, &error), qPrintable(error));
        MainWindow window;
        show(window);
        QVERIFY(window.openImageFile(path("clip.mp4")));
        VideoPlayerWidget *player = window.videoPlayer();
        player->togglePlayback();
        QVERIFY(waitUntil([&] { return player->isPlaying() && player->position() >= 1000; }));
        desktop_files::setTrashFunctionsForTesting(nullptr, &trashNothing);

        const qint64 before = player->position();
        QVERIFY(!MainWindowTestAccess::trashCurrentFile(window));
        QCOMPARE(toastText(window), QStringLiteral("Could not move the file to the trash"));
        QVERIFY(QFile::exists(path("clip.mp4")));
        QCOMPARE(player->currentPath(), path("clip.mp4"));
        QVERIFY(waitUntil([&] { return player->isPlaying() && player->position() >= before - 200; }));
    }

    // The refusal of a live pair says first that nothing was moved; the whole message stays inside the window
    // in every language and at the window sizes a user has.
    void pairRefusalIsWholeOnScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("outcome");
        for (const int width : {810, 1024, 1280}) {
            QTest::addRow("de %d", width) << "de-DE" << width << QStringLiteral("Nichts wurde in den Papierkorb verschoben");
            QTest::addRow("ja %d", width) << "ja-JP" << width << QStringLiteral("何もゴミ箱に移動されませんでした");
            QTest::addRow("en %d", width) << "en-US" << width << QStringLiteral("Nothing was moved to the trash");
        }
    }

    void pairRefusalIsWholeOnScreen()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, outcome);
        const WindowLanguage windowLanguage(language);
        MainWindow window;
        openLivePair(window);
        window.resize(width, 700);
        QTRY_COMPARE(window.width(), width);
        g_refused = path("IMG_0001.MOV");
        desktop_files::setTrashFunctionsForTesting(&refuseOneTranslated, &moveUntilFailure);

        QVERIFY(!MainWindowTestAccess::trashCurrentFile(window));
        QVERIFY(QFile::exists(path("IMG_0001.jpg")));
        const QString shown = toastText(window);
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_trash_pair_refusal_%1_%2").arg(language).arg(width)));
        QVERIFY2(shown.startsWith(outcome), qPrintable(shown));
        const QStringList problems = toast_test::problems(window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; ")) + QStringLiteral(": ") + shown));
    }

    // A live photo goes to the trash with its video or not at all: what cannot move is found before anything
    // moves, a video that fails to move brings the photo back, and the message says what stayed.
    void pairMovesAllOrNothing_data()
    {
        QTest::addColumn<QString>("refused");        // the file the check refuses: "photo", "video" or none
        QTest::addColumn<int>("movesBeforeFailure"); // -1: no move fails
        QTest::addColumn<bool>("photoLost");         // the photo cannot be put back
        QTest::addColumn<QString>("toast");
        QTest::newRow("video refused by the check")
            << "video" << -1 << false
            << "Nothing was moved to the trash: the paired live-photo video could not be moved (the file cannot be "
               "taken out of its folder; check the folder's permissions)";
        QTest::newRow("photo refused by the check")
            << "photo" << -1 << false
            << "Could not move the file to the trash: the file cannot be taken out of its folder; check the "
               "folder's permissions";
        QTest::newRow("video move fails, photo put back")
            << "" << 1 << false
            << "Nothing was moved to the trash: the paired live-photo video could not be moved (the disk is full)";
        QTest::newRow("video move fails, photo cannot come back")
            << "" << 1 << true
            << "The photo is in the trash, but its paired live-photo video stayed in the folder (the disk is full)";
    }

    void pairMovesAllOrNothing()
    {
        QFETCH(QString, refused);
        QFETCH(int, movesBeforeFailure);
        QFETCH(bool, photoLost);
        QFETCH(QString, toast);
        MainWindow window;
        openLivePair(window);
        const QStringList listed = window.imageFilesInCurrentDirectory();
        if (!refused.isEmpty())
            g_refused = path(refused == QLatin1String("photo") ? "IMG_0001.jpg" : "IMG_0001.MOV");
        g_movesBeforeFailure = movesBeforeFailure;
        g_fakeFirstMove = photoLost;
        desktop_files::setTrashFunctionsForTesting(&refuseOne, &moveUntilFailure);

        QVERIFY(!MainWindowTestAccess::trashCurrentFile(window));
        QCOMPARE(toastText(window), toast);
        QVERIFY(QFile::exists(path("IMG_0001.MOV")));
        QVERIFY(!inTrash(path("IMG_0001.MOV")));
        QCOMPARE(g_moves, refused.isEmpty() ? 2 : 0);
        if (photoLost) {
            QVERIFY(!QFile::exists(path("IMG_0001.jpg")));
            // The window shows what is left, as after the photo alone was trashed.
            QVERIFY(!window.imageFilesInCurrentDirectory().contains(path("IMG_0001.jpg")));
            QCOMPARE(window.currentFilePathForTest(), path("other.png"));
            return;
        }
        QCOMPARE(readAll(path("IMG_0001.jpg")), motionfixtures::jpeg());
        QVERIFY(!inTrash(path("IMG_0001.jpg")));
        QCOMPARE(window.imageFilesInCurrentDirectory(), listed);
        QCOMPARE(window.currentFilePathForTest(), path("IMG_0001.jpg"));
    }

    // A name of 250 bytes (82 CJK characters and ".jpg") is more than the trash's entry name can hold: the file
    // still goes to the trash after the prompt, under a shorter name of the trash's own, and the window goes on
    // to the next file.
    void longNameGoesToTheTrash()
    {
        const QString name = repeated(QStringLiteral("東"), 82) + QStringLiteral(".jpg");
        QCOMPARE(QFile::encodeName(name).size(), 250);
        QVERIFY(writeImage(path(name)));
        QVERIFY(writeImage(path("other.png")));
        MainWindow window;
        show(window);
        open(window, path(name));
        ModalWatch watch;
        const auto shown = onNextModal(watch, [](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("deleteConfirmAccept"))->click();
        }, QStringLiteral("deleteConfirmDialog"));
        MainWindowTestAccess::deleteCurrentFile(window);
        QVERIFY(*shown);
        QVERIFY(!QFile::exists(path(name)));
        QVERIFY(inTrash(path(name)));
        QCOMPARE(window.currentFilePathForTest(), path("other.png"));
    }

    // A trash that cannot take the file: the file stays listed and shown, and the message says why.
    void unwritableTrashSaysWhy()
    {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(path("data/Trash")));
        QVERIFY(navigation_test::writeBytes(path("data/Trash/info"), "not a folder"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        struct Restore {
            QByteArray value;
            ~Restore() { qputenv("XDG_DATA_HOME", value); }
        } restore{dataHome};
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        MainWindow window;
        show(window);
        open(window, path("a.png"));
        const QStringList listed = window.imageFilesInCurrentDirectory();

        QVERIFY(!MainWindowTestAccess::trashCurrentFile(window));
        QCOMPARE(toastText(window),
                 QStringLiteral("Could not move the file to the trash: the trash folder cannot be written"));
        QVERIFY(QFile::exists(path("a.png")));
        QCOMPARE(window.imageFilesInCurrentDirectory(), listed);
        QCOMPARE(window.currentFilePathForTest(), path("a.png"));
    }

    // F2, Delete and the toolbar's trash button on a photo whose file is gone (removed or renamed from a shell,
    // its folder moved away, or removed while the delete prompt is open) say why nothing happens, as a step
    // does, and ask nothing more.
    void commandsOnAGoneFileSayWhy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("toast");
        const QString fileGone = QStringLiteral("The file no longer exists. It may have been moved or deleted.");
        const QString folderGone = QStringLiteral("The folder was moved or removed");
        for (const char *command : {"F2", "Delete", "toolbar trash"}) {
            QTest::addRow("%s, removed", command) << command << "remove" << fileGone;
            QTest::addRow("%s, renamed", command) << command << "rename" << fileGone;
            QTest::addRow("%s, folder moved away", command) << command << "move folder" << folderGone;
        }
        QTest::newRow("removed while the delete prompt is open") << "Delete" << "remove at the prompt" << fileGone;
    }

    void commandsOnAGoneFileSayWhy()
    {
        QFETCH(QString, command);
        QFETCH(QString, how);
        QFETCH(QString, toast);
        const QString photo = path(QStringLiteral("Camera/b.png"));
        QVERIFY(writeImage(path(QStringLiteral("Camera/a.png"))));
        QVERIFY(writeImage(photo));
        MainWindow window;
        show(window);
        open(window, photo);

        // The prompt shows only when the file is there as it opens; any other dialog is a fault, which the watch
        // closes unanswered and records. It waits for the prompt as long as the suite waits for any dialog: on a
        // loaded machine the prompt can take seconds to show.
        const bool removeAtPrompt = how == QLatin1String("remove at the prompt");
        ModalWatch watch;
        if (removeAtPrompt) {
            onNextModal(watch, [photo](QDialog *dialog) {
                QVERIFY(QFile::remove(photo));
                dialog->findChild<QPushButton *>(QStringLiteral("deleteConfirmAccept"))->click();
            }, QStringLiteral("deleteConfirmDialog"));
        }
        if (how == QLatin1String("remove"))
            QVERIFY(QFile::remove(photo));
        else if (how == QLatin1String("rename"))
            QVERIFY(QFile::rename(photo, path(QStringLiteral("Camera/renamed.png"))));
        else if (how == QLatin1String("move folder"))
            QVERIFY(QDir().rename(path(QStringLiteral("Camera")), path(QStringLiteral("Camera-moved"))));

        if (command == QLatin1String("F2"))
            QTest::keyClick(&window, Qt::Key_F2);
        else if (command == QLatin1String("Delete"))
            QTest::keyClick(&window, Qt::Key_Delete);
        else
            emit window.toolBar()->deleteFileRequested();

        QCOMPARE(toastText(window), toast);
        QCOMPARE(watch.seenNames(), removeAtPrompt ? QStringList{"deleteConfirmDialog"} : QStringList());
        QCOMPARE(window.currentFilePathForTest(), photo);
    }

    // The prompt for a name with no place to break the line stays on the screen, its buttons with it.
    void deletePromptFitsTheScreen_data()
    {
        QTest::addColumn<bool>("withVideo");
        QTest::newRow("250 characters") << false;
        QTest::newRow("250 characters, paired video") << true;
    }

    void deletePromptFitsTheScreen()
    {
        QFETCH(bool, withVideo);
        const QString base = repeated(QStringLiteral("x"), 246);
        const QString photo = path(base + (withVideo ? QStringLiteral(".jpg") : QStringLiteral(".png")));
        if (withVideo)
            writeLivePair(photo, path(base + QStringLiteral(".MOV")));
        else
            QVERIFY(writeImage(photo));
        MainWindow window;
        show(window);
        open(window, photo);
        QCOMPARE(MainWindowTestAccess::motionPhoto(window).hasMotionVideo(), withVideo);
        const QRect screen = window.screen()->availableGeometry();
        QRect frame;
        QStringList outside;
        QString message;
        bool saved = false;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            QApplication::processEvents();
            frame = dialog->frameGeometry();
            const QRect inside = dialog->rect();
            for (QWidget *part : dialog->findChildren<QWidget *>()) {
                if (part->isVisibleTo(dialog) && !inside.contains(QRect(part->mapTo(dialog, QPoint(0, 0)), part->size())))
                    outside << part->objectName() + QLatin1Char(' ') + part->metaObject()->className();
            }
            message = dialog->findChild<QLabel *>(QStringLiteral("deleteConfirmMessage"))->text();
            saved = widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_delete_long_name")
                                                                + (withVideo ? QStringLiteral("_paired") : QString()));
            dialog->findChild<QPushButton *>(QStringLiteral("deleteConfirmCancel"))->click();
        }, QStringLiteral("deleteConfirmDialog"));
        MainWindowTestAccess::deleteCurrentFile(window);
        QVERIFY(*shown);
        QVERIFY(saved);
        QVERIFY2(frame.width() <= screen.width(), qPrintable(QString::number(frame.width())));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1String(", "))));
        // The name is cut in its middle: its start and its suffix are still there.
        QVERIFY(message.contains(QStringLiteral("Move xxxx")));
        QVERIFY(message.contains(QStringLiteral("x.") + QFileInfo(photo).suffix() + QStringLiteral(" to the trash?")));
        if (withVideo)
            QVERIFY(message.contains(QStringLiteral("x.MOV will also be moved")));
        QVERIFY(QFile::exists(photo));
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowTrash)
#include "tst_mainwindowtrash.moc"
