#pragma once
// Task SMTRXRCV: the store takes the hub's matrix item groups from three files, each in
// its plain zip and imported in this order: the groups (HBMG, "[MATRIX GROUP]"), their
// axis values (HBMA, "[MATRIX AXIS]") and the items at their cells (HBMI, "[MATRIX
// ITEM]"). Groups are only added: a group the store holds (the row of its item number
// with the same name) is passed over and counts as taken; a group whose item number the
// store holds under another name cannot be added and fails its package. Axis values and
// cells are added or written over by their keys (GroupAxisUID; InvUID and
// MatrixGroupUID). One header, "Importing Store #" + TOSTORE + " Matrixs", and a result
// line per file; each import runs whatever the one before gave.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_Matrix {

// The three kinds (HBMG into table 27, HBMA into 28, HBMI into 29).
const pellStore_Rcv_Frame::Kind& groupKind();
const pellStore_Rcv_Frame::Kind& axisKind();
const pellStore_Rcv_Frame::Kind& itemKind();
pellStore_Rcv_Frame::StoreImport& groupImporter();
pellStore_Rcv_Frame::StoreImport& axisImporter();
pellStore_Rcv_Frame::StoreImport& itemImporter();

// Parameters, the header, then the three imports with a result line each. True when each
// imported every package it listed (or listed none).
bool RunTask();

// True when table 27 holds gMatrixGroupsRec's group: one keyed read of its InvUID, the
// same GroupName. The record is left as it was.
bool FindGroup();
// Adds gMatrixGroupsRec unless FindGroup; True when present or written. The kinds show
// each record's line before its save.
bool SaveGroup();
// Writes gMtxGroupAxisesRec / gMtxItemRec over the row of its key or adds it.
bool SaveAxis();
bool SaveMatrixItem();

}  // namespace pellStore_Rcv_Matrix
