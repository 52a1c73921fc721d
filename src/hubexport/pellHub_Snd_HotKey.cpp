/*
 * Runs one folder bundle export defined by data alone: a kind and a bundle of texts and a file
 * pattern go to a shared FolderBundleExport, whose RunTask does the work.
 */
#include "hubexport/pellHub_Snd_HotKey.h"

namespace pellHub_Snd_HotKey {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k =
        pellHub_Snd_Frame::FolderBundleExport::KindOf(QStringLiteral("HHOTKSND"), QStringLiteral("HotKey Files"), "HBHK");
    return k;
}

const pellHub_Snd_Frame::FolderBundle& bundle() {
    static const pellHub_Snd_Frame::FolderBundle b{
        .spec = QStringLiteral("HKSET*.SDF"),
        .listName = QStringLiteral("HBHKSND.LST"),
        .listInDataPath = true,
        .word = QStringLiteral("HotKey Files"),
        .nothingText = QStringLiteral("There's no files to export"),
        .nothingVerb = QStringLiteral("Exported [HOTKEYS]"),
        .process = QStringLiteral("Exporting HotKey Files"),
        .own = pellSiteFiles::Owner::HotKeys,
    };
    return b;
}

pellHub_Snd_Frame::FolderBundleExport& exporter() {
    // Built on the first call, which also builds the kind and the bundle passed in; later calls
    // get the same object back.
    static pellHub_Snd_Frame::FolderBundleExport e(kind(), bundle());
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_HotKey
