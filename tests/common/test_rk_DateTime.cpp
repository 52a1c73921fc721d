/*
 * Checks the conversions between dates, clock times and their texts with tables of input and
 * expected output, and then the choice of the process's local time zone. The zone tests change the
 * TZ variable, which the whole process shares. Each therefore creates a ZoneRestore before
 * touching it, and calls tzset after a change so that the C library takes it up.
 */
#include "common/rk_DateTime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <ctime>

#include <gtest/gtest.h>

namespace {

TEST(rk_DateTime, DateYMDToText) {
    // Only the capital "E" puts the day first; "e" and "US" give the month first. A blank date
    // keeps its blanks and gains two more for the separators, so three blanks become five.
    struct Case { const char* ymd; const char* style; const char* out; } cases[] = {
        {"20240309", "", "03/09/2024"}, {"20240309", "E", "09/03/2024"}, {"20240309", "e", "03/09/2024"},
        {"20240309", "US", "03/09/2024"}, {"", "E", "  "},              {"   ", "", "     "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rk_DateTime::gfs_DateYMDToText(c.ymd, c.style), QString::fromLatin1(c.out)) << c.ymd << " " << c.style;
}

TEST(rk_DateTime, DateToYMD) {
    // Two-digit years fall in two centuries: 24 is read as 2024 and 30 as 1930. A time after the
    // date is dropped, and text that is no date comes back unchanged.
    struct Case { const char* in; const char* out; } cases[] = {
        {"3/9/2024", "20240309"}, {"12/31/1999", "19991231"}, {"2024-03-09", "20240309"},
        {"3/9/24", "20240309"},   {"1/2/30", "19300102"},     {"3/9/2024 2:05:00 PM", "20240309"},
        {"not a date", "not a date"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rk_DateTime::gfs_DateToYMD(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(rk_DateTime, HHMMToClock) {
    // The number holds hours times 100 plus minutes, so 1330 is 13:30. Without a format, hour and
    // minute are each padded with a blank, and 5 becomes "  : 5" even when a format is given.
    struct Case { qint16 hhmm; const char* format; const char* out; } cases[] = {
        {930, "", " 9:30"}, {1330, "h:mm AM/PM", "1:30 PM"}, {5, "", "  : 5"}, {5, "h:mm AM/PM", "  : 5"},
        {0, "", "  : 0"},   {2359, "hh:mm AM/PM", "11:59 PM"}, {930, "  ", " 9:30"}, {1205, "hh:mm", "12:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rk_DateTime::gfs_HHMMToClock(c.hhmm, c.format), QString::fromLatin1(c.out)) << c.hhmm << " " << c.format;
}

TEST(rk_DateTime, TimeListEntries) {
    const QStringList plain = rk_DateTime::gfs_TimeListEntries(0);
    // Four entries for each of 24 hours make 96, and a closing "11:59 PM" makes 97. The argument
    // moves the quarter hours but not that last entry.
    ASSERT_EQ(plain.size(), 97);
    EXPECT_EQ(plain.mid(0, 5), (QStringList{"12:00 AM", "12:15 AM", "12:30 AM", "12:45 AM", "01:00 AM"}));
    EXPECT_EQ(plain.at(48), "12:00 PM");
    EXPECT_EQ(plain.at(95), "11:45 PM");
    EXPECT_EQ(plain.at(96), "11:59 PM");
    const QStringList late = rk_DateTime::gfs_TimeListEntries(20);
    ASSERT_EQ(late.size(), 97);
    EXPECT_EQ(late.at(0), "12:20 AM");
    EXPECT_EQ(late.at(3), "01:05 AM");   // 45 + 20 carries into the next hour
    EXPECT_EQ(late.at(95), "12:05 AM");  // past the last hour into the next day
    EXPECT_EQ(late.at(96), "11:59 PM");
}

// The environment's TZ put back as it was, and the C library told.
struct ZoneRestore {
    QByteArray tz = qgetenv("TZ");
    // Kept apart from the value because a TZ that is set but empty means something else to the C
    // library than one that is not set.
    bool set = qEnvironmentVariableIsSet("TZ");
    ~ZoneRestore() {
        if (set) qputenv("TZ", tz);
        else qunsetenv("TZ");
        tzset();
    }
};

TEST(rk_DateTime, SettledLocalZoneIsTheMachinesZoneNamed) {
    // Must come before the variable is removed, since it records TZ when it is created. Its
    // destructor also runs on the early return below.
    ZoneRestore restore;
    qunsetenv("TZ");
    tzset();
    const QDate days[] = {QDate(2025, 1, 15), QDate(2025, 3, 9), QDate(2025, 7, 1), QDate(2025, 11, 2), QDate(1990, 6, 1)};
    std::vector<int> offsets;
    // The offsets are taken before the zone is settled, at noon on winter, summer and clock-change
    // days, so that the same days can be compared afterwards.
    for (const QDate& d : days) offsets.push_back(QDateTime(d, QTime(12, 0)).offsetFromUtc());
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    rk_DateTime::gp_SettleLocalZone();
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        EXPECT_FALSE(qEnvironmentVariableIsSet("TZ")) << "no zone file: the C library's own default stays";
        return;
    }
    // The leading colon tells the C library to take the zone from the file named after it.
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    for (size_t i = 0; i < std::size(days); ++i)
        EXPECT_EQ(QDateTime(days[i], QTime(12, 0)).offsetFromUtc(), offsets[i]) << days[i].toString(Qt::ISODate).toStdString();
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zoneId);
}

TEST(rk_DateTime, SettleLocalZoneLeavesAZoneAlreadyChosen) {
    ZoneRestore restore;
    qputenv("TZ", "America/New_York");
    tzset();
    rk_DateTime::gp_SettleLocalZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/New_York"));
    // 9 March 2025 noon in New York: four hours behind UTC (summer time began that night).
    EXPECT_EQ(QDateTime(QDate(2025, 3, 9), QTime(12, 0)).offsetFromUtc(), -4 * 3600);
}

}  // namespace
