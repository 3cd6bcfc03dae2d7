/*
 * Turns the text into a QDateTime in two stages: the pattern fixes the shape and the digit counts,
 * then QDate, QTime and the offset limits check the values.
 */
#include "updatehelper/isodatetime.h"

#include <QRegularExpression>

namespace macupdate {

QDateTime parseInternetDateTime(const QString &text)
{
    static const QRegularExpression pattern = [] {
        QRegularExpression expression(QStringLiteral(
            "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
            "(?:(Z)|([+-])([0-9]{2}):([0-9]{2}))$"));
        expression.optimize();
        return expression;
    }();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const auto number = [&match](int group) { return match.capturedRef(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Milliseconds are cut, not rounded: ".5" becomes "500" and ".1239" becomes "123".
    const QString fraction = match.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
    const QTime time(number(4), number(5), number(6), match.capturedRef(7).isEmpty() ? 0 : fraction.toInt());
    // The pattern lets 2024-02-30 or a seconds value of 60 through; both are refused here.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    if (!match.capturedRef(8).isEmpty())
        return QDateTime(date, time, Qt::UTC);
    const int hours = number(10);
    const int minutes = number(11);
    if (hours > 23 || minutes > 59)
        return QDateTime();
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800 seconds from UTC.
    const int sign = match.capturedRef(9) == QLatin1String("-") ? -1 : 1;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
}

} // namespace macupdate
