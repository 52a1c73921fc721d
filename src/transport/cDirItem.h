#pragma once
// One entry of an FTP directory listing (cDirList): the Windows attribute flags as the
// listing gives them, the three file times (local time, as the server listed them) and
// the size.
#include <QDateTime>
#include <QString>

struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
    qint32 FileSize = 0;  // the low 32 bits of the size
    QString Filename;
};
