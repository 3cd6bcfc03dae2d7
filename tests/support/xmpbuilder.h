#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Builds XMP packets with Motion Photo properties: camera properties written as attributes of the
// description or as child elements, and a container directory of items. A null QString leaves an
// attribute out; an empty one writes it empty.
struct MotionPhotoXmpBuilder {
    struct Item {
        QString mime;
        QString semantic;
        QString length;
        QString padding;
    };
    struct Property {
        QString name;
        QString value;
        bool asElement = false;
    };

    // The namespaces may be changed to test prefix and URI matching.
    QString cameraPrefix = QStringLiteral("GCamera");
    QString cameraUri = QStringLiteral("http://ns.google.com/photos/1.0/camera/");
    QString containerPrefix = QStringLiteral("Container");
    QString containerUri = QStringLiteral("http://ns.google.com/photos/1.0/container/");
    QString itemPrefix = QStringLiteral("Item");
    QString itemUri = QStringLiteral("http://ns.google.com/photos/1.0/container/item/");
    QByteArray doctype;             // written before the packet when not empty
    QVector<Property> properties;
    QVector<Item> items;

    MotionPhotoXmpBuilder &attribute(const QString &name, const QString &value);
    MotionPhotoXmpBuilder &element(const QString &name, const QString &value);
    MotionPhotoXmpBuilder &item(const QString &mime, const QString &semantic, const QString &length = QString(),
                                const QString &padding = QString());
    // A primary image item followed by an MP4 motion-photo item of `length` bytes.
    static MotionPhotoXmpBuilder motionPhoto(qint64 length);

    QByteArray xml() const;
    // The JPEG APP1 payload: the XMP identifier, one zero byte and xml().
    QByteArray app1Payload() const;
};
