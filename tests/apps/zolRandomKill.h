#pragma once
// Kills at random moments of a measured run: the seed of the test run (printed, and set
// with ZOL_RANDOM_KILL_SEED to replay a run), the number of kills a road gets
// (ZOL_RANDOM_KILLS), the draw of a moment, and the tally of what a road survived.
#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>

namespace zolRandomKill {

// ZOL_RANDOM_KILL_SEED when it holds a number, else a fresh seed; printed with `what`
// either way, so a failing run can be replayed.
inline quint32 seed(const char* what) {
    bool fixed = false;
    quint32 s = qgetenv("ZOL_RANDOM_KILL_SEED").trimmed().toUInt(&fixed);
    if (!fixed) s = QRandomGenerator::system()->generate();
    std::printf("%s: ZOL_RANDOM_KILL_SEED=%u\n", what, s);
    std::fflush(stdout);
    return s;
}

// The kills each road gets: ZOL_RANDOM_KILLS when it holds a number of at least 1, else
// `usual`.
inline int killsPerRoad(int usual) {
    bool given = false;
    const int n = qgetenv("ZOL_RANDOM_KILLS").trimmed().toInt(&given);
    return given && n >= 1 ? n : usual;
}

// A moment drawn evenly from [0, lengthMs).
inline qint64 momentIn(QRandomGenerator& g, qint64 lengthMs) {
    return lengthMs <= 0 ? 0 : qint64(g.bounded(quint64(lengthMs)));
}

// What one road went through: the kills that met the program still running, and how
// many of those the rerun put right.
struct Tally {
    int kills = 0;
    int survived = 0;
    int missed = 0;  // the moment came after the program had ended: nothing was killed
    QString line(const QString& road) const {
        return road + QStringLiteral(": ") + QString::number(kills) + QStringLiteral(" kills, ") +
               QString::number(survived) + QStringLiteral(" survived, ") + QString::number(missed) +
               QStringLiteral(" moments after the end");
    }
};

}  // namespace zolRandomKill
