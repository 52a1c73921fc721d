#pragma once
// The site settings both programs read from ZOL.INI in the data folder, section
// [ZOLPELL]: the site role ("MultiStore") and zolFwr's site switch ("SiteSwitch").
#include <QString>

namespace zolSiteSettings {

inline const QString kFile = QStringLiteral("ZOL.INI");
inline const QString kSection = QStringLiteral("ZOLPELL");

// The value of `key` in the data folder's ZOL.INI [ZOLPELL]; `def` when the file or the key is missing.
QString gfs_Value(const QString& key, const QString& def);
// The site role ("MultiStore"); `def` when it is not set.
QString gfs_MultiStoreSetting(const QString& def = QStringLiteral(" "));
// True when "SiteSwitch" is "Y" (without regard to case or surrounding blanks).
bool gfb_SiteSwitch();

}  // namespace zolSiteSettings
