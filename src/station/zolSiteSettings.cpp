/*
 * Each lookup opens ZOL.INI anew in the folder goDataPath() holds at that moment, so a change of
 * data folder takes effect at the next call.
 */
#include "station/zolSiteSettings.h"

#include "common/clsINI_Services.h"
#include "common/rk_Files.h"
#include "station/clsDataPath.h"

namespace zolSiteSettings {

QString gfs_Value(const QString& key, const QString& def) {
    clsINI_Services ini;
    ini.File_Name(rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + kFile);
    if (!ini.FileOpen()) return def;
    return ini.GetValue(kSection, key, def);
}

QString gfs_MultiStoreSetting(const QString& def) { return gfs_Value(QStringLiteral("MultiStore"), def); }

bool gfb_SiteSwitch() {
    // A missing file or key reads as an empty string and counts as off.
    return gfs_Value(QStringLiteral("SiteSwitch"), QString()).trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

}  // namespace zolSiteSettings
