#pragma once

#include <QMetaObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

class ComboTriggerButton;
class QFrame;
class QGraphicsDropShadowEffect;
class QListWidget;

// The program's drop-down list: a painted trigger showing the current text and a separate popup window
// with a shadowed list of rows. Items are a display text and a value. Looks the same in both themes and
// follows the accent colour. currentIndexChanged is emitted only when the current index changes.
class SettingsComboBox : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsComboBox(QWidget *parent = nullptr);
    ~SettingsComboBox() override;

    void addItem(const QString &text, const QVariant &value = QVariant());
    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    QVariant currentData() const;
    int findData(const QVariant &value) const;
    int count() const { return m_texts.size(); }
    QString itemText(int index) const { return m_texts.value(index); }
    void setItemText(int index, const QString &text);
    void clear();

    void setMaxVisibleItems(int count);
    int maxVisibleItems() const { return m_maxVisibleItems; }
    void setExpandPopupToContent(bool expand);
    void setControlWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int contentWidthHint() const;
    int popupWidthHint() const;
    int popupHeightHint() const;

    void showPopup();
    void hidePopup();

signals:
    void currentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void togglePopup();
    void commitRow(int row);
    void updateListLabels();
    void closeFromPopup();
    bool handleTriggerKey(QKeyEvent *key);
    bool handlePopupKey(QKeyEvent *key);

    QMetaObject::Connection m_focusConnection;
    ComboTriggerButton *m_trigger = nullptr;
    QFrame *m_popupHost = nullptr;
    QFrame *m_popup = nullptr;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
    QListWidget *m_list = nullptr;
    QStringList m_texts;
    QVector<QVariant> m_values;
    int m_currentIndex = -1;
    int m_maxVisibleItems = 8;
    int m_controlWidth = -1;
    bool m_expandPopupToContent = true;
};
