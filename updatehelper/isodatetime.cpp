#include "updatehelper/isodatetime.h"

#include <QRegularExpression>

namespace macupdate {

namespace {

enum class ZoneRule { Optional, InternetForm };

QDateTime parse(const QString &text, ZoneRule rule)
{
    static const QRegularExpression pattern = [] {
        QRegularExpression expression(QStringLiteral(
            "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
            "(Z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?$"));
        expression.optimize();
        return expression;
    }();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const auto number = [&match](int group) { return match.capturedRef(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QString fraction = match.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
    const QTime time(number(4), number(5), number(6), match.capturedRef(7).isEmpty() ? 0 : fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QStringRef zone = match.capturedRef(8);
    if (zone.isEmpty())
        return rule == ZoneRule::InternetForm ? QDateTime() : QDateTime(date, time, Qt::LocalTime);
    if (zone == QLatin1String("Z"))
        return QDateTime(date, time, Qt::UTC);
    if (rule == ZoneRule::InternetForm && zone.size() != 6)
        return QDateTime();
    const int hours = number(10);
    const int minutes = match.capturedRef(11).isEmpty() ? 0 : number(11);
    if (hours > 23 || minutes > 59)
        return QDateTime();
    const int sign = match.capturedRef(9) == QLatin1String("-") ? -1 : 1;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
}

} // namespace

QDateTime parseIsoDateTime(const QString &text)
{
    return parse(text, ZoneRule::Optional);
}

QDateTime parseInternetDateTime(const QString &text)
{
    return parse(text, ZoneRule::InternetForm);
}

} // namespace macupdate
