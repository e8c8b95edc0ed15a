// Storage of a parsed vibration download in one transaction, and text copies.

#include "platform/DbValue.h"
#include "VibGatilho.h"
#include "VibTestSupport.h"
#include "data/Database.h"
#include "TestDatabase.h"
#include "vibration/VibStore.h"
#include "vibration/VibTextCopy.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs::vibration;
using qhs::test::countRows;

namespace {

// Fixture that gives each test its own database, built by novoBanco in a file under the scratch
// directory, so every row count starts from that fresh database.
class VibStoreTest : public ::testing::Test {
protected:
    void SetUp() override { db = qhs::test::novoBanco(dir.file(QStringLiteral("vib.db"))); }
    // The local handle is closed and reset before removeDatabase, because Qt wants no live
    // QSqlDatabase copies of a connection when it is removed.
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(qhs::data::kMainConnection));
    }
    // Returns the first column of the first row. On a failed exec or an empty result it records a
    // non-fatal failure naming the SQL and returns an invalid QVariant, so the caller's EXPECT
    // fails too.
    QVariant value(const QString& sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString();
            return {};
        }
        return qhs::db::asStored(q.value(0));  // dates as their stored text on either engine
    }
    // Sums the rows of the seven detail tables, leaving out the header table tb_vib_cab, so a test
    // can show that a failed import added nothing.
    int detailRows()
    {
        int n = 0;
        for (const char* t : {"tb_vib_eve", "tb_vib_med", "tb_vib_res_c", "tb_vib_res_f", "tb_vib_gps", "tb_vib_freq",
                              "tb_vib_freq_f"})
            n += countRows(db, QString::fromLatin1(t));
        return n;
    }

    // Declared before db, so it is destroyed after db and the database file's folder outlives the
    // handle.
    qhs::test::ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_F(VibStoreTest, StoresLegacyDownloadLinkedToItsNewHeader)
{
    QStringList log;
    auto r = importVibLines(db, qhs::test::vibFixture(QStringLiteral("legado_ab.txt")), VibDialect::Legado,
                            [&](const QString& l, const QString& t) { log << l + u':' + t; });
    ASSERT_TRUE(r) << r.message().toStdString();
    const qint64 id = r->headerId;
    EXPECT_EQ(r->history, 2);
    EXPECT_EQ(r->events, 2);
    EXPECT_EQ(value(QStringLiteral("select NumSerie from tb_vib_cab")).toString(), u"TR-0042");
    EXPECT_EQ(value(QStringLiteral("select Tipo_CanalB from tb_vib_cab")).toString(), u"00002");
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Eixo1F_CanalA from tb_vib_cab")).toDouble(), 1.4);
    EXPECT_EQ(value(QStringLiteral("select Data from tb_vib_cab")).toString(), u"2024-03-12 00:00:00");
    EXPECT_EQ(value(QStringLiteral("select count(*) from tb_vib_med where ID_Vib = %1").arg(id)).toInt(), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select VMedAMR_AX from tb_vib_med order by ID limit 1")).toDouble(), 0.30);
    // Durations are stored as a time past 1899-12-30, so 01:30:00 here stands for 5400 seconds.
    EXPECT_EQ(value(QStringLiteral("select TempoAmostrado from tb_vib_res_c")).toString(), u"1899-12-30 01:30:00");
    EXPECT_EQ(value(QStringLiteral("select LATITUDE from tb_vib_gps where ID_VIB = %1").arg(id)).toString(), u"-23.502057");
    EXPECT_TRUE(log.contains(QStringLiteral("BANCO:Avaliacao gravada: ID=%1, historico=2, eventos=2").arg(id)));
}

// Band rows in tb_vib_freq point at a history row of tb_vib_med, while tb_vib_freq_f points at the
// header. The AX band must reference the lowest tb_vib_med ID, which is the first history row.
TEST_F(VibStoreTest, StoresV3BandsAgainstTheirHistoryRow)
{
    auto r = importVibLines(db, qhs::test::vibFixture(QStringLiteral("v3_a.txt")), VibDialect::V3);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r->bands, 2);
    const qint64 firstMed = value(QStringLiteral("select min(ID) from tb_vib_med")).toLongLong();
    EXPECT_EQ(value(QStringLiteral("select ID_Vib_Med from tb_vib_freq where Canal = 'AX'")).toLongLong(), firstMed);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select F_1000_00 from tb_vib_freq_f")).toDouble(), 0.34);
    EXPECT_EQ(value(QStringLiteral("select ID_Vib from tb_vib_freq_f")).toLongLong(), r->headerId);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select InterDL from tb_vib_cab")).toDouble(), 0.5);
    EXPECT_EQ(value(QStringLiteral("select TempoAmostrado from tb_vib_res_f")).toString(), u"1899-12-30 00:00:02");
}

// A header that cannot be written must stop the store: the detail rows would
// otherwise be linked to whatever evaluation was stored before.
TEST_F(VibStoreTest, HeaderThatFailsStoresNothing)
{
    // The first import succeeds, so one header and its details exist before the trigger is
    // installed.
    ASSERT_TRUE(importVibLines(db, qhs::test::vibFixture(QStringLiteral("legado_ab.txt")), VibDialect::Legado));
    const int before = detailRows();
    ASSERT_TRUE(qhs::test::criarGatilhoFalha(db, QStringLiteral("no_cab"), QStringLiteral("insert"),
                                             QStringLiteral("tb_vib_cab"), QStringLiteral("disco cheio")));
    auto r = importVibLines(db, qhs::test::vibFixture(QStringLiteral("legado_ab.txt")), VibDialect::Legado);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.status().severity(), qhs::Severity::Error);
    EXPECT_TRUE(r.message().contains(u"disco cheio")) << r.message().toStdString();
    // The single header left is the first import's. The unchanged detail count shows that no row
    // of the second import was attached to it.
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 1);
    EXPECT_EQ(detailRows(), before);
}

TEST_F(VibStoreTest, FailureOfAnyDetailRowRollsBackTheWholeEvaluation)
{
    // Each pass makes inserts into one detail table fail. A header count of 0 afterwards shows
    // that the header insert was undone as well.
    for (const char* table : {"tb_vib_med", "tb_vib_gps", "tb_vib_freq_f"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(qhs::test::criarGatilhoFalha(db, QStringLiteral("t_fail"), QStringLiteral("insert"),
                                                 QString::fromLatin1(table), QStringLiteral("falha")));
        auto r = importVibLines(db, qhs::test::vibFixture(QStringLiteral("v3_a.txt")), VibDialect::V3);
        EXPECT_FALSE(r);
        EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 0);
        EXPECT_EQ(detailRows(), 0);
        // The trigger name is reused by the next pass, so it must be dropped here or the next pass
        // would fail on the wrong table.
        ASSERT_TRUE(qhs::test::removerGatilho(db, QStringLiteral("t_fail"), QString::fromLatin1(table)));
    }
}

TEST_F(VibStoreTest, ShortLegacyTextReportsFailureAndStoresNothing)
{
    // A header line followed only by "NC" lines is too short to be a download. The result must be
    // a failure above Info, and no header is stored.
    const QStringList lines{QStringLiteral("007"), QStringLiteral("12/03/24;08:00:00;TR1;15/01/24;2.1;87;1"),
                            QStringLiteral("NC"), QStringLiteral("NC")};
    auto r = importVibLines(db, lines, VibDialect::Legado);
    ASSERT_FALSE(r);
    EXPECT_NE(r.status().severity(), qhs::Severity::Info);
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 0);
}

TEST_F(VibStoreTest, SkippedLinesAreStoredAsANote)
{
    QStringList lines = qhs::test::legacyHead();
    // The second event line lacks fields and is skipped. The import still succeeds, stores one
    // event and reports the skip count in its message.
    lines << QStringLiteral("E#;12/03/24;08:00:00;1;T;87") << QStringLiteral("E#;12/03/24;08:00:00;1");
    auto r = importVibLines(db, lines, VibDialect::Legado);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->skippedLines, 1);
    EXPECT_TRUE(r.message().contains(u"1 linha(s) ignorada(s)"));
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_eve")), 1);
}

// Storing the elapsed time past 1899-12-30 lets durations roll into the next day instead of
// wrapping: 86400 s gives 1899-12-31 00:00:00 and 90000 s gives 1899-12-31 01:00:00. Reading
// accepts "HH:MM:SS" text with hours past 24, so 26*3600 + 10*60 = 94200. A null value gives no
// result.
TEST(VibDurations, StoredWithoutWrappingPastOneDay)
{
    struct Case {
        qint64 seconds;
        const char* stored;
    };
    for (const Case& c : QList<Case>{{0, "1899-12-30 00:00:00"}, {5459, "1899-12-30 01:30:59"},
                                     {86400, "1899-12-31 00:00:00"}, {90000, "1899-12-31 01:00:00"}}) {
        const QVariant v = durationToDb(c.seconds);
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(durationFromDb(v), c.seconds);
    }
    EXPECT_EQ(durationFromDb(QVariant(QStringLiteral("26:10:00"))), 94200);
    EXPECT_FALSE(durationFromDb(QVariant()).has_value());
}

TEST_F(VibStoreTest, TextCopyIsWrittenAndLoadedBackInItsDialect)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 9));
    // The "/" is dropped from the serial, then come the number, the date as yyyyMMdd and the time
    // as hhmmss.
    EXPECT_EQ(vibTextCopyFileName(QStringLiteral("TR-00/42"), QStringLiteral("007"), when),
              u"tremoraTR-0042_007_20261213_140509.txt");
    for (const char* name : {"legado_ab.txt", "v3_a.txt"}) {
        SCOPED_TRACE(name);
        const QStringList lines = qhs::test::vibFixture(QString::fromLatin1(name));
        auto path = writeVibTextCopy(dir.file(QStringLiteral("TXT-Vib")), QStringLiteral("TR-0042"), QStringLiteral("007"),
                                     lines, when);
        ASSERT_TRUE(path) << path.message().toStdString();
        auto read = readVibTextCopy(*path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, lines);
        QStringList log;
        auto imported = importVibTextCopy(db, *path, [&](const QString& l, const QString& t) { log << l + u':' + t; });
        ASSERT_TRUE(imported) << imported.message().toStdString();
        // The dialect is not passed in; it is taken from the file contents, so each fixture must
        // come back in its own dialect.
        EXPECT_EQ(imported->dialect, QString::fromLatin1(name).startsWith(u"v3") ? VibDialect::V3 : VibDialect::Legado);
        EXPECT_EQ(log.last(), QStringLiteral("INFO:Arquivo TXT importado (%1): %2")
                                  .arg(vibDialectName(imported->dialect), *path));
        // Both passes use the same serial, number and time, hence the same file name, so each copy
        // is removed to keep the passes apart. The two headers counted below come from the two
        // fixtures.
        QFile::remove(*path);
    }
    // Loading the same copy twice makes two evaluations.
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 2);
}

TEST_F(VibStoreTest, TextCopyThatIsMissingOrNotTxtIsRefused)
{
    // A missing file and an existing file with a .csv extension are both refused before anything
    // is stored.
    auto missing = importVibTextCopy(db, dir.file(QStringLiteral("nao.txt")));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.message().startsWith(u"Arquivo nao encontrado: "));
    QFile f(dir.file(QStringLiteral("copia.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("001;x\r\n");
    f.close();
    auto csv = importVibTextCopy(db, f.fileName());
    ASSERT_FALSE(csv);
    EXPECT_EQ(csv.message(), u"Selecione um arquivo com extensao .txt.");
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 0);
}

TEST_F(VibStoreTest, DownloadKeepsItsCopyAndStoresOnlyACompleteStream)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 9));
    const QString folder = dir.file(QStringLiteral("TXT-Vib"));
    const QStringList lines = qhs::test::vibFixture(QStringLiteral("legado_ab.txt"));
    auto ok = guardarDownloadVib(db, lines, qhs::Status::ok(), VibDialect::Legado, QStringLiteral("TR-0042"),
                                 QStringLiteral("007"), folder, when);
    ASSERT_TRUE(ok) << ok.message().toStdString();
    // A complete stream keeps its copy under the standard name, and the success message ends with
    // that path.
    EXPECT_TRUE(ok->copyPath.endsWith(u"tremoraTR-0042_007_20261213_140509.txt"));
    EXPECT_EQ(ok.message(), QStringLiteral("Download legado concluido.\r\nArquivo salvo em: ") + ok->copyPath);
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 1);

    // A LEGADO stream that stopped before "FIM": the copy is kept, nothing is stored.
    const qhs::Status cut = qhs::Status::error(QStringLiteral("Download LEGADO incompleto"));
    QStringList logged;
    // Only the first 9 lines and an error status are passed in. The copy gets "_incompleto" before
    // its date, the log holds a single warning, and the header count stays at 1.
    auto refused = guardarDownloadVib(db, lines.mid(0, 9), cut, VibDialect::Legado, QStringLiteral("TR-0042"),
                                      QStringLiteral("008"), folder, when,
                                      [&](const QString& level, const QString& text) { logged << level + u' ' + text; });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), u"Download LEGADO incompleto");
    const QString copy = QDir(folder).filePath(QStringLiteral("tremoraTR-0042_008_incompleto_20261213_140509.txt"));
    EXPECT_TRUE(QFile::exists(copy));
    // The kept copy is not logged as a success.
    EXPECT_EQ(logged, QStringList{QStringLiteral("AVISO LEGADO: download incompleto; o recebido foi salvo em: ") + copy});
    EXPECT_EQ(countRows(db, QStringLiteral("tb_vib_cab")), 1);
}
