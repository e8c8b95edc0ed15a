// Text copies: names, writing, loading back (also through qhs-cli).

#include "records_test_util.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "noise/DosTextCopy.h"
#include "TestEngine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

using namespace qhs::noise;
using qhs::Result;
using namespace qhs::test;

namespace {

// Writes the bytes untouched, with no text encoding, so a test can plant an exact Latin-1 or UTF-8
// file. A failed open ends only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a missing file shows up as a content
// mismatch rather than a crash.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own database file in a scratch folder with the schema created, under a
// connection name that TearDown must remove.
class DosTextCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = qhs::data::openDatabase(qhs::test::localDoBanco(m_dir.file(QStringLiteral("t.db"))), QStringLiteral("dos-txt-test")).value();
        ASSERT_TRUE(qhs::data::ensureSchema(m_db).isOk());
    }
    void TearDown() override
    {
        // The handle is closed and reset before removeDatabase, since Qt warns and keeps the
        // connection while a QSqlDatabase still refers to it.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dos-txt-test"));
    }
    QString header(qint64 id, const char* column)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1 FROM tb_dos_cab WHERE ID = ?").arg(QLatin1String(column)));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Declared before m_db, so it is destroyed after the connection.
    ScratchDir m_dir;
    QSqlDatabase m_db;
};

}  // namespace

// The name joins "acudose", the serial, the suffix and the time as yyyyMMdd_HHmmss, with
// underscores between them. Dots, slashes, backslashes and colons each become an underscore, so
// "../x" turns into "___x" and 9:05:07 gives 090507.
TEST(DosTextCopyName, NameIsMadeOfSafeParts)
{
    const QDateTime t(QDate(2026, 12, 13), QTime(9, 5, 7));
    EXPECT_EQ(dosTextCopyFileName(QStringLiteral("0012345678"), QStringLiteral("07"), t),
              QStringLiteral("acudose0012345678_07_20261213_090507.txt"));
    EXPECT_EQ(dosTextCopyFileName(QStringLiteral("0012345678"), QStringLiteral("07_incompleto_t2"), t),
              QStringLiteral("acudose0012345678_07_incompleto_t2_20261213_090507.txt"));
    EXPECT_EQ(dosTextCopyFileName(QStringLiteral("../x"), QStringLiteral("a/b\\c:d"), t),
              QStringLiteral("acudose___x_a_b_c_d_20261213_090507.txt"));
}

// Only exactly ten digits pass. Nine or eleven digits, a letter, a leading space and the empty
// string are all refused.
TEST(DosTextCopyName, SerialMustBeTenDigits)
{
    EXPECT_TRUE(isValidDosSerial(QStringLiteral("0123456789")));
    for (const char* bad : {"012345678", "01234567890", "01234a6789", " 123456789", ""})
        EXPECT_FALSE(isValidDosSerial(QString::fromLatin1(bad))) << bad;
}

TEST_F(DosTextCopyTest, WrittenCopyReadsBackAsReceived)
{
    // The blank and whitespace-only entries test dropping. The trailing CR tests that a line
    // ending is not doubled, and the accented letter tests the one-byte encoding.
    const QStringList lines{QStringLiteral("25/12/24;08:00:00;D'Ávila;1"), QString(), QStringLiteral("   "),
                            QStringLiteral("L*;1\r")};
    // The target folder TXT-Dos/sub does not exist yet, so the writer has to create the missing
    // folders.
    const qhs::Result<QString> written =
        writeDosTextCopy(m_dir.file(QStringLiteral("TXT-Dos/sub")), QStringLiteral("0012345678"), QStringLiteral("07"),
                         lines, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    ASSERT_TRUE(written.isOk()) << written.message().toStdString();
    const QString path = *written;
    EXPECT_TRUE(path.endsWith(QStringLiteral("TXT-Dos/sub/acudose0012345678_07_20260102_030405.txt")));
    // Empty lines dropped, CR LF endings, one byte per character.
    EXPECT_EQ(readBytes(path), QByteArray("25/12/24;08:00:00;D'\xC1vila;1\r\nL*;1\r\n"));
    // Reading strips the CR LF endings and maps the single byte back to the accented letter; these
    // lines come back as the ANTIGO kind.
    const auto copy = readDosTextCopy(path);
    ASSERT_TRUE(copy.isOk()) << copy.message().toStdString();
    EXPECT_EQ(copy->lines, (QStringList{QStringLiteral("25/12/24;08:00:00;D'Ávila;1"), QStringLiteral("L*;1")}));
    EXPECT_EQ(copy->kind, QStringLiteral("ANTIGO"));

    // The same name re-saved as UTF-8 by an editor reads the same.
    writeBytes(m_dir.file(QStringLiteral("utf8.txt")), QByteArray("QZR01;D'\xC3\x81vila\n"));
    // The same letter as two UTF-8 bytes with a bare LF ending must give the same text, and this
    // QZR01 line reads as the Mini kind with its model name.
    const auto utf8 = readDosTextCopy(m_dir.file(QStringLiteral("utf8.txt")));
    ASSERT_TRUE(utf8.isOk()) << utf8.message().toStdString();
    EXPECT_EQ(utf8->lines, QStringList{QStringLiteral("QZR01;D'Ávila")});
    EXPECT_EQ(utf8->kind, QStringLiteral("ACUMINI"));
    EXPECT_EQ(utf8->modelo, QStringLiteral("Acudose Mini"));
}

TEST_F(DosTextCopyTest, WriteFailureGivesEmptyPathAndReason)
{
    // A plain file named blocker stands where a folder must be created, so the writer cannot make
    // blocker/TXT-Dos and must report an error.
    writeBytes(m_dir.file(QStringLiteral("blocker")), "x");
    const qhs::Result<QString> written = writeDosTextCopy(m_dir.file(QStringLiteral("blocker/TXT-Dos")), QStringLiteral("1"),
                                                          QStringLiteral("2"), {QStringLiteral("a")},
                                                          QDateTime::currentDateTime());
    EXPECT_FALSE(written.isOk());
    EXPECT_EQ(written.status().severity(), qhs::Severity::Error);
    EXPECT_TRUE(written.message().startsWith(QStringLiteral("nao foi possivel criar a pasta "))) << written.message().toStdString();
}

// Each fixture is loaded with the serial passed on the call, and the NumSerie check shows the
// header keeps that serial. Model and file number are checked against the values expected for each
// copy, and each copy yields three readings.
TEST_F(DosTextCopyTest, LoadingClassicAndMiniCopies)
{
    struct Case {
        const char* file;
        const char* kind;
        const char* modelo;
        const char* numero;
        int readings;
    };
    const Case cases[] = {{"classic_small.txt", "ANTIGO", "Acudose", "00", 3},
                          {"mini_small.txt", "ACUMINI", "Acudose Mini", "QZR01", 3}};
    for (const Case& c : cases) {
        const DosTextImportResult r =
            importDosTextCopy(m_db, fixture(QStringLiteral("noise/records/") + QLatin1String(c.file)),
                              QStringLiteral("0123456789"), QStringLiteral("4.10"), {}, QDate(2026, 12, 13));
        ASSERT_TRUE(r.ok()) << r.store.message().toStdString();
        EXPECT_EQ(r.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(r.store->readings, c.readings);
        EXPECT_EQ(header(r.store->headerId, "Modelo"), QString::fromLatin1(c.modelo));
        EXPECT_EQ(header(r.store->headerId, "NumArquivo"), QString::fromLatin1(c.numero));
        EXPECT_EQ(header(r.store->headerId, "NumSerie"), QStringLiteral("0123456789"));
    }
}

// Three refusals are tested: a five-digit serial, a missing file and an empty file. The count at
// the end covers all three, since any of them storing a header would leave a row in tb_dos_cab.
TEST_F(DosTextCopyTest, LoadingRefusals)
{
    const QString good = fixture(QStringLiteral("noise/records/classic_small.txt"));
    DosTextImportResult r = importDosTextCopy(m_db, good, QStringLiteral("12345"), QString());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.store.message(), QString::fromUtf8(kDosSerialInvalid));
    r = importDosTextCopy(m_db, m_dir.file(QStringLiteral("nao-existe.txt")), QStringLiteral("0123456789"), QString());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.store.message(), QString::fromLatin1(kDosFileNotFound));
    writeBytes(m_dir.file(QStringLiteral("vazio.txt")), QByteArray());
    r = importDosTextCopy(m_db, m_dir.file(QStringLiteral("vazio.txt")), QStringLiteral("0123456789"), QString());
    EXPECT_FALSE(r.ok());
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_dos_cab")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST(DosImportTxtCommand, PrintsNumberAndIdOrFails)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("cli.db"));
    // Runs the command-line program as its own process. The lambda overwrites out and err on every
    // run, so each check sees only the latest run.
    auto run = [&](const QStringList& args, QString* out, QString* err) {
        QProcess p;
        p.start(simulatorProgram(), qhs::test::mapDbArgs(QStringList{QStringLiteral("--db"), db} + args));
        EXPECT_TRUE(p.waitForFinished(15000));
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString out, err;
    const QString mini = fixture(QStringLiteral("noise/records/mini_small.txt"));
    EXPECT_EQ(run({QStringLiteral("dos"), QStringLiteral("import-txt"), mini, QStringLiteral("--serial"),
                   QStringLiteral("0123456789")},
                  &out, &err),
              0)
        << err.toStdString();
    // On success standard output holds the copy's number, "ok" and the stored ID; the first header
    // in the fresh database gets ID 1.
    EXPECT_EQ(out.trimmed(), QStringLiteral("QZR01 ok 1"));

    EXPECT_NE(run({QStringLiteral("dos"), QStringLiteral("import-txt"), mini, QStringLiteral("--serial"),
                   QStringLiteral("123")},
                  &out, &err),
              0);
    EXPECT_TRUE(err.contains(QString::fromUtf8(kDosSerialInvalid))) << err.toStdString();

    EXPECT_NE(run({QStringLiteral("dos"), QStringLiteral("import-txt"), dir.file(QStringLiteral("x.txt")),
                   QStringLiteral("--serial"), QStringLiteral("0123456789")},
                  &out, &err),
              0);
    EXPECT_TRUE(err.contains(QString::fromLatin1(kDosFileNotFound))) << err.toStdString();
    // A refused load writes nothing to standard output; the reason goes to standard error.
    EXPECT_TRUE(out.isEmpty());
}
