#pragma once
// zolFwr's own options in the per-user settings: application "zolFWR", section "OPTIONS"
// (TransferType, UpdateHubQOH).
#include <QString>
#include <QVariant>

namespace fwrOptions {

inline const QString kApplication = QStringLiteral("zolFWR");
inline const QString kSection = QStringLiteral("OPTIONS");

// Writes the value as text (a Boolean as "True" / "False"). False when it could not be written.
bool SaveOption(const QString& key, const QVariant& value);
// The stored text; "0" when the value was never written.
QString GetOption(const QString& key);

}  // namespace fwrOptions
