#pragma once
// The call list of an automatic hub poll: the stores it will call over one transport,
// built from the Stores table. Entries are numbered from 0 in the order they were made;
// the automatic calls remove entries by number as stores are done.
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// One entry of the call list. Every value is held at its width: a longer value is cut,
// a shorter one padded with blanks on the right.
class clsStoreInfo {
public:
    QString Store() const { return m_Store; }        // "0012"
    void setStore(const QString& v) { m_Store = fit(v, 4); }
    QString StartTime() const { return m_StartTime; }  // PollAfter, "0100"
    void setStartTime(const QString& v) { m_StartTime = fit(v, 4); }
    QString EndTime() const { return m_EndTime; }      // PollBefore
    void setEndTime(const QString& v) { m_EndTime = fit(v, 4); }
    QString MaxTrys() const { return m_MaxTrys; }      // one character
    void setMaxTrys(const QString& v) { m_MaxTrys = fit(v, 1); }
    QString Phone() const { return m_Phone; }          // the row's IPAddress, 25 characters
    void setPhone(const QString& v) { m_Phone = fit(v, 25); }

    static QString fit(const QString& v, int width) { return v.left(width).leftJustified(width, QLatin1Char(' ')); }

private:
    QString m_Store = fit({}, 4), m_StartTime = fit({}, 4), m_EndTime = fit({}, 4), m_MaxTrys = fit({}, 1),
            m_Phone = fit({}, 25);
};

namespace pellCallList {

// The call list by entry number, and the same entries as an array.
extern QMap<int, std::shared_ptr<clsStoreInfo>> goPollList;
extern std::vector<std::shared_ptr<clsStoreInfo>> gaPollStores;

// Text padded on the left with "0" to four characters ("12" -> "0012", "" -> "0000").
QString ZeroPadded(const QString& text);

// Empties the call list, then makes an entry for every Stores row, in key order, whose
// number differs in value from this site's (the Common row's StoreNumber) and whose
// PollMethod is exactly `letter`. None: "No Stores Found To Poll" in the activity list and
// the log. True when an entry was made.
bool SelectStoresToPoll(const QString& letter);

// What one visit of an entry of the automatic call gives.
struct Visit {
    bool called = false;  // the store was called (whatever came of it)
    bool done = false;    // the entry leaves the list
    bool leave = false;   // the walk ends here (the polling window is over)
};
// The automatic call's walk: visits the entries in key order, removing those done. Past
// the last key the remaining entries are walked again; the walk ends when the list is
// empty, after a pass that called no store, when a visit says to leave, or when
// `stopped` (Stop, the session's cancel) is raised, which is tested before every visit.
void WalkCallList(const std::function<Visit(int key, clsStoreInfo& entry)>& visit,
                  const std::function<bool()>& stopped);

// Tests: empties the list.
void reset();

}  // namespace pellCallList
