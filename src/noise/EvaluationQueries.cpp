/*
 * Gathers the database and file operations behind the evaluation screens: list and filter queries
 * over tb_dos_cab, deleting an evaluation with its detail rows, column updates checked against the
 * schema registry, field maps copied from registered people and calibrators into the header,
 * hearing protectors attached to an evaluation, image and certificate files placed under the
 * application folder, and bulk reading loads. Most statements go through executar, which prepares,
 * binds positional values in order and can hand the executed query back. Results come back as
 * Status values, booleans or empty maps, depending on the function.
 */
#include "noise/EvaluationQueries.h"
#include "platform/RowCursor.h"

#include "data/Schema.h"
#include "noise/Bandas.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace qhs::noise {

namespace {

// Binds the values in list order, one per placeholder; erro, when given, receives the driver's
// text on a prepare or exec failure, and saida, when given, receives the executed query so the
// caller can step through its rows.
bool executar(QSqlDatabase& db, const QString& sql, const QVariantList& valores, QString* erro,
              QSqlQuery* saida = nullptr)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    if (saida)
        *saida = std::move(q);
    return true;
}

QString textoData(const QDate& d)
{
    // Dates are bound as the text of db::fromDate, the same form on every call.
    return db::fromDate(d).toString();
}

QVariant campo(const QVariantMap& m, const QString& nome)
{
    // Keys match case-insensitively; a missing field gives an invalid QVariant.
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

}  // namespace

// --- The list -----------------------------------------------------------------

QString sqlListaPadrao()
{
    return QStringLiteral("select * from tb_dos_cab order by ID");
}

std::optional<QString> colunaOrdenacao(const QString& titulo)
{
    // Titles match exactly, case included; each maps to a header column.
    static const QList<QPair<QString, QString>> mapa = {
        {QStringLiteral("Data"), QStringLiteral("Data")},
        {QStringLiteral("Hora"), QStringLiteral("Hora")},
        {QStringLiteral("Empresa Avaliada"), QStringLiteral("EmpresaAvaliada")},
        {QStringLiteral("N de série"), QStringLiteral("NumSerie")},
        {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
        {QStringLiteral("Nome Avaliado"), QStringLiteral("NomeAvaliado")},
        {QStringLiteral("Matrícula"), QStringLiteral("Matricula")},
        {QStringLiteral("Departamento"), QStringLiteral("Departamento")},
    };
    for (const auto& p : mapa)
        if (p.first == titulo)
            return p.second;
    return std::nullopt;
}

std::optional<QString> sqlListaOrdenada(const QString& titulo)
{
    const auto c = colunaOrdenacao(titulo);
    if (!c)
        return std::nullopt;
    // The column put into the SQL always comes from the table in colunaOrdenacao; an unknown title
    // gives nullopt and no SQL.
    return QStringLiteral("select * from tb_dos_cab order by ") + *c;
}

Consulta consultaFiltro(const FiltroDos& f)
{
    // Data holds a date at 00:00:00; a whole-day range also takes a stored
    // value that carries a time.
    Consulta c;
    // A half-open range: with inicio and fim on the same day D, Data must be at least D and below
    // D plus one day, so any time on D matches.
    c.sql = QStringLiteral("select * from tb_dos_cab where Data >= ? and Data < ? ");
    c.valores << textoData(f.inicio) << textoData(f.fim.addDays(1));
    // An empty filter adds no condition; values are appended in the order of their placeholders.
    if (!f.numSerie.isEmpty()) {
        c.sql += QStringLiteral("and numserie = ? ");
        c.valores << f.numSerie;
    }
    if (!f.empresa.isEmpty()) {
        c.sql += QStringLiteral("and EmpresaAvaliada = ? ");
        c.valores << f.empresa;
    }
    c.sql += QStringLiteral("order by Data");
    return c;
}

bool opcoesFiltro(QSqlDatabase& db, const QDate& inicio, const QDate& fim, QStringList& series,
                  QStringList& empresas, QString* erro)
{
    // Both lists are cleared first; if the second query fails, series stays filled and empresas
    // empty.
    series.clear();
    empresas.clear();
    const QVariantList periodo{textoData(inicio), textoData(fim.addDays(1))};
    QSqlQuery q(db);
    // The same query object receives both executions; executar replaces it the second time.
    if (!executar(db,
                  QStringLiteral("select distinct numserie from tb_dos_cab where Data >= ? and Data < ? "
                                 "and numserie is not null order by numserie"),
                  periodo, erro, &q))
        return false;
    while (q.next())
        series << q.value(0).toString();
    // Companies with empty text are left out as well as nulls, while serials only need to be
    // non-null.
    if (!executar(db,
                  QStringLiteral("select distinct EmpresaAvaliada from tb_dos_cab where Data >= ? and Data < ? "
                                 "and EmpresaAvaliada is not null and EmpresaAvaliada <> '' order by EmpresaAvaliada"),
                  periodo, erro, &q))
        return false;
    while (q.next())
        empresas << q.value(0).toString();
    return true;
}

// --- Deleting -----------------------------------------------------------------

Status excluirAvaliacao(QSqlDatabase& db, qint64 idDos)
{
    const QString falha = QStringLiteral("A avaliação não foi excluída: ");
    // Detail rows go first, then the header, all inside TransacaoDos; every early return leaves
    // without calling confirmar.
    TransacaoDos t(db);
    if (!t.iniciada())
        return Status::error(falha + t.erroInicio());
    // Each detail table is cleared by ID_DOS, protectors included.
    static const char* const detalhes[] = {"tb_dos_eve", "tb_dos_lei", "tb_dos_res", "tb_dos_vfi",
                                           "tb_dos_gps", "tb_dos_prot"};
    QString erro;
    for (const char* tabela : detalhes) {
        if (!executar(db, QStringLiteral("delete from %1 where ID_DOS = ?").arg(QLatin1String(tabela)), {idDos},
                      &erro))
            return Status::error(falha + erro);
    }
    QSqlQuery q(db);
    if (!executar(db, QStringLiteral("delete from tb_dos_cab where ID = ?"), {idDos}, &erro, &q))
        return Status::error(falha + erro);
    // A header that matched no row gives a warning and the deletes above are not confirmed.
    if (q.numRowsAffected() != 1)
        return Status::warning(QString::fromUtf8(kMsgRegistroNaoEncontrado));
    if (const Status c = t.confirmar(); !c)
        return c.prefixed(falha);
    return Status::ok();
}

// --- Header updates -----------------------------------------------------------

Status atualizarCabecalho(QSqlDatabase& db, qint64 idDos, const QVariantMap& valores)
{
    return atualizarLinha(db, QStringLiteral("tb_dos_cab"), idDos, valores);
}

Status atualizarLinha(QSqlDatabase& db, const QString& tabela, qint64 idDos, const QVariantMap& valores)
{
    // The table name goes into the SQL text, so only these two tables are accepted.
    if (tabela != QLatin1String("tb_dos_cab") && tabela != QLatin1String("tb_dos_vfi"))
        return Status::error(QStringLiteral("Tabela desconhecida: ") + tabela);
    // An empty map executes nothing and succeeds even when the row does not exist.
    if (valores.isEmpty())
        return Status::ok();
    QStringList sets;
    QVariantList args;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        // Each key must be a registry column that is not the primary key; the registry's name, not
        // the key, goes into the SQL, and sets and args grow in the same loop so placeholders and
        // values stay aligned, with the ID bound last.
        const data::ColumnDef* c = data::findColumn(tabela, it.key());
        if (!c || c->primaryKey)
            return Status::error(QStringLiteral("Coluna desconhecida: ") + it.key());
        sets << c->name + QStringLiteral(" = ?");
        args << it.value();
    }
    args << idDos;
    QString erro;
    QSqlQuery q(db);
    if (!executar(db, QStringLiteral("update %1 set %2 where ID = ?").arg(tabela, sets.join(QStringLiteral(", "))),
                  args, &erro, &q))
        return Status::error(QStringLiteral("Erro ao gravar a avaliação: ") + erro);
    // Matching no row gives a warning.
    if (q.numRowsAffected() != 1)
        return Status::warning(QString::fromUtf8(kMsgRegistroNaoEncontrado));
    return Status::ok();
}

bool avaliacaoGravada(QSqlDatabase& db, qint64 idDos)
{
    QSqlQuery q(db);
    // A non-positive ID gives false without querying, as does a failing query.
    if (idDos <= 0 || !executar(db, QStringLiteral("select 1 from tb_dos_cab where ID = ?"), {idDos}, nullptr, &q))
        return false;
    return q.next();
}

QStringList colunasRemoverAvaliado()
{
    return {QStringLiteral("NomeAvaliado"), QStringLiteral("Avaliado"), QStringLiteral("Matricula"),
            QStringLiteral("Departamento"), QStringLiteral("Cargo"), QStringLiteral("Funcao"),
            QStringLiteral("GrpHomogeneo"), QStringLiteral("tipodoc_avaliado"), QStringLiteral("numdoc_avaliado")};
}
QStringList colunasRemoverEmpresaAvaliada()
{
    // Clearing the evaluated company also clears the evaluated person's columns; the same holds
    // for the evaluating company below.
    return colunasRemoverAvaliado() << QStringLiteral("EmpresaAvaliada") << QStringLiteral("id_emp_avaliada");
}
QStringList colunasRemoverAvaliador()
{
    return {QStringLiteral("Avaliador"), QStringLiteral("tipodoc_avaliador"), QStringLiteral("numdoc_avaliador")};
}
QStringList colunasRemoverEmpresaAvaliadora()
{
    return colunasRemoverAvaliador() << QStringLiteral("EmpresaAvaliadora") << QStringLiteral("id_emp_avaliadora");
}
QStringList colunasRemoverCalibrador()
{
    return {QStringLiteral("NSCalibrador"), QStringLiteral("CalibData"), QStringLiteral("NumCertCalib")};
}
QStringList colunasRemoverCertificadoDosimetro()
{
    return {QStringLiteral("dataCertCab"), QStringLiteral("NumCertAudio")};
}

QVariantMap valoresVazios(const QStringList& colunas)
{
    // Every column maps to a null value, so passing this map to atualizarCabecalho empties those
    // columns.
    QVariantMap m;
    for (const QString& c : colunas)
        m.insert(c, QVariant());
    return m;
}

QVariantMap valoresAvaliado(const QVariantMap& p)
{
    // Register field names on the right map to header columns on the left; a field missing from
    // the register gives an invalid value.
    return {{QStringLiteral("NomeAvaliado"), campo(p, QStringLiteral("Nome"))},
            {QStringLiteral("Matricula"), campo(p, QStringLiteral("Matricula"))},
            {QStringLiteral("Departamento"), campo(p, QStringLiteral("Depto"))},
            {QStringLiteral("Cargo"), campo(p, QStringLiteral("Cargo"))},
            {QStringLiteral("Funcao"), campo(p, QStringLiteral("Funcao"))},
            {QStringLiteral("GrpHomogeneo"), campo(p, QStringLiteral("GES"))},
            {QStringLiteral("tipodoc_avaliado"), campo(p, QStringLiteral("tipodoc"))},
            {QStringLiteral("numdoc_avaliado"), campo(p, QStringLiteral("numdoc"))}};
}

QVariantMap valoresAvaliador(const QVariantMap& p)
{
    return {{QStringLiteral("Avaliador"), campo(p, QStringLiteral("Nome"))},
            {QStringLiteral("tipodoc_avaliador"), campo(p, QStringLiteral("tipodoc"))},
            {QStringLiteral("numdoc_avaliador"), campo(p, QStringLiteral("numdoc"))}};
}

QVariantMap valoresCalibrador(const QVariantMap& c)
{
    return {{QStringLiteral("NSCalibrador"), campo(c, QStringLiteral("NSerie"))},
            {QStringLiteral("CalibData"), campo(c, QStringLiteral("DataCalib"))},
            {QStringLiteral("NumCertCalib"), campo(c, QStringLiteral("NCert"))}};
}

QVariantMap valoresCertificadoDosimetro(const QVariantMap& c)
{
    return {{QStringLiteral("dataCertCab"), campo(c, QStringLiteral("DataCalib"))},
            {QStringLiteral("NumCertAudio"), campo(c, QStringLiteral("NCert"))}};
}

Consulta consultaEmpresas(bool avaliada)
{
    // TIPO = X xor TIPO = 'Avaliadora/Avaliada': the two never hold together,
    // so the xor is an or.
    return {QStringLiteral("select * from tb_empresa where TIPO = ? or TIPO = ? order by empresa"),
            {avaliada ? QStringLiteral("Avaliada") : QStringLiteral("Avaliadora"),
             QStringLiteral("Avaliadora/Avaliada")}};
}

Consulta consultaPessoas(bool avaliado, const QString& empresa)
{
    // People are filtered by type and exact company name.
    return {QStringLiteral("select * from tb_avaliado where tipo = ? and Empresa = ? order by nome, matricula, empresa"),
            {avaliado ? QStringLiteral("Avaliado") : QStringLiteral("Avaliador"), empresa}};
}

QVariantMap lerLinha(QSqlDatabase& db, const QString& tabela, qint64 id)
{
    QVariantMap m;
    // An empty map also comes back for a table unknown to the registry, a failing query or no row;
    // keys are lowercased, so callers read fields such as "tipo_protetor".
    if (!data::findTable(tabela))
        return m;
    QSqlQuery q(db);
    if (!executar(db, QStringLiteral("select * from %1 where ID = ?").arg(tabela), {id}, nullptr, &q) || !q.next())
        return m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

// --- Hearing protectors -----------------------------------------------------------

Status podeIncluirProtetor(const QString& modelo, int analiseFreq, int protetoresAnexados)
{
    // The feature check comes before the limit; the Acudose model passes it whatever analiseFreq
    // holds.
    if (modelo != QLatin1String("Acudose") && analiseFreq == 0)
        return Status::warning(QString::fromUtf8(kMsgRecursoIndisponivel));
    if (protetoresAnexados >= kMaxProtetores) {
        return Status::warning(QString::fromUtf8(kMsgLimiteProtetores));  // the screen's caption: "Aviso"
    }
    return Status::ok();
}

bool protetorVencido(const QDate& validade, const QDate& dataAvaliacao)
{
    // An invalid date on either side means not expired, and a validity on the evaluation day
    // itself is not expired.
    return validade.isValid() && dataAvaliacao.isValid() && validade < dataAvaliacao;
}

int contarProtetores(QSqlDatabase& db, qint64 idDos)
{
    QSqlQuery q(db);
    if (!executar(db, QStringLiteral("select count(*) from tb_dos_prot where ID_DOS = ?"), {idDos}, nullptr, &q) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

bool protetorJaAnexado(QSqlDatabase& db, qint64 idDos, qint64 idEpi)
{
    QSqlQuery q(db);
    if (!executar(db, QStringLiteral("select 1 from tb_dos_prot where ID_DOS = ? and ID_EPI = ?"), {idDos, idEpi},
                  nullptr, &q))
        return false;
    return q.next();
}

Status anexarProtetor(QSqlDatabase& db, qint64 idDos, qint64 idEpi)
{
    // The EPI row is read first; its type is cut to 50 characters and its number to 10 before
    // insertion.
    const QVariantMap epi = lerLinha(db, QStringLiteral("tb_epi"), idEpi);
    if (epi.isEmpty())
        return Status::warning(QString::fromUtf8(kMsgRegistroNaoEncontrado));
    QString erro;
    // Protetor and NCA are not null in the table: an empty register field is stored as ''.
    if (!executar(db,
                  QStringLiteral("insert into tb_dos_prot (ID_DOS, ID_EPI, Protetor, NCA, Validade) values (?, ?, ?, ?, ?)"),
                  {idDos, idEpi, epi.value(QStringLiteral("tipo_protetor")).toString().left(50),
                   epi.value(QStringLiteral("num_ca")).toString().left(10), epi.value(QStringLiteral("validade"))},
                  &erro))
        return Status::error(QStringLiteral("O protetor não foi incluído: ") + erro);
    return Status::ok();
}

Status removerProtetor(QSqlDatabase& db, qint64 idProt)
{
    QString erro;
    // No rows-affected check: an unknown ID also succeeds.
    if (!executar(db, QStringLiteral("delete from tb_dos_prot where ID = ?"), {idProt}, &erro))
        return Status::error(QStringLiteral("O protetor não foi removido: ") + erro);
    return Status::ok();
}

// --- Files --------------------------------------------------------------------------

namespace {

QString comBarra(const QString& dir)
{
    // An empty folder stays empty, which makes the result a relative path.
    return dir.endsWith(u'/') || dir.isEmpty() ? dir : dir + u'/';
}

// Copies to a temporary name beside the target, then replaces the target.
bool copiarSubstituindo(const QString& origem, const QString& destino, QString* erro)
{
    const QFileInfo info(destino);
    if (!QDir().mkpath(info.absolutePath())) {
        *erro = QStringLiteral("Não foi possível criar a pasta ") + QDir::toNativeSeparators(info.absolutePath());
        return false;
    }
    const QString temp = destino + QStringLiteral(".novo");
    // A leftover temporary file is removed first because QFile::copy does not overwrite.
    QFile::remove(temp);
    if (!QFile::copy(origem, temp)) {
        *erro = QStringLiteral("Não foi possível copiar o arquivo ") + QDir::toNativeSeparators(origem);
        return false;
    }
    // QFile::rename does not overwrite either, so the target is removed first; if the rename then
    // fails, the old target is already gone.
    QFile::remove(destino);
    if (!QFile::rename(temp, destino)) {
        QFile::remove(temp);
        *erro = QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(destino);
        return false;
    }
    return true;
}

}  // namespace

QString caminhoImagem(const QString& appDir, qint64 idDos, int n)
{
    // For idDos 42 and n 3 this gives appDir + "ImagensDos/000042/img3.jpg".
    return comBarra(appDir) + QStringLiteral("ImagensDos/%1/img%2.jpg").arg(idDos, 6, 10, QLatin1Char('0')).arg(n);
}

QString caminhoCertificado(const QString& appDir, qint64 idEpi)
{
    // For idEpi 42 this gives appDir + "CA/CA000042.pdf".
    return comBarra(appDir) + QStringLiteral("CA/CA%1.pdf").arg(idEpi, 6, 10, QLatin1Char('0'));
}

QString mensagemImagemGrande(qint64 bytes)
{
    // Size is in thousands of bytes, rounded: 612345 bytes gives "612 KB".
    return QStringLiteral("A imagem selecionada excede o tamanho máximo de 500 KB.\rTamanho da imagem: ") +
           fmt::number(std::round(double(bytes) / 1000.0), 0) + QStringLiteral(" KB");
}

Status anexarImagem(QSqlDatabase& db, const QString& appDir, qint64 idDos, int n, const QString& origem)
{
    // The evaluation must exist, then the file, then the size limit, in that order.
    if (!avaliacaoGravada(db, idDos))
        return Status::warning(QString::fromUtf8(kMsgRegistroNaoEncontrado));
    const QFileInfo info(origem);
    if (!info.isFile())
        return Status::warning(QStringLiteral("Arquivo não encontrado."));
    if (info.size() > kLimiteImagem)
        return Status::warning(mensagemImagemGrande(info.size()));
    QString erro;
    if (!copiarSubstituindo(origem, caminhoImagem(appDir, idDos, n), &erro))
        return Status::error(erro);
    return Status::ok();
}

Status anexarCertificado(QSqlDatabase& db, const QString& appDir, qint64 idProt, const QString& origem)
{
    const QVariantMap prot = lerLinha(db, QStringLiteral("tb_dos_prot"), idProt);
    if (prot.isEmpty())
        return Status::warning(QString::fromUtf8(kMsgRegistroNaoEncontrado));
    if (!QFileInfo(origem).isFile())
        return Status::warning(QStringLiteral("Arquivo não encontrado."));
    QString erro;
    // The file is named after the EPI's ID, not the protector row's, so rows of the same EPI share
    // one certificate; the CA flag is set only after the copy, and a failing update leaves the
    // copied file in place.
    if (!copiarSubstituindo(origem, caminhoCertificado(appDir, prot.value(QStringLiteral("id_epi")).toLongLong()),
                            &erro))
        return Status::error(erro);
    if (!executar(db, QStringLiteral("update tb_dos_prot set CA = ? where ID = ?"), {QStringLiteral("S"), idProt},
                  &erro))
        return Status::error(QStringLiteral("Erro ao gravar o protetor: ") + erro);
    return Status::ok();
}

// --- Events and titles ------------------------------------------------------------

QString textoStatusEvento(const QVariant& status)
{
    // Null or invalid gives empty text, non-numeric text comes back as it is, and numbers other
    // than 0 to 2 come back as digits.
    if (status.isNull() || !status.isValid())
        return {};
    bool ok = false;
    const int s = status.toInt(&ok);
    if (!ok)
        return status.toString();
    switch (s) {
    case 0: return QStringLiteral("Stop");
    case 1: return QStringLiteral("Play");
    case 2: return QStringLiteral("Pause");
    default: return QString::number(s);
    }
}

QString tituloLeitura(const QString& grandeza, const QString& ponderacao, int canal)
{
    // For "Leq", "A" and channel 2 this gives "Leq dB(A)*2".
    return grandeza + QStringLiteral(" dB(") + ponderacao + (canal == 2 ? QStringLiteral(")*2") : QStringLiteral(")"));
}

QString tituloResultado(const QString& grandeza, const QString& ponderacao, int canal)
{
    // Quantities ending in '%' carry no unit: "Dose%" on channel 2 gives "Dose% *2".
    if (grandeza.endsWith(u'%'))
        return canal == 2 ? grandeza + QStringLiteral(" *2") : grandeza;
    return tituloLeitura(grandeza, ponderacao, canal);
}

// --- Readings -------------------------------------------------------------------------

bool lerLeiturasDos(QSqlDatabase& db, qint64 idDos, LeiturasDos& out, QString* erro, const std::vector<int>* bandas1,
                    bool bandas2)
{
    // The output is reset first; the columns are five fixed ones, fifteen channel ones, then the
    // first channel's bands and the second's, and the index i below reads them in exactly this
    // order.
    out = LeiturasDos{};
    out.idDos = idDos;
    static const char* const grandezas[] = {"Pico_min", "Max_min", "Min_min", "Lavg_min", "Leq_min"};
    QStringList cols{QStringLiteral("ID"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("ATIVO"),
                     QStringLiteral("Bandas")};
    for (int c = 1; c <= 3; ++c)
        for (const char* g : grandezas)
            cols << QStringLiteral("dos%1_%2").arg(c).arg(QLatin1String(g));
    std::vector<int> b1;
    // Without a band list, every band from 0 to kNumBandas - 1 is read.
    if (bandas1)
        b1 = *bandas1;
    else
        for (int b = 0; b < kNumBandas; ++b)
            b1.push_back(b);
    for (int b : b1)
        cols << colunaBanda("dos1_", b);
    if (bandas2)
        for (int b : bandasOitava())
            cols << colunaBanda("dos2_", b);
    // The hot read (up to 100,000 rows): straight through SQLite.
    db::RowCursor q(db, QStringLiteral("select %1 from tb_dos_lei where ID_DOS = ? order by ID").arg(cols.join(u',')),
                       {idDos});
    while (q.next()) {
        out.id.push_back(q.int64(0));
        out.dia.push_back(diaJuliano(q.value(1)));
        out.segundo.push_back(segundoDoDia(q.value(2)));
        // ATIVO 1 marks a reading inside a cut, stored as ativa 0; any other value gives 1.
        out.ativa.push_back(q.int64(3) == 1 ? 0 : 1);
        out.bandas.push_back(q.int64(4) == 1 ? 1 : 0);
        int i = 5;
        for (int c = 0; c < 3; ++c)
            for (int g = 0; g < LeiturasDos::kGrandezas; ++g)
                out.canal[c][g].push_back(q.number(i++));
        for (int b : b1)
            out.banda1[size_t(b)].push_back(q.number(i++));
        if (bandas2)
            for (int b = 0; b < 9; ++b)
                out.banda2[size_t(b)].push_back(q.number(i++));
    }
    // The cursor's error is checked only after the loop, so rows read before it stay in out while
    // false is returned.
    if (!q.error().isEmpty()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    return true;
}

// Refreshes ativa and the Lavg values of readings already loaded, in place, matching rows by
// position in ID order; more rows than loaded, fewer rows or a failing query give false, and rows
// already updated keep their new values.
bool relerLavg(QSqlDatabase& db, LeiturasDos& l)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executar(db,
                  QStringLiteral("select ATIVO, dos1_Lavg_min, dos2_Lavg_min, dos3_Lavg_min from tb_dos_lei "
                                 "where ID_DOS = ? order by ID"),
                  {l.idDos}, nullptr, &q))
        return false;
    size_t i = 0;
    const size_t n = l.id.size();
    while (q.next()) {
        if (i >= n)
            return false;
        l.ativa[i] = q.value(0).toInt() == 1 ? 0 : 1;
        for (int c = 0; c < 3; ++c)
            l.canal[size_t(c)][LeiturasDos::Lavg][i] = lerNumero(q.value(1 + c));
        ++i;
    }
    return i == n;
}

}  // namespace qhs::noise
