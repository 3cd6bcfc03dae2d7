#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The empty state of a viewer window, shown while nothing is open: the logo, the product name, a hint that
// files and folders can be dropped, a wide accent-coloured open button and the shortcut of that command.
// The button only emits openRequested; the window decides what to open. GUI thread only.
class ViewerWelcomePage : public QWidget
{
    Q_OBJECT

public:
    explicit ViewerWelcomePage(QWidget *parent = nullptr);
    ~ViewerWelcomePage() override;

    // Re-labels from the installed translator; the caller installs the language's catalogue first.
    void setLanguage(const QString &language);
    // Re-styles for the current theme and accent colour.
    void applyTheme();
    // What could not be opened, kept below the open button until the window clears it (empty: hidden). Each
    // line is shortened in its middle to the column; the whole text is the tooltip.
    void setNotice(const QString &text);

signals:
    void openRequested();

private:
    QLabel *m_hintLabel = nullptr;
    QLabel *m_shortcutLabel = nullptr;
    QPushButton *m_openButton = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QString m_notice;
    void showNotice();
};
