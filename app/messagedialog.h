#pragma once

#include <QDialog>
#include <QPoint>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The program's message box: a modal dialog with a blank title strip, a heading, plain-text paragraphs and
// a footer row of buttons that end it with the caller's result codes. It keeps the native window frame,
// has a fixed width of 480, is dragged by its body and opens centred on its parent's window.
class MessageDialog : public QDialog
{
public:
    MessageDialog(QWidget *parent, const QString &title, const QString &text);
    ~MessageDialog() override;

    // A footer button at the right edge, after those added before; a click ends the dialog with result.
    QPushButton *addAction(const QString &text, const QString &objectName, int result, bool primary);
    // A plain-text, word-wrapped paragraph below the others.
    QLabel *addText(const QString &text);

    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    QHBoxLayout *footerLayout() const { return m_footerLayout; }

    // Runs a dialog with one "OK" button; however it is closed, nothing is reported.
    static void information(QWidget *parent, const QString &title, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QHBoxLayout *m_footerLayout = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
