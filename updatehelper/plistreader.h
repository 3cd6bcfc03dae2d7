#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// Reads the XML form of a property list (as Info.plist is written): dict becomes QVariantMap, array
// QVariantList, string QString, integer qint64, real double, true/false bool, date QDateTime, data QByteArray.
namespace macupdate {

std::optional<QVariantMap> readPlistDictionary(const QString &path);
std::optional<QVariantMap> parsePlistDictionary(const QByteArray &xml);

} // namespace macupdate
