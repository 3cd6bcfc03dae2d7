#include "media/albumfiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace album_files {

namespace {
QString msText(const QDateTime &time)
{
    return QString::number(time.toMSecsSinceEpoch());
}
} // namespace

QString mediaFileVersion(const QString &path)
{
    const QFileInfo info(path);
    QString stamp = QString::number(info.size()) + QLatin1Char('|') + msText(info.lastModified());
    static const QStringList photoSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                           QStringLiteral("heif")};
    if (!photoSuffixes.contains(info.suffix().toLower()))
        return stamp;

    const QString folder = info.absolutePath();
    stamp += QLatin1Char('|') + msText(QFileInfo(folder).lastModified());
    static const QStringList siblingSuffixes{QStringLiteral("mov"), QStringLiteral("MOV"), QStringLiteral("Mov"),
                                             QStringLiteral("mp4"), QStringLiteral("MP4"), QStringLiteral("Mp4")};
    const QString base = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    for (const QString &suffix : siblingSuffixes) {
        const QFileInfo sibling(base + suffix);
        if (!sibling.exists() || !sibling.isFile())
            continue;
        stamp += QLatin1Char('|') + info.completeBaseName() + QLatin1Char('.') + suffix + QLatin1Char('|')
            + QString::number(sibling.size()) + QLatin1Char('|') + msText(sibling.lastModified());
    }
    return stamp;
}

void sortMediaFiles(QStringList &paths, QCollator collator)
{
    // Under the C locale the collator ignores numeric mode, so "10" would sort before "2": use English there.
    if (collator.locale().language() == QLocale::C)
        collator.setLocale(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::vector<std::pair<QString, QString>> items;
    items.reserve(size_t(paths.size()));
    for (const QString &path : qAsConst(paths))
        items.emplace_back(QFileInfo(path).fileName(), path);
    std::sort(items.begin(), items.end(), [&collator](const auto &a, const auto &b) {
        const int c = collator.compare(a.first, b.first);
        if (c != 0)
            return c < 0;
        return a.second < b.second;
    });
    for (int i = 0; i < paths.size(); ++i)
        paths[i] = std::move(items[size_t(i)].second);
}

} // namespace album_files
