#pragma once

#include <QSvgRenderer>
#include <QToolButton>

// The 52 x 52 previous/next page button: a translucent rounded square that darkens on hover and press, with
// a 28 px SVG chevron drawn as it is (no theme recolouring). A floating button is its own frameless tool
// window that never takes focus, for placing over native video surfaces.
class ViewerPageButton : public QToolButton
{
public:
    ViewerPageButton(const QString &svgPath, QWidget *parent, bool floating = false);
    ~ViewerPageButton() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
};
