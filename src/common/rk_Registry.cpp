#include "common/rk_Registry.h"

#include <QSettings>

#include <memory>

namespace rk_Registry {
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

}  // namespace rk_Registry
