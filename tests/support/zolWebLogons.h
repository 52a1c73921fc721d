#pragma once
// How a site is told where its web road's server is: the FTP logon lines of PELLWEB.SET
// (clear passwords, as an older installation wrote them) for the hub and store 12, and the
// SFTP values of a site's "ZOL Settings" (the test server, its user key).
#include "zolTest.h"

#include <QFile>
#include <QString>

namespace zolWebLogons {

inline bool ftpLogonFile(const QString& dataFolder, quint16 port) {
    QByteArray text;
    for (const char* number : {"0012", "0001"})
        text += QByteArray("[STORE]") + number + " [FOLDER]IN [ADDRESS]127.0.0.1 [USERID]anonymous [PASSWORD]guest [PORT]" +
                QByteArray::number(port) + " [ACTCONNECT]0 \r\n";
    return zolTest::writeAll(dataFolder + "/PELLWEB.SET", text);
}

inline bool sftpSettings(const QString& configFolder, quint16 port, const QString& user, const QString& userKey) {
    QFile f(configFolder + "/ZOL Settings.conf");
    if (!f.open(QIODevice::Append)) return false;
    const QByteArray text = ("\r\n[PELL]\r\nServer.SFTP=127.0.0.1\r\nPort.SFTP=" + QString::number(port) + "\r\nUserName.SFTP=" +
                             user + "\r\nKeyFile.SFTP=" + userKey + "\r\nMethod.SFTP=P\r\n")
                                .toUtf8();
    return f.write(text) == text.size();
}

}  // namespace zolWebLogons
