#pragma once
// Online help of both programs: one web page, opened in the user's browser.
#include <QString>
#include <QUrl>

namespace rk_Help_Ops {

// The help page's address: registry "ZOL Settings", section "HELP", value "WebHelpURL",
// with kDefaultHelpAddress when unset.
inline const QString kDefaultHelpAddress = QStringLiteral("https://www.zolretail.com/help/");
QString helpAddress();

// True for an address the help may open: http or https with a host.
bool isHelpAddress(const QUrl& url);

// Opens the help page whatever window or context asks (the context is not used). An
// address that is not http/https is refused; a failing open is ignored. Returns whether
// the page was handed to the browser.
bool gp_ShowWebHelp(const QString& helpContext = {});

}  // namespace rk_Help_Ops
