#include "common/ui/rk_Help_Ops.h"

#include "common/rk_Registry.h"

#include <QDebug>
#include <QDesktopServices>

namespace rk_Help_Ops {

QString helpAddress() {
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("HELP"), QStringLiteral("WebHelpURL"),
                                   kDefaultHelpAddress);
}

bool isHelpAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool gp_ShowWebHelp(const QString& /*helpContext*/) {
    const QUrl url(helpAddress().trimmed(), QUrl::StrictMode);
    // The address comes from a setting anyone can edit: only a web page may be opened,
    // never a local file or a program.
    if (!isHelpAddress(url)) {
        qWarning().noquote() << "Help: refused to open" << url.toString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

}  // namespace rk_Help_Ops
