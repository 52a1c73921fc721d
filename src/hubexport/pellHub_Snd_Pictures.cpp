/*
 * Describes a folder export in two constant records, one for the task and one for the folder's
 * files, and leaves all the work to the frame's shared exporter.
 */
#include "hubexport/pellHub_Snd_Pictures.h"

namespace pellHub_Snd_Pictures {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k =
        pellHub_Snd_Frame::FolderBundleExport::KindOf(QStringLiteral("HPICTURESND"), QStringLiteral("Pictures"), "HBPT");
    return k;
}

const pellHub_Snd_Frame::FolderBundle& bundle() {
    static const pellHub_Snd_Frame::FolderBundle b{
        .spec = QStringLiteral("*.*"),
        .descend = true,
        .listName = QStringLiteral("HBPICSND.LST"),
        .word = QStringLiteral("Pictures"),
        .ownFolder = true,
    };
    return b;
}

pellHub_Snd_Frame::FolderBundleExport& exporter() {
    // Built on the first call, which also builds the two records it takes.
    static pellHub_Snd_Frame::FolderBundleExport e(kind(), bundle());
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Pictures
