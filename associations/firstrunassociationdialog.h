#pragma once

#include "associations/associationactions.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The one-time offer, over the first main window, to open the 21 formats with this program: a choice page
// with a tick per format (all ticked, grouped into images and videos) and a result page saying what was set
// and, per format that was not, why. The user's choice and the outcome go to the start-up statistics.
class FirstRunAssociationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FirstRunAssociationDialog(QWidget *parent);
    ~FirstRunAssociationDialog() override;

    // Records "close" when the dialog ends before any other choice, then ends it.
    void done(int result) override;

private:
    void buildGroup(QVBoxLayout *list, const QString &title, const QStringList &extensions, bool image);
    void buildRow(QVBoxLayout *list, const QString &extension, QVector<QCheckBox *> &group);
    void onConfirmClicked();
    void syncSelectAll();
    void setGroupChecked(const QVector<QCheckBox *> &group, bool ticked);
    void syncGroupHeader(QCheckBox *header, QPushButton *link, const QVector<QCheckBox *> &group);
    void recordChoice(const QString &action);
    void showResults(const QVector<association_actions::SetResult> &results, const QString &error);
    void openSystemSettings(const QString &extension);

    QStackedWidget *m_pages = nullptr;
    QCheckBox *m_imageHeader = nullptr;
    QPushButton *m_imageToggle = nullptr;
    QCheckBox *m_videoHeader = nullptr;
    QPushButton *m_videoToggle = nullptr;
    QVector<QCheckBox *> m_rowChecks;
    QVector<QCheckBox *> m_imageChecks;
    QVector<QCheckBox *> m_videoChecks;
    QPushButton *m_notNowButton = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QLabel *m_resultTitle = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QWidget *m_successBox = nullptr;
    QLabel *m_successTitle = nullptr;
    QLabel *m_successList = nullptr;
    QLabel *m_failedTitle = nullptr;
    QVBoxLayout *m_failedList = nullptr;
    QScrollArea *m_failedScroll = nullptr;
    QScrollArea *m_resultScroll = nullptr;
    QPushButton *m_doneButton = nullptr;
    QPushButton *m_systemSettingsButton = nullptr;
    QString m_choice;
};
