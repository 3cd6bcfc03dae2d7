#pragma once

#include <QDateTime>
#include <QString>

// Dates of the release manifest, read the same way by the application and the update program: a release that
// one of them accepts and the other refuses would be downloaded again and again. The accepted form is the
// internet date-time, "yyyy-MM-ddTHH:mm:ss" with optional fractional seconds and a required zone of "Z" or
// "+HH:MM"/"-HH:MM". A missing zone, "+HHMM", "+HH", a date alone, the basic format and week or ordinal dates
// are refused. An invalid QDateTime means the text was rejected.
namespace macupdate {

QDateTime parseInternetDateTime(const QString &text);

} // namespace macupdate
