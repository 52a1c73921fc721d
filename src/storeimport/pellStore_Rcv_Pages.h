#pragma once
// The frame's own page of records (the kinds saved by Upsert, and those that give its rules), made
// for the frame's readers by pellStore_Rcv_Pages.cpp. Only the frame's own sources include it.
#include "storeimport/pellStore_Rcv_Frame.h"

#include <functional>
#include <memory>

namespace pellStore_Rcv_Frame {

// The frame's own page (UpsertPage): `rules` the kind's, or nullptr; `copies` nullptr for the
// records kept as each field's value.
std::unique_ptr<PageSave> MakeUpsertPage(int key, const Kind::Paged* rules, std::function<bool(StoreImport&)> save,
                                         std::unique_ptr<RecordCopies> copies);

}  // namespace pellStore_Rcv_Frame
