#include "heat/AvaliacaoCalor.h"
#include "platform/SqlDialect.h"

#include "heat/CalculoIBUTG.h"
#include "heat/Transacao.h"
#include "platform/DbValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qhs::heat {

namespace {

const QString kSelectLista = QStringLiteral("select * from tb_avaliacao");

QString inicioDoDia(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}
QString fimDoDia(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

bool executar(QSqlQuery& q, const QString& sql, const QVariantList& args, QString* erro)
{
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (q.exec())
        return true;
    *erro = q.lastError().text();
    return false;
}

QVariantMap chavesMinusculas(const QVariantMap& m)
{
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}

}  // namespace

// ---- List ------------------------------------------------------------------------------

ConsultaCalor consultaListaCalor()
{
    return {kSelectLista + QStringLiteral(" order by ID"), {}};
}

std::optional<QString> colunaOrdenacaoCalor(const QString& titulo)
{
    static const QList<QPair<QString, QString>> t{
        {QStringLiteral("Código"), QStringLiteral("ID")},
        {QStringLiteral("Data Inicial"), QStringLiteral("DataInicio")},
        {QStringLiteral("Data Final"), QStringLiteral("DataFim")},
        {QStringLiteral("Status"), QStringLiteral("Status")},
        {QStringLiteral("Empresa Avaliada"), QStringLiteral("EmpresaAvaliada")},
        {QStringLiteral("Avaliador"), QStringLiteral("Avaliador")},
        {QStringLiteral("Avaliado"), QStringLiteral("Avaliado")},
    };
    for (const auto& [tit, col] : t)
        if (tit == titulo)
            return col;
    return std::nullopt;
}

ConsultaCalor consultaListaOrdenada(const QString& coluna)
{
    // Only the columns of colunaOrdenacaoCalor reach here; an unknown one keeps ID.
    const QStringList permitidas{QStringLiteral("ID"), QStringLiteral("DataInicio"), QStringLiteral("DataFim"),
                                 QStringLiteral("Status"), QStringLiteral("EmpresaAvaliada"),
                                 QStringLiteral("Avaliador"), QStringLiteral("Avaliado")};
    const QString c = permitidas.contains(coluna) ? coluna : QStringLiteral("ID");
    return {kSelectLista + QStringLiteral(" order by ") + c + (c == QStringLiteral("ID") ? QString() : QStringLiteral(", ID")),
            {}};
}

ConsultaCalor consultaFiltroCalor(const FiltroCalor& f)
{
    ConsultaCalor c;
    c.sql = kSelectLista + QStringLiteral(" where DataInicio >= ? and DataFim <= ?");
    c.params << inicioDoDia(f.inicio) << fimDoDia(f.fim);
    if (!f.empresa.isEmpty()) {
        c.sql += QStringLiteral(" and EmpresaAvaliada = ?");
        c.params << f.empresa;
    }
    c.sql += QStringLiteral(" order by ID");
    return c;
}

Result<QStringList> empresasDoPeriodo(QSqlDatabase& db, const QDate& inicio, const QDate& fim)
{
    QSqlQuery q(db);
    QString erro;
    if (!executar(q,
                  QStringLiteral("select distinct EmpresaAvaliada from tb_avaliacao where DataInicio >= ? and "
                                 "DataFim <= ? and EmpresaAvaliada is not null and EmpresaAvaliada <> '' "
                                 "order by EmpresaAvaliada"),
                  {inicioDoDia(inicio), fimDoDia(fim)}, &erro))
        return Status::error(QStringLiteral("Erro ao ler as empresas avaliadas: ") + erro);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// ---- One evaluation ------------------------------------------------------------------------

Result<qint64> novaAvaliacaoCalor(QSqlDatabase& db, const QDate& hoje)
{
    QSqlQuery q(db);
    QString erro;
    if (!executar(q,
                  db::returningKey(db, QStringLiteral("insert into tb_avaliacao (Tipo, DataInicio, DataFim, Inicio, Fim) "
                                                      "values (?, ?, ?, ?, ?)")),
                  {QString::fromUtf8(kTipoIndividuo), db::fromDate(hoje), db::fromDate(hoje),
                   db::fromTime(QTime(8, 0)), db::fromTime(QTime(18, 0))},
                  &erro))
        return Status::error(QStringLiteral("Erro ao criar a avaliação: ") + erro);
    return db::insertedKey(q).toLongLong();
}

Status atualizarAvaliacaoCalor(QSqlDatabase& db, qint64 id, const QVariantMap& valores)
{
    if (valores.isEmpty())
        return Status::ok();
    const QSqlRecord rec = db.record(QStringLiteral("tb_avaliacao"));
    QStringList sets;
    QVariantList args;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        // Column names come from the program, never from the user; an unknown
        // one is a fault of the caller.
        if (rec.indexOf(it.key()) < 0)
            return Status::error(QStringLiteral("Coluna desconhecida em tb_avaliacao: ") + it.key());
        sets << it.key() + QStringLiteral(" = ?");
        args << it.value();
    }
    args << id;
    QSqlQuery q(db);
    QString erro;
    if (!executar(q, QStringLiteral("update tb_avaliacao set ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" where ID = ?"),
                  args, &erro))
        return Status::error(QStringLiteral("Erro ao gravar a avaliação: ") + erro);
    return Status::ok();
}

QVariantMap lerAvaliacaoLinha(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    QString erro;
    QVariantMap m;
    if (!executar(q, QStringLiteral("select * from tb_avaliacao where ID = ?"), {id}, &erro) || !q.next())
        return m;
    // Keys in the program's spelling and values as SQLite stores them, on
    // either engine (PostgreSQL gives lower-case names and typed dates).
    const QSqlRecord r = q.record();
    const bool pg = db::isPostgres(db);
    for (int i = 0; i < r.count(); ++i)
        m.insert(pg ? db::columnSpelling(QStringLiteral("tb_avaliacao"), r.fieldName(i)) : r.fieldName(i),
                 pg ? db::asStored(r.value(i)) : r.value(i));
    return m;
}

int contarEventos(QSqlDatabase& db, qint64 idAvaliacao)
{
    QSqlQuery q(db);
    QString erro;
    if (!executar(q, QStringLiteral("select count(*) from tb_avind where ID_Avaliacao = ?"), {idAvaliacao}, &erro) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

CamposNorma camposNorma(const QString& norma, const QString& descanso)
{
    CamposNorma c;
    c.descanso = norma == QLatin1String(kNR15);
    c.regime = c.descanso && descanso == QString::fromUtf8(kDescansoMesmoLocal);
    c.aclimatizado = norma == QLatin1String(kNHO062017) || norma == QLatin1String(kNHO062025);
    c.correcaoVestimenta = c.aclimatizado || norma == QLatin1String(kNR152019);
    return c;
}

Status podeAbrirResultados(const QString& norma, const QString& descanso)
{
    if (norma.trimmed().isEmpty())
        return Status::warning(QString::fromUtf8(kMsgInformeCriterio));
    if (norma == QLatin1String(kNR15) && descanso.trimmed().isEmpty())
        return Status::warning(QString::fromUtf8(kMsgInformeDescanso));
    return Status::ok();
}

Status excluirAvaliacaoCalor(QSqlDatabase& db, qint64 id)
{
    Transacao tr(db);
    if (!tr.iniciada())
        return Status::error(QStringLiteral("Erro ao excluir a avaliação: ") + tr.erroInicio());
    QSqlQuery q(db);
    QString erro;
    // Readings of the events, then the events, then the header.
    const bool ok =
        executar(q, QStringLiteral("delete from tb_tempavind where ID_AvInd in (select ID from tb_avind where ID_Avaliacao = ?)"),
                 {id}, &erro) &&
        executar(q, QStringLiteral("delete from tb_tempavind where ID_Avaliacao = ?"), {id}, &erro) &&
        executar(q, QStringLiteral("delete from tb_avind where ID_Avaliacao = ?"), {id}, &erro) &&
        executar(q, QStringLiteral("delete from tb_avaliacao where ID = ?"), {id}, &erro);
    if (!ok || !tr.confirmar(&erro))
        return Status::error(QStringLiteral("Erro ao excluir a avaliação: ") + erro);
    return Status::ok();
}

// ---- Pickers ----------------------------------------------------------------------------

QStringList colunasAvaliado()
{
    return {QStringLiteral("Avaliado"), QStringLiteral("Matricula"), QStringLiteral("Depto"), QStringLiteral("Cargo"),
            QStringLiteral("Funcao"), QStringLiteral("GrpHomogeneo"), QStringLiteral("tipodoc_avaliado"),
            QStringLiteral("numdoc_avaliado")};
}

QStringList colunasAvaliador()
{
    return {QStringLiteral("Avaliador"), QStringLiteral("tipodoc_avaliador"), QStringLiteral("numdoc_avaliador")};
}

QVariantMap valoresVaziosCalor(const QStringList& colunas)
{
    QVariantMap m;
    for (const QString& c : colunas)
        m.insert(c, QVariant(QMetaType::fromType<QString>()));
    return m;
}

QVariantMap valoresAvaliadoCalor(const QVariantMap& pessoa)
{
    const QVariantMap p = chavesMinusculas(pessoa);
    return {{QStringLiteral("Avaliado"), p.value(QStringLiteral("nome"))},
            {QStringLiteral("Matricula"), p.value(QStringLiteral("matricula"))},
            {QStringLiteral("Depto"), p.value(QStringLiteral("depto"))},
            {QStringLiteral("Cargo"), p.value(QStringLiteral("cargo"))},
            {QStringLiteral("Funcao"), p.value(QStringLiteral("funcao"))},
            {QStringLiteral("GrpHomogeneo"), p.value(QStringLiteral("ges")).toString().toUpper().left(10)},
            {QStringLiteral("tipodoc_avaliado"), p.value(QStringLiteral("tipodoc"))},
            {QStringLiteral("numdoc_avaliado"), p.value(QStringLiteral("numdoc"))}};
}

QVariantMap valoresAvaliadorCalor(const QVariantMap& pessoa)
{
    const QVariantMap p = chavesMinusculas(pessoa);
    return {{QStringLiteral("Avaliador"), p.value(QStringLiteral("nome"))},
            {QStringLiteral("tipodoc_avaliador"), p.value(QStringLiteral("tipodoc"))},
            {QStringLiteral("numdoc_avaliador"), p.value(QStringLiteral("numdoc"))}};
}

// ---- Pictures -------------------------------------------------------------------------------

QString pastaImagensEvento(const QString& appDir, qint64 idAvInd)
{
    return QDir(appDir).filePath(QString::fromUtf8(kPastaImagensCalor) + u'/' +
                                 QStringLiteral("%1").arg(idAvInd, 6, 10, QLatin1Char('0')));
}

QString caminhoImagemEvento(const QString& appDir, qint64 idAvInd, int n)
{
    return QDir(pastaImagensEvento(appDir, idAvInd)).filePath(QStringLiteral("img%1.jpg").arg(n));
}

Status anexarImagemEvento(const QString& appDir, qint64 idAvInd, int n, const QString& origem)
{
    if (!QDir().mkpath(pastaImagensEvento(appDir, idAvInd)))
        return Status::error(QStringLiteral("Não foi possível criar a pasta de imagens do evento."));
    const QString destino = caminhoImagemEvento(appDir, idAvInd, n);
    if (QFileInfo(origem).absoluteFilePath() == QFileInfo(destino).absoluteFilePath())
        return Status::ok();
    QFile::remove(destino);
    if (!QFile::copy(origem, destino))
        return Status::error(QStringLiteral("Não foi possível copiar a imagem: ") + origem);
    return Status::ok();
}

Status removerImagemEvento(const QString& appDir, qint64 idAvInd, int n)
{
    const QString arq = caminhoImagemEvento(appDir, idAvInd, n);
    if (QFile::exists(arq) && !QFile::remove(arq))
        return Status::error(QStringLiteral("Não foi possível excluir a imagem: ") + arq);
    return Status::ok();
}

// ---- Route ---------------------------------------------------------------------------------------

Result<std::vector<PosicaoGps>> posicoesEvento(QSqlDatabase& db, qint64 idAvInd)
{
    QSqlQuery q(db);
    QString erro;
    if (!executar(q, QStringLiteral("select NSerieRegua, DataE, DataS, HoraE, HoraS from tb_avind where ID = ?"),
                  {idAvInd}, &erro))
        return Status::error(QStringLiteral("Erro ao ler o evento: ") + erro);
    if (!q.next())
        return Status::warning(QString::fromUtf8(kMsgAvaliacaoNaoSelecionada));
    const QString regua = q.value(0).toString();
    const QDate de = db::toDate(q.value(1)), ate = db::toDate(q.value(2)).isValid() ? db::toDate(q.value(2)) : de;
    const QTime he = db::toTime(q.value(3)), hs = db::toTime(q.value(4));
    QSqlQuery g(db);
    if (!executar(g,
                  QStringLiteral("select LATITUDE, LONGITUDE from tb_temp_gps where NSERIE = ? and DATA >= ? and "
                                 "DATA <= ? and substr(HORA, 12, 8) >= ? and substr(HORA, 12, 8) <= ? order by ID"),
                  {regua, inicioDoDia(de), fimDoDia(ate), he.toString(QStringLiteral("HH:mm:ss")),
                   hs.isValid() ? hs.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("23:59:59")},
                  &erro))
        return Status::error(QStringLiteral("Erro ao ler as posições: ") + erro);
    std::vector<PosicaoGps> out;
    while (g.next()) {
        bool okLat = false, okLng = false;
        const double lat = g.value(0).toString().trimmed().replace(u',', u'.').toDouble(&okLat);
        const double lng = g.value(1).toString().trimmed().replace(u',', u'.').toDouble(&okLng);
        if (okLat && okLng)
            out.push_back({lat, lng});
    }
    return out;
}

QString paginaRota(const QString& modelo, const std::vector<PosicaoGps>& pos)
{
    auto num = [](double v) { return QString::number(v, 'g', 10); };
    auto par = [&](const PosicaoGps& p) { return num(p.latitude) + u',' + num(p.longitude); };
    QString linhas;
    for (const PosicaoGps& p : pos)
        linhas += QStringLiteral("{coord: new google.maps.LatLng(") + par(p) + QStringLiteral(")},\n");
    QString s = modelo;
    s.replace(QStringLiteral("V_CENTER"),
              QStringLiteral("lat:") + num(pos.front().latitude) + QStringLiteral(", lng:") + num(pos.front().longitude));
    s.replace(QStringLiteral("V_COORDENADAS"), linhas);
    s.replace(QStringLiteral("V_MARCADORES"),
              QStringLiteral("[") + par(pos.front()) + QStringLiteral("],[") + par(pos.back()) + QStringLiteral("]"));
    return s;
}

Status gerarRotaEvento(QSqlDatabase& db, qint64 idAvInd, const QString& appDir, QString* pagina)
{
    Result<std::vector<PosicaoGps>> pos = posicoesEvento(db, idAvInd);
    if (!pos)
        return pos.status();
    if (pos->empty())
        return Status::warning(QString::fromUtf8(kMsgSemGps));
    QFile modelo(QDir(appDir).filePath(QStringLiteral("mapa/mapa_limpo.html")));
    if (!modelo.open(QIODevice::ReadOnly))
        return Status::error(QStringLiteral("Modelo do mapa não encontrado: ") + modelo.fileName());
    const QString html = paginaRota(QString::fromUtf8(modelo.readAll()), *pos);
    const QString destino = QDir(appDir).filePath(QStringLiteral("mapa/mapa.html"));
    QFile out(destino);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html.toUtf8()) < 0)
        return Status::error(QStringLiteral("Não foi possível gravar o mapa: ") + destino);
    if (pagina)
        *pagina = destino;
    return Status::ok();
}

// ---- Raw readings ---------------------------------------------------------------------------------

Result<QStringList> reguasComLeituras(QSqlDatabase& db)
{
    QSqlQuery q(db);
    QString erro;
    if (!executar(q, QStringLiteral("select distinct Regua from tb_temperatura where Regua is not null order by Regua"), {},
                  &erro))
        return Status::error(QStringLiteral("Erro ao selecionar dados: ") + erro);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Result<std::vector<QDate>> diasDaRegua(QSqlDatabase& db, const QString& regua)
{
    QSqlQuery q(db);
    QString erro;
    if (!executar(q, QStringLiteral("select distinct substr(Data, 1, 10) from tb_temperatura where Regua = ? order by 1"),
                  {regua}, &erro))
        return Status::error(QStringLiteral("Erro ao selecionar dados: ") + erro);
    std::vector<QDate> out;
    while (q.next())
        out.push_back(QDate::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd")));
    return out;
}

ConsultaCalor consultaLeiturasRegua(const QString& regua, const QDate& dia)
{
    return {QStringLiteral("select * from tb_temperatura where Regua = ? and Data >= ? and Data <= ? order by Hora"),
            {regua, inicioDoDia(dia), fimDoDia(dia)}};
}

Status atualizarDataCalibracao(QSqlDatabase& db, const QString& regua, const QDate& dia,
                               const std::optional<QDate>& data, const QDate& hoje)
{
    if (regua.isEmpty())
        return Status::warning(QString::fromUtf8(kMsgSelecioneSensor));
    if (!dia.isValid())
        return Status::warning(QString::fromUtf8(kMsgSelecionePeriodo));
    if (!data || !data->isValid() || *data < hoje.addDays(-1080) || *data > dia)
        return Status::warning(QString::fromUtf8(kMsgDataCalibracaoInvalida));
    if (*data > hoje)
        return Status::warning(QString::fromUtf8(kMsgDataCalibracaoFutura));
    QSqlQuery q(db);
    QString erro;
    if (!executar(q, QStringLiteral("update tb_temperatura set DataCalibracao = ? where Regua = ? and Data >= ? and Data <= ?"),
                  {db::fromDate(*data), regua, inicioDoDia(dia), fimDoDia(dia)}, &erro))
        return Status::error(QStringLiteral("Erro ao atualizar a data de calibração: ") + erro);
    return Status::info(QString::fromUtf8(kMsgDataCalibracaoAtualizada));
}

}  // namespace qhs::heat
