#pragma once

#include <QByteArray>
#include <QColor>
#include <QMetaObject>
#include <QSvgRenderer>
#include <QToolButton>

class QMenu;

// A tool button that paints its SVG icon itself, recoloured for the theme: neutral ink ("#aaaaaa", or
// "#F0F0F0") follows the theme, accent ink ("#4aa068" or "#429d69") follows the user's accent colour. Over
// the icon it shows only a small rounded hover or pressed background; text, arrow and focus frame never.
class SvgToolButton : public QToolButton
{
public:
    explicit SvgToolButton(QWidget *parent = nullptr);
    ~SvgToolButton() override;

    // Loads an icon. A non-empty colour name replaces all neutral ink ("#429d69" makes the whole icon follow
    // the accent). An unreadable file leaves the button as it was.
    void setSvg(const QString &path, const QString &color = QString());
    QString svgPath() const { return m_svgPath; }

    // Sets the menu and keeps the hover state right once it has closed.
    void setMenu(QMenu *menu);
    // Releases the pressed state and takes hover from where the cursor is now.
    void syncHoverAfterPopup();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMetaObject::Connection m_menuHideConnection;
    QSvgRenderer m_renderer;
    QString m_svgPath;
    QByteArray m_svgData;
    QColor m_renderedAccent;
    bool m_hasAccentInk = false;
};
