// The text a date is stored as, fixed for a table of dates and times: the years of four
// digits, the ends of a day, milliseconds, a date-only column, and years outside four digits.
#include "records/ZolDBRK_MSDE.h"
#include "records/ZolDBRK_MSDE_Internal.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {
struct StoredDateCase {
    QDate date;
    QTime time;
    const char* text;
    const char* dateOnlyText;
};
}  // namespace

TEST(StoredDateText, ADateAndTimeIsStoredAsItsFixedText) {
    const StoredDateCase cases[] = {
        {QDate(2024, 2, 29), QTime(13, 45, 10, 123), "2024-02-29 13:45:10.123", "2024-02-29"},
        {QDate(1899, 12, 30), QTime(0, 0), "1899-12-30 00:00:00.000", "1899-12-30"},
        {QDate(2025, 1, 1), QTime(23, 59, 59, 999), "2025-01-01 23:59:59.999", "2025-01-01"},
        {QDate(2025, 10, 9), QTime(9, 5, 7, 8), "2025-10-09 09:05:07.008", "2025-10-09"},
        {QDate(1000, 1, 1), QTime(12, 0), "1000-01-01 12:00:00.000", "1000-01-01"},
        {QDate(9999, 12, 31), QTime(23, 59, 59), "9999-12-31 23:59:59.000", "9999-12-31"},
        {QDate(100, 1, 1), QTime(6, 30), "0100-01-01 06:30:00.000", "0100-01-01"},
        {QDate(999, 12, 31), QTime(0, 0, 1), "0999-12-31 00:00:01.000", "0999-12-31"},
    };
    zolColumnInfo dateOnly;
    dateOnly.dateOnly = true;
    for (const auto& c : cases) {
        const QDateTime dt(c.date, c.time);
        EXPECT_EQ(ZolDBRK_MSDE::detail::toDb(dt, nullptr).toString(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(ZolDBRK_MSDE::detail::toDb(dt, &dateOnly).toString(), QString::fromLatin1(c.dateOnlyText)) << c.text;
        // A date alone is the start of its day.
        EXPECT_EQ(ZolDBRK_MSDE::detail::toDb(c.date, nullptr).toString(),
                  QString::fromLatin1(c.dateOnlyText) + QStringLiteral(" 00:00:00.000"))
            << c.text;
        EXPECT_EQ(ZolDBRK_MSDE::detail::toDb(c.date, &dateOnly).toString(), QString::fromLatin1(c.dateOnlyText)) << c.text;
    }
    // No date is no text.
    EXPECT_TRUE(ZolDBRK_MSDE::detail::toDb(QDateTime(), nullptr).toString().isEmpty());
}
