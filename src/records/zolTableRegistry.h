#pragma once
// A table registry: table number -> the table module that serves it. The record engine
// calls back through it (LoadRecord, StoreRecord, SetKey, InsertValues); a number that no
// module serves does nothing. Table modules enter themselves by number with Register,
// so modules of later work plug in without touching the engine. Each program has one
// (pellDBRK_Interface for zolPell); install() makes it the one the engine calls.
#include "records/ZolDBRK_MSDE.h"
#include "records/zolDBRK_Frame.h"

#include <vector>

class zolTableRegistry : public zolTableCallbacks {
public:
    // Enters `module` under table number t (replacing an earlier entry); one module may
    // serve several numbers. A module whose layout is faulty (layoutFaults) is refused with
    // std::logic_error naming every fault: a wrong description fails at start-up, before
    // any table is touched.
    void Register(int t, zolDBRK_Frame::TableModule& module);
    void Unregister(int t);
    void clear() { modules_.clear(); }
    // The module of t, nullptr when none.
    zolDBRK_Frame::TableModule* Module(int t) const;
    // Makes this registry the one the record engine calls back into.
    void install() { ZolDBRK_MSDE::setRegistry(this); }

    void LoadRecord(int t) override;
    void StoreRecord(int t) override;
    void SetKey(int t, int key) override;
    bool KeyFields(int t, int key, std::vector<int>& fields) override;
    QString InsertValues(int t) override;
    bool InsertRow(int t, QStringList& columns, QVariantList& values) override;
    bool InsertColumns(int t, QStringList& columns) override;
    void InsertFields(int t, const std::function<void(int column, const zolInsertValue& v)>& each) override;

private:
    std::vector<zolDBRK_Frame::TableModule*> modules_;
};
