#pragma once

#include <QString>
#include <QVector>

// The result of a default-application change, a plain value type of its own so that the statistics client
// can read results without linking the association code (which reports to it).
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
