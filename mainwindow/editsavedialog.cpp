#include "mainwindow/editsavedialog.h"

#include "app/messagedialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace edit_save_dialog {

namespace {

Answer &answerForTest()
{
    static Answer answer;
    return answer;
}

QString text(const char *source)
{
    return QCoreApplication::translate("EditSaveDialog", source);
}

} // namespace

void setAnswerForTest(const Answer &answer)
{
    answerForTest() = answer;
}

int ask(QWidget *parent, const QString &path, bool canOverwrite, bool newerOnDisk)
{
    if (answerForTest())
        return answerForTest()(parent, path, canOverwrite);

    MessageDialog dialog(parent, text(QT_TRANSLATE_NOOP("EditSaveDialog", "Save your edits?")),
                         text(QT_TRANSLATE_NOOP("EditSaveDialog",
                                                "Overwrite the original image or save a separate copy.")));
    dialog.setObjectName(QStringLiteral("editSaveDialog"));
    dialog.setFixedWidth(560);

    QLabel *name = dialog.addText(QString());
    name->setObjectName(QStringLiteral("editSaveFileName"));
    name->setText(QFontMetrics(dialog.font()).elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, 500));
    name->setToolTip(path);
    const bool replacesNewer = canOverwrite && newerOnDisk;
    if (replacesNewer) {
        dialog.addText(text(QT_TRANSLATE_NOOP("EditSaveDialog",
                                              "This file was changed by another program since you began editing. "
                                              "Overwrite replaces that newer version.")))
            ->setObjectName(QStringLiteral("editSaveNewerOnDisk"));
    }

    // The footer starts with a stretch that would push every button right; this row wants Discard on the left.
    QHBoxLayout *footer = dialog.footerLayout();
    if (footer->count() > 0 && footer->itemAt(0)->spacerItem())
        delete footer->takeAt(0);

    QPushButton *discard = dialog.addAction(text(QT_TRANSLATE_NOOP("EditSaveDialog", "Discard changes")),
                                            QStringLiteral("editSaveDiscard"), Discard, false);
    discard->setProperty("messageQuiet", true);
    footer->addStretch();
    dialog.addAction(text(QT_TRANSLATE_NOOP("EditSaveDialog", "Keep editing")), QStringLiteral("editSaveContinue"),
                     KeepEditing, false);
    QPushButton *overwrite = dialog.addAction(
        replacesNewer ? text(QT_TRANSLATE_NOOP("EditSaveDialog", "Overwrite newer file"))
                      : text(QT_TRANSLATE_NOOP("EditSaveDialog", "Overwrite")),
        QStringLiteral("editSaveOverwrite"), Overwrite, false);
    if (!canOverwrite) {
        overwrite->setEnabled(false);
        overwrite->setToolTip(
            text(QT_TRANSLATE_NOOP("EditSaveDialog", "This format or location cannot be overwritten. Use Save as.")));
    }
    QPushButton *saveAs = dialog.addAction(text(QT_TRANSLATE_NOOP("EditSaveDialog", "Save as")),
                                           QStringLiteral("editSaveAs"), SaveAs, true);
    saveAs->setDefault(true);
    saveAs->setFocus();
    return dialog.exec();
}

} // namespace edit_save_dialog
