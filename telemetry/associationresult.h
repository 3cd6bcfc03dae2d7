#pragma once

#include <QString>
#include <QVector>

// The result of a default-application change, a plain value type. It lives with the statistics client, the
// lower of the two libraries: the association code reports its results here and includes this header, while
// the statistics client never reaches up into the association code.
namespace association_actions {

// The outcome of a default-application change for one extension.
struct SetResult
{
    QString extension;  // as the caller passed it
    bool ok = false;
    QString stage;      // "ok", "not-effective" or "unavailable"
    QString reserved1;  // never filled
    QString currentApp; // the application that opens the format after the change, as read back
    QString reserved2;  // never filled
};

} // namespace association_actions
