/*
 * Collects properties and items through chainable calls that return the builder itself, and turns
 * them into an XMP packet on request. Nothing is formatted or checked until xml() runs, so
 * prefixes, URIs and the doctype can still be changed after the calls. app1Payload() wraps the
 * result of xml() for a JPEG segment.
 */
#include "xmpbuilder.h"

#include "jpegsegments.h"

MotionPhotoXmpBuilder &MotionPhotoXmpBuilder::attribute(const QString &name, const QString &value)
{
    properties.append({name, value, false});
    return *this;
}

// Differs from attribute() only in the flag, which makes xml() write the property as a child
// element. Both share one list, and a repeated name is kept and written again.
MotionPhotoXmpBuilder &MotionPhotoXmpBuilder::element(const QString &name, const QString &value)
{
    properties.append({name, value, true});
    return *this;
}

MotionPhotoXmpBuilder &MotionPhotoXmpBuilder::item(const QString &mime, const QString &semantic,
                                                   const QString &length, const QString &padding)
{
    items.append({mime, semantic, length, padding});
    return *this;
}

// The primary item gets no Length and the video item no Padding, because those arguments stay
// null.
MotionPhotoXmpBuilder MotionPhotoXmpBuilder::motionPhoto(qint64 length)
{
    MotionPhotoXmpBuilder builder;
    builder.attribute(QStringLiteral("MotionPhoto"), QStringLiteral("1"))
        .attribute(QStringLiteral("MotionPhotoVersion"), QStringLiteral("1"))
        .item(QStringLiteral("image/jpeg"), QStringLiteral("Primary"), QString(), QStringLiteral("0"))
        .item(QStringLiteral("video/mp4"), QStringLiteral("MotionPhoto"), QString::number(length));
    return builder;
}

static QString escaped(const QString &text)
{
    // Escapes the angle brackets, the ampersand and the double quote, which is enough inside the
    // double-quoted attributes written below.
    return text.toHtmlEscaped();
}

QByteArray MotionPhotoXmpBuilder::xml() const
{
    QString out;
    if (!doctype.isEmpty())
        out += QString::fromUtf8(doctype) + QLatin1Char('\n');
    // U+FEFF becomes the bytes EF BB BF in the UTF-8 output.
    out += QStringLiteral("<?xpacket begin=\"") + QChar(0xFEFF)
           + QStringLiteral("\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    // The arguments go into one arg() call, so a "%1" inside a value is not replaced in turn.
    out += QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:%1=\"%2\" xmlns:%3=\"%4\" xmlns:%5=\"%6\"")
               .arg(cameraPrefix, escaped(cameraUri), containerPrefix, escaped(containerUri), itemPrefix,
                    escaped(itemUri));
    // Attributes come first, while the start tag is still open. With the default prefix,
    // MotionPhoto and 1 give GCamera:MotionPhoto="1".
    for (const Property &property : properties) {
        if (!property.asElement)
            out += QStringLiteral("\n    %1:%2=\"%3\"").arg(cameraPrefix, property.name, escaped(property.value));
    }
    out += QStringLiteral(">\n");
    for (const Property &property : properties) {
        if (property.asElement)
            out += QStringLiteral("   <%1:%2>%3</%1:%2>\n").arg(cameraPrefix, property.name, escaped(property.value));
    }
    // Without items the directory element is left out altogether.
    if (!items.isEmpty()) {
        out += QStringLiteral("   <%1:Directory>\n    <rdf:Seq>\n").arg(containerPrefix);
        for (const Item &item : items) {
            out += QStringLiteral("     <rdf:li rdf:parseType=\"Resource\">\n      <%1:Item").arg(containerPrefix);
            const auto add = [&](const char *name, const QString &value) {
                if (!value.isNull())
                    out += QStringLiteral(" %1:%2=\"%3\"").arg(itemPrefix, QLatin1String(name), escaped(value));
            };
            add("Mime", item.mime);
            add("Semantic", item.semantic);
            add("Length", item.length);
            add("Padding", item.padding);
            out += QStringLiteral("/>\n     </rdf:li>\n");
        }
        out += QStringLiteral("    </rdf:Seq>\n   </%1:Directory>\n").arg(containerPrefix);
    }
    out += QStringLiteral("  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return out.toUtf8();
}

QByteArray MotionPhotoXmpBuilder::app1Payload() const
{
    return jpegsegments::xmpApp1Payload(xml());
}
