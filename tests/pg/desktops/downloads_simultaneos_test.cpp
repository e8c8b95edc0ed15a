// Two desktops download two dosimeters at the same time into one database:
// a classic model and a Mini, each a simulator on its own pseudo-terminal
// with its own serial number and readings, each downloaded by its own
// qhs-cli process. Both downloads succeed, each evaluation is stored whole
// (header, every reading, events, result, GPS), and its rows are the same as
// those of the same download stored alone in a database of its own, so
// nothing of one went into the other. On a SQLite file the second writer
// waits for the first; on the server both write at once. Then different
// instruments at once: a dosimeter and a vibration meter.

#include "CliProcess.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iostream>
#include <memory>
#include <optional>

namespace qhs {
namespace {

// One simulated dosimeter and what it was given.
struct Dosimetro {
    QString regra;   // "classic" or "mini"
    QString serie;
    int leituras = 0;
    QString numero;  // as the instrument lists its one evaluation
    int gps = 0;     // "G" lines: one every ten Mini readings
};

// The classic model's readings travel about three times slower than the
// Mini's and are stored faster: these sizes end both transfers at about the
// same time, so the two stores overlap.
const Dosimetro kClassico{QStringLiteral("classic"), QStringLiteral("1111111111"), 6000, QStringLiteral("01"), 0};
const Dosimetro kMini{QStringLiteral("mini"), QStringLiteral("2222222222"), 20000, QStringLiteral("QZR0001"), 2000};

std::unique_ptr<test::SimProcess> simular(const Dosimetro& d)
{
    return std::make_unique<test::SimProcess>(
        QStringLiteral("acudose"), QStringList{QStringLiteral("--rule"), d.regra, QStringLiteral("--serial"), d.serie,
                                               QStringLiteral("--evaluations"), QStringLiteral("1"),
                                               QStringLiteral("--readings"), QString::number(d.leituras)});
}

// "qhs-cli --db FILE dos|vib download --port PORT --all" as a desktop runs it;
// its output and its technical log go to files, so neither process waits on
// a pipe the test is not reading.
class Download {
public:
    Download(const QString& banco, const QString& porta, const QString& nome, const QString& area = QStringLiteral("dos"))
        : m_saida(QDir::current().filePath(nome + QStringLiteral(".out"))),
          m_log(QDir::current().filePath(nome + QStringLiteral(".log")))
    {
        m_p.setStandardOutputFile(m_saida);
        m_p.setStandardErrorFile(m_log);
        m_p.start(test::simulatorProgram(),
                  test::mapDbArgs({QStringLiteral("--db"), banco, area, QStringLiteral("download"),
                                   QStringLiteral("--port"), porta, QStringLiteral("--all")}));
    }
    ~Download()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    // The exit status (-1 when it crashed or did not end within 60 s).
    int esperar()
    {
        if (!m_p.waitForFinished(60000))
            return -1;
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }
    QString saida() const { return ler(m_saida); }
    QString log() const { return ler(m_log); }

private:
    static QString ler(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QProcess m_p;
    QString m_saida, m_log;
};

// The evaluation's ID from "NUMBER ok ID" (nullopt when the line is not there).
std::optional<qint64> idGravado(const QString& saida, const QString& numero)
{
    for (const QString& linha : saida.split(u'\n')) {
        const QStringList w = linha.split(u' ');
        if (w.size() == 3 && w[0] == numero && w[1] == QStringLiteral("ok"))
            return w[2].toLongLong();
    }
    return std::nullopt;
}

// The rows of one evaluation in a table, in stored order, every column but
// the row's own key and the link to the header (these depend on what else
// the database holds).
QList<QVariantList> linhas(QSqlDatabase& db, const QString& tabela, const QString& ligacao, qint64 id)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from %1 where %2 = ? order by ID").arg(tabela, ligacao));
    q.addBindValue(id);
    if (!q.exec()) {
        ADD_FAILURE() << tabela.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    QList<int> colunas;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0
            && r.fieldName(i).compare(ligacao, Qt::CaseInsensitive) != 0)
            colunas << i;
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList v;
        v.reserve(colunas.size());
        for (int i : colunas)
            v << q.value(i);
        out << v;
    }
    return out;
}

int contar(QSqlDatabase& db, const QString& tabela, const QString& ligacao, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from %1 where %2 = ?").arg(tabela, ligacao));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

int contar(QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from ") + tabela) && q.next() ? q.value(0).toInt() : -1;
}

struct Tabela {
    const char* nome;
    const char* ligacao;
};
const Tabela kTabelas[] = {{"tb_dos_cab", "ID"},     {"tb_dos_eve", "ID_DOS"}, {"tb_dos_lei", "ID_DOS"},
                           {"tb_dos_res", "ID_DOS"}, {"tb_dos_vfi", "ID_DOS"}, {"tb_dos_gps", "ID_DOS"}};

// Every row of evaluation `id` in `db` equals the same row of `idSo` in `so`.
void mesmasLinhas(QSqlDatabase& db, qint64 id, QSqlDatabase& so, qint64 idSo, const QString& quem)
{
    for (const Tabela& t : kTabelas) {
        const QString tabela = QString::fromLatin1(t.nome), ligacao = QString::fromLatin1(t.ligacao);
        const QList<QVariantList> juntos = linhas(db, tabela, ligacao, id);
        const QList<QVariantList> sozinho = linhas(so, tabela, ligacao, idSo);
        ASSERT_EQ(juntos.size(), sozinho.size()) << quem.toStdString() << ' ' << t.nome;
        for (qsizetype i = 0; i < juntos.size(); ++i)
            if (juntos[i] != sozinho[i]) {
                ADD_FAILURE() << quem.toStdString() << ' ' << t.nome << " row " << i << " differs from the lone download";
                break;
            }
    }
}

TEST(DownloadsSimultaneos, TwoDosimetersDownloadedAtOnceIntoOneDatabaseAreEachStoredWhole)
{
    test::ScratchDir scratch;
    auto classico = simular(kClassico);
    auto mini = simular(kMini);
    ASSERT_TRUE(classico->port.startsWith(QStringLiteral("/dev/"))) << classico->port.toStdString();
    ASSERT_TRUE(mini->port.startsWith(QStringLiteral("/dev/"))) << mini->port.toStdString();

    // The shared database exists already, as an office's does.
    const QString comum = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    QSqlDatabase db = test::novoBanco(comum, QStringLiteral("comum"));
    ASSERT_TRUE(db.isOpen());

    QElapsedTimer relogio;
    relogio.start();
    qint64 idClassico = 0, idMini = 0;
    {
        Download a(comum, classico->port, QStringLiteral("desktop-a"));
        Download b(comum, mini->port, QStringLiteral("desktop-b"));
        const int codigoA = a.esperar();
        const int codigoB = b.esperar();
        ASSERT_EQ(codigoA, 0) << a.saida().toStdString() << a.log().right(2000).toStdString();
        ASSERT_EQ(codigoB, 0) << b.saida().toStdString() << b.log().right(2000).toStdString();
        const auto ia = idGravado(a.saida(), kClassico.numero);
        const auto ib = idGravado(b.saida(), kMini.numero);
        ASSERT_TRUE(ia && ib) << a.saida().toStdString() << b.saida().toStdString();
        idClassico = *ia;
        idMini = *ib;
    }
    std::cout << "two downloads at once: " << relogio.elapsed() << " ms\n";
    EXPECT_NE(idClassico, idMini);

    // Each whole, as its simulator was given it.
    struct Esperado {
        const Dosimetro& d;
        qint64 id;
        const char* modelo;
    };
    for (const Esperado& e : {Esperado{kClassico, idClassico, "Acudose"}, Esperado{kMini, idMini, "Acudose Mini"}}) {
        SCOPED_TRACE(e.d.regra.toStdString());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select NumSerie, Modelo from tb_dos_cab where ID = ?"));
        q.addBindValue(e.id);
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.value(0).toString(), e.d.serie);
        EXPECT_EQ(q.value(1).toString(), QString::fromLatin1(e.modelo));
        EXPECT_EQ(contar(db, QStringLiteral("tb_dos_lei"), QStringLiteral("ID_DOS"), e.id), e.d.leituras);
        // The start and the end of the measurement.
        EXPECT_EQ(contar(db, QStringLiteral("tb_dos_eve"), QStringLiteral("ID_DOS"), e.id), 2);
        EXPECT_EQ(contar(db, QStringLiteral("tb_dos_res"), QStringLiteral("ID_DOS"), e.id), 1);
        EXPECT_EQ(contar(db, QStringLiteral("tb_dos_gps"), QStringLiteral("ID_DOS"), e.id), e.d.gps);
    }
    // Nothing else: no row of a third evaluation, no reading left unlinked.
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_cab")), 2);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_lei")), kClassico.leituras + kMini.leituras);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_gps")), kMini.gps);

    // The same downloads, each alone in a database of its own.
    const QString soA = scratch.file(QStringLiteral("so-a/ibugttalvern.db"));
    const QString soB = scratch.file(QStringLiteral("so-b/ibugttalvern.db"));
    QSqlDatabase dbA = test::novoBanco(soA, QStringLiteral("so-a"));
    QSqlDatabase dbB = test::novoBanco(soB, QStringLiteral("so-b"));
    std::optional<qint64> idSoA, idSoB;
    {
        Download a(soA, classico->port, QStringLiteral("so-a"));
        Download b(soB, mini->port, QStringLiteral("so-b"));
        ASSERT_EQ(a.esperar(), 0) << a.saida().toStdString();
        ASSERT_EQ(b.esperar(), 0) << b.saida().toStdString();
        idSoA = idGravado(a.saida(), kClassico.numero);
        idSoB = idGravado(b.saida(), kMini.numero);
        ASSERT_TRUE(idSoA && idSoB);
    }
    mesmasLinhas(db, idClassico, dbA, *idSoA, QStringLiteral("classic"));
    mesmasLinhas(db, idMini, dbB, *idSoB, QStringLiteral("mini"));

    for (QSqlDatabase* d : {&db, &dbA, &dbB})
        d->close();
    db = dbA = dbB = QSqlDatabase();
    for (const char* c : {"comum", "so-a", "so-b"})
        QSqlDatabase::removeDatabase(QString::fromLatin1(c));
}

// Different instruments at once: the Mini and a vibration meter (legacy
// dialect, 20,000 history samples, one evaluation numbered "001").
TEST(DownloadsSimultaneos, ADosimeterAndAVibrationMeterDownloadedAtOnceAreBothStoredWhole)
{
    test::ScratchDir scratch;
    auto mini = simular(kMini);
    constexpr int kAmostras = 20000;
    test::SimProcess tremora(QStringLiteral("tremora"),
                             {QStringLiteral("--dialect"), QStringLiteral("legacy"), QStringLiteral("--serial"),
                              QStringLiteral("TR-0777"), QStringLiteral("--evaluations"), QStringLiteral("1"),
                              QStringLiteral("--samples"), QString::number(kAmostras)});
    ASSERT_TRUE(mini->port.startsWith(QStringLiteral("/dev/"))) << mini->port.toStdString();
    ASSERT_TRUE(tremora.port.startsWith(QStringLiteral("/dev/"))) << tremora.port.toStdString();

    const QString comum = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    QSqlDatabase db = test::novoBanco(comum, QStringLiteral("comum"));
    ASSERT_TRUE(db.isOpen());
    qint64 idMini = 0, idVib = 0;
    {
        Download a(comum, mini->port, QStringLiteral("desktop-a"));
        Download b(comum, tremora.port, QStringLiteral("desktop-b"), QStringLiteral("vib"));
        const int codigoA = a.esperar();
        const int codigoB = b.esperar();
        ASSERT_EQ(codigoA, 0) << a.saida().toStdString() << a.log().right(2000).toStdString();
        ASSERT_EQ(codigoB, 0) << b.saida().toStdString() << b.log().right(2000).toStdString();
        const auto ia = idGravado(a.saida(), kMini.numero);
        const auto ib = idGravado(b.saida(), QStringLiteral("001"));
        ASSERT_TRUE(ia && ib) << a.saida().toStdString() << b.saida().toStdString();
        idMini = *ia;
        idVib = *ib;
    }

    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_cab")), 1);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_lei"), QStringLiteral("ID_DOS"), idMini), kMini.leituras);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_lei")), kMini.leituras);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_eve"), QStringLiteral("ID_DOS"), idMini), 2);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_res"), QStringLiteral("ID_DOS"), idMini), 1);
    EXPECT_EQ(contar(db, QStringLiteral("tb_dos_gps"), QStringLiteral("ID_DOS"), idMini), kMini.gps);

    QSqlQuery q(db);
    q.prepare(QStringLiteral("select NumSerie from tb_vib_cab where ID = ?"));
    q.addBindValue(idVib);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("TR-0777"));
    q.finish();
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_cab")), 1);
    // One history row per sample; the start and end events; one "C#", one
    // "F#", one "G#" line.
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_med"), QStringLiteral("ID_Vib"), idVib), kAmostras);
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_med")), kAmostras);
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_eve"), QStringLiteral("ID_Vib"), idVib), 2);
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_res_c"), QStringLiteral("ID_Vib"), idVib), 1);
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_res_f"), QStringLiteral("ID_Vib"), idVib), 1);
    EXPECT_EQ(contar(db, QStringLiteral("tb_vib_gps"), QStringLiteral("ID_VIB"), idVib), 1);

    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("comum"));
}

}  // namespace
}  // namespace qhs
