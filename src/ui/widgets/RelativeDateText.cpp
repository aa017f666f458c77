/*
 * Turns two moments into a phrase such as "3 hours ago". The later of the two decides between past
 * and future wording; both are then passed in time order to the unit search, so the span is not
 * negative. That search gives one unit and a whole count, which are worded singular or plural and
 * set into a translated frame.
 */
#include "ui/widgets/RelativeDateText.h"

#include <QCoreApplication>

namespace tandril::RelativeDateText {
namespace {

enum class Unit { year, month, week, day, hour, minute, second };

// The day keeps its full word in both styles, so "2 days" reads the same abbreviated; the other
// units become one form for every count.
QString unitText(Unit unit, qint64 count, UnitsStyle style) {
    const bool one = count == 1;
    const bool full = style == UnitsStyle::full;
    switch (unit) {
    case Unit::year:
        return full ? (one ? QStringLiteral("year") : QStringLiteral("years")) : QStringLiteral("yr.");
    case Unit::month:
        return full ? (one ? QStringLiteral("month") : QStringLiteral("months")) : QStringLiteral("mo.");
    case Unit::week:
        return full ? (one ? QStringLiteral("week") : QStringLiteral("weeks")) : QStringLiteral("wk.");
    case Unit::day:
        return one ? QStringLiteral("day") : QStringLiteral("days");
    case Unit::hour:
        return full ? (one ? QStringLiteral("hour") : QStringLiteral("hours")) : QStringLiteral("hr.");
    case Unit::minute:
        return full ? (one ? QStringLiteral("minute") : QStringLiteral("minutes")) : QStringLiteral("min.");
    case Unit::second:
        return full ? (one ? QStringLiteral("second") : QStringLiteral("seconds")) : QStringLiteral("sec.");
    }
    return {};
}

// Whole calendar units from the earlier moment to the later one, in local time, so that a month is a
// month of the calendar and a day may have 23 or 25 hours.
std::pair<Unit, qint64> largestUnit(const QDateTime& earlier, const QDateTime& later) {
    const QDateTime from = earlier.toLocalTime();
    const QDateTime to = later.toLocalTime();
    const qint64 seconds = from.secsTo(to);
    if (seconds < 60)
        return {Unit::second, seconds};
    if (seconds < 3600)
        return {Unit::minute, seconds / 60};
    qint64 days = from.daysTo(to);
    // daysTo counts midnights crossed, not full days. From Monday 18:00 to Tuesday 09:00 it gives
    // 1, but Monday plus one day is past the end, so the count drops to 0 and the result is 15
    // hours.
    if (from.addDays(days) > to)
        --days;
    if (days < 1)
        return {Unit::hour, seconds / 3600};
    int months = (to.date().year() - from.date().year()) * 12 + (to.date().month() - from.date().month());
    // The same correction for months: 20 January to 10 March starts as 2, but 20 March is past the
    // end, so 1 remains.
    if (from.addMonths(months) > to)
        --months;
    if (months >= 12)
        return {Unit::year, months / 12};
    if (months >= 1)
        return {Unit::month, months};
    // Reached only below one whole month, so weeks run from 1 to 4.
    if (days >= 7)
        return {Unit::week, days / 7};
    return {Unit::day, days};
}

} // namespace

// Equal moments count as past and give "0 seconds ago".
QString text(const QDateTime& date, const QDateTime& now, UnitsStyle style) {
    const bool past = date <= now;
    const auto [unit, count] = past ? largestUnit(date, now) : largestUnit(now, date);
    const QString amount = QStringLiteral("%1 %2").arg(count).arg(unitText(unit, count, style));
    return past ? QCoreApplication::translate("RelativeDateText", "%1 ago").arg(amount)
                : QCoreApplication::translate("RelativeDateText", "in %1").arg(amount);
}

} // namespace tandril::RelativeDateText
