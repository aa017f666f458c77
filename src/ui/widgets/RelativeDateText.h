#pragma once

#include <QDateTime>
#include <QString>

namespace tandril::RelativeDateText {

// How long ago, or how soon, a moment is as seen from another: the largest calendar unit that fits
// whole ("3 hours ago", "in 2 days"), in full words or abbreviated ("3 hr. ago").
enum class UnitsStyle { full, abbreviated };

QString text(const QDateTime& date, const QDateTime& now, UnitsStyle style);

} // namespace tandril::RelativeDateText
