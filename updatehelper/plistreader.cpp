/*
 * Turns the XML form of a property list into nested Qt values, from a file or from bytes in
 * memory. The file reader checks the size and hands the bytes to the parser, which steps through
 * the plist and outer dict tags. From there two functions call each other, one for a single value
 * and one for the contents of a container, sharing one forward-only stream reader. A failure at
 * any depth passes up as an empty optional, so callers get no partial dictionary.
 */
#include "updatehelper/plistreader.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

namespace macupdate {

namespace {

// Bundles keep a few kilobytes here; a larger file is not an Info.plist this program wrote.
constexpr qint64 kMaximumPlistBytes = 1 << 20;
// The outer dict is depth 0, so a value at depth 64 is still read and one at 65 fails the parse;
// this bounds the recursion.
constexpr int kMaximumDepth = 64;

std::optional<QVariant> readValue(QXmlStreamReader &xml, int depth);

// Reads the elements up to the closing tag of the current container.
bool readChildren(QXmlStreamReader &xml, int depth, QVariantList *values, QVariantMap *dictionary)
{
    QString pendingKey;
    // Kept apart from pendingKey because an empty key element is a valid key, which an isEmpty()
    // test would miss.
    bool haveKey = false;
    while (xml.readNextStartElement()) {
        if (dictionary && xml.name() == QLatin1String("key")) {
            if (haveKey)
                return false;
            pendingKey = xml.readElementText();
            haveKey = !xml.hasError();
            if (!haveKey)
                return false;
            continue;
        }
        if (dictionary && !haveKey)
            return false;
        const std::optional<QVariant> value = readValue(xml, depth + 1);
        if (!value)
            return false;
        if (dictionary) {
            dictionary->insert(pendingKey, *value);
            haveKey = false;
        } else {
            values->append(*value);
        }
    }
    // The loop ends at the closing tag and on malformed XML alike, so the error is checked here; a
    // key left without a value also fails.
    return !xml.hasError() && !haveKey;
}

std::optional<QVariant> readValue(QXmlStreamReader &xml, int depth)
{
    if (depth > kMaximumDepth)
        return std::nullopt;
    const QStringRef name = xml.name();
    if (name == QLatin1String("dict")) {
        QVariantMap dictionary;
        if (!readChildren(xml, depth, nullptr, &dictionary))
            return std::nullopt;
        return QVariant(dictionary);
    }
    if (name == QLatin1String("array")) {
        QVariantList values;
        if (!readChildren(xml, depth, &values, nullptr))
            return std::nullopt;
        return QVariant(values);
    }
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // Moves past the closing tag, so that the caller's loop continues with the next sibling.
        xml.skipCurrentElement();
        if (xml.hasError())
            return std::nullopt;
        return QVariant(value);
    }
    // Copied because name only refers to the reader's current token, which readElementText() moves
    // past.
    const QString kind = name.toString();
    const QString text = xml.readElementText();
    if (xml.hasError())
        return std::nullopt;
    if (kind == QLatin1String("string"))
        return QVariant(text);
    if (kind == QLatin1String("integer")) {
        bool ok = false;
        // Base 10 only: " 42 " gives 42, while "0x2A", empty text or a number beyond 64 bits
        // fails.
        const qint64 value = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (kind == QLatin1String("real")) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (kind == QLatin1String("date")) {
        const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        return value.isValid() ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    if (kind == QLatin1String("data"))
        return QVariant(QByteArray::fromBase64(text.toLatin1()));
    return std::nullopt;
}

} // namespace

std::optional<QVariantMap> parsePlistDictionary(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("dict"))
        return std::nullopt;
    const std::optional<QVariant> root = readValue(xml, 0);
    if (!root)
        return std::nullopt;
    return root->toMap();
}

std::optional<QVariantMap> readPlistDictionary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumPlistBytes)
        return std::nullopt;
    return parsePlistDictionary(file.readAll());
}

} // namespace macupdate
