#pragma once
// Task HMTRXSND: the hub sends its matrix item groups to the stores. The groups whose
// MatrixBuilt is True, in group number order, go as "[MATRIX GROUP]" sections (HBMG),
// their axis values as "[MATRIX AXIS]" sections (HBMA) and the items of their cells as
// "[MATRIX ITEM]" sections (HBMI, in the order of the cells' axis values), each file zipped
// under its plain name. The groups to send are listed afresh at every run (HBMG.SND in
// the program folder, one group number a line) and serve every store of it; the hub's
// own line of STORES.LST is passed over. A store's old exports of the three names are
// deleted before its files are written. Nothing is marked. No flagged group: nothing is
// sent, and the result line says "No Matrix Group Exported".
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/pellRecordCodec.h"

#include <QByteArray>
#include <QStringList>
#include <unordered_map>

namespace pellHub_Snd_Matrix {

const pellHub_Snd_Frame::Kind& kind();

// The three sections, as the stores read them.
const pellRecordCodec::SectionLayout& groupSection();
const pellRecordCodec::SectionLayout& axisSection();
const pellRecordCodec::SectionLayout& itemSection();

class MatrixExport : public pellHub_Snd_Frame::HubExport {
public:
    MatrixExport();
    // The store's three files from the work list, and their zips; True when a group was
    // written and every file written was zipped. A Stop zips nothing for the store.
    bool ExportStore(const QString& store) override;

protected:
    // The three tables point at the data folder.
    void OpenTables() override;

private:
    // Where one group's sections lie in its page's bytes of a file.
    struct Span {
        qsizetype at = 0, size = 0;
    };
    // One group's sections, read with those of its page, kept until the group is written.
    struct GroupSections {
        QString shown;  // its activity line (made only when activity is shown)
        Span group, axes, items;
    };
    // A page's sections in one buffer a file (a group's own lying together), not three
    // buffers a group: a chain's groups are written without a few allocations each.
    struct GroupPage {
        std::unordered_map<qint32, GroupSections> groups;  // the groups still there
        QByteArray group, axes, items;
    };
    // The groups of a page of work-list lines, their axes and items, three statements for
    // the page; False when a table could not be read.
    static bool ReadGroupPage(const QStringList& page, GroupPage& sections, bool shown);
};

MatrixExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_Matrix
