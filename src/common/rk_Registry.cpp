#include "common/rk_Registry.h"

#include <QDir>
#include <QSettings>

#include <memory>

#ifndef Q_OS_WIN
#include "common/clsINI_Services.h"

#include <QFileInfo>
#endif

namespace rk_Registry {

#ifdef Q_OS_WIN
namespace {

std::unique_ptr<QSettings> open(const QString& app) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, app);
}

// The stored spelling of a group or key that matches `name` without regard to case.
QString storedName(const QStringList& names, const QString& name) {
    for (const auto& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return name;
}

QString storedSection(QSettings& s, const QString& section) {
    return storedName(s.childGroups(), section);
}

}  // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
    auto s = open(app);
    s->beginGroup(storedSection(*s, section));
    const QString k = storedName(s->childKeys(), key);
    return s->contains(k) ? s->value(k).toString() : def;
}

bool HasSetting(const QString& app, const QString& section, const QString& key) {
    auto s = open(app);
    s->beginGroup(storedSection(*s, section));
    return s->contains(storedName(s->childKeys(), key));
}

bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    auto s = open(app);
    s->beginGroup(storedSection(*s, section));
    s->setValue(storedName(s->childKeys(), key), value);
    s->endGroup();
    s->sync();
    return s->status() == QSettings::NoError;
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    auto s = open(app);
    const QString g = storedSection(*s, section);
    if (key.isEmpty()) {
        s->remove(g);
    } else {
        s->beginGroup(g);
        s->remove(storedName(s->childKeys(), key));
        s->endGroup();
    }
    s->sync();
}

QStringList SectionKeys(const QString& app, const QString& section) {
    auto s = open(app);
    s->beginGroup(storedSection(*s, section));
    return s->childKeys();
}

#else
// The file QSettings keeps under $XDG_CONFIG_HOME, read and written line by line as a
// registry holds values: a value is the text after "=" as it stands, with no list,
// comment or escape rules (QSettings' INI rules would read "a, b" as a list, cut "a;b"
// at the semicolon and rewrite every other value on the next save).
namespace {

using IniProfile::IniEncoding;

QString settingsFile(const QString& app) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, app).fileName();
}

std::optional<QString> stored(const QString& app, const QString& section, const QString& key) {
    const auto rows = IniProfile::SectionEntries(section, settingsFile(app), IniEncoding::Utf8);
    if (!rows) return std::nullopt;
    for (const auto& [k, v] : *rows)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

bool write(const QString& app, const IniText& section, const IniText& key, const IniText& value) {
    const QString file = settingsFile(app);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return IniProfile::WriteString(section, key, value, file, IniEncoding::Utf8);
}

}  // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
    return stored(app, section, key).value_or(def);
}

bool HasSetting(const QString& app, const QString& section, const QString& key) {
    return stored(app, section, key).has_value();
}

bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    // One line per value: a line break would start a key of its own. Blanks around a
    // value do not survive a line either.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || key.trimmed().isEmpty()) return false;
    return write(app, section, key, value);
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    if (key.isEmpty()) write(app, section, std::nullopt, std::nullopt);
    else write(app, section, key, std::nullopt);
}

QStringList SectionKeys(const QString& app, const QString& section) {
    QStringList keys;
    if (const auto rows = IniProfile::SectionEntries(section, settingsFile(app), IniEncoding::Utf8))
        for (const auto& row : *rows) keys << row.first;
    return keys;
}
#endif

QString SettingsPlace(const QString& app) {
    return QDir::toNativeSeparators(QSettings(QSettings::NativeFormat, QSettings::UserScope, app).fileName());
}

}  // namespace rk_Registry
