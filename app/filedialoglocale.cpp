#include "app/filedialoglocale.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QPointer>
#include <QStyle>
#include <QTreeView>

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
}

} // namespace file_dialog_locale
