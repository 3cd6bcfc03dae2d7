#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Path arithmetic shared by the archive audit and the bundle seal: both must prove that every symbolic link,
// followed through any other links, ends inside the application folder.
namespace macupdate::paths {

// The components of a path: split at "/", empty parts dropped; a leading and a trailing "/" are components
// of their own ("/a/b/" gives "/", "a", "b", "/").
QStringList components(const QString &path);
// The components joined with "/" ("/" components included, so "a/b/" comes back as "a/b//").
QString join(const QStringList &components);
// The path without its last component and without trailing separators; "" for a single component.
QString parent(const QString &path);

// Resolves every link of the table fully, link targets expanded in place, and answers whether each chain
// stays at or below the root. links maps each link's key to its target as stored; keyOf turns a path into
// the key the table uses; rootKey is the key of the root's one component. A chain needing more than
// maxExpansions link expansions fails, which also ends loops.
bool linkChainsStayInside(const QHash<QString, QString> &links, const QString &rootKey,
                          const std::function<QString(const QString &)> &keyOf, int maxExpansions = 64);

} // namespace macupdate::paths
