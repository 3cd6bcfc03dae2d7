#pragma once

#include <QDateTime>
#include <QString>

// Dates of the release manifest: ISO 8601 extended combined date and time, "yyyy-MM-ddTHH:mm:ss" with optional
// fractional seconds. Other ISO forms (a date alone, the basic format, week or ordinal dates) are not accepted.
// An invalid QDateTime means the text was rejected.
namespace macupdate {

// The application's reading: a zone of "Z" or a numeric offset ("+HH:MM", "+HHMM", "+HH") or none, which
// means local time.
QDateTime parseIsoDateTime(const QString &text);

// The update program's stricter reading, the internet date-time: the zone is required, "Z" or "+HH:MM".
QDateTime parseInternetDateTime(const QString &text);

} // namespace macupdate
