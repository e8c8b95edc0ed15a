// Rules of the dosimetry evaluation screen without widgets: list order and
// filter statements (values bound, quotes in names), delete of an evaluation
// in one transaction, protectors, pictures, header updates.

#include "AvaliacaoDosTeste.h"
#include "../BloqueioTeste.h"
#include "noise/EvaluationQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::dos;

namespace {

// Fixture giving every test a scratch folder and a fresh database under the connection name
// "eval_queries". The connection is closed after each test but removed from Qt's registry only
// once, in TearDownTestSuite, because every test opens it under that same name.
class Banco : public ::testing::Test {
protected:
    qhs::test::ScratchDir dir;
    // Members are initialized in declaration order, so dir must stay declared above db: the
    // database file path is taken from dir while db is being built.
    QSqlDatabase db = novoBanco(dir.file(QStringLiteral("t.db")), QStringLiteral("eval_queries"));
    void TearDown() override
    {
        // Closing here, before the fixture's members are destroyed, releases the connection's hold
        // on the database file inside the scratch folder.
        db.close();
    }
    static void TearDownTestSuite() { QSqlDatabase::removeDatabase(QStringLiteral("eval_queries")); }

    // Runs a Consulta exactly as the screen would: it prepares the text, binds the values, and
    // collects the ID column of each row in result order. A list comparison on the result
    // therefore also checks the statement's ORDER BY.
    QList<qint64> ids(const Consulta& c)
    {
        QList<qint64> out;
        QSqlQuery q(db);
        q.prepare(c.sql);
        // Values are bound positionally, so valores must follow the order of the placeholders in
        // sql.
        for (const QVariant& v : c.valores)
            q.addBindValue(v);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. A failed statement yields an empty list and the caller's comparison then
        // fails too.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next())
            out << q.value(QStringLiteral("ID")).toLongLong();
        return out;
    }
};

}  // namespace

// Each visible column title maps to one tb_dos_cab column for sorting. Titles are matched exactly:
// an unknown title, a prefix such as "I" or a different case such as "data" gives no statement,
// and the list keeps its order.
TEST(ListaDosimetrias, TitulosOrdenamPelasColunas)
{
    const struct {
        const char* titulo;
        const char* coluna;  // nullptr: the order stays
    } casos[] = {{"Data", "Data"},
                 {"Hora", "Hora"},
                 {"Empresa Avaliada", "EmpresaAvaliada"},
                 {"N de série", "NumSerie"},
                 {"Modelo", "Modelo"},
                 {"Nome Avaliado", "NomeAvaliado"},
                 {"Matrícula", "Matricula"},
                 {"Departamento", "Departamento"},
                 {"I", nullptr},
                 {"ID", nullptr},
                 {"data", nullptr}};
    for (const auto& c : casos) {
        // value_or turns a missing statement into an empty string, so a wrong nullopt fails the
        // comparison instead of throwing.
        const auto sql = sqlListaOrdenada(QString::fromUtf8(c.titulo));
        if (!c.coluna)
            EXPECT_FALSE(sql.has_value()) << c.titulo;
        else
            EXPECT_EQ(sql.value_or(QString()), QStringLiteral("select * from tb_dos_cab order by ") + QLatin1String(c.coluna))
                << c.titulo;
    }
}

// The same Avaliacao is reused, so each record keeps the fields set for the previous one: id1 has
// the default serial (the one matched by "AM-0001" below), while id2, id3 and id4 all carry
// AM-0002. id3 and id2 share the company and differ only by date.
TEST_F(Banco, FiltroPorPeriodoSerieEEmpresaComApostrofo)
{
    Avaliacao a;
    a.leituras = 3;
    a.data = QDate(2026, 3, 10);
    a.empresa = QStringLiteral("Metalúrgica D'Ávila");
    const qint64 id1 = criarAvaliacao(db, a);
    a.data = QDate(2026, 3, 1);
    a.empresa = QStringLiteral("Sant'Ana Ltda");
    a.numSerie = QStringLiteral("AM-0002");
    const qint64 id2 = criarAvaliacao(db, a);
    a.data = QDate(2026, 2, 1);  // outside the period
    const qint64 id3 = criarAvaliacao(db, a);
    a.data = QDate(2026, 3, 31);  // last day of the period
    a.empresa.clear();
    // Clearing the company gives id4 an empty company, which the options list below must leave
    // out.
    const qint64 id4 = criarAvaliacao(db, a);

    const QDate ini(2026, 3, 1), fim(2026, 3, 31);
    // The filter argument is read here as {start, end, serial, company}, with empty fields meaning
    // no condition. Ordered by date: id2 (1 Mar), id1 (10 Mar), id4 (31 Mar). Both period ends are
    // inclusive, and id3 (1 Feb) falls outside.
    EXPECT_EQ(ids(consultaFiltro({ini, fim, {}, {}})), (QList<qint64>{id2, id1, id4}));  // by date
    EXPECT_EQ(ids(consultaFiltro({ini, fim, {}, QStringLiteral("Sant'Ana Ltda")})), (QList<qint64>{id2}));
    EXPECT_EQ(ids(consultaFiltro({ini, fim, QStringLiteral("AM-0001"), {}})), (QList<qint64>{id1}));
    // Serial and company are combined with AND: AM-0001 belongs only to id1, whose company
    // differs, so no row matches.
    EXPECT_EQ(ids(consultaFiltro({ini, fim, QStringLiteral("AM-0001"), QStringLiteral("Sant'Ana Ltda")})), QList<qint64>{});
    // Widening the start to 1 Jan brings in id3 (1 Feb) ahead of id2 (1 Mar). Both share the
    // apostrophed company, which only matches when it is bound as a value.
    EXPECT_EQ(ids(consultaFiltro({QDate(2026, 1, 1), fim, {}, QStringLiteral("Sant'Ana Ltda")})),
              (QList<qint64>{id3, id2}));

    QStringList series, empresas;
    // opcoesFiltro fills both lists from the evaluations inside the period, each value once:
    // AM-0002 appears twice (id2 and id4) but is offered once.
    ASSERT_TRUE(opcoesFiltro(db, ini, fim, series, empresas));
    EXPECT_EQ(series, (QStringList{QStringLiteral("AM-0001"), QStringLiteral("AM-0002")}));
    // Empty companies are not offered.
    EXPECT_EQ(empresas, (QStringList{QStringLiteral("Metalúrgica D'Ávila"), QStringLiteral("Sant'Ana Ltda")}));
}

// Two evaluations with identical detail counts. Only the target also gets a protector row, so the
// check on tb_dos_prot shows that the delete reaches that table as well.
TEST_F(Banco, ExcluirApagaCabecalhoEDetalhesDeUmaSoAvaliacao)
{
    Avaliacao a;
    a.leituras = 10;
    a.gps = 4;
    const qint64 alvo = criarAvaliacao(db, a);
    const qint64 outra = criarAvaliacao(db, a);
    inserir(db, QStringLiteral("tb_dos_prot"), {{QStringLiteral("ID_DOS"), alvo}, {QStringLiteral("ID_EPI"), 1},
                                                {QStringLiteral("Protetor"), QStringLiteral("Plug")}, {QStringLiteral("NCA"), QStringLiteral("123")}});
    // Detail tables are linked to the header through ID_DOS. Every one of them must be empty for
    // the deleted id afterwards.
    const QStringList tabelas{QStringLiteral("tb_dos_eve"), QStringLiteral("tb_dos_lei"), QStringLiteral("tb_dos_res"),
                              QStringLiteral("tb_dos_vfi"), QStringLiteral("tb_dos_gps"), QStringLiteral("tb_dos_prot")};
    const Status st = excluirAvaliacao(db, alvo);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_cab where ID = ?"), {alvo}), 0);
    for (const QString& t : tabelas)
        EXPECT_EQ(contar(db, QStringLiteral("select count(*) from %1 where ID_DOS = ?").arg(t), {alvo}), 0) << t.toStdString();
    // The other evaluation is whole.
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_lei where ID_DOS = ?"), {outra}), 10);
    // The other evaluation keeps all 10 readings and all 4 GPS points, so the delete is limited to
    // its own ID_DOS.
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_gps where ID_DOS = ?"), {outra}), 4);
    // A second delete finds nothing.
    EXPECT_FALSE(excluirAvaliacao(db, alvo).isOk());
}

// With deletes on tb_dos_cab blocked, the header step fails. Because the delete runs in one
// transaction, the details removed before that step must come back.
TEST_F(Banco, ExcluirQueFalhaNoCabecalhoNaoApagaNenhumDetalhe)
{
    Avaliacao a;
    a.leituras = 10;
    a.gps = 3;
    const qint64 id = criarAvaliacao(db, a);
    // criado reports whether the block took effect. Without it the test would pass or fail for the
    // wrong reason, so it is asserted.
    qhs::test::Bloqueio bloqueio(db, QStringLiteral("tb_dos_cab"), QStringLiteral("delete"));
    ASSERT_TRUE(bloqueio.criado());
    const Status st = excluirAvaliacao(db, id);
    EXPECT_FALSE(st.isOk());
    // The failure message must say that the evaluation was not deleted, not just carry a database
    // error.
    EXPECT_TRUE(st.message().contains(QStringLiteral("não foi excluída"))) << st.message().toStdString();
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_lei where ID_DOS = ?"), {id}), 10);
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_gps where ID_DOS = ?"), {id}), 3);
    // Two events remain, the ones criarAvaliacao stored for this evaluation, alongside the 10
    // readings and 3 GPS points.
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_eve where ID_DOS = ?"), {id}), 2);
}

// anexados counts protectors already attached, so 4 still allows one more and 5 refuses. The plain
// model ignores analiseFreq. The Mini model needs a nonzero analiseFreq, and that check comes
// first: with 0 and 5 attached the message is the unavailability one, not the limit.
TEST(Protetores, RegrasDeInclusao)
{
    const struct {
        const char* modelo;
        int analiseFreq;
        int anexados;
        const char* mensagem;  // nullptr: allowed
    } casos[] = {
        {"Acudose", 0, 0, nullptr},
        {"Acudose", 1, 4, nullptr},
        {"Acudose", 1, 5, kMsgLimiteProtetores},
        {"Acudose Mini", 0, 0, kMsgRecursoIndisponivel},
        {"Acudose Mini", 2, 4, nullptr},
        {"Acudose Mini", 1, 5, kMsgLimiteProtetores},
        {"Acudose Mini", 0, 5, kMsgRecursoIndisponivel},
    };
    for (const auto& c : casos) {
        const Status st = podeIncluirProtetor(QString::fromUtf8(c.modelo), c.analiseFreq, c.anexados);
        EXPECT_EQ(st.isOk(), c.mensagem == nullptr) << c.modelo << " " << c.analiseFreq << " " << c.anexados;
        if (c.mensagem)
            EXPECT_EQ(st.message(), QString::fromUtf8(c.mensagem));
    }
    // A protector is expired only when its validity is strictly before the given day. The validity
    // day itself still counts as valid, and an invalid (empty) date never counts as expired.
    const QDate dia(2026, 3, 10);
    EXPECT_TRUE(protetorVencido(dia.addDays(-1), dia));
    EXPECT_FALSE(protetorVencido(dia, dia));
    EXPECT_FALSE(protetorVencido(QDate(), dia));
}

// Attaching copies data from the tb_epi record: Tipo_Protetor becomes Protetor and Num_CA becomes
// NCA. The apostrophe in the type checks that this text survives the copy.
TEST_F(Banco, ProtetorAnexadoComDadosDoRegistro)
{
    const qint64 id = criarAvaliacao(db, Avaliacao{});
    const qint64 epi = inserir(db, QStringLiteral("tb_epi"),
                               {{QStringLiteral("Num_CA"), QStringLiteral("5745")},
                                {QStringLiteral("Tipo_Protetor"), QStringLiteral("Concha D'Ouvido")},
                                {QStringLiteral("Validade"), db::fromDate(QDate(2027, 1, 1))}});
    EXPECT_FALSE(protetorJaAnexado(db, id, epi));
    ASSERT_TRUE(anexarProtetor(db, id, epi).isOk());
    EXPECT_TRUE(protetorJaAnexado(db, id, epi));
    EXPECT_EQ(contarProtetores(db, id), 1);
    // max(ID) is read through contar and used as the id of the row just inserted. lerLinha's map
    // is keyed by lower-case column names.
    const QVariantMap linha = lerLinha(db, QStringLiteral("tb_dos_prot"),
                                       contar(db, QStringLiteral("select max(ID) from tb_dos_prot")));
    EXPECT_EQ(linha.value(QStringLiteral("protetor")).toString(), QStringLiteral("Concha D'Ouvido"));
    EXPECT_EQ(linha.value(QStringLiteral("nca")).toString(), QStringLiteral("5745"));
    // An EPI id with no tb_epi row is refused.
    EXPECT_FALSE(anexarProtetor(db, id, epi + 100).isOk());  // no such protector
}

// Pictures go to a per-evaluation folder under the app path. A file of exactly kLimiteImagem bytes
// is accepted and one byte more is refused.
TEST_F(Banco, ImagemAteOLimiteEAceitaAcimaRecusada)
{
    const qint64 id = criarAvaliacao(db, Avaliacao{});
    const QString app = dir.file(QStringLiteral("app"));
    // Helper that writes a file of the given size filled with 'x' and returns its path. The cast
    // to int limits it to sizes that fit QByteArray.
    auto arquivo = [&](const QString& nome, qint64 bytes) {
        QFile f(dir.file(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(bytes), 'x'));
        return f.fileName();
    };
    const QString noLimite = arquivo(QStringLiteral("a.jpg"), kLimiteImagem);
    const QString acima = arquivo(QStringLiteral("b.jpg"), kLimiteImagem + 1);

    ASSERT_TRUE(anexarImagem(db, app, id, 1, noLimite).isOk());
    const QString destino = caminhoImagem(app, id, 1);
    // arg(id, 6, 10, '0') pads the id to six decimal digits: id 1 gives
    // ImagensDos/000001/img1.jpg.
    EXPECT_TRUE(destino.endsWith(QStringLiteral("ImagensDos/%1/img1.jpg").arg(id, 6, 10, QLatin1Char('0'))));
    EXPECT_EQ(QFileInfo(destino).size(), kLimiteImagem);

    const Status st = anexarImagem(db, app, id, 2, acima);
    EXPECT_FALSE(st.isOk());
    // The refusal message ends with the limit as text, and the refused picture leaves no file at
    // its destination.
    EXPECT_TRUE(st.message().endsWith(QStringLiteral("500 KB"))) << st.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(caminhoImagem(app, id, 2)));

    // Only a stored evaluation gets a picture.
    EXPECT_FALSE(anexarImagem(db, app, id + 50, 1, noLimite).isOk());
    // An id with no evaluation row gets neither success nor a file.
    EXPECT_FALSE(QFileInfo::exists(caminhoImagem(app, id + 50, 1)));
    // Replacing keeps one complete file.
    const QString menor = arquivo(QStringLiteral("c.jpg"), 1000);
    // Replacing slot 1 with a smaller file must leave exactly the new size. No temporary ".novo"
    // file may remain beside it.
    ASSERT_TRUE(anexarImagem(db, app, id, 1, menor).isOk());
    EXPECT_EQ(QFileInfo(destino).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".novo")));
}

// The certificate file is named after the protector row's ID_EPI (45 becomes CA000045.pdf, eight
// digits after "CA"), not after the row's own id. Its column ca is set to "S".
TEST_F(Banco, CertificadoCopiadoEMarcado)
{
    const qint64 id = criarAvaliacao(db, Avaliacao{});
    const qint64 prot = inserir(db, QStringLiteral("tb_dos_prot"),
                                {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("ID_EPI"), 45},
                                 {QStringLiteral("Protetor"), QStringLiteral("Plug")}, {QStringLiteral("NCA"), QStringLiteral("1")}});
    QFile f(dir.file(QStringLiteral("ca.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    f.close();
    const QString app = dir.file(QStringLiteral("app"));
    ASSERT_TRUE(anexarCertificado(db, app, prot, f.fileName()).isOk());
    EXPECT_TRUE(QFileInfo::exists(app + QStringLiteral("/CA/CA000045.pdf")));
    EXPECT_EQ(lerLinha(db, QStringLiteral("tb_dos_prot"), prot).value(QStringLiteral("ca")).toString(), QStringLiteral("S"));
}

// valoresAvaliado maps the person picker's keys to header columns (Nome to NomeAvaliado, Depto to
// Departamento, GES to GrpHomogeneo). Successive updates change only the columns they name, so the
// company update keeps the worker fields.
TEST_F(Banco, CabecalhoGravaNomesComApostrofoERecusaColunaDesconhecida)
{
    const qint64 id = criarAvaliacao(db, Avaliacao{});
    const QVariantMap pessoa{{QStringLiteral("Nome"), QStringLiteral("João D'Ávila")}, {QStringLiteral("Matricula"), QStringLiteral("77")},
                             {QStringLiteral("Depto"), QStringLiteral("Prensas")}, {QStringLiteral("GES"), QStringLiteral("G2")},
                             {QStringLiteral("tipodoc"), QStringLiteral("RG")}, {QStringLiteral("numdoc"), QStringLiteral("1")}};
    // The apostrophes in the name and company are stored as received.
    ASSERT_TRUE(atualizarCabecalho(db, id, valoresAvaliado(pessoa)).isOk());
    ASSERT_TRUE(atualizarCabecalho(db, id, {{QStringLiteral("EmpresaAvaliada"), QStringLiteral("Sant'Ana")}}).isOk());
    QVariantMap cab = lerLinha(db, QStringLiteral("tb_dos_cab"), id);
    EXPECT_EQ(cab.value(QStringLiteral("nomeavaliado")).toString(), QStringLiteral("João D'Ávila"));
    EXPECT_EQ(cab.value(QStringLiteral("departamento")).toString(), QStringLiteral("Prensas"));
    EXPECT_EQ(cab.value(QStringLiteral("grphomogeneo")).toString(), QStringLiteral("G2"));
    EXPECT_EQ(cab.value(QStringLiteral("empresaavaliada")).toString(), QStringLiteral("Sant'Ana"));

    // Removing the company also removes the worker.
    ASSERT_TRUE(atualizarCabecalho(db, id, valoresVazios(colunasRemoverEmpresaAvaliada())).isOk());
    // colunasRemoverEmpresaAvaliada covers the worker columns as well as the company, and
    // valoresVazios writes NULL into each of them.
    cab = lerLinha(db, QStringLiteral("tb_dos_cab"), id);
    EXPECT_TRUE(cab.value(QStringLiteral("nomeavaliado")).isNull());
    EXPECT_TRUE(cab.value(QStringLiteral("empresaavaliada")).isNull());

    // Refused keys: a key that is not a header column, including text with a semicolon; the ID key
    // itself; and a target id with no header row.
    EXPECT_FALSE(atualizarCabecalho(db, id, {{QStringLiteral("Nome; drop table tb_dos_cab"), 1}}).isOk());
    EXPECT_FALSE(atualizarCabecalho(db, id, {{QStringLiteral("ID"), 5}}).isOk());
    EXPECT_FALSE(atualizarCabecalho(db, id + 99, {{QStringLiteral("Matricula"), QStringLiteral("1")}}).isOk());

    // The people picker's statement binds the company.
    const Consulta c = consultaPessoas(true, QStringLiteral("Sant'Ana"));
    EXPECT_FALSE(c.sql.contains(QStringLiteral("Sant")));
    EXPECT_EQ(c.valores.value(1).toString(), QStringLiteral("Sant'Ana"));
}

// clicar returns true on the 15th click only. The 16th returns false again, and zerar brings the
// count back to zero.
TEST(ContadorDesbloqueio, QuinzeCliques)
{
    ContadorDesbloqueio pi;
    for (int i = 1; i <= 14; ++i)
        EXPECT_FALSE(pi.clicar()) << i;
    EXPECT_TRUE(pi.clicar());
    EXPECT_FALSE(pi.clicar());  // only once
    pi.zerar();
    EXPECT_EQ(pi.cliques(), 0);
}

// Reading titles add " dB(<weighting>)" and a "*2" suffix for channel 2 only. A result without a
// weighting gets " *2" directly after its name. Unknown event status codes are shown as their
// number.
TEST(Titulos, CanalEPonderacao)
{
    EXPECT_EQ(tituloLeitura(QStringLiteral("Pico"), QStringLiteral("A"), 1), QStringLiteral("Pico dB(A)"));
    EXPECT_EQ(tituloLeitura(QStringLiteral("LEQ"), QStringLiteral("C"), 2), QStringLiteral("LEQ dB(C)*2"));
    EXPECT_EQ(tituloResultado(QStringLiteral("DOSE %"), {}, 2), QStringLiteral("DOSE % *2"));
    EXPECT_EQ(tituloResultado(QStringLiteral("TWA"), QStringLiteral("A"), 2), QStringLiteral("TWA dB(A)*2"));
    EXPECT_EQ(textoStatusEvento(0), QStringLiteral("Stop"));
    EXPECT_EQ(textoStatusEvento(1), QStringLiteral("Play"));
    EXPECT_EQ(textoStatusEvento(2), QStringLiteral("Pause"));
    EXPECT_EQ(textoStatusEvento(99), QStringLiteral("99"));
}
