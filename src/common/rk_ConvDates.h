#pragma once
// What the format masks share with the rest of the conversions: day zero of the OLE dates
// and the exchange files' short date. Only the conversions' own sources include it.
#include <QDate>
#include <QString>

namespace rk_Conv {

// Day zero of the OLE dates.
QDate oleBase();

QString usDate(const QDate& d);

}  // namespace rk_Conv
