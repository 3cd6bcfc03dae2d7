#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QMenu;
class QToolButton;
class SvgToolButton;

// The row of viewing commands of a viewer window, in four groups of icon buttons. It only emits requests;
// the window drives its enabled, checked and mode states. Buttons that do not fit the current width move,
// from the end of the row, into the "More tools" overflow menu.
//
// Every button's enabled state is derived from all stored inputs together (image shown, video mode,
// read-only image, editing allowed, text features on, text to copy, can switch), so the result never
// depends on the order in which the window calls the setters.
class ImageViewerToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit ImageViewerToolBar(QWidget *parent = nullptr);
    ~ImageViewerToolBar() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setHasImage(bool has);
    void setCanSwitchImage(bool can);
    void setCanCopyText(bool can);
    void setReadOnlyImage(bool readOnly);
    void setEditingEnabled(bool enabled, const QString &reason = QString());
    void setOcrFeaturesEnabled(bool enabled);
    void setFitToWindowMode(bool fit);
    void setTranslationActive(bool active);
    void setExtractTextActive(bool active);
    void setVideoMode(bool video);
    void setLanguage(const QString &language);

    // The English source text of a tooltip key, translated; an unknown key is returned as it is.
    static QString toolTipText(const QString &key);

signals:
    void openRequested();
    void saveImageRequested();
    void deleteFileRequested();
    void previousRequested();
    void nextRequested();
    void thumbnailsRequested();
    void zoomInRequested();
    void zoomOutRequested();
    void fitRequested();
    void actualSizeRequested();
    void rotateLeftRequested();
    void rotateRightRequested();
    void copyTextRequested();
    void editImageRequested();
    void extractTextRequested();
    void translateRequested();
    void settingsRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVector<QToolButton *> availableButtons() const;
    bool hiddenInCurrentMode(const QToolButton *button) const;
    int groupIndex(const QToolButton *button) const;
    int requiredWidth(const QVector<QToolButton *> &buttons, int count) const;
    void updateOverflow();
    void populateOverflowMenu();
    SvgToolButton *addButton(const QString &iconPath, const QString &toolTip);
    void addGroup(const QVector<QToolButton *> &buttons);
    QWidget *addGroupSeparator();
    void updateEnabledStates();
    QString saveToolTip() const;

    SvgToolButton *m_overflowButton = nullptr;
    QWidget *m_overflowSeparator = nullptr;
    QMenu *m_overflowMenu = nullptr;
    QVector<QVector<QToolButton *> > m_groups;
    QVector<QWidget *> m_groupSeparators;
    QVector<QToolButton *> m_overflowButtons;
    QString m_language = QStringLiteral("zh-CN");
    bool m_hasImage = false;
    bool m_videoMode = false;
    SvgToolButton *m_translateButton = nullptr;
    SvgToolButton *m_saveButton = nullptr;
    SvgToolButton *m_deleteButton = nullptr;
    bool m_fitToWindow = true;
    bool m_canCopyText = false;
    bool m_ocrFeaturesEnabled = true;
    bool m_readOnlyImage = false;
    bool m_editingEnabled = true;
    bool m_editingDecided = false;
    bool m_canSwitchImage = false;
    SvgToolButton *m_openButton = nullptr;
    SvgToolButton *m_previousButton = nullptr;
    SvgToolButton *m_nextButton = nullptr;
    SvgToolButton *m_thumbnailsButton = nullptr;
    SvgToolButton *m_zoomInButton = nullptr;
    SvgToolButton *m_zoomOutButton = nullptr;
    SvgToolButton *m_viewModeButton = nullptr;
    SvgToolButton *m_rotateLeftButton = nullptr;
    SvgToolButton *m_rotateRightButton = nullptr;
    SvgToolButton *m_extractTextButton = nullptr;
    SvgToolButton *m_copyTextButton = nullptr;
    SvgToolButton *m_editButton = nullptr;
    SvgToolButton *m_settingsButton = nullptr;
};
