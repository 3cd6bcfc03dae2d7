#pragma once

#include <QLabel>

// A one-line label that takes the room its layout leaves it and, when its text is longer than that room,
// shows the text cut short with "…" and the whole text as its tooltip. For names that come from outside
// the program (an application's name, say), whose length no layout can plan for.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    // The whole text's size, and room for a cut one: the layout may give anything between the two.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    int horizontalExtra() const;

    QString m_fullText;
};
