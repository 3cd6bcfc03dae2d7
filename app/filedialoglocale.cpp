#include "app/filedialoglocale.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QWindow>

namespace file_dialog_locale {
namespace {

const char kApplied[] = "orvexLocaleApplied";

// The columns of Qt's file-system model.
enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };

// Passes the file-system model through unchanged except for the size and date texts.
class LocaleProxy : public QIdentityProxyModel
{
public:
    LocaleProxy(const QLocale &locale, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_locale(locale)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == SizeColumn) {
            // A folder has no size to show, as in Qt's own column.
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            return m_locale.formattedDataSize(files->size(source));
        }
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? m_locale.toString(modified, QLocale::ShortFormat) : QString();
    }

private:
    QLocale m_locale;
};

// Catches every file dialog as it is shown.
class DialogWatcher : public QObject
{
public:
    explicit DialogWatcher(QObject *parent)
        : QObject(parent)
    {
    }

    QLocale m_locale;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                apply(dialog, m_locale);
        }
        return false;
    }
};

QPointer<DialogWatcher> &watcher()
{
    static QPointer<DialogWatcher> instance;
    return instance;
}

// The list of places (Qt's own name for it) keeps every entry whole.
void widenPlaces(QFileDialog *dialog)
{
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    if (!places || !places->model())
        return;
    const int scrollBar = places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
    places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + scrollBar);
}

// Qt opens its file dialog at a small size of its own (about 630 px wide), which cuts longer file names on
// any screen: it takes three quarters of the screen it opens on, never more than the screen, centred where
// it was placed.
void sizeToScreen(QFileDialog *dialog)
{
    QWidget *anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen *screen = anchor && anchor->windowHandle() ? anchor->windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(dialog->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize wanted = QSize(available.width() * 3 / 4, available.height() * 3 / 4)
                             .expandedTo(dialog->size())
                             .boundedTo(available.size());
    if (wanted == dialog->size())
        return;
    const QPoint centre = dialog->geometry().center();
    dialog->resize(wanted);
    QRect placed(QPoint(), wanted);
    placed.moveCenter(available.contains(centre) ? centre : available.center());
    placed.moveLeft(qBound(available.left(), placed.left(), available.right() + 1 - wanted.width()));
    placed.moveTop(qBound(available.top(), placed.top(), available.bottom() + 1 - wanted.height()));
    dialog->move(placed.topLeft());
}

} // namespace

void follow(const QLocale &locale)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!watcher()) {
        watcher() = new DialogWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher());
    }
    watcher()->m_locale = locale;
}

void apply(QFileDialog *dialog, const QLocale &locale)
{
    if (!dialog || dialog->property(kApplied).toBool())
        return;
    dialog->setProperty(kApplied, true);
    dialog->setLocale(locale);
    // A dialog with a proxy of its own keeps it.
    if (!dialog->proxyModel())
        dialog->setProxyModel(new LocaleProxy(locale, dialog));
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (list && list->header()->count() > DateColumn) {
        // The name takes the room the other columns leave; they are as wide as their widest text.
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        for (int column : {SizeColumn, TypeColumn, DateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    widenPlaces(dialog);
    sizeToScreen(dialog);
}

} // namespace file_dialog_locale
