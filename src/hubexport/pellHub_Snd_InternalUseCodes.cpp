/*
 * Sends a plain list file through the frame's line copy; RunTask starts the single exporter, and
 * ExportStore makes sure the list exists before ExportStoreLines reads it.
 */
#include "hubexport/pellHub_Snd_InternalUseCodes.h"

#include "common/rk_Files.h"
#include "exchange/pellLog.h"

#include <QFile>

namespace pellHub_Snd_InternalUseCodes {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HIUCSND"),
        .title = QStringLiteral("Hub Send Internal Use Codes"),
        .what = QStringLiteral("Internal Use Codes"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBIU")},
        .workList = false,
    };
    return k;
}

// The name is qualified because a bare kind() inside the class finds the frame's accessor.
InternalUseCodesExport::InternalUseCodesExport() : HubExport(pellHub_Snd_InternalUseCodes::kind()) {}

QString InternalUseCodesExport::ListPath() const {
    return rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(p_.dataFolder) + QStringLiteral("INTUSE.ZOL"));
}

bool InternalUseCodesExport::ExportStore(const QString& store) {
    const QString list = ListPath();
    if (!rk_Files::gfb_FileExistsFso(list)) {
        // Opening for writing creates the file; leaving this block closes it, before the copy
        // below reads it.
        QFile empty(list);
        if (!empty.open(QIODevice::WriteOnly)) {
            pellLog::ShowActivity(QStringLiteral("Unable to create ") + list, true);
            failed_ = true;
            return false;
        }
    }
    // Each line is shown without its trailing blanks and sent with them.
    return ExportStoreLines(store, list, {.shown = [](const QStringList& lines) {
                                // Works on a copy, so the line sent keeps its blanks: "A B  " is
                                // shown as "A B". front() needs at least one line in the list.
                                QString shown = lines.front();
                                while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
                                return shown;
                            }});
}

InternalUseCodesExport& exporter() {
    static InternalUseCodesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_InternalUseCodes
