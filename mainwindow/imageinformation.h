#pragma once

#include "media/exifreader.h"
#include "media/mediarecords.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

class QDialog;
class QWidget;

// What the image information dialog says about a file: the facts read from it and the rows made of them.
namespace image_information {

struct Facts {
    QString fileName;
    QString folder;              // absolute
    QString format;              // upper case: the reader's format, else the suffix
    QSize pixelSize;             // the reader's size, else the shown image's (0 x 0 without one)
    qint64 fileSize = 0;
    QDateTime modified;
    QImage image;                // the shown image; may be null
    ExifMetadata exif;
    MotionPhotoInfo motion;
    QVector<QPair<QString, QString>> texts;   // the reader's text entries, in its order, untrimmed
    QLocale locale;              // numbers, sizes and dates are written as this locale writes them
};

struct Row {
    QString name;
    QString value;
    bool section = false;        // a heading across the form; no value
};

// Probes the file (reader header, file status, Exif block); nothing is decoded. False when the path names no
// existing file.
bool readFacts(const QString &path, const QImage &shownImage, const MotionPhotoInfo &motion, Facts *facts);
// "%1  ·  %2 × %3 px\n%4": format, width, height and the file size.
QString subtitle(const Facts &facts);
// The form's rows in their order; rows whose condition fails are left out.
QVector<Row> rows(const Facts &facts);
// "w : h  ·  n.nn MP" with the ratio reduced, the megapixels written as the locale writes decimals; empty
// for a size with both sides 0 (or an invalid one).
QString aspectRatioText(const QSize &size, const QLocale &locale = QLocale::c());

// Builds, shows and activates the dialog about path; null when the path names no existing file. The
// dialog deletes itself when it closes, and closes when it stops being the active window. Numbers and dates
// are written in the locale given (the interface language's, not the system's).
QDialog *show(QWidget *parent, const QString &path, const QImage &shownImage, const MotionPhotoInfo &motion,
              const QLocale &locale = QLocale());

} // namespace image_information
