#pragma once
// The exchange engine's entry for one task-list file it offers. The engine fills the
// names; rk_Files::gfb_GetFileDate writes only the last-write date.
#include <QDateTime>
#include <QString>

struct FileDateRecord {
    QString FileName;    // the file's name
    QString FullPath;    // its full path
    QDateTime LastWrite; // last-write time, local time, to the second
};
