#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class SettingsComboBox;

// The update section of the settings' About page: the service's state as a status line, a thin progress bar
// and a row of action buttons, the release history, a manual download and the update preferences. It keeps
// no update state of its own: every refresh derives from the update service, and every button forwards to a
// service operation or to the caller's restart action.
class UpdatePanel : public QWidget
{
    Q_OBJECT

public:
    // restartAction runs on a click of "Restart to update" (state Ready); it may be empty.
    UpdatePanel(std::function<void()> restartAction, QWidget *parent = nullptr);
    ~UpdatePanel() override;

    // The language of the help link and of the history dialog: English, or Chinese when false.
    void setEnglish(bool english);
    // Appends a caller's button to the action row after the panel's own three; null is ignored.
    void addActionButton(QPushButton *button);
    // Re-derives every text, visibility and enabled state from the service.
    void refresh();
    // Download progress; total < 1 when the size is not known.
    void setProgress(qint64 done, qint64 total);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Tells the service that what the panel shows has been seen, when the panel is on screen.
    void noteShown();
    // "Downloading update… 42%" (or the mebibytes held when the size is unknown).
    static QString downloadingText(qint64 done, qint64 total);
    void onPrimaryClicked();

    std::function<void()> m_restartAction;
    QHBoxLayout *m_actionRow = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_sourceLabel = nullptr;
    SettingsComboBox *m_sourceCombo = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_primaryButton = nullptr;
    QPushButton *m_historyButton = nullptr;
    QPushButton *m_manualButton = nullptr;
    QCheckBox *m_autoCheckBox = nullptr;
    QCheckBox *m_titleBarCheckBox = nullptr;
    bool m_english = false;
};
