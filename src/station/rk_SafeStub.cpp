/*
 * Finds the local safe folder from a setting or a per-platform default, and separately tests
 * whether the data folder can be reached, asking the user to retry until it is found or the user
 * gives up.
 */
#include "station/rk_SafeStub.h"

#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "station/clsDataPath.h"

#include <QDir>
#include <QFileInfo>

namespace rk_SafeStub {

QString gfs_SafeFolder() {
#ifdef Q_OS_WIN
    const QString def = QStringLiteral("C:\\zolsafe");
#else
    const QString def = QDir::homePath() + QStringLiteral("/zolsafe");
#endif
    const QString set = rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"),
                                                QStringLiteral("SafeFolder"));
    // A setting of blanks only counts as not set.
    return set.trimmed().isEmpty() ? def : set.trimmed();
}

bool gfb_NetworkSafeCheck() {
    const QString text = QStringLiteral("Server not found. Check Server and Network Connections.\r\n Retry?");
    for (;;) {
        // Path and folder are looked up afresh in each round, so a corrected data path or a
        // restored connection is noticed after Yes.
        const QString path = goDataPath().DataPath();
        if (!path.trimmed().isEmpty() && QFileInfo(path).isDir()) return true;
        // No is the default, so a run without a user gives up instead of asking forever.
        const auto answer = rk_Prompt::show(text, QStringLiteral("Network Error"), rk_Prompt::Icon::Question,
                                            rk_Prompt::Buttons::YesNo, 1);
        if (answer != rk_Prompt::Answer::Yes) return false;
    }
}

bool gfb_StubFalse() { return false; }

}  // namespace rk_SafeStub
