#pragma once
// Tasks SXGRCV, SXLRCV and SXIRCV: the store takes the hub's mix-and-match groups (HBXG,
// packed 108-byte records, into MIXGROUPS), their levels (HBXL, 17 bytes, into MIXGRPLV)
// and their items (HBXI, 49 bytes, into MIXItems), each in HB..<MMDDhhmm><store>.ZIP.
// Each package is the hub's whole table. Each record replaces the store's row of its unique
// id whole (the delete and the insert stand or fall together); a row of another id holding
// one of the record's unique values (a group's label or code, a level's group and
// quantity) is one the hub moved away from it and goes first, unless the package gave its id
// before (it names the value twice, and the record fails); rows the package does not name
// go. A level of id 0 or less only removes the store's row of that id.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_MixMatch {

const pellStore_Rcv_Frame::Kind& groupsKind();
const pellStore_Rcv_Frame::Kind& levelsKind();
const pellStore_Rcv_Frame::Kind& itemsKind();
pellStore_Rcv_Frame::StoreImport& groupsImporter();
pellStore_Rcv_Frame::StoreImport& levelsImporter();
pellStore_Rcv_Frame::StoreImport& itemsImporter();

// The task entries (see StoreImport::RunTask).
bool RunGroupsTask();
bool RunLevelsTask();
bool RunItemsTask();

}  // namespace pellStore_Rcv_MixMatch
