#pragma once

#include "media/cancelflag.h"
#include "viewer/imagethumbnaillisttiles.h"
#include "viewer/thumbnailcache.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;
class QTimer;

// The strip of square tiles beside the viewer, one per medium of the current folder. Folders may hold tens
// of thousands of files, so items are appended in small batches on a timer, tiles are decoded only for a
// window around the visible rows (reaching further in the scroll direction), one image decode and one video
// first-frame request run at a time, and decoded tiles are kept within a least-recently-used budget.
class ImageThumbnailList : public QWidget
{
    Q_OBJECT

public:
    enum Role {
        ThumbnailPathRole = Qt::UserRole,
        ThumbnailPixmapRole,
        ThumbnailLiveRole,
    };

    // Decodes one image tile on the strip's pool: path, device pixel ratio, token.
    using ImageLoader = std::function<ThumbnailImage(const QString &, double, const CancelFlag &)>;
    // Starts a first-frame request: context, path, maximum dimension, callback on the context's thread.
    using VideoFrameRequester =
        std::function<CancelFlag(QObject *, const QString &, int, std::function<void(const QImage &)>)>;

    explicit ImageThumbnailList(QWidget *parent = nullptr);
    ~ImageThumbnailList() override;

    void setFiles(const QStringList &files);
    void setCurrentFile(const QString &path);
    void invalidateFiles(const QStringList &paths);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    bool hasFiles() const { return !m_files.isEmpty(); }

    // Seams for tests: stand-ins for the decoders and smaller tile budgets.
    void setImageLoaderForTest(ImageLoader loader) { m_imageLoader = std::move(loader); }
    void setVideoFrameRequesterForTest(VideoFrameRequester requester) { m_videoRequester = std::move(requester); }
    void setCacheBudgetForTest(qint64 bytes, int count) { m_cache.setBudget(bytes, count); }
    const ThumbnailCache &cacheForTest() const { return m_cache; }
    int loadWindowFirstForTest() const { return m_windowFirst; }
    int loadWindowLastForTest() const { return m_windowLast; }

signals:
    void fileActivated(const QString &filePath);
    void collapsedChanged(bool collapsed);

protected:
    bool event(QEvent *event) override;

private:
    void applyCollapsedState();
    void appendNextItems();
    void loadNextThumbnail();
    void loadNextVideoThumbnail();
    void imageJobFinished(int row, const QString &path, qint64 generation, double ratio, const ThumbnailImage &result);
    void videoFrameArrived(int row, const QString &path, qint64 generation, double ratio, const QImage &frame);
    void storeThumbnail(int row, const QPixmap &pixmap);
    void clearThumbnailCache();
    void setItemPixmap(int row, const QPixmap &pixmap);
    bool rowHoldsFile(int row, const QString &path) const;
    void scrollToCurrent();
    void queueLoadPass();

    QListWidget *m_list = nullptr;
    QTimer *m_appendTimer = nullptr;
    QTimer *m_loadTimer = nullptr;
    QStringList m_files;
    QString m_pendingCurrentFile;
    int m_appendedCount = 0;
    int m_lastScrollValue = 0;
    int m_scrollDirection = 1;
    bool m_selectingProgrammatically = false;
    bool m_collapsed = false;
    double m_devicePixelRatio = 1.0;
    QList<int> m_videoQueue;
    qint64 m_generation = 0;
    bool m_videoLoading = false;
    int m_videoRow = -1;
    CancelFlag m_videoCancel;
    bool m_imageLoading = false;
    CancelFlag m_imageCancel;
    QSet<int> m_requestedRows;
    ThumbnailCache m_cache;
    int m_windowFirst = 0;
    int m_windowLast = -1;
    bool m_scrollToCurrentPending = false;
    ImageLoader m_imageLoader;
    VideoFrameRequester m_videoRequester;
};
