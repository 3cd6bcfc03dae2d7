// The message after a save: what of the photo's metadata the file went without, and why, worded in the
// interface language with its own lists and quotation marks.

#include "editor/savedmetadata.h"

#include "app/uilanguage.h"

#include <QCoreApplication>
#include <QLocale>

namespace saved_metadata {

namespace {

// Turns part flags and text keywords into display names. Names come out in the order of the tests
// below, whichever flags are set, and an empty result means nothing to report. notice() calls it
// once for what was lost and again for what was damaged, so the wording must fit both sentences.
QStringList partNames(Parts parts, const QStringList &textKeywords, const QLocale &locale)
{
    // Phrases are looked up by the context "ImageEditorWidget" plus the English source text. If
    // either is changed without the translation files following, translate() falls back to the
    // English text. EXIF, IPTC and XMP bypass the lookup and read the same in every language.
    QStringList names;
    if (parts & Exif)
        names << QStringLiteral("EXIF");
    if (parts & Iptc)
        names << QStringLiteral("IPTC");
    if (parts & Photoshop)
        names << QCoreApplication::translate("ImageEditorWidget", "Photoshop resources");
    if (parts & Xmp)
        names << QStringLiteral("XMP");
    if (parts & XmpExtension)
        names << QCoreApplication::translate("ImageEditorWidget", "extended XMP");
    if (parts & Icc)
        names << QCoreApplication::translate("ImageEditorWidget", "colour profile");
    if (parts & Comment)
        names << QCoreApplication::translate("ImageEditorWidget", "comment");
    if (parts & MakerSegments)
        names << QCoreApplication::translate("ImageEditorWidget", "maker segments");
    // Keywords are named whether or not the Text flag is set. With English quotation marks, a
    // keyword Author becomes: text “Author”.
    for (const QString &keyword : textKeywords)
        names << QCoreApplication::translate("ImageEditorWidget", "text %1").arg(locale.quoteString(keyword));
    // The bare word is used only when the flag is set but no keyword is known; otherwise it would
    // repeat the fields already named above.
    if ((parts & Text) && textKeywords.isEmpty())
        names << QCoreApplication::translate("ImageEditorWidget", "text");
    return names;
}

// A text field that went, or items of it, for the picture it held, by its key (Losses::fields): the plain name of what it holds where it has one
// (keywords, a description), else the block and the field's own name.
QString fieldName(const QString &key, const QLocale &locale)
{
    // These lists are built on the first call and kept for later ones. Matching is exact and
    // case-sensitive, on the whole key. The same content can sit in XMP, IPTC and EXIF under
    // different keys, so several keys lead to one phrase, and fieldNames() relies on that to
    // mention it once.
    static const QStringList keywords = {
        QStringLiteral("Xmp.dc.subject"), QStringLiteral("Xmp.digiKam.TagsList"), QStringLiteral("Xmp.lr.hierarchicalSubject"),
        QStringLiteral("Xmp.MicrosoftPhoto.LastKeywordXMP"), QStringLiteral("Xmp.MicrosoftPhoto.LastKeywordIPTC"),
        QStringLiteral("Xmp.mediapro.CatalogSets"), QStringLiteral("Xmp.acdsee.categories"),
        QStringLiteral("Iptc.Application2.Keywords"), QStringLiteral("Exif.Image.XPKeywords")};
    static const QStringList descriptions = {
        QStringLiteral("Exif.Image.ImageDescription"), QStringLiteral("Xmp.dc.description"),
        QStringLiteral("Xmp.tiff.ImageDescription"), QStringLiteral("Iptc.Application2.Caption")};
    static const QStringList titles = {QStringLiteral("Xmp.dc.title"), QStringLiteral("Iptc.Application2.ObjectName"),
                                       QStringLiteral("Exif.Image.XPTitle")};
    static const QStringList userComments = {QStringLiteral("Exif.Photo.UserComment"), QStringLiteral("Xmp.exif.UserComment")};
    if (keywords.contains(key))
        return QCoreApplication::translate("ImageEditorWidget", "the keywords");
    if (descriptions.contains(key))
        return QCoreApplication::translate("ImageEditorWidget", "the description");
    if (titles.contains(key))
        return QCoreApplication::translate("ImageEditorWidget", "the title");
    if (userComments.contains(key))
        return QCoreApplication::translate("ImageEditorWidget", "the user comment");
    // The constant kCommentKey and the EXIF comment field share one phrase, so losing both is
    // reported as one item.
    if (key == QLatin1String(kCommentKey) || key == QLatin1String("Exif.Image.XPComment"))
        return QCoreApplication::translate("ImageEditorWidget", "the comment");
    // Only the part after the prefix is shown, in the same wording partNames() uses for text
    // keywords. This test must come before the fallback below, which would split the key at its
    // dots.
    if (key.startsWith(QLatin1String(kTextKeyPrefix)))
        return QCoreApplication::translate("ImageEditorWidget", "text %1").arg(locale.quoteString(key.mid(int(qstrlen(kTextKeyPrefix)))));
    // "Xmp.acme.Snapshot": the block, and the field's name after the group.
    const QString block = key.section(QLatin1Char('.'), 0, 0).toUpper();
    // For "Xmp.acme.Snapshot" the block is XMP and the quoted name is Snapshot; the group acme is
    // dropped. section() from index 2 runs to the end, so a name that has dots itself stays whole:
    // "Xmp.acme.a.b" gives a.b. Both values go into one arg() call, so a percent sign and digit
    // inside a key is not taken for a placeholder.
    return QCoreApplication::translate("ImageEditorWidget", "the %1 field %2")
        .arg(block, locale.quoteString(key.section(QLatin1Char('.'), 2)));
}

// Names the fields in the order given, each phrase once.
QStringList fieldNames(const QStringList &fields, const QLocale &locale)
{
    QStringList names;
    for (const QString &key : fields) {
        const QString name = fieldName(key, locale);
        // Duplicates are judged by the finished phrase, not by the key: "Xmp.dc.subject" and
        // "Iptc.Application2.Keywords" both give "the keywords", which is listed only the first
        // time.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// Covers only the removals that notice() explains by the edited picture no longer matching. The
// other flags belong to appendedNames() and ownReasonNames(), because their sentences give another
// reason or none. A new flag needs a place in one of the three, or leftOutNames() will pass over
// it silently.
QStringList removalNames(Removals removed)
{
    QStringList names;
    if (removed & Thumbnail)
        names << QCoreApplication::translate("ImageEditorWidget", "thumbnail");
    if (removed & UneditedPicture)
        names << QCoreApplication::translate("ImageEditorWidget", "unedited picture");
    if (removed & DepthMap)
        names << QCoreApplication::translate("ImageEditorWidget", "depth map");
    if (removed & Paths)
        names << QCoreApplication::translate("ImageEditorWidget", "Photoshop paths");
    if (removed & Regions)
        names << QCoreApplication::translate("ImageEditorWidget", "the regions cut away, such as named faces");
    if (removed & Panorama)
        names << QCoreApplication::translate("ImageEditorWidget", "the panorama layout");
    if (removed & PhotoshopData)
        names << QCoreApplication::translate("ImageEditorWidget", "Photoshop resources");
    if (removed & IptcPreview)
        names << QCoreApplication::translate("ImageEditorWidget", "the IPTC preview");
    if (removed & MakerNotePreview)
        names << QCoreApplication::translate("ImageEditorWidget", "the preview in the maker notes");
    if (removed & MakerNoteData)
        names << QCoreApplication::translate("ImageEditorWidget", "parts of the maker notes");
    if (removed & ExifData)
        names << QCoreApplication::translate("ImageEditorWidget", "parts of the EXIF");
    if (removed & MakerPicture)
        names << QCoreApplication::translate("ImageEditorWidget", "the pictures in the maker segments");
    if (removed & MakerData)
        names << QCoreApplication::translate("ImageEditorWidget", "maker segments");
    if (removed & Credentials)
        names << QCoreApplication::translate("ImageEditorWidget", "the content credentials");
    if (removed & UnmadePicture)
        names << QCoreApplication::translate("ImageEditorWidget", "another copy of the picture found in the file");
    return names;
}

// What a JPEG held after its picture.
QStringList appendedNames(Removals removed)
{
    QStringList names;
    if (removed & GainMap)
        names << QCoreApplication::translate("ImageEditorWidget", "the second picture stored after the photo (an HDR gain map)");
    if (removed & SecondPicture)
        names << QCoreApplication::translate("ImageEditorWidget", "the second picture stored after the photo");
    if (removed & OtherPicture)
        names << QCoreApplication::translate("ImageEditorWidget", "the pictures stored after the photo that its index does not list");
    if (removed & TrailerPicture)
        names << QCoreApplication::translate("ImageEditorWidget", "the pictures in the maker's data stored after the photo");
    if (removed & Video)
        names << QCoreApplication::translate("ImageEditorWidget", "the video stored after the photo");
    if (removed & TrailingData)
        names << QCoreApplication::translate("ImageEditorWidget", "the data stored after the picture");
    return names;
}

// Kept as a function so that leftOutNames(), through ownReasonNames(), and the sentence in
// notice() use the same words.
QString secondExifName()
{
    return QCoreApplication::translate("ImageEditorWidget", "the second EXIF block");
}

// Shared by the list and the sentence in the same way as secondExifName().
QString appendedDescriptionName()
{
    return QCoreApplication::translate("ImageEditorWidget", "the XMP's description of what is stored after the photo");
}

// What goes for a reason of its own, each with it.
QStringList ownReasonNames(Removals removed)
{
    QStringList names;
    if (removed & SecondExif)
        names << secondExifName();
    if (removed & AppendedDescription)
        names << appendedDescriptionName();
    return names;
}

} // namespace

// Gives a flat list of names without the reasons, grouped in the same order as the matching
// sentences of notice(). It sees only the Losses, so damage, pages, frames, attributes and the
// file's group do not appear here.
QStringList leftOutNames(const Losses &losses)
{
    const QLocale locale = ui_language::installedLocale();
    return partNames(losses.parts, losses.text, locale) + removalNames(losses.removed)
        + fieldNames(losses.fields, locale) + appendedNames(losses.removed) + ownReasonNames(losses.removed);
}

// Builds one sentence for each kind of loss, in a fixed order, and returns an empty string when
// there is nothing to tell. Most checks are independent, so one save can yield many sentences;
// only the page count and the colour cases choose between alternatives.
QString notice(const Outcome &outcome)
{
    const QLocale locale = ui_language::installedLocale();
    QStringList sentences;
    const QStringList lost = partNames(outcome.losses.parts, outcome.losses.text, locale);
    if (!lost.isEmpty()) {
        // Only JPEG and PNG copies take the photo's metadata; TIFF and WebP could hold it, but are not given it.
        sentences << (outcome.formatWithoutMetadata
                          ? QCoreApplication::translate("ImageEditorWidget", "Not kept, as the editor writes it only into JPEG and PNG files: %1.")
                          : QCoreApplication::translate("ImageEditorWidget", "Not kept, as this file type cannot hold it: %1."))
                         .arg(locale.createSeparatedList(lost));
    }
    const QStringList removed = removalNames(outcome.losses.removed);
    if (!removed.isEmpty())
        sentences << QCoreApplication::translate("ImageEditorWidget", "Left out, as it no longer matches the edited picture: %1.").arg(locale.createSeparatedList(removed));
    // A field goes after such an edit only for the picture it held, whatever else it said.
    const QStringList pictures = fieldNames(outcome.losses.fields, locale);
    // Field names are already free of duplicates here, so keywords lost from both XMP and IPTC are
    // mentioned once.
    if (!pictures.isEmpty())
        //: %1 lists text fields of the photo's metadata (its keywords, its description) that went whole or in part.
        sentences << QCoreApplication::translate("ImageEditorWidget", "Left out, as it held a picture: %1.").arg(locale.createSeparatedList(pictures));
    const QStringList appended = appendedNames(outcome.losses.removed);
    if (!appended.isEmpty())
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: %1.").arg(locale.createSeparatedList(appended));
    // This flag and the next are tested singly rather than through ownReasonNames(), since each
    // has its own reason and so its own sentence.
    if (outcome.losses.removed & SecondExif)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept, as a file holds only one EXIF block: %1.").arg(secondExifName());
    if (outcome.losses.removed & AppendedDescription)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept, as the file does not hold what it describes: %1.").arg(appendedDescriptionName());
    QStringList damaged = partNames(outcome.damaged, outcome.damagedText, locale);
    // The general word joins the same list, after any damaged parts, so unreadable metadata is
    // reported even when no single part is known to be damaged.
    if (outcome.unreadable)
        damaged << QCoreApplication::translate("ImageEditorWidget", "metadata");
    if (!damaged.isEmpty())
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept, as it is damaged: %1.").arg(locale.createSeparatedList(damaged));
    // Two pages get their own wording because the range would read "pages 2–2". Five pages give
    // "pages 2–5", and a count of 0 or 1 adds nothing.
    if (outcome.pages == 2)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: page 2 of the TIFF; only the first page was saved.");
    else if (outcome.pages > 2)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: pages 2–%1 of the TIFF; only the first page was saved.").arg(outcome.pages);
    if (outcome.frames > 0)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: the animation (%1 frames); the first frame was saved.").arg(outcome.frames);
    // A grey profile that went into a copy still grey is no loss.
    const bool profileLost = !outcome.otherProfileSpace.isEmpty() && !outcome.losses.otherProfileKept;
    // Either source is enough: the flag on the outcome itself or the one in its losses.
    const bool inkLost = outcome.inkValues || outcome.losses.ink;
    // At most one of these four sentences is added, so the order matters. The combined case has to
    // come first: with ink lost and a CMYK profile lost, the plain ink branch would match too and
    // leave the profile unmentioned. With only the profile lost, CMYK is named and any other
    // colour space gets the general wording.
    if (inkLost && profileLost && outcome.otherProfileSpace == "CMYK")
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.");
    else if (inkLost)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: the CMYK ink values; colours are stored as RGB.");
    else if (profileLost && outcome.otherProfileSpace == "CMYK")
        sentences << QCoreApplication::translate("ImageEditorWidget", "Colours are stored as RGB, without the original's CMYK colour profile.");
    else if (profileLost)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Colours are stored as RGB, without the original's colour profile.");
    if (!outcome.attributes.isEmpty()) {
        QStringList names;
        for (const QString &name : outcome.attributes)
            names << locale.quoteString(name);
        // Each name is quoted before the list is joined, so two attributes a and b read “a” and
        // “b” in English.
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept, as the file system refused them: the file's attributes %1.").arg(locale.createSeparatedList(names));
    }
    if (!outcome.group.isEmpty())
        sentences << QCoreApplication::translate("ImageEditorWidget", "Not kept: the file's group %1; the file now belongs to your own group.").arg(locale.quoteString(outcome.group));
    if (outcome.fewerBits)
        sentences << QCoreApplication::translate("ImageEditorWidget", "Colours are stored with 8 bits per channel; the original had 16.");
    // This check must stay ahead of the prepend below. Once "Image saved." is in the list it can
    // no longer be empty, and a save without losses would produce a message as well.
    if (sentences.isEmpty())
        return QString();
    sentences.prepend(QCoreApplication::translate("ImageEditorWidget", "Image saved."));
    return ui_language::joinedSentences(sentences);
}

} // namespace saved_metadata
