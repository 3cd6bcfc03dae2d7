#include "updatehelper/linkchains.h"

#include <deque>

namespace macupdate::paths {

QStringList components(const QString &path)
{
    QStringList parts;
    if (path.startsWith(QLatin1Char('/')))
        parts << QStringLiteral("/");
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts << pieces;
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')) && !pieces.isEmpty())
        parts << QStringLiteral("/");
    return parts;
}

QString join(const QStringList &components)
{
    return components.join(QLatin1Char('/'));
}

QString parent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    trimmed.truncate(slash);
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

bool linkChainsStayInside(const QHash<QString, QString> &links, const QString &rootKey,
                          const std::function<QString(const QString &)> &keyOf, int maxExpansions)
{
    for (auto link = links.cbegin(); link != links.cend(); ++link) {
        const QStringList start = components(parent(link.key()) + QLatin1Char('/') + link.value());
        std::deque<QString> queue(start.cbegin(), start.cend());
        QStringList stack;
        int expansions = 0;
        while (!queue.empty()) {
            const QString component = queue.front();
            queue.pop_front();
            if (component.isEmpty() || component == QLatin1String("."))
                continue;
            if (component == QLatin1String("..")) {
                if (stack.size() < 2)
                    return false;
                stack.removeLast();
                continue;
            }
            stack << component;
            if (keyOf(stack.first()) != rootKey)
                return false;
            const auto target = links.constFind(keyOf(join(stack)));
            if (target == links.cend())
                continue;
            if (expansions >= maxExpansions)
                return false;
            stack.removeLast();
            const QStringList expanded = components(target.value());
            queue.insert(queue.begin(), expanded.cbegin(), expanded.cend());
            ++expansions;
        }
    }
    return true;
}

} // namespace macupdate::paths
