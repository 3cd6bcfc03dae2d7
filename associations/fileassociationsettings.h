#pragma once

#include "associations/associationactions.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class ElidedLabel;
class QCheckBox;
class QColor;
class QLabel;
class QListWidget;
class QFileIconProvider;
class QPushButton;
class QScrollArea;
struct MacApplicationCandidate;

// One format's line on the association page: its tick (this program is the default), description, current
// application, a "Change ›" link, and a reason panel behind a stage chip.
class FileAssociationRow : public QWidget
{
public:
    FileAssociationRow(const QString &extension, QWidget *parent);
    ~FileAssociationRow() override;

    QString m_extension;
    QString m_stage;
    QString m_currentApp;
    QCheckBox *m_check = nullptr;
    QLabel *m_metaLabel = nullptr;
    ElidedLabel *m_appLabel = nullptr;
    QPushButton *m_chip = nullptr;
    QPushButton *m_changeButton = nullptr;
    QWidget *m_reasonPanel = nullptr;
    QLabel *m_reasonText = nullptr;
    QPushButton *m_systemSettingsLink = nullptr;
    QPushButton *m_openWithLink = nullptr;
};

// The "File associations" page of the settings dialog (and of the first-run welcome dialog): the 21 formats
// in an image and a video section, which application opens each, and the controls that make this program
// the default for one format, a section or all of them, or pick another application for a format.
// Everything runs on the GUI thread; a change runs synchronously inside the click that starts it.
class FileAssociationSettings : public QWidget
{
    Q_OBJECT

public:
    explicit FileAssociationSettings(QWidget *parent = nullptr);
    ~FileAssociationSettings() override;

    // Re-labels the page through the installed translator, then re-reads the states; the code is not kept.
    void setLanguage(const QString &languageCode);
    // Switches on the installation-guide mode for good; installed: the program runs from its installed place.
    void setInstallationGuide(bool installed);
    // Restyles the page; an invalid colour means the stored accent.
    void applyTheme(const QColor &accent);
    // Re-reads every format's default application; does nothing while a change runs.
    void refresh();

private:
    void buildRows();
    void buildSection(QWidget *container, const QStringList &extensions, bool image);
    void setControlsEnabled(bool enabled);
    void syncSectionChecks();
    void syncSectionCheckState(QCheckBox *check, const QStringList &extensions);
    void onSectionToggled(bool image);
    void startSet(const QStringList &extensions);
    void setAllDefaults();
    void applyResults(const QVector<association_actions::SetResult> &results, const QString &error);
    void onRowToggled(const QString &extension, bool checked);
    void onRowChangeRequested(const QString &extension);
    void fitColumnsToTexts();
    void updateRowTexts(FileAssociationRow *row);
    void clearRowStage(FileAssociationRow *row);
    void revealApplication();
    // The status line under the buttons; an empty one takes no room from the list.
    void setStatus(const QString &text);
    // Another copy opens the formats set to this program: says that a change here moves them all to this copy
    // and asks. True when nothing moves or the user goes ahead.
    bool confirmMoveToThisCopy();

    // Where the user is in the list: the scroll position and the focused control, put back after the
    // refresh that follows a change.
    struct ListPosition
    {
        int scroll = 0;
        QPointer<QWidget> focus;
    };
    ListPosition listPosition() const;
    void restoreListPosition(const ListPosition &position);

    // The two dialogs of the page.
    void showUncheckDialog(const QString &extension);
    // 1: a new default was set; 0: nothing was changed; -1: setting the chosen application failed. error
    // receives why the user's mimeapps.list could not be written, when that was the failure.
    int showMacOpenWithDialog(const QString &extension, QString *error = nullptr);
    static void fillOpenWithList(QListWidget *list, const QVector<MacApplicationCandidate> &candidates,
                                 QFileIconProvider &icons, const QString &selection);

    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_formatHeader = nullptr;
    QLabel *m_typeHeader = nullptr;
    QLabel *m_appHeader = nullptr;
    QLabel *m_actionHeader = nullptr;
    QLabel *m_imageSectionLabel = nullptr;
    QLabel *m_videoSectionLabel = nullptr;
    QCheckBox *m_imageSectionCheck = nullptr;
    QCheckBox *m_videoSectionCheck = nullptr;
    QScrollArea *m_scroll = nullptr;
    QMap<QString, FileAssociationRow *> m_rows;
    QPushButton *m_setAllButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_revealButton = nullptr;
    bool m_guideMode = false;
    bool m_installed = false;
    bool m_busy = false;
};
