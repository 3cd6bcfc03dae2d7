#include "updatehelper/linkchains.h"

#include <QVector>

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

namespace {

// Resolves each link once and remembers where it ends, so that a link met again inside another chain costs
// one table lookup instead of a second walk through its target: the total work is the length of all targets,
// however the links chain. The stack's key is kept alongside its components, so a step never joins the whole
// stack again. Following a link inside a chain is equivalent to putting its own resolution in place of the
// stack: the stack then names the link's parent, exactly as its own resolution starts.
class ChainResolver
{
public:
    ChainResolver(const QHash<QString, QString> &links, const QString &rootKey,
                  const std::function<QString(const QString &)> &keyOf, int maxExpansions)
        : m_links(links), m_rootKey(rootKey), m_keyOf(keyOf), m_maxExpansions(maxExpansions)
    {
    }

    bool inside(const QString &linkKey) { return resolve(linkKey, 0) == Inside; }

private:
    enum Outcome { Unknown, InProgress, Inside, Outside, TooDeep };
    struct Stack {
        QStringList keys;     // key of each component
        QVector<int> lengths; // length of the joined key before each component
        QString joined;       // the keys joined with "/"
        void push(const QString &key)
        {
            lengths << joined.size();
            if (!keys.isEmpty())
                joined += QLatin1Char('/');
            joined += key;
            keys << key;
        }
        void pop()
        {
            joined.truncate(lengths.takeLast());
            keys.removeLast();
        }
    };
    struct Resolution {
        Outcome outcome = Unknown;
        Stack stack;
        int expansions = 0;
    };

    Outcome resolve(const QString &linkKey, int depth)
    {
        Resolution &known = m_memo[linkKey];
        if (known.outcome == InProgress)
            return remember(linkKey, Outside); // a loop never ends
        if (known.outcome != Unknown)
            return known.outcome;
        // A chain nested deeper than the expansion limit fails; the links on it may still end well alone,
        // so this outcome is not remembered for them.
        if (depth > m_maxExpansions)
            return TooDeep;
        known.outcome = InProgress;

        Stack stack;
        int expansions = 0;
        const QStringList queue = components(parent(linkKey) + QLatin1Char('/') + m_links.value(linkKey));
        for (const QString &component : queue) {
            if (component.isEmpty() || component == QLatin1String("."))
                continue;
            if (component == QLatin1String("..")) {
                if (stack.keys.size() < 2)
                    return remember(linkKey, Outside);
                stack.pop();
                continue;
            }
            stack.push(keyOf(component));
            if (stack.keys.size() == 1 && stack.keys.first() != m_rootKey)
                return remember(linkKey, Outside);
            if (!m_links.contains(stack.joined))
                continue;
            const QString next = stack.joined;
            const Outcome outcome = resolve(next, depth + 1);
            if (outcome == TooDeep) {
                m_memo[linkKey].outcome = Unknown;
                return TooDeep;
            }
            const Resolution &followed = m_memo[next];
            if (outcome != Inside || expansions + 1 + followed.expansions > m_maxExpansions)
                return remember(linkKey, Outside);
            expansions += 1 + followed.expansions;
            stack = followed.stack;
        }
        Resolution &done = m_memo[linkKey];
        done.outcome = Inside;
        done.stack = stack;
        done.expansions = expansions;
        return Inside;
    }

    // Components repeat (the same folder names, "x/../" detours): each is turned into its key once.
    const QString &keyOf(const QString &component)
    {
        auto known = m_keys.constFind(component);
        if (known == m_keys.cend())
            known = m_keys.insert(component, m_keyOf(component));
        return known.value();
    }

    Outcome remember(const QString &linkKey, Outcome outcome)
    {
        Resolution &entry = m_memo[linkKey];
        entry.outcome = outcome;
        entry.stack = Stack();
        return outcome;
    }

    const QHash<QString, QString> &m_links;
    const QString m_rootKey;
    const std::function<QString(const QString &)> &m_keyOf;
    const int m_maxExpansions;
    QHash<QString, Resolution> m_memo;
    QHash<QString, QString> m_keys;
};

} // namespace

bool linkChainsStayInside(const QHash<QString, QString> &links, const QString &rootKey,
                          const std::function<QString(const QString &)> &keyOf, int maxExpansions)
{
    ChainResolver resolver(links, rootKey, keyOf, maxExpansions);
    for (auto link = links.cbegin(); link != links.cend(); ++link) {
        if (!resolver.inside(link.key()))
            return false;
    }
    return true;
}

} // namespace macupdate::paths
