/*
 * Keeps options as text under one fixed application and section, so callers turn what GetOption
 * returns back into a number or Boolean themselves.
 */
#include "transfer/fwrOptions.h"

#include "common/rk_Registry.h"

namespace fwrOptions {

bool SaveOption(const QString& key, const QVariant& value) {
    QString text;
    // QVariant's own text for a Boolean is lower case.
    if (value.typeId() == QMetaType::Bool) text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else text = value.toString();
    return rk_Registry::SaveSetting(kApplication, kSection, key, text);
}

QString GetOption(const QString& key) { return rk_Registry::GetSetting(kApplication, kSection, key, QStringLiteral("0")); }

}  // namespace fwrOptions
