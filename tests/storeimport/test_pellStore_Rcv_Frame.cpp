// The store import frame with kinds of other shapes than the departments import: a kind
// that takes only its exact package name, and a section-text kind whose last section is
// cut short by the end of the file.
#include "storeImportFixture.h"
#include "storeimport/pellStore_Rcv_Departments.h"

using namespace storeImportTest;
namespace F = pellStore_Rcv_Frame;

namespace {

// Three value lines per department: code, name, margin.
F::Kind sectionKind() {
    F::Kind k = pellStore_Rcv_Departments::kind();
    k.prepare = nullptr;
    k.save = nullptr;
    // Read as the layout says, saved by the kind's key (the department code).
    k.sections = {{.layout = {QStringLiteral("DEPT"),
                              {{QStringLiteral("DeptCode")}, {QStringLiteral("Department")}, {QStringLiteral("Margin")}}}}};
    return k;
}

}  // namespace

class Frame : public StoreImportTest {
protected:
    bool run(const F::Kind& kind) {
        pellGlobal::gsTaskCode = kind.taskCode;
        pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
        F::StoreImport imp(kind);
        imp.ReadParameters();
        const bool ok = imp.ImportFile();
        failed = imp.FailedRecords();
        return ok;
    }
    int failed = 0;
};

// An exact-name kind takes its plain package, and after it the copy a road gave the next
// free name because the plain one was still waiting (<code><MMDDhhmm><store>.ZIP), and no
// other name.
TEST_P(Frame, AnExactNameKindTakesItsPlainPackageAndTheFreeNamesARoadGaveIt) {
    F::Kind exact = pellStore_Rcv_Departments::kind();
    exact.names = F::PackageNames::Exact;
    makeZip(in(QStringLiteral("HBDP0012.ZIP")), {{"HBDP0012.EXP", packedDept("070", "Plain")}});
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", packedDept("071", "The next one")}});
    makeZip(in(QStringLiteral("HBDPX0012.ZIP")), {{"HBDP0012.EXP", packedDept("072", "No name of the kind")}});
    EXPECT_TRUE(run(exact));
    EXPECT_EQ(rows().size(), 1u) << "the hub's whole set: the default department goes";
    EXPECT_EQ(rows().back().code, QStringLiteral("071")) << "the plain package first, the next one over it";
    EXPECT_EQ(entries(inPath), QStringList{"HBDPX0012.ZIP"});
}

TEST_P(Frame, SectionsAreReadByTheirExactMarkerAndACutSectionIsNotSaved) {
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")),
            {{"HBDP0012.EXP", "heading\r\n"
                              "[dept]\r\n061\r\nnot a marker\r\n 2\r\n"
                              "[DEPT]\r\n060\r\nSixty\r\n 1.5\r\n"
                              "[DEPT]\r\n062\r\nSixty-two\r\n"}});
    EXPECT_FALSE(run(sectionKind()));
    EXPECT_EQ(failed, 1);
    const std::vector<DeptRow> r = rows();
    ASSERT_EQ(r.size(), 2u) << "no row of the cut section, and no row removed by a payload cut short";
    EXPECT_EQ(r.back(), (DeptRow{QStringLiteral("060"), QStringLiteral("Sixty"), QString(), 1.5f, 0}));
    EXPECT_TRUE(log().contains("Departments: the [DEPT] section at line 10 of HBDP0012.EXP is cut short by the end of "
                               "the file - not imported\r\n"))
        << log().toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBDP0012.ERROR"});

    makeZip(in(QStringLiteral("HBDP121714310012.ZIP")),
            {{"HBDP0012.EXP", "[DEPT]\r\n062\r\nSixty-two\r\n 3\r\n[DEPT]\r\n060\r\nSixty again\r\n 4"}});
    EXPECT_TRUE(run(sectionKind())) << "whole sections, the last line without its end";
    EXPECT_EQ(rows().size(), 2u) << "the whole set of a payload read to its end: 060 and 062 alone";
    EXPECT_EQ(entries(inPath), QStringList{"HBDP0012.ERROR"});
}

// A record's activity lines go to the display: without one (an unattended run) they are
// not made at all, and the same rows are stored.
TEST_P(Frame, ARecordsLinesAreMadeOnlyForADisplay) {
    int made = 0;
    F::Kind counted = sectionKind();
    counted.activity = [&made](const zolDBRK_Frame::TableModule&) {
        ++made;
        return QStringLiteral("dept ") + QString::number(made);
    };
    const QByteArray payload = "[DEPT]\r\n060\r\nSixty\r\n 1.5\r\n[DEPT]\r\n061\r\nSixty-one\r\n 2\r\n";
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", payload}});
    EXPECT_TRUE(run(counted));
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(display.activity.contains(QStringLiteral("dept 1")) && display.activity.contains(QStringLiteral("dept 2")))
        << display.activity.join(QLatin1Char('|')).toStdString();
    const std::vector<DeptRow> shown = rows();

    pellDisplay::install(nullptr);
    made = 0;
    makeZip(in(QStringLiteral("HBDP121714310012.ZIP")), {{"HBDP0012.EXP", payload}});
    EXPECT_TRUE(run(counted));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(rows(), shown);
    EXPECT_TRUE(entries(inPath).isEmpty());
    pellDisplay::install(&display);
}

INSTANTIATE_TEST_SUITE_P(Engines, Frame, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
