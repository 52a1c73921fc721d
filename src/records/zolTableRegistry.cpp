/*
 * Routes the record engine's per-table calls to the module entered under the table number, using a
 * vector indexed by that number. The callbacks look their module up through Module(), so a
 * negative number, one past the end or an emptied slot gives nullptr, and the call then does
 * nothing or answers empty or false. Only plain pointers are kept and no module is deleted here,
 * so a module must outlive its entry.
 */
#include "zolTableRegistry.h"

#include <stdexcept>

void zolTableRegistry::Register(int t, zolDBRK_Frame::TableModule& module) {
    if (t < 0) return;
    const QStringList faults = module.layoutFaults();
    if (!faults.isEmpty()) throw std::logic_error(faults.join(QStringLiteral("; ")).toStdString());
    // Grows just far enough for index t: with 3 slots, t = 5 resizes to 6 and leaves slots 3 and 4
    // null, which reads as no module.
    if (static_cast<int>(modules_.size()) <= t) modules_.resize(t + 1, nullptr);
    modules_[t] = &module;
}

void zolTableRegistry::Unregister(int t) {
    if (t >= 0 && t < static_cast<int>(modules_.size())) modules_[t] = nullptr;
}

zolDBRK_Frame::TableModule* zolTableRegistry::Module(int t) const {
    return t >= 0 && t < static_cast<int>(modules_.size()) ? modules_[t] : nullptr;
}

void zolTableRegistry::LoadRecord(int t) {
    if (auto* m = Module(t)) m->LoadRecord(t);
}

void zolTableRegistry::StoreRecord(int t) {
    if (auto* m = Module(t); m && m->hasStoreRecord) m->StoreRecord(t);
}

void zolTableRegistry::SetKey(int t, int key) {
    if (auto* m = Module(t); m && m->hasSetKey) m->SetKey(t, key);
}

bool zolTableRegistry::KeyFields(int t, int key, std::vector<int>& fields) {
    const auto* m = Module(t);
    // The caller's list stays untouched unless the module sets keys and has a field list for this
    // one.
    const std::vector<int>* known = m && m->hasSetKey ? m->KeyFields(key) : nullptr;
    if (known) fields = *known;
    return known != nullptr;
}

QString zolTableRegistry::InsertValues(int t) {
    auto* m = Module(t);
    return m ? m->InsertValues() : QString();
}

bool zolTableRegistry::InsertColumns(int t, QStringList& columns) {
    auto* m = Module(t);
    if (!m) return false;
    columns = m->InsertColumns();
    return true;
}

void zolTableRegistry::InsertFields(int t, const std::function<void(int column, const zolInsertValue& v)>& each) {
    if (auto* m = Module(t)) m->InsertFields(each);
}

bool zolTableRegistry::InsertRow(int t, QStringList& columns, QVariantList& values) {
    auto* m = Module(t);
    if (!m) return false;
    m->InsertRow(columns, values);
    return true;
}
