// Every button and label shows its whole text in each of the nine interface languages: the edit-save
// question, the settings pages (the association page and the About page with the update panel among them),
// the assistant panel's header in a narrow window and Qt's file dialogs are built in each language, and no
// visible button or label may be narrower than its text needs. Counts take the language's plural form, a
// failure reason is read in the interface language, and every title-bar button says what it does.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "mainwindow/aitesthelpers.h"

#include "app/uilanguage.h"
#include "app/widgettesthelpers.h"
#include "editor/editortesthelpers.h"
#include "editor/imageeditorwidget.h"
#include "mainwindow/editsavedialog.h"
#include "ocr/imagetranslation.h"
#include "settings/settingsdialog.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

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
        // A line break joined after a Chinese or Japanese full stop leaves no space behind.
        static const QRegularExpression strayBlank(QStringLiteral("[\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}] "));
        if (strayBlank.match(shownText(widget)).hasMatch())
            problems << QStringLiteral("%1 \"%2\" has a blank after a full-width sign").arg(widget->objectName(), shownText(widget));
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

// The columns and places of a Qt file dialog that are narrower than their texts, once its folder is listed.
QStringList cutFileDialogTexts(QFileDialog *dialog)
{
    QStringList problems;
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    if (!list || !places)
        return {QStringLiteral("no list or no places in the dialog")};
    QHeaderView *header = list->header();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int needed =
            qMax(static_cast<QAbstractItemView *>(list)->sizeHintForColumn(column), header->sectionSizeHint(column));
        // The name column takes what is left and may cut a long name; the others show their texts whole.
        if (column > 0 && header->sectionSize(column) < needed)
            problems << QStringLiteral("column %1 \"%2\": %3 px, needs %4")
                            .arg(column)
                            .arg(list->model()->headerData(column, Qt::Horizontal).toString())
                            .arg(header->sectionSize(column))
                            .arg(needed);
    }
    if (places->viewport()->width() < places->sizeHintForColumn(0))
        problems << QStringLiteral("places: %1 px, need %2").arg(places->viewport()->width()).arg(places->sizeHintForColumn(0));
    return problems;
}

// The texts of the list's row for a file name, column by column.
QStringList rowTexts(QFileDialog *dialog, const QString &name)
{
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return {};
    const QAbstractItemModel *model = list->model();
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() != name)
            continue;
        QStringList texts;
        for (int column = 0; column < model->columnCount(root); ++column)
            texts << model->index(row, column, root).data().toString();
        return texts;
    }
    return {};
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
        // Listed (not opened) by the file dialogs: a size in the MiB, written with the language's decimal sign.
        QFile clip(m_dir.filePath(QStringLiteral("clip.mp4")));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        QVERIFY(clip.write(QByteArray(1572864, '\0')) == 1572864);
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
            for (const char *surface : {"editSave", "editorNewerFile", "editorLinkElsewhere", "settings", "changeApp",
                                        "assistant", "titleBar", "openDialog", "saveDialog"})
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
            ModalWatch watch;
            const auto shown = onNextModal(watch, [&](QDialog *dialog) {
                QApplication::processEvents();
                QVERIFY(widget_test::saveScreen(dialog->grab(), name));
                problems = clippedTexts(dialog);
                dialog->reject();
            });
            edit_save_dialog::ask(&window, m_photo, overwrite_reason::Reason());
            QVERIFY(*shown);
        } else if (surface == QLatin1String("editorNewerFile")) {
            // Save as onto the document's own name, which another program changed since the edit began.
            ImageEditorWidget editor(&window);
            document_version::Version older;
            older.stamp.size = 1;
            editor.begin(window.currentImage(), m_photo, 0, older);
            ModalWatch watch;
            watch.expect(QStringLiteral("imageSaveAsDialog"), [&](QDialog *dialog) {
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit);
                edit->setText(QFileInfo(m_photo).fileName());
                dialog->accept();
            });
            watch.expect(QStringLiteral("QMessageBox"), [](QDialog *dialog) {
                auto *box = qobject_cast<QMessageBox *>(dialog);
                QVERIFY(box && box->button(QMessageBox::Yes));
                box->button(QMessageBox::Yes)->click();
            });
            const auto shown = watch.expect(QStringLiteral("editSaveNewerQuestion"), [&](QDialog *dialog) {
                QApplication::processEvents();
                QVERIFY(widget_test::saveScreen(dialog->grab(), name));
                problems = clippedTexts(dialog);
                dialog->reject();
            });
            QVERIFY(!editor.saveAs());
            QVERIFY(*shown);
        } else if (surface == QLatin1String("editorLinkElsewhere")) {
            // Overwrite of a document opened through a link that another program turned to another file.
            const QString link = QFileInfo(m_photo).absolutePath() + QStringLiteral("/link-") + language + QStringLiteral(".png");
            const QString notes = QFileInfo(m_photo).absolutePath() + QStringLiteral("/notes-") + language + QStringLiteral(".txt");
            QFile::remove(link);
            QVERIFY(QFile::link(m_photo, link));
            QVERIFY(navigation_test::writeBytes(notes, "notes"));
            ImageEditorWidget editor(&window);
            editor.begin(window.currentImage(), link, 0, document_version::read(link));
            ImageEditorTestAccess(editor).elements()
                << editor_test::element(ImageEditorWidget::Rectangle, QPointF(2, 2), QPointF(20, 20));
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(notes, link));
            ModalWatch watch;
            const auto shown = watch.expect(QStringLiteral("messageDialog"), [&](QDialog *dialog) {
                QApplication::processEvents();
                QVERIFY(widget_test::saveScreen(dialog->grab(), name));
                problems = clippedTexts(dialog);
                dialog->reject();
            });
            QVERIFY(!editor.saveOriginal());
            QVERIFY(*shown);
            QCOMPARE(QFile(notes).size(), qint64(5));
            QFile::remove(link);
            QFile::remove(notes);
        } else if (surface == QLatin1String("settings")) {
            SettingsDialog dialog(&window, false, false);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
            QVERIFY(tabs);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("%1_%2").arg(name).arg(i)));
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
            ModalWatch watch;
            const auto shown = onNextModal(watch, [&](QDialog *chooser) {
                QApplication::processEvents();
                QVERIFY(widget_test::saveScreen(chooser->grab(), name));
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
        } else if (surface == QLatin1String("titleBar")) {
            // Every button of the title bar says what it does when the pointer rests on it.
            QWidget *bar = MainWindowTestAccess::titleBar(window);
            QVERIFY(bar);
            for (QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
                if (button->isVisibleTo(bar) && button->text().isEmpty() && button->toolTip().isEmpty())
                    problems << QStringLiteral("%1 has no tooltip").arg(button->objectName());
            }
        } else if (surface == QLatin1String("openDialog") || surface == QLatin1String("saveDialog")) {
            const bool save = surface == QLatin1String("saveDialog");
            const QLocale locale = ui_language::locale(language);
            const QString clip = m_dir.filePath(QStringLiteral("clip.mp4"));
            ModalWatch watch;
            const auto shown = onNextModal(watch, [&](QDialog *shownDialog) {
                auto *dialog = qobject_cast<QFileDialog *>(shownDialog);
                if (!dialog) {
                    problems << QStringLiteral("not a file dialog");
                    shownDialog->reject();
                    return;
                }
                // At the largest size a dialog of this window gets.
                dialog->resize(1000, 640);
                QVERIFY(navigation_test::waitUntil([&] { return !rowTexts(dialog, QStringLiteral("clip.mp4")).isEmpty() || save; }));
                QApplication::processEvents();
                QVERIFY(widget_test::saveScreen(dialog->grab(), name));
                problems = clippedTexts(dialog) + cutFileDialogTexts(dialog);
                if (!save) {
                    // The file's size and date as the interface language writes them.
                    const QStringList row = rowTexts(dialog, QStringLiteral("clip.mp4"));
                    const QStringList wanted{QStringLiteral("clip.mp4"), locale.formattedDataSize(1572864), row.value(2),
                                             locale.toString(QFileInfo(clip).lastModified(), QLocale::ShortFormat)};
                    if (row != wanted)
                        problems << QStringLiteral("row %1, wanted %2").arg(row.join(QLatin1Char('|')), wanted.join(QLatin1Char('|')));
                    // The filter's word is translated; its patterns are not.
                    const QString filter = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText();
                    const QString word =
                        QCoreApplication::translate("MainWindow", "Media (%1)").section(QLatin1Char(' '), 0, 0);
                    if (!filter.startsWith(word + QStringLiteral(" (*.png ")) || (language != QLatin1String("en-US") && word == QLatin1String("Media")))
                        problems << QStringLiteral("filter \"%1\"").arg(filter);
                }
                // European Portuguese as Portugal writes it, not Qt's misspelt or Brazilian words.
                static const QRegularExpression brazilian(QStringLiteral("FIcheiros|Gravar|Salvar|Arquivo"));
                for (QWidget *widget : dialog->findChildren<QWidget *>()) {
                    if (widget->isVisibleTo(dialog) && brazilian.match(shownText(widget)).hasMatch())
                        problems << QStringLiteral("%1 \"%2\"").arg(widget->objectName(), shownText(widget));
                }
                if (language == QLatin1String("pt-PT")) {
                    const auto *types = dialog->findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
                    if (!types || types->text() != QStringLiteral("Ficheiros do tipo:"))
                        problems << QStringLiteral("type label \"%1\"").arg(types ? types->text() : QString());
                    QString accept;
                    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
                        for (QAbstractButton *button : buttons->buttons()) {
                            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                                accept = button->text();
                        }
                    }
                    if (save && accept != QStringLiteral("&Guardar"))
                        problems << QStringLiteral("accept button \"%1\"").arg(accept);
                }
                dialog->reject();
            });
            if (save)
                MainWindowTestAccess::saveCurrentImageAs(window);
            else
                emit window.findChild<ImageViewerToolBar *>()->openRequested();
            QVERIFY(*shown);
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
            QVERIFY(widget_test::saveScreen(window.grab(), name));
            problems = clippedTexts(panel);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Counts of 1 and 2 in each language: the assistant's character count and the status of a translation
    // of recognised lines.
    void plurals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("translating");
        const auto rows = [](const char *language, const QString &status1, const QString &status2,
                             const QString &translating1, const QString &translating2) {
            QTest::addRow("plural 1 %s", language) << QString::fromLatin1(language) << 1 << status1 << translating1;
            QTest::addRow("plural 2 %s", language) << QString::fromLatin1(language) << 2 << status2 << translating2;
        };
        rows("zh-CN", "1 个字符", "2 个字符", "正在翻译 1 个文字区域…", "正在翻译 2 个文字区域…");
        rows("zh-TW", "1 個字元", "2 個字元", "正在翻譯 1 個文字區域…", "正在翻譯 2 個文字區域…");
        rows("en-US", "1 character", "2 characters", "Translating 1 text region…", "Translating 2 text regions…");
        rows("ja-JP", "1 文字", "2 文字", "1 個のテキスト領域を翻訳しています…", "2 個のテキスト領域を翻訳しています…");
        rows("ko-KR", "1자", "2자", "텍스트 영역 1개를 번역하는 중…", "텍스트 영역 2개를 번역하는 중…");
        rows("de-DE", "1 Zeichen", "2 Zeichen", "1 Textbereich wird übersetzt…", "2 Textbereiche werden übersetzt…");
        rows("fr-FR", "1 caractère", "2 caractères", "Traduction de 1 zone de texte…", "Traduction de 2 zones de texte…");
        rows("es-ES", "1 carácter", "2 caracteres", "Traduciendo 1 región de texto…", "Traduciendo 2 regiones de texto…");
        rows("pt-PT", "1 carácter", "2 caracteres", "A traduzir 1 região de texto…", "A traduzir 2 regiões de texto…");
    }

    void plurals()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, status);
        QFETCH(QString, translating);
        QSettings().setValue(QStringLiteral("app/language"), language);
        ChatService service;
        QVERIFY(service.start());
        // Never answered within the test: the window shows its progress text meanwhile.
        service.enqueue(ai_test::delayed(ai_test::answer(QStringLiteral("{\"regions\":[]}")), 60000));
        ai_test::configure(service.baseUrl(), QStringLiteral("text-model"), QStringLiteral("vision-model"));

        MainWindow window;
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, m_photo));
        QCOMPARE(MainWindowTestAccess::assistantStatusText(QString(count, QLatin1Char('a')), false), status);

        QVector<OcrLine> lines;
        for (int i = 0; i < count; ++i)
            lines.append(OcrLine{QRect(10, 10 + 30 * i, 100, 20), QStringLiteral("line"), 0.9f});
        MainWindowTestAccess::setOcrLines(window, lines);
        MainWindowTestAccess::runAiTask(window, true, false);
        QCOMPARE(MainWindowTestAccess::translationTextView(window)->toPlainText().section(QLatin1Char('\n'), 0, 0),
                 translating);
        MainWindowTestAccess::resetImageTranslation(window);
    }

    // The reason a translated image could not be built is read in the interface language too.
    void failureReason_data()
    {
        QTest::addColumn<QString>("language");
        for (const ui_language::Language &language : ui_language::supported())
            QTest::addRow("failure %s", qPrintable(language.code)) << language.code;
    }

    void failureReason()
    {
        QFETCH(QString, language);
        QSettings().setValue(QStringLiteral("app/language"), language);
        MainWindow window;
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, m_photo));
        MainWindowTestAccess::showAssistantPanel(window, true);

        // A reply without a "regions" array, read by the renderer as the window reads it.
        const image_translation::Result result = image_translation::render(
            QImage(64, 64, QImage::Format_ARGB32), QStringLiteral("{\"text\":\"Hallo\"}"), {}, CancelFlag());
        QVERIFY(result.image.isNull());
        QCOMPARE(result.error, QStringLiteral("Expected JSON with a regions array"));
        MainWindowTestAccess::applyTranslationResult(window, result, MainWindowTestAccess::aiGeneration(window), 0);
        const QString shown = MainWindowTestAccess::translationTextView(window)->toPlainText();
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("texts_failure_%1").arg(language)));
        QVERIFY2(!shown.isEmpty(), "the failure is shown");
        if (language == QLatin1String("en-US")) {
            QVERIFY2(shown.contains(result.error), qPrintable(shown));
        } else {
            // Neither the reason nor any other English sentence is left in the message.
            QVERIFY2(!shown.contains(QLatin1String("Expected")) && !shown.contains(QLatin1String("Try again")),
                     qPrintable(shown));
        }
    }
};

NAVIGATION_TEST_MAIN(TestTextsInLanguages)
#include "tst_textsinlanguages.moc"
