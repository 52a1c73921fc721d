#include "transfer/fwrGlobal.h"

namespace fwrGlobal {

QString gsHelpFile;
bool gbSiteSwitch = false;
bool gbVrbMarker = false;
bool gbAlphaItemCodes = false;
bool gbStorePathsDefined = false;
bool gbMayEditTransfers = false;
bool gbMayReceive = false;
QString gsMultiStoreSetting;
QString gsSourceStore, gsDestinationStore, gsViewStore;

void SetPollTimes() {}

qint64 CustomerBalance() { return 0; }

void reset() {
    gsHelpFile.clear();
    gbSiteSwitch = gbVrbMarker = gbAlphaItemCodes = gbStorePathsDefined = false;
    gbMayEditTransfers = gbMayReceive = false;
    gsMultiStoreSetting.clear();
    gsSourceStore.clear();
    gsDestinationStore.clear();
    gsViewStore.clear();
}

}  // namespace fwrGlobal
