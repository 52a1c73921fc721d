#pragma once
// The task lists of one night of the exchange road between the hub (store 1) and store 12,
// each zolPell run as a night runs them: the hub sends (HUB.TSK), the store takes in what
// arrived and then sends its own changes (STORE.TSK: SALLRCV first, then its uploads, then
// the copy into the hub's folder), the hub takes in what the store sent (RECEIVE.TSK).
#include <QString>
#include <QStringList>

inline QStringList zolNightHubList(const QString& storeData) {
    return {"HNAMESND TOSTORE=12 SENDNOTES=Y", "HINVTSND TOSTORE=12 FROMSTORE=1",
            "PELLHSVR TOSTORE=12 IMPORTPATH=" + storeData};
}
inline QStringList zolNightStoreList(const QString& hubData) {
    return {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y", "SNAMESND FROMSTORE=12 SENDNOTES=Y",
            "SINVTSND FROMSTORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hubData};
}
inline QStringList zolNightReceiveList() { return {"HALLRCV"}; }
