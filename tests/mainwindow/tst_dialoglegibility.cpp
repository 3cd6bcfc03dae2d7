// Every dialog and menu of the window must be legible in both themes: each one is grabbed (build/screens/)
// and the text of its labels, buttons and fields is measured against the background it sits on, from the
// grabbed pixels, as WCAG contrast (at least 4.5:1 for text).

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/messagedialog.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "mainwindow/editsavedialog.h"
#include "mainwindow/imageinformation.h"
#include "viewer/imagepreviewlabel.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using file_commands_test::onNextModal;

namespace {

constexpr double kMinimumTextContrast = 4.5;

// The colour that covers most of the area: the background the text sits on.
QColor dominantColour(const QImage &area)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = -1;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb pixel = area.pixel(x, y) | 0xff000000u;
            const int count = ++counts[pixel];
            if (count > bestCount) {
                best = pixel;
                bestCount = count;
            }
        }
    }
    return QColor::fromRgb(best);
}

// The contrast of the text with its background: the strongest pixel against the dominant colour, which for
// antialiased text is a pixel in the middle of a stroke.
double textContrast(const QImage &area)
{
    const QColor background = dominantColour(area);
    double best = 1;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            best = qMax(best, viewer_theme::contrastRatio(QColor::fromRgb(area.pixel(x, y)), background));
    }
    return best;
}

QString shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->pixmap(Qt::ReturnByValue).isNull() ? label->text() : QString();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return field->text();
    return QString();
}

// Every enabled, visible label, button and field with text whose contrast is too low, with its figure.
QStringList illegibleTexts(QWidget *top, const QImage &shot)
{
    QStringList problems;
    const double dpr = shot.devicePixelRatioF();
    const QList<QWidget *> widgets = top->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(top) || !widget->isEnabled() || shownText(widget).trimmed().isEmpty())
            continue;
        // Inside the border and its rounded corners, where only the face and the text are.
        const QRect inner = widget->rect().adjusted(6, 5, -6, -5);
        const QRect area = QRect((QPointF(widget->mapTo(top, inner.topLeft())) * dpr).toPoint(),
                                 (QSizeF(inner.size()) * dpr).toSize())
            & shot.rect();
        if (area.isEmpty())
            continue;
        const double ratio = textContrast(shot.copy(area));
        if (ratio < kMinimumTextContrast) {
            problems << QStringLiteral("%1 \"%2\": %3:1")
                            .arg(widget->metaObject()->className(), shownText(widget))
                            .arg(ratio, 0, 'f', 2);
        }
    }
    return problems;
}

} // namespace

class TestDialogLegibility : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;
    QStringList m_problems;
    bool m_measured = false;

    // Grabs the widget under the row's name, writes down its illegible texts and closes it if it is a dialog.
    void measure(QWidget *widget, const QString &name)
    {
        QApplication::processEvents();
        QVERIFY(widget_test::saveScreen(widget->grab(), name));
        // The unselected text of the fields is measured, on the fields' own background, without the cursor.
        for (QLineEdit *field : widget->findChildren<QLineEdit *>()) {
            field->deselect();
            field->clearFocus();
        }
        m_problems = illegibleTexts(widget, widget->grab().toImage().convertToFormat(QImage::Format_RGB32));
        m_measured = true;
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photo = m_dir.filePath(QStringLiteral("harbour.png"));
        QVERIFY(navigation_test::writeImage(m_photo, QColor(40, 120, 160), QSize(320, 200)));
    }

    void cleanup() { viewer_theme::setMode(QStringLiteral("dark")); }

    void legible_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("dialog");
        for (const char *theme : {"dark", "light"}) {
            for (const char *dialog : {"delete", "rename", "message", "information", "editSave", "contextMenu"})
                QTest::addRow("%s %s", dialog, theme) << QString::fromLatin1(theme) << QString::fromLatin1(dialog);
        }
    }

    void legible()
    {
        QFETCH(QString, theme);
        QFETCH(QString, dialog);
        viewer_theme::setMode(theme);
        m_problems.clear();
        m_measured = false;
        const QString name = QStringLiteral("dialog_%1_%2").arg(dialog, theme);

        MainWindow window;
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, m_photo));

        if (dialog == QLatin1String("delete")) {
            ModalWatch watch;
            const auto shown =
                onNextModal(watch, [&](QDialog *d) { measure(d, name); }, QStringLiteral("deleteConfirmDialog"));
            emit window.canvas()->deleteFileRequested();
            QVERIFY(*shown);
        } else if (dialog == QLatin1String("rename")) {
            // With the error line showing: a name that cannot be used.
            ModalWatch watch;
            const auto shown = onNextModal(
                watch,
                [&](QDialog *d) {
                    auto *field = d->findChild<QLineEdit *>(QStringLiteral("renameFileEdit"));
                    auto *accept = d->findChild<QPushButton *>(QStringLiteral("renameConfirmButton"));
                    QVERIFY(field && accept);
                    field->setText(QStringLiteral("bad/name.png"));
                    accept->click();
                    auto *error = d->findChild<QLabel *>(QStringLiteral("renameErrorLabel"));
                    QVERIFY(error && error->isVisibleTo(d));
                    field->setText(QStringLiteral("harbour.png"));
                    measure(d, name);
                },
                QStringLiteral("renameDialog"));
            emit window.canvas()->renameFileRequested();
            QVERIFY(*shown);
        } else if (dialog == QLatin1String("message")) {
            ModalWatch watch;
            const auto shown = onNextModal(watch, [&](QDialog *d) { measure(d, name); });
            MessageDialog::information(&window, QStringLiteral("Save failed"),
                                       QStringLiteral("The file could not be written to this folder."));
            QVERIFY(*shown);
        } else if (dialog == QLatin1String("information")) {
            QDialog *info = image_information::show(&window, m_photo, window.currentImage(), MotionPhotoInfo());
            QVERIFY(info);
            QVERIFY(QTest::qWaitForWindowExposed(info));
            measure(info, name);
        } else if (dialog == QLatin1String("editSave")) {
            ModalWatch watch;
            const auto shown = onNextModal(watch, [&](QDialog *d) { measure(d, name); });
            edit_save_dialog::ask(&window, m_photo, overwrite_reason::Reason());
            QVERIFY(*shown);
        } else {
            QMenu *menu = window.canvas()->createContextMenu();
            QVERIFY(menu);
            menu->popup(window.mapToGlobal(QPoint(100, 100)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // A menu draws its items itself: each item's text is measured in its own row.
            QApplication::processEvents();
            const QImage shot = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY(widget_test::saveScreen(QPixmap::fromImage(shot), name));
            for (QAction *action : menu->actions()) {
                if (action->isSeparator() || !action->isEnabled() || action->text().isEmpty())
                    continue;
                const QRect row = menu->actionGeometry(action) & shot.rect();
                const double ratio = textContrast(shot.copy(row));
                if (ratio < kMinimumTextContrast)
                    m_problems << QStringLiteral("menu item \"%1\": %2:1").arg(action->text()).arg(ratio, 0, 'f', 2);
            }
            m_measured = true;
            menu->close();
            menu->deleteLater();
        }
        QVERIFY(m_measured);
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QLatin1Char('\n'))));
    }
};

NAVIGATION_TEST_MAIN(TestDialogLegibility)
#include "tst_dialoglegibility.moc"
