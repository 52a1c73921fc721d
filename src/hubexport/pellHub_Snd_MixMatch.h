#pragma once
// Task HMIXMSND: the hub sends its mix-and-match tables whole to every target store, the
// hub's own line of STORES.LST included: the groups (HBXG, 108 bytes a row), their levels
// (HBXL, 17) and their items (HBXI, 49) as packed records in key order, each file zipped
// under the stamped name, the store's zips under one stamp. An empty table ends the
// store's export there: no groups, nothing; groups without levels, only HBXG. Nothing is
// marked. The result line says "No MixMatch Files Exported" when a store's file could not
// be written or zipped; empty tables are no failure.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_MixMatch {

const pellHub_Snd_Frame::Kind& kind();

class MixMatchExport : public pellHub_Snd_Frame::HubExport {
public:
    MixMatchExport();
    // True unless the run was stopped or a store's file could not be written or zipped.
    bool SendToStores() override;
    // The store's three files, as far as the tables hold rows, and their zips; True when
    // all three were written and zipped.
    bool ExportStore(const QString& store) override;

protected:
    // The three tables point at the data folder.
    void OpenTables() override;
};

MixMatchExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_MixMatch
