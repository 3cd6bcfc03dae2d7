// The window's picture and the file it stands for are one version: its bytes. Harmless changes to the file
// while it is shown (Orvex's own rename, a chmod, a hard link, a touch, the same bytes again) leave the version
// and so the edit's kept blocks; a rewrite that puts the old time back is shown; Save as copies the picture
// shown; and once an edit is saved and left, the window shows the file as written.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/regularfile.h"
#include "editor/editortesthelpers.h"
#include "media/jpegencode.h"
#include "support/metadatafixtures.h"
#include "support/photofixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using file_commands_test::chooseInNextFileDialog;
using file_commands_test::onNextModal;
using file_commands_test::readAll;
using namespace photo_fixtures;
using navigation_test::pictureColours;
using navigation_test::storedPng;

namespace {

constexpr int kDialogLimitMs = 60000;

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QRect drawnArea(const QRect &rect)
{
    return rect.adjusted(-8, -8, 8, 8);
}

} // namespace

class TestMainWindowEditVersion : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;

    QString file(const QString &name) const { return m_dir->filePath(name); }

    // The file shown with its folder listed, so that the folder watcher's re-listings reach the window.
    void showListed(MainWindow &window, const QString &path)
    {
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentImage().isNull() && !window.isScanRunning()
                                     && window.mediaVersions().contains(path),
                                 30000);
    }

    // A red rectangle drawn over rect of the editor's picture.
    static void drawRectangle(MainWindow &window, const QRect &rect)
    {
        ImageEditorTestAccess(*window.editor()).elements()
            << editor_test::element(ImageEditorWidget::Rectangle, rect.topLeft(), rect.bottomRight() + QPoint(1, 1),
                                    QColor(240, 30, 40), 6);
    }

    void beginEditing(MainWindow &window)
    {
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.editor()->width() > 200, 5000);
    }

    // Leaves the editor through the question, answered with Overwrite; the warning about a newer file the
    // question showed, if any.
    QString overwriteThroughTheQuestion(MainWindow &window)
    {
        QString warning;
        ModalWatch watch;
        const auto asked = onNextModal(watch, [&warning](QDialog *dialog) {
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("editSaveNewerOnDisk"));
            if (label && label->isVisibleTo(dialog))
                warning = label->text();
            dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"))->click();
        }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
        const bool left = window.confirmDiscardEdits();
        if (!left || !*asked)
            return QStringLiteral("(the question was not answered with a save)");
        return warning;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        widget_test::isolateSettings(m_settings.path());
    }

    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        ImageEditorWidget::setFileSystemForTest({});
    }

    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // A harmless change while the photo is shown, then Edit, a drawing and Overwrite: no question about a newer
    // file, and every coded block outside the drawing is kept.
    void harmlessChangeWhileShownKeepsTheBlocks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed with F2") << "rename";
        QTest::newRow("permissions changed") << "chmod";
        QTest::newRow("a new hard link") << "link";
        QTest::newRow("touched") << "touch";
        QTest::newRow("the same bytes delivered again through a rename") << "again";
    }

    void harmlessChangeWhileShownKeepsTheBlocks()
    {
        QFETCH(QString, change);
        QString path = cjpegPhoto(file(QStringLiteral("photo.jpg")), colourEdges(320, 240), QStringLiteral("2x2"), false);
        QVERIFY(!path.isEmpty());
        const QByteArray bytes = readAll(path);
        const QImage decodedBefore = djpeg(path);
        MainWindow window;
        showListed(window, path);

        if (change == QLatin1String("rename")) {
            ModalWatch watch;
            const auto renamed = onNextModal(watch, [](QDialog *dialog) {
                auto *field = dialog->findChild<QLineEdit *>();
                QVERIFY(field);
                field->setText(QStringLiteral("renamed.jpg"));
                QTest::keyClick(field, Qt::Key_Return);
            }, QStringLiteral("renameDialog"), kDialogLimitMs);
            MainWindowTestAccess::renameCurrentFile(window);
            QVERIFY(*renamed);
            path = file(QStringLiteral("renamed.jpg"));
            QCOMPARE(MainWindowTestAccess::currentPath(window), path);
        } else {
            QVERIFY(changeOnlyTheStamp(path, change));
        }
        // The folder's watcher may list it again meanwhile, and the picture be shown again: either way, the edit
        // starts from the picture on screen.
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentImage().isNull() && !window.isScanRunning(), 30000);

        beginEditing(window);
        const QRect rect(100, 120, 60, 40);
        drawRectangle(window, rect);
        QCOMPARE(overwriteThroughTheQuestion(window), QString());

        const jpeg_encode::Coding coding = jpeg_encode::readCoding(bytes);
        int largest = 0;
        const int moved =
            differingOutside(djpeg(path), decodedBefore, blocksAround(drawnArea(rect), coding.mcuSize()), 0, &largest);
        QVERIFY2(moved == 0, qPrintable(QStringLiteral("%1 pixels outside the drawing moved, by up to %2")
                                             .arg(moved)
                                             .arg(largest)));
    }

    // Another program replaces the shown file a moment before Edit, before the window has listed the folder
    // again: "Overwrite newer file" saves the picture shown with the metadata of its own version.
    void replacedJustBeforeEditKeepsTheShownMetadata()
    {
        const QString path = cjpegPhoto(file(QStringLiteral("photo.jpg")), colourEdges(320, 240), QStringLiteral("2x2"), false);
        QVERIFY(!path.isEmpty());
        QVERIFY(!metadata_fixtures::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                              QStringLiteral("-Make=Shown version"), QStringLiteral("-XResolution=300"),
                                              QStringLiteral("-YResolution=300"), path})
                     .isNull());
        MainWindow window;
        showListed(window, path);
        const QString newer = file(QStringLiteral(".newer.jpg"));
        QVERIFY(QFile::copy(path, newer));
        QVERIFY(!metadata_fixtures::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                              QStringLiteral("-Make=Newer version"), QStringLiteral("-XResolution=96"),
                                              QStringLiteral("-YResolution=96"), newer})
                     .isNull());
        QVERIFY(renameOver(newer, path));
        beginEditing(window);
        drawRectangle(window, QRect(100, 100, 40, 40));
        QVERIFY(!overwriteThroughTheQuestion(window).isEmpty());
        const QByteArray make = metadata_fixtures::exiftool({QStringLiteral("-s3"), QStringLiteral("-EXIF:Make"), path});
        QCOMPARE(QString::fromUtf8(make).trimmed(), QStringLiteral("Shown version"));
        const QByteArray resolution =
            metadata_fixtures::exiftool({QStringLiteral("-s3"), QStringLiteral("-EXIF:XResolution"), path});
        QCOMPARE(QString::fromUtf8(resolution).trimmed(), QStringLiteral("300"));
    }

    // Another program rewrites the shown file in place at the same size and puts its old modification time back
    // (cp -p, rsync -t): the window shows the new picture once the folder is listed again.
    void rewriteWithTheOldTimeIsShown()
    {
        const QString path = file(QStringLiteral("photo.png"));
        const QByteArray original = storedPng(Qt::darkCyan);
        const QByteArray newer = storedPng(Qt::yellow);
        QCOMPARE(newer.size(), original.size());
        QVERIFY(navigation_test::writeBytes(path, original));
        MainWindow window;
        showListed(window, path);
        const qint64 modified = regular_file::stamp(path).modifiedNs;
        QVERIFY(navigation_test::writeBytes(path, newer));
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified / 1000000000), long(modified % 1000000000)}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pictureColours(window.currentImage()), QSet<QRgb>({QColor(Qt::yellow).rgb()}),
                                  30000);
    }

    // Another program replaces the shown file; before the window has listed the folder again, Save as copies the
    // picture on screen, not the newer file.
    void saveAsCopiesThePictureShown()
    {
        const QString path = file(QStringLiteral("photo.png"));
        const QByteArray original = storedPng(Qt::darkCyan);
        QVERIFY(navigation_test::writeBytes(path, original));
        MainWindow window;
        showListed(window, path);
        QVERIFY(navigation_test::writeBytes(file(QStringLiteral(".newer")), storedPng(Qt::yellow)));
        QVERIFY(renameOver(file(QStringLiteral(".newer")), path));
        const QString copy = file(QStringLiteral("copy.png"));
        ModalWatch watch;
        const auto chosen = chooseInNextFileDialog(watch, copy);
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*chosen);
        QCOMPARE(readAll(copy), original);
    }

    // Leaving the editor after a save shows the file as it was written: a red rectangle saved into a grey JPEG is
    // grey on screen, as in the file.
    void leavingAfterASaveShowsTheFileAsWritten()
    {
        const QString path = cjpegPhoto(file(QStringLiteral("grey.jpg")), colourEdges(320, 240), QStringLiteral("1x1"),
                                        false, true);
        QVERIFY(!path.isEmpty());
        MainWindow window;
        showListed(window, path);
        beginEditing(window);
        const QRect rect(100, 120, 60, 40);
        drawRectangle(window, rect);
        QCOMPARE(overwriteThroughTheQuestion(window), QString());
        QVERIFY(!window.editor()->isVisible());
        const QPoint stroke(rect.left() + 1, rect.center().y());
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentImage().isNull()
                                     && qAbs(window.currentImage().pixelColor(stroke).red()
                                             - window.currentImage().pixelColor(stroke).green()) < 4,
                                 30000);
        const QColor fileColour = djpeg(path).pixelColor(stroke);
        QCOMPARE(fileColour.red(), fileColour.green());
    }
};

QTEST_MAIN(TestMainWindowEditVersion)
#include "tst_mainwindoweditversion.moc"
