#include "mainwindow/editsavedialog.h"

#include "app/messagedialog.h"
#include "app/uilanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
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

// Shows the greyed Overwrite's tooltip above the button row. Placed as usual, below and right of the
// pointer, it would lie over "Save as" to its right, the very button it points to.
class TipAboveRow : public QObject
{
public:
    explicit TipAboveRow(QPushButton *button)
        : QObject(button)
        , m_button(button)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::ToolTip)
            return false;
        // As a paragraph the tip wraps to a few lines instead of one line as wide as the screen.
        const QString tip = QStringLiteral("<p>%1</p>").arg(m_button->toolTip().toHtmlEscaped());
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, m_button);
        // The tooltip's own window, the one visible top-level widget of Qt's tooltip class.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                place(widget);
        }
        return true;
    }

private:
    void place(QWidget *tip) const
    {
        const QRect row(m_button->mapToGlobal(QPoint()), m_button->size());
        const QScreen *screen = m_button->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(row.topLeft(), QSize(1 << 16, 1 << 16));
        constexpr int kGap = 4;
        // A window is moved by its frame, where it has one.
        const QSize size = tip->frameGeometry().size();
        int x = qMin(row.left(), available.right() + 1 - size.width());
        x = qMax(x, available.left());
        // Above the row; below it where the screen ends above. Either way off the row, so off "Save as".
        int y = row.top() - kGap - size.height();
        if (y < available.top())
            y = row.bottom() + 1 + kGap;
        tip->move(x, y);
    }

    QPushButton *m_button;
};

} // namespace

void setAnswerForTest(const Answer &answer)
{
    answerForTest() = answer;
}

int ask(QWidget *parent, const QString &path, const overwrite_reason::Reason &overwrite, bool newerOnDisk,
        const QStringList &leftOut)
{
    const bool canOverwrite = overwrite.allowsOverwrite();
    if (answerForTest())
        return answerForTest()(parent, path, canOverwrite);

    // Where Overwrite is off, the question says why before the user looks for it.
    const QString reason = overwrite_reason::sentence(overwrite);
    QString question = text(QT_TRANSLATE_NOOP("EditSaveDialog", "Overwrite the original image or save a separate copy."));
    if (!canOverwrite) {
        //: %1 is one sentence saying why the file cannot be overwritten.
        question = QCoreApplication::translate("EditSaveDialog", "%1 It cannot be overwritten: save a separate copy.")
                       .arg(reason);
    }
    MessageDialog dialog(parent, text(QT_TRANSLATE_NOOP("EditSaveDialog", "Save your edits?")), question);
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
    // What the file would go without is said before it is replaced, not only afterwards.
    if (canOverwrite && !leftOut.isEmpty()) {
        //: %1 lists what the saved file would not hold, as the message after a save names it.
        dialog.addText(QCoreApplication::translate("EditSaveDialog", "Overwrite leaves out: %1.")
                           .arg(ui_language::installedLocale().createSeparatedList(leftOut)))
            ->setObjectName(QStringLiteral("editSaveLeftOut"));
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
    QPushButton *overwriteButton = dialog.addAction(
        replacesNewer ? text(QT_TRANSLATE_NOOP("EditSaveDialog", "Overwrite newer file"))
                      : text(QT_TRANSLATE_NOOP("EditSaveDialog", "Overwrite")),
        QStringLiteral("editSaveOverwrite"), Overwrite, false);
    if (!canOverwrite) {
        overwriteButton->setEnabled(false);
        //: %1 is one sentence saying why the file cannot be overwritten.
        overwriteButton->setToolTip(QCoreApplication::translate("EditSaveDialog", "%1 Use Save as.").arg(reason));
        new TipAboveRow(overwriteButton);
    }
    QPushButton *saveAs = dialog.addAction(text(QT_TRANSLATE_NOOP("EditSaveDialog", "Save as")),
                                           QStringLiteral("editSaveAs"), SaveAs, true);
    saveAs->setDefault(true);
    saveAs->setFocus();
    return dialog.exec();
}

} // namespace edit_save_dialog
