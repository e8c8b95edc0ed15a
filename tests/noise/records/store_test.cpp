// Storage of a parsed download: one transaction, all or nothing.

#include "records_test_util.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "noise/DosStore.h"
#include "TestEngine.h"
#include "../BloqueioTeste.h"
#include "platform/DbValue.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace qhs::noise;
using qhs::Result;
using namespace qhs::test;

namespace {

// Every table an import fills; counts() snapshots all of them.
const char* const kDosTables[] = {"tb_dos_cab", "tb_dos_eve", "tb_dos_lei", "tb_dos_res", "tb_dos_vfi", "tb_dos_gps"};

class DosStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own database file in a scratch directory, opened under a named
        // connection and given the schema before any import.
        m_db = qhs::data::openDatabase(qhs::test::localDoBanco(m_dir.file(QStringLiteral("t.db"))), QStringLiteral("dos-store-test")).value();
        ASSERT_TRUE(qhs::data::ensureSchema(m_db).isOk());
    }
    void TearDown() override
    {
        m_db.close();
        // The handle is dropped before removeDatabase, since Qt warns and keeps the connection
        // while a copy is still alive.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dos-store-test"));
    }

    // Counts all rows of a table, or only one evaluation's rows when idDos is given: the header
    // table by ID, detail tables by ID_DOS. Gives -1 when no row comes back; a failed query also
    // fails the test.
    qint64 count(const char* table, qint64 idDos = -1)
    {
        QSqlQuery q(m_db);
        const QString t = QString::fromLatin1(table);
        if (idDos < 0) {
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + t)) << q.lastError().text().toStdString();
        } else {
            const QString key = t == u"tb_dos_cab" ? QStringLiteral("ID") : QStringLiteral("ID_DOS");
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"));
            q.addBindValue(idDos);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // Runs a query with one bound id and gives the first column of the first row; no row and a
    // stored NULL both read as a null QVariant.
    QVariant value(const QString& sql, qint64 id)
    {
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        q.addBindValue(id);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    // Compared as a whole to prove a failed import changed no table.
    std::map<std::string, qint64> counts()
    {
        std::map<std::string, qint64> m;
        for (const char* t : kDosTables)
            m[t] = count(t);
        return m;
    }

    // Goes through the whole import path, with every log entry collected into m_log.
    Result<DosStored> storeFixture(const char* name, DosFormat f, const DosParseOptions& o)
    {
        return importDosDownload(m_db, recordFixture(QString::fromLatin1(name)), f, o, collect());
    }

    DosLogFn collect()
    {
        // Each entry becomes "level text", the form the failure checks match by prefix, such as
        // "BANCO ".
        return [this](const QString& level, const QString& text) { m_log << level + u' ' + text; };
    }

    ScratchDir m_dir;
    QSqlDatabase m_db;
    QStringList m_log;
};

}  // namespace

TEST_F(DosStoreTest, ClassicEvaluationStoresEveryRowOnce)
{
    const Result<DosStored> r = storeFixture("classic_small.txt", DosFormat::Classic, classicOptions());
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    // Every per-table count below is filtered by this new header ID.
    EXPECT_GE(r->headerId, 1);
    EXPECT_EQ(r->numArquivo, QStringLiteral("07"));
    EXPECT_EQ(count("tb_dos_cab", r->headerId), 1);
    EXPECT_EQ(count("tb_dos_eve", r->headerId), 4);
    EXPECT_EQ(count("tb_dos_lei", r->headerId), 3);
    EXPECT_EQ(count("tb_dos_res", r->headerId), 1);
    EXPECT_EQ(count("tb_dos_vfi", r->headerId), 1);
    EXPECT_EQ(count("tb_dos_gps", r->headerId), 0);
    EXPECT_EQ(r->readings, 3);
    EXPECT_EQ(r->events, 4);

    // Stored values follow the database conventions.
    const qint64 id = r->headerId;
    // Read through asStored so both engines give text; a time is kept with the 1899-12-30 date
    // part.
    EXPECT_EQ(qhs::db::asStored(value(QStringLiteral("SELECT Data FROM tb_dos_cab WHERE ID = ?"), id)).toString(),
              QStringLiteral("2024-12-25 00:00:00"));
    EXPECT_EQ(qhs::db::asStored(value(QStringLiteral("SELECT Hora FROM tb_dos_cab WHERE ID = ?"), id)).toString(),
              QStringLiteral("1899-12-30 08:00:00"));
    EXPECT_EQ(value(QStringLiteral("SELECT Departamento FROM tb_dos_cab WHERE ID = ?"), id).toString(),
              QStringLiteral("Manut. Total"));
    EXPECT_EQ(value(QStringLiteral("SELECT Jornada FROM tb_dos_cab WHERE ID = ?"), id).toString(),
              QStringLiteral("00:08:00"));
    EXPECT_TRUE(value(QStringLiteral("SELECT NCDos3 FROM tb_dos_cab WHERE ID = ?"), id).isNull());
    // The three readings hold 87, 88 and 89, so the sum is 264; all three are stored with ATIVO 0.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(dos1_Leq_min) FROM tb_dos_lei WHERE ID_DOS = ?"), id).toDouble(),
                     87.0 + 88.0 + 89.0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tb_dos_lei WHERE ID_DOS = ? AND ATIVO = 0"), id).toInt(), 3);
    EXPECT_EQ(qhs::db::asStored(value(QStringLiteral("SELECT Hora FROM tb_dos_lei WHERE ID_DOS = ? ORDER BY ID LIMIT 1"), id)).toString(),
              QStringLiteral("1899-12-30 08:01:00"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT dos1x_Lavg FROM tb_dos_res WHERE ID_DOS = ?"), id).toDouble(), 85.1);
    // DesvioDB keeps the decimal comma as text, while the result column above comes back as a
    // number.
    EXPECT_EQ(value(QStringLiteral("SELECT DesvioDB FROM tb_dos_vfi WHERE ID_DOS = ?"), id).toString(),
              QStringLiteral("0,2"));
    // A clean fixture logs nothing at all.
    EXPECT_TRUE(m_log.isEmpty()) << m_log.join(u'\n').toStdString();
}

TEST_F(DosStoreTest, MiniEvaluationWithGpsAndBands)
{
    const Result<DosStored> r = storeFixture("mini_small.txt", DosFormat::Mini, miniOptions());
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(count("tb_dos_lei", r->headerId), 3);
    EXPECT_EQ(count("tb_dos_gps", r->headerId), 1);
    EXPECT_EQ(count("tb_dos_vfi", r->headerId), 1);
    EXPECT_EQ(count("tb_dos_eve", r->headerId), 3);
    // The stored model is Acudose Mini although the options give ACUMINI.
    EXPECT_EQ(value(QStringLiteral("SELECT Modelo FROM tb_dos_cab WHERE ID = ?"), r->headerId).toString(),
              QStringLiteral("Acudose Mini"));
    // Two of the three Mini readings carry band values.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tb_dos_lei WHERE ID_DOS = ? AND Bandas = 1"), r->headerId).toInt(), 2);
    // Longitude keeps its sign and zero padding as text.
    EXPECT_EQ(value(QStringLiteral("SELECT LONGITUDE FROM tb_dos_gps WHERE ID_DOS = ?"), r->headerId).toString(),
              QStringLiteral("-046.050000"));
    // The Mini number is not compared with the one asked for.
    DosParseOptions other = miniOptions();
    other.requestedNumber = QStringLiteral("QZR99");
    EXPECT_TRUE(storeFixture("mini_small.txt", DosFormat::Mini, other).isOk());
}

TEST_F(DosStoreTest, NamesWithQuotesSurvive)
{
    // Quotes of both kinds, a semicolon and accented letters must come back unchanged.
    const QString name = QStringLiteral("José D'Ávila \"Zé\"; Jr.");
    DosStaging s = parseDosRecords(recordFixture(QStringLiteral("classic_small.txt")), DosFormat::Classic, classicOptions());
    s.header.nomeAvaliado = name;
    s.header.departamento = QStringLiteral("O'Brien & Cia. -- '); DROP TABLE tb_dos_lei; --");
    // Parsing and storing are called apart so the staged header can be edited in between.
    const Result<DosStored> r = storeDosEvaluation(m_db, s, DosStoreOptions{});
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT NomeAvaliado FROM tb_dos_cab WHERE ID = ?"), r->headerId).toString(), name);
    EXPECT_EQ(value(QStringLiteral("SELECT Departamento FROM tb_dos_cab WHERE ID = ?"), r->headerId).toString(),
              s.header.departamento);
    // The readings table named in the department text still holds all three rows.
    EXPECT_EQ(count("tb_dos_lei", r->headerId), 3);
}

TEST_F(DosStoreTest, FailuresLeaveNothingOfTheEvaluation)
{
    // An evaluation stored before must stay as it is.
    const Result<DosStored> before = storeFixture("classic_small.txt", DosFormat::Classic, classicOptions());
    ASSERT_TRUE(before.isOk());
    // One good evaluation is already stored; each failing case must leave exactly these counts.
    const auto stored = counts();

    struct Case {
        const char* what;
        QStringList lines;
        DosFormat format;
        DosParseOptions options;
        const char* error;
    };
    QStringList classic = recordFixture(QStringLiteral("classic_small.txt"));
    QStringList badMini = recordFixture(QStringLiteral("mini_small.txt"));
    // A comma decimal in the first Mini line makes header field 20 unreadable, the third case
    // below.
    badMini[0].replace(QStringLiteral(";3.9;"), QStringLiteral(";3,9;"));
    // Each case gives the text its error must contain: the unconfirmed-header constant, the Mini
    // field label or the number-mismatch constant.
    const Case cases[] = {
        {"empty download", {}, DosFormat::Classic, classicOptions(), kDosErrHeaderNotConfirmed},
        {"classic without adjustment line", classic.mid(0, 1), DosFormat::Classic, classicOptions(),
         kDosErrHeaderNotConfirmed},
        {"Mini header field unreadable", badMini, DosFormat::Mini, miniOptions(), "campo 20 (NivelBat)"},
        {"stored number differs from the one asked for", classic, DosFormat::Classic,
         classicOptions(QStringLiteral("4.1"), QStringLiteral("123")), kDosErrNumberDiffers},
    };
    for (const Case& c : cases) {
        // Cleared per case so the last entry checked belongs to this import.
        m_log.clear();
        const Result<DosStored> r = importDosDownload(m_db, c.lines, c.format, c.options, collect());
        EXPECT_FALSE(r.isOk()) << c.what;
        EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.error))) << c.what << ": " << r.message().toStdString();
        EXPECT_EQ(counts(), stored) << c.what;
        ASSERT_FALSE(m_log.isEmpty());
        // Every failure, parse errors included, ends with a BANCO entry about storing the
        // evaluation.
        EXPECT_TRUE(m_log.last().startsWith(QStringLiteral("BANCO Gravacao da avaliacao: "))) << m_log.last().toStdString();
    }
    // The earlier evaluation still has its three readings.
    EXPECT_EQ(count("tb_dos_lei", before->headerId), 3);
}

TEST_F(DosStoreTest, StorageErrorHalfWayRollsBackHeaderAndDetails)
{
    const auto before = counts();
    // Readings and events go in before the GPS points; a GPS table that
    // refuses its second point makes the last insert fail after most rows
    // were written.
    qhs::test::Bloqueio bloqueio(m_db, QStringLiteral("tb_dos_gps"), QStringLiteral("insert"),
                                 QStringLiteral("new.TEMPODECORRIDO = '00:01:00'"));
    // Bloqueio gets the table, the insert operation and a condition on the new row's
    // TEMPODECORRIDO; criado tells it was set up.
    ASSERT_TRUE(bloqueio.criado());
    const Result<DosStored> r = storeFixture("mini_small.txt", DosFormat::Mini, miniOptions());
    EXPECT_FALSE(r.isOk());
    // The error message names the table whose insert failed.
    EXPECT_TRUE(r.message().contains(QStringLiteral("tb_dos_gps"))) << r.message().toStdString();
    // The header, readings and events written before the refused point are gone too.
    EXPECT_EQ(counts(), before);
    // The database is usable again afterwards (no transaction left open).
    bloqueio.tirar();
    // The same fixture stores once the block is removed.
    const Result<DosStored> again = storeFixture("mini_small.txt", DosFormat::Mini, miniOptions());
    EXPECT_TRUE(again.isOk()) << again.message().toStdString();
}

TEST_F(DosStoreTest, BandLineAfterFailedReadingIsNotStoredOnAnOlderReading)
{
    QStringList lines = recordFixture(QStringLiteral("mini_small.txt"));
    // Break the third reading (line 9); its band line (line 10) must not land
    // on the second reading.
    lines[8].replace(0, 8, QStringLiteral("H;0.0x00"));
    // A complete copy is stored first, so older readings with bands exist when the broken copy
    // comes in.
    const Result<DosStored> r = storeFixture("mini_small.txt", DosFormat::Mini, miniOptions());
    ASSERT_TRUE(r.isOk());
    const Result<DosStored> broken = importDosDownload(m_db, lines, DosFormat::Mini, miniOptions(), collect());
    ASSERT_TRUE(broken.isOk()) << broken.message().toStdString();
    // Two of three readings remain, and only one of them keeps its bands, so the line after the
    // broken reading attached to nothing.
    EXPECT_EQ(count("tb_dos_lei", broken->headerId), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tb_dos_lei WHERE ID_DOS = ? AND Bandas = 1"), broken->headerId).toInt(), 1);
    // Exactly one reading has dos1_LEQ62_5 filled.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM tb_dos_lei WHERE ID_DOS = ? AND dos1_LEQ62_5 IS NOT NULL"),
                    broken->headerId)
                  .toInt(),
              1);
    // The skipped band line is reported by its 1-based number, 10 for list index 9.
    EXPECT_TRUE(m_log.contains(QStringLiteral("BANCO Bandas: linha 10 sem leitura valida imediatamente antes; bandas ignoradas.")))
        << m_log.join(u'\n').toStdString();
}
