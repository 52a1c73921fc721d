#pragma once
// A hub export run in a test: a fresh database (SQLite, or the run's PostgreSQL cluster)
// with the departments table registered, the data, program and export folders in a
// temporary folder, empty run state, the hub exports registered with the dispatcher, an
// in-memory display that keeps every result line, a fixed clock and a scripted prompter.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellTask.h"
#include "hubexport/pellHubExports.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Dept.h"
#include "zolTest.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <map>
#include <memory>

namespace hubExportTest {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

// Keeps every result line; `onProcess` may act on one (a Stop pressed while it shows).
class RecordingDisplay : public pellMemoryDisplay {
public:
    void setProcess(const QString& text) override {
        pellMemoryDisplay::setProcess(text);
        processLines << text;
        if (onProcess) onProcess(text);
    }
    QStringList processLines;
    std::function<void(const QString&)> onProcess;
};

// The packed department record, built from the layout: code 11, name 20, tax 1, margin
// (Single), discount 3, poll 1, verify 1, spare 10, check 2, commission 5, spare 33,
// printer (Integer).
inline QByteArray packedDept(const QByteArray& code, const QByteArray& name, float margin, const QByteArray& poll,
                             qint16 printer) {
    QByteArray b = code.leftJustified(11, ' ', true) + name.leftJustified(20, ' ', true) + ' ';
    char m[4];
    qToLittleEndian(margin, m);
    b += QByteArray(m, 4);
    b += "   ";
    b += poll.leftJustified(1, ' ', true);
    b += QByteArray(1 + 10 + 2 + 5 + 33, ' ');
    char p[2];
    qToLittleEndian(printer, p);
    b += QByteArray(p, 2);
    return b;
}

// The entries of a zip: name -> bytes.
inline std::map<QString, QByteArray> zipEntries(const QString& path) {
    std::map<QString, QByteArray> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out[QString::fromUtf8(st.name)] = data;
    }
    zip_close(z);
    return out;
}

class HubExportTest : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        if (GetParam() == QLatin1String("PSQL") && !zolTest::pgServer())
            GTEST_SKIP() << "PostgreSQL: no cluster given (ZOL_TEST_PGHOST unset); skipped";
        zolTest::freshSettings();
        M::reset();
        pellGlobal::Reset();
        pellTask::gp_ClearRegistrations();
        for (const char* d : {"data", "prog", "out"}) QDir(dir.path()).mkpath(QLatin1String(d));
        dataPath = dir.file(QStringLiteral("data"));
        progPath = dir.file(QStringLiteral("prog"));
        outPath = dir.file(QStringLiteral("out"));
        goDataPath().setDataPath(dataPath);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                                 progPath);
        prompter = new rk_Prompt::ScriptedPrompter;
        previousPrompter = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        previousDisplay = pellDisplay::install(&display);
        pellLog::SetClock([this] { return clock; });
        pellHub_Snd_Frame::SetClockForTests(clock);
        pellCompression::setClockForTests(clock);
        pellHub_Snd_Frame::SetTaskTypeSource({});
        gbHubSite = true;
        configure(GetParam());
        M::giTableCount = R::kTableCount;
        ASSERT_TRUE(M::OpenDatabase());
        QString name;
        M::OpenConnection(name);
        ASSERT_TRUE(M::goConnection().isOpen());
        R::Register(R::tblDept, zolDBRK_Dept::module());
        R::registry().install();
        zolDBRK_Dept::reset();
        pellHubExports::gp_RegisterTasks();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        R::registry().Unregister(R::tblDept);
        M::reset();
        pellTask::gp_ClearRegistrations();
        pellGlobal::Reset();
        pellHub_Snd_Frame::SetTaskTypeSource({});
        pellHub_Snd_Frame::SetClockForTests({});
        pellCompression::reset();
        pellLog::SetClock({});
        pellDisplay::install(previousDisplay);
        if (previousPrompter) rk_Prompt::install(std::move(previousPrompter));
        resetGoDataPath();
    }
    void configure(const QString& engine) {
        auto set = [](const char* key, const QString& v) {
            rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QLatin1String(key), v);
        };
        set("Engine", engine);
        if (engine == QLatin1String("PSQL")) {
            const auto pg = *zolTest::pgServer();
            set("Server", pg.host + QLatin1Char(':') + QString::number(pg.port));
            set("UserName", pg.user);
            set("DBName", zolTest::createPgDatabase(QStringLiteral("zolhub")));
        } else {
            zolTest::writeAll(dataPath + QStringLiteral("/zol.db"), QByteArray());
            set("DBName", QStringLiteral("zol.db"));
        }
    }
    // The departments table with the default department and the given extra rows.
    void departments(const std::vector<std::pair<QString, QString>>& rows) {
        zolDBRK_Dept::InitTable(R::tblDept, dataPath);
        for (const auto& [code, name] : rows) {
            zolDBRK_Dept::reset();
            zolDBRK_Dept::module().setFieldValue(QStringLiteral("DeptCode"), code);
            zolDBRK_Dept::module().setFieldValue(QStringLiteral("Department"), name);
            zolDBRK_Dept::gDeptRec.Margin = 25.5f;
            zolDBRK_Dept::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("N"));
            zolDBRK_Dept::gDeptRec.Printer = 2;
            ASSERT_TRUE(M::DBOperation(R::tblDept, opInsert, 1));
        }
    }
    // Runs the task line as the list runner does.
    bool dispatch(const QString& code, const QString& parameters) {
        pellGlobal::gsTaskCode = code;
        pellGlobal::gsTaskParameters = parameters;
        return pellTask::DispatchTask(code);
    }
    void writeStoreList(const QByteArray& content) {
        zolTest::writeAll(progPath + QStringLiteral("/STORES.LST"), content);
    }
    QStringList files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QByteArray log() const { return zolTest::readAll(dataPath + QStringLiteral("/PELLLOG.ZOL")); }
    QString stamp() const { return clock.toString(QStringLiteral("MMddhhmm")); }

    zolTest::TempDir dir;
    QString dataPath, progPath, outPath;
    RecordingDisplay display;
    pellDisplay* previousDisplay = nullptr;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previousPrompter;
    QDateTime clock{QDate(2026, 12, 14), QTime(15, 30, 12)};
};

inline const char* engineName(const testing::TestParamInfo<QString>& info) {
    return info.param == QLatin1String("PSQL") ? "PostgreSQL" : "SQLite";
}

}  // namespace hubExportTest
