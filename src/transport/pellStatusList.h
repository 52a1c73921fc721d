#pragma once
// A transport form's status list (lstPellStatus of frmTCP and frmWeb). The transports
// add their lines through this interface; the form installs itself, a run without the
// form installs nothing (or a list held in memory), so the transports stay headless.
#include <QString>

class pellStatusList {
public:
    virtual ~pellStatusList() = default;
    // Adds the line at the end and selects it.
    virtual void addStatusLine(const QString& line) = 0;
    // Empties the list.
    virtual void clearStatusLines() {}
};
