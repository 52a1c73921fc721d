#pragma once
// The per-user settings area ("registry"): application, section, key, as the original's
// GetSetting/SaveSetting. The registry on Windows (through QSettings); on Linux the file
// QSettings names, $XDG_CONFIG_HOME/<application>.conf, "[section]" and "key=value" lines
// in UTF-8, a value being the text after "=" exactly as it stands (commas, semicolons,
// quotes and backslashes included; blanks around it dropped), and a save rewriting only
// its own line. Sections and keys match without regard to case, as in the registry.
#include <QString>
#include <QStringList>

namespace rk_Registry {

inline const QString kZolSettings = QStringLiteral("ZOL Settings");

// The stored value, or `def` when the key is missing.
QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def = {});
// True when the key is stored (an empty value counts as stored).
bool HasSetting(const QString& app, const QString& section, const QString& key);
// Stores the value and flushes it to disk; False when the store could not be written
// (or, on Linux, when the value holds a line break).
bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Removes one key, or the whole section when `key` is empty.
void DeleteSetting(const QString& app, const QString& section, const QString& key = {});
// The keys of a section, in the store's order.
QStringList SectionKeys(const QString& app, const QString& section);
// Where the settings of `app` are kept, as a message names it for a user who must change
// one: the settings file on Linux, the registry key on Windows.
QString SettingsPlace(const QString& app);

}  // namespace rk_Registry
