// Every button and label shows its whole text in each of the nine interface languages: the edit-save
// question, the settings pages (the association page and the About page with the update panel among them)
// and the assistant panel's header in a narrow window are built in each language, and no visible button or
// label may be narrower than its text needs.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "mainwindow/editsavedialog.h"
#include "settings/settingsdialog.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>

using file_commands_test::onNextModal;

namespace {

QString shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->pixmap(Qt::ReturnByValue).isNull() ? label->text() : QString();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return QString();
}

// The visible buttons and labels with text that are narrower (or, wrapping, lower) than their text needs.
QStringList clippedTexts(QWidget *top)
{
    QStringList problems;
    const QList<QWidget *> widgets = top->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(top) || shownText(widget).trimmed().isEmpty())
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        const bool wraps = label && label->wordWrap();
        // A name from outside the program may be cut short on purpose: "…" at its end, the whole in its tooltip.
        const bool elided = label && !label->toolTip().isEmpty() && label->text().endsWith(QChar(0x2026))
                            && label->toolTip().startsWith(label->text().chopped(1));
        const QSize hint = widget->sizeHint();
        const bool clipped = elided  ? label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width()
                             : wraps ? widget->width() < widget->minimumSizeHint().width()
                                           || widget->height() < label->heightForWidth(widget->width())
                                     : widget->width() < hint.width() || widget->height() < hint.height();
        // A list scrolls up and down, never sideways: what lies past its visible part's side is cut off.
        for (QWidget *above = widget->parentWidget(); above && above != top; above = above->parentWidget()) {
            auto *scroll = qobject_cast<QAbstractScrollArea *>(above);
            if (!scroll)
                continue;
            const QRect inView(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            if (inView.left() < 0 || inView.right() >= scroll->viewport()->width())
                problems << QStringLiteral("%1 \"%2\" runs past the side of its list").arg(widget->objectName(), shownText(widget));
            break;
        }
        // Inside its parent, and over no other text of the same parent.
        if (widget->parentWidget() && widget->parentWidget() != top
            && !widget->parentWidget()->rect().contains(widget->geometry())) {
            problems << QStringLiteral("%1 \"%2\" reaches outside its parent").arg(widget->objectName(), shownText(widget));
        }
        for (QWidget *sibling : widgets) {
            if (sibling != widget && sibling->parentWidget() == widget->parentWidget() && sibling->isVisibleTo(top)
                && !shownText(sibling).trimmed().isEmpty() && sibling->geometry().intersects(widget->geometry())
                && widget < sibling) {
                problems << QStringLiteral("\"%1\" overlaps \"%2\"").arg(shownText(widget), shownText(sibling));
            }
        }
        if (clipped) {
            problems << QStringLiteral("%1 %2 \"%3\": %4 x %5, needs %6 x %7")
                            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                 shownText(widget))
                            .arg(widget->width())
                            .arg(widget->height())
                            .arg(wraps ? widget->minimumSizeHint().width() : hint.width())
                            .arg(wraps ? label->heightForWidth(widget->width()) : hint.height());
        }
    }
    return problems;
}

} // namespace

class TestTextsInLanguages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photo = m_dir.filePath(QStringLiteral("a rather long name of a harbour photo.png"));
        QVERIFY(navigation_test::writeImage(m_photo, QColor(40, 120, 160), QSize(320, 200)));
    }

    void cleanup()
    {
        QSettings().remove(QStringLiteral("app/language"));
        ui_language::install(QStringLiteral("en-US"));
    }

    void wholeTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("surface");
        for (const ui_language::Language &language : ui_language::supported()) {
            for (const char *surface : {"editSave", "settings", "changeApp", "assistant"})
                QTest::addRow("%s %s", surface, qPrintable(language.code)) << language.code << QString::fromLatin1(surface);
        }
    }

    void wholeTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, surface);
        QSettings().setValue(QStringLiteral("app/language"), language);
        QStringList problems;
        const QString name = QStringLiteral("texts_%1_%2").arg(surface, language);

        MainWindow window;
        QCOMPARE(window.language(), language);
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, m_photo));

        if (surface == QLatin1String("editSave")) {
            const auto shown = onNextModal([&](QDialog *dialog) {
                QApplication::processEvents();
                widget_test::saveScreen(dialog->grab(), name);
                problems = clippedTexts(dialog);
                dialog->reject();
            });
            edit_save_dialog::ask(&window, m_photo, true);
            QVERIFY(*shown);
        } else if (surface == QLatin1String("settings")) {
            SettingsDialog dialog(&window, false, false);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
            QVERIFY(tabs);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                widget_test::saveScreen(dialog.grab(), QStringLiteral("%1_%2").arg(name).arg(i));
                for (const QString &problem : clippedTexts(&dialog))
                    problems << QStringLiteral("page %1: %2").arg(i).arg(problem);
            }
            dialog.reject();
        } else if (surface == QLatin1String("changeApp")) {
            // "Change default app" from the association page's first row, over the settings dialog as opened on
            // a 1024 x 600 screen.
            SettingsDialog dialog(&window, false, false);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
            tabs->setCurrentIndex(SettingsDialog::AssociationsTab);
            QApplication::processEvents();
            QWidget *page = tabs->currentWidget();
            QAbstractButton *change = nullptr;
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>(QStringLiteral("associationLink"))) {
                if (button->isVisibleTo(page)) {
                    change = button;
                    break;
                }
            }
            QVERIFY(change);
            const auto shown = onNextModal([&](QDialog *chooser) {
                QApplication::processEvents();
                widget_test::saveScreen(chooser->grab(), name);
                problems = clippedTexts(chooser);
                // Each button of the row is as wide as its text needs.
                for (QAbstractButton *button : chooser->findChildren<QAbstractButton *>()) {
                    const int needs = button->fontMetrics().horizontalAdvance(button->text());
                    if (button->isVisibleTo(chooser) && !button->text().isEmpty() && button->contentsRect().width() < needs)
                        problems << QStringLiteral("\"%1\" is %2 px wide inside, its text needs %3")
                                        .arg(button->text()).arg(button->contentsRect().width()).arg(needs);
                }
                chooser->reject();
            }, QStringLiteral("macOpenWithDialog"));
            // Asked for the row whatever the desktop allows here: the chooser only reads until a choice is made.
            QMetaObject::invokeMethod(change, "clicked", Q_ARG(bool, false));
            QVERIFY(*shown);
            dialog.reject();
        } else {
            // The narrowest window the assistant is used in: a 520 px wide window with the panel open.
            window.resize(520, 600);
            MainWindowTestAccess::showAssistantPanel(window, false);
            QVERIFY(navigation_test::waitUntil([&] { return window.width() == 520 || window.width() > 520; }));
            QApplication::processEvents();
            QWidget *panel = window.findChild<QWidget *>(QStringLiteral("assistantPanel"));
            QVERIFY(panel && panel->isVisible());
            // The panel gets at least what its texts need.
            QVERIFY2(panel->width() >= panel->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("panel %1, needs %2").arg(panel->width()).arg(panel->minimumSizeHint().width())));
            widget_test::saveScreen(window.grab(), name);
            problems = clippedTexts(panel);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

NAVIGATION_TEST_MAIN(TestTextsInLanguages)
#include "tst_textsinlanguages.moc"
