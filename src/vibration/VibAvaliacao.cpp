#include "vibration/VibAvaliacao.h"
#include "data/Database.h"

#include "platform/DbValue.h"
#include "platform/SqlDialect.h"
#include "platform/Formats.h"
#include "platform/RowCursor.h"
#include "vibration/VibRecords.h"
#include "vibration/VibText.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace qhs::vibration {

namespace {

// Runs the bound statements in order inside one transaction; the first
// failure rolls everything back and is returned as an error.
struct Passo {
    QString sql;
    QVariantList valores;
};

Status emTransacao(QSqlDatabase& db, const std::vector<Passo>& passos, const QString& falha)
{
    if (!data::beginTransaction(db))
        return Status::error(falha + db.lastError().text());
    for (const Passo& p : passos) {
        QSqlQuery q(db);
        bool ok = q.prepare(p.sql);
        for (int i = 0; ok && i < p.valores.size(); ++i)
            q.bindValue(i, p.valores[i]);
        if (!ok || !q.exec()) {
            const QString erro = q.lastError().text();
            db.rollback();
            return Status::error(falha + erro);
        }
    }
    if (!db.commit()) {
        const QString erro = db.lastError().text();
        db.rollback();
        return Status::error(falha + erro);
    }
    return Status::ok();
}

std::optional<bool> existe(QSqlDatabase& db, const QString& tabela, qint64 id, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from %1 where ID = ?").arg(tabela));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        *erro = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

// "1899-12-30 08:00:01" (or "08:00:01"): the time of day, read digit by digit
// (a component may hold 100,000 samples); invalid when it is not that form.
QTime horaDoTexto(const QString& t)
{
    const qsizetype i = t.size() - 8;
    if (i < 0 || t[i + 2] != u':' || t[i + 5] != u':')
        return {};
    const auto d = [&t](qsizetype k) { return t[k].digitValue(); };
    for (qsizetype k : {i, i + 1, i + 3, i + 4, i + 6, i + 7})
        if (d(k) < 0)
            return {};
    return QTime(d(i) * 10 + d(i + 1), d(i + 3) * 10 + d(i + 4), d(i + 6) * 10 + d(i + 7));
}

const char* const kColunasQuantidade[6] = {"VMedAMR_", "VMax_", "VMin_", "VPico_", "VPicoPico_", "VVDVj_"};

}  // namespace

QString vibTabelaComponentes(VibCanal c)
{
    return c == VibCanal::A ? QStringLiteral("tb_vib_comCA") : QStringLiteral("tb_vib_comCB");
}
QString vibTabelaAmostras(VibCanal c)
{
    return c == VibCanal::A ? QStringLiteral("tb_vib_res_c_avCA") : QStringLiteral("tb_vib_res_c_avCB");
}
QString vibTabelaEixos(VibCanal c)
{
    return c == VibCanal::A ? QStringLiteral("tb_vib_res_f_avCA") : QStringLiteral("tb_vib_res_f_avCB");
}
QString vibTabelaEspectro(VibCanal c)
{
    return c == VibCanal::A ? QStringLiteral("tb_vib_freq_f_ca") : QStringLiteral("tb_vib_freq_f_cb");
}
QString vibSufixoCanal(VibCanal c)
{
    return c == VibCanal::A ? QStringLiteral("_CanalA") : QStringLiteral("_CanalB");
}
QChar vibLetraCanal(VibCanal c)
{
    return c == VibCanal::A ? u'A' : u'B';
}

Status excluirAvaliacaoVib(QSqlDatabase& db, qint64 idVib)
{
    QString erro;
    const std::optional<bool> ha = existe(db, QStringLiteral("tb_vib_cab"), idVib, &erro);
    if (!ha)
        return Status::error(QStringLiteral("Não foi possível excluir a avaliação: ") + erro);
    if (!*ha)
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idVib));

    std::vector<Passo> passos;
    const QVariantList id{idVib};
    for (VibCanal c : {VibCanal::A, VibCanal::B}) {
        const QString sub = QStringLiteral("(select ID from %1 where ID_Vib = ?)").arg(vibTabelaComponentes(c));
        for (const QString& t : {vibTabelaAmostras(c), vibTabelaEixos(c), vibTabelaEspectro(c)})
            passos.push_back({QStringLiteral("delete from %1 where ID_Com in %2").arg(t, sub), id});
        passos.push_back({QStringLiteral("delete from %1 where ID_Vib = ?").arg(vibTabelaComponentes(c)), id});
    }
    // The history's spectra hang on the history rows, not on the evaluation.
    passos.push_back({QStringLiteral("delete from tb_vib_freq where ID_Vib_Med in "
                                     "(select ID from tb_vib_med where ID_Vib = ?)"),
                      id});
    for (const char* t : {"tb_vib_eve", "tb_vib_eve_c", "tb_vib_med", "tb_vib_res", "tb_vib_res_c", "tb_vib_res_f",
                          "tb_vib_freq_f", "tb_vib_gps"})
        passos.push_back({QStringLiteral("delete from %1 where ID_Vib = ?").arg(QLatin1String(t)), id});
    passos.push_back({QStringLiteral("delete from tb_vib_cab where ID = ?"), id});
    return emTransacao(db, passos, QStringLiteral("Não foi possível excluir a avaliação: "));
}

QString vibTipoTexto(const QString& codigo)
{
    const QString c = codigo.trimmed();
    if (c == u"00001")
        return QStringLiteral("corpo inteiro");
    if (c == u"00002")
        return QStringLiteral("mãos e braços");
    if (c == u"00003")
        return QStringLiteral("building");
    if (c == u"00004")
        return QStringLiteral("outros");
    return c;
}

QString vibPonderacaoTexto(const QString& codigo)
{
    static const char* const nomes[] = {"WD", "WK", "WH", "WM", "linear"};
    bool ok = false;
    const int i = codigo.trimmed().toInt(&ok);
    return ok && i >= 0 && i <= 4 && codigo.trimmed().size() == 3 ? QString::fromLatin1(nomes[i]) : codigo;
}

QString vibLinhaEixo(QChar eixo, const QString& codigo, double fator)
{
    static const char* const nomes[] = {"Wd", "Wk", "Wh", "Wm"};
    const QString inicio = QStringLiteral("Eixo ") + eixo + QStringLiteral(": ");
    const QString c = codigo.trimmed();
    if (c == u"004")
        return inicio + QStringLiteral("linear");
    for (int i = 0; i < 4; ++i)
        if (c == QStringLiteral("00%1").arg(i))
            return inicio + QString::fromLatin1(nomes[i]) + QStringLiteral(" - f = ") + fmt::number(fator, 1);
    return inicio + c;
}

QString vibSensibilidadeTexto(double s1, double s2, double s3)
{
    const auto n = [](double v) {
        QString s = fmt::number(v, 3);
        while (s.contains(u',') && s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u','))
            s.chop(1);
        return s;
    };
    const QString u = QStringLiteral(" mV/m/s²");
    return QStringLiteral("Eixo 1: ") + n(s1) + u + QStringLiteral(" - Eixo 2: ") + n(s2) + u +
           QStringLiteral(" - Eixo 3: ") + n(s3) + u;
}

std::array<VibEixoConfig, 3> vibEixosCanal(const QVariantMap& cab, VibCanal canal)
{
    QVariantMap m;
    for (auto it = cab.begin(); it != cab.end(); ++it)
        m.insert(it.key().toLower(), it.value());
    const QString suf = vibSufixoCanal(canal).toLower();
    std::array<VibEixoConfig, 3> out{{{u'X', {}, 0}, {u'Y', {}, 0}, {u'Z', {}, 0}}};
    for (VibEixoConfig& e : out)
        for (int k = 1; k <= 3; ++k) {
            const QString base = QStringLiteral("eixo%1").arg(k);
            if (m.value(base + u'_' + suf.mid(1)).toString().trimmed().toUpper() == QString(e.eixo)) {
                e.codigo = m.value(base + QStringLiteral("p_") + suf.mid(1)).toString().trimmed();
                e.fator = m.value(base + QStringLiteral("f_") + suf.mid(1)).toDouble();
                break;
            }
        }
    return out;
}

QString vibPastaImagensComponente(const QString& appDir, qint64 idCom)
{
    return QDir(appDir).filePath(QString::fromLatin1(kVibPastaImagens) + u'/' +
                                 QStringLiteral("%1").arg(idCom, 6, 10, QLatin1Char('0')));
}

QString vibArquivoImagem(const QString& appDir, VibCanal canal, qint64 idCom, int n)
{
    return QDir(vibPastaImagensComponente(appDir, idCom))
        .filePath(QStringLiteral("img%1C%2.jpg").arg(n).arg(vibLetraCanal(canal)));
}

QString vibNomeSeguro(const QString& texto)
{
    const QString sem = texto.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar ch : sem) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;
        const bool bom = (ch.unicode() < 128 && ch.isLetterOrNumber()) || ch == u'-' || ch == u'.' || ch == u'_';
        const QChar c = bom ? ch : u'_';
        if (c == u'_' && out.endsWith(u'_'))
            continue;
        out += c;
    }
    // No hidden file, no ".." part, no trailing dot or separator.
    while (out.startsWith(u'.') || out.startsWith(u'_'))
        out.remove(0, 1);
    out.replace(QStringLiteral(".."), QStringLiteral("_"));
    while (out.endsWith(u'.') || out.endsWith(u'_'))
        out.chop(1);
    return out;
}

QString vibNomeCopiaPdf(qint64 idVib, VibCanal canal, const QString& avaliado, const QDate& data)
{
    QString nome = QStringLiteral("Vibracao_%1_Canal%2").arg(idVib, 6, 10, QLatin1Char('0')).arg(vibLetraCanal(canal));
    const QString pessoa = vibNomeSeguro(avaliado).left(60);
    if (!pessoa.isEmpty())
        nome += u'_' + pessoa;
    if (data.isValid())
        nome += u'_' + data.toString(QStringLiteral("yyyyMMdd"));
    return nome + QStringLiteral(".pdf");
}

Result<std::vector<VibAmostraTela>> lerAmostrasComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom)
{
    QStringList cols{QStringLiteral("ID"), QStringLiteral("Seq"), QStringLiteral("Hora"), QStringLiteral("ATIVO")};
    for (const char* q : kColunasQuantidade)
        for (const char* e : {"X", "Y", "Z"})
            cols << QString::fromLatin1(q) + QLatin1String(e);
    db::RowCursor c(db,
                       QStringLiteral("select %1 from %2 where ID_Com = ? order by Seq, ID")
                           .arg(cols.join(QStringLiteral(", ")), vibTabelaAmostras(canal)),
                       {idCom});
    std::vector<VibAmostraTela> out;
    while (c.next()) {
        VibAmostraTela a;
        a.id = c.int64(0);
        a.seq = c.isNull(1) ? double(out.size() + 1) : c.number(1);
        a.hora = horaDoTexto(c.text(2));
        a.ativo = c.isNull(3) || c.int64(3) != 0;
        for (int q = 0; q < 6; ++q)
            for (int e = 0; e < 3; ++e)
                a.v[q][e] = c.isNull(4 + q * 3 + e) ? std::nan("") : c.number(4 + q * 3 + e);
        out.push_back(a);
    }
    if (!c.error().isEmpty())
        return Status::error(QStringLiteral("Não foi possível ler as amostras da componente: ") + c.error());
    return out;
}

Result<std::vector<double>> lerEspectroComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, QChar eixo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from %1 where ID_Com = ? and Canal = ? order by Canal").arg(vibTabelaEspectro(canal)));
    q.addBindValue(idCom);
    q.addBindValue(QString(vibLetraCanal(canal)) + eixo);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler o espectro: ") + q.lastError().text());
    std::vector<double> out;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (const QString& col : vibBandColumns()) {
            const QVariant v = r.value(col);
            out.push_back(v.isNull() ? std::nan("") : v.toDouble());
        }
    }
    return out;
}

QVariantMap vibLerLinha(QSqlDatabase& db, const QString& tabela, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from %1 where ID = ?").arg(tabela));
    q.addBindValue(id);
    QVariantMap out;
    if (q.exec() && q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(db::columnSpelling(tabela, r.fieldName(i)), db::asStored(r.value(i)));
    }
    return out;
}

Status verificarTemposExposicao(QSqlDatabase& db, qint64 idVib)
{
    for (VibCanal c : {VibCanal::A, VibCanal::B}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select Componente, TempoExp from %1 where ID_Vib = ? order by ID")
                      .arg(vibTabelaComponentes(c)));
        q.addBindValue(idVib);
        if (!q.exec())
            return Status::error(QStringLiteral("Não foi possível ler as componentes: ") + q.lastError().text());
        while (q.next()) {
            const QString descricao = q.value(0).toString();
            if (descricao.trimmed().isEmpty())
                continue;
            if (durationFromDb(q.value(1)).value_or(0) == 0)
                return Status::warning(QStringLiteral("Informe o tempo de exposição da Componente\r") + descricao);
        }
    }
    return Status::ok();
}

// ---- The evaluation list ------------------------------------------------------------

namespace {

QVariantMap linhaMinuscula(const QSqlRecord& r)
{
    QVariantMap out;
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i).toLower(), db::asStored(r.value(i)));
    return out;
}

Result<std::vector<QVariantMap>> linhas(QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < valores.size(); ++i)
        q.bindValue(i, valores[i]);
    if (!ok || !q.exec())
        return Status::error(QStringLiteral("Não foi possível ler as avaliações: ") + q.lastError().text());
    std::vector<QVariantMap> out;
    while (q.next())
        out.push_back(linhaMinuscula(q.record()));
    return out;
}

Result<QStringList> distintos(QSqlDatabase& db, const QString& coluna, const QDate& de, const QDate& ate)
{
    const Result<std::vector<QVariantMap>> r =
        linhas(db,
               QStringLiteral("select %1 from tb_vib_cab where Data >= ? and Data <= ? and coalesce(%1, '') <> '' "
                              "group by %1 order by %1")
                   .arg(coluna),
               {db::fromDate(de), db::fromDate(ate)});
    if (!r)
        return r.status();
    QStringList out;
    for (const QVariantMap& m : *r)
        out << m.value(coluna.toLower()).toString();
    return out;
}

}  // namespace

std::optional<QString> vibColunaOrdem(const QString& titulo)
{
    static const QHash<QString, QString> colunas{{QStringLiteral("Data"), QStringLiteral("Data")},
                                                 {QStringLiteral("Hora"), QStringLiteral("Hora")},
                                                 {QStringLiteral("Nº de Série"), QStringLiteral("NumSerie")},
                                                 {QStringLiteral("Modelo"), QStringLiteral("Modelo")},
                                                 {QStringLiteral("Empresa Avaliada"), QStringLiteral("EmpresaAvaliada")},
                                                 {QStringLiteral("Avaliado"), QStringLiteral("Avaliado")},
                                                 {QStringLiteral("Matrícula"), QStringLiteral("Matricula")}};
    const auto it = colunas.find(titulo);
    if (it == colunas.end())
        return std::nullopt;
    return *it;
}

Result<std::vector<QVariantMap>> listarAvaliacoesVib(QSqlDatabase& db, const std::optional<FiltroVib>& filtro,
                                                     const QString& colunaOrdem)
{
    if (filtro) {
        QString sql = QStringLiteral("select * from tb_vib_cab where Data >= ? and Data <= ? ");
        QVariantList v{db::fromDate(filtro->de), db::fromDate(filtro->ate)};
        if (!filtro->numSerie.isEmpty()) {
            sql += QStringLiteral("and NumSerie = ? ");
            v << filtro->numSerie;
        }
        if (!filtro->empresaAvaliada.isEmpty()) {
            sql += QStringLiteral("and EmpresaAvaliada = ? ");
            v << filtro->empresaAvaliada;
        }
        return linhas(db, sql + QStringLiteral("order by Data, ID"), v);
    }
    // The column comes from the fixed list of vibColunaOrdem, never from input.
    QString ordem = QStringLiteral("Data, Hora");
    for (const QString& t : {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Nº de Série"),
                             QStringLiteral("Modelo"), QStringLiteral("Empresa Avaliada"), QStringLiteral("Avaliado"),
                             QStringLiteral("Matrícula")})
        if (vibColunaOrdem(t) == colunaOrdem)
            ordem = colunaOrdem;
    return linhas(db, QStringLiteral("select * from tb_vib_cab order by %1, ID").arg(ordem), {});
}

Result<QStringList> vibNumerosSerie(QSqlDatabase& db, const QDate& de, const QDate& ate)
{
    return distintos(db, QStringLiteral("NumSerie"), de, ate);
}

Result<QStringList> vibEmpresasAvaliadas(QSqlDatabase& db, const QDate& de, const QDate& ate)
{
    return distintos(db, QStringLiteral("EmpresaAvaliada"), de, ate);
}

// ---- Parties ------------------------------------------------------------------------

Status definirParteVib(QSqlDatabase& db, qint64 idVib, PapelVib papel, const ParteVib& p)
{
    QString sql;
    QVariantList v;
    const QVariant id = p.id > 0 ? QVariant(p.id) : QVariant();
    switch (papel) {
    case PapelVib::EmpresaAvaliada:
        sql = QStringLiteral("update tb_vib_cab set EmpresaAvaliada = ?, id_emp_avaliada = ?, Avaliado = '', "
                             "Matricula = '', departamento = '', cargo = '', funcao = '', GrpHomogeneo = '', "
                             "tipodoc_avaliado = '', numdoc_avaliado = '' where ID = ?");
        v = {p.nome, id};
        break;
    case PapelVib::EmpresaAvaliadora:
        sql = QStringLiteral("update tb_vib_cab set EmpresaAvaliadora = ?, id_emp_avaliadora = ?, Avaliador = '', "
                             "tipodoc_avaliador = '', numdoc_avaliador = '' where ID = ?");
        v = {p.nome, id};
        break;
    case PapelVib::Avaliado:
        sql = QStringLiteral("update tb_vib_cab set Avaliado = ?, Matricula = ?, departamento = ?, cargo = ?, "
                             "funcao = ?, GrpHomogeneo = ?, tipodoc_avaliado = ?, numdoc_avaliado = ? where ID = ?");
        v = {p.nome, p.matricula.left(20), p.departamento.left(30), p.cargo.left(30), p.funcao.left(30), p.ghe.left(20),
             p.tipoDoc, p.numDoc};
        break;
    case PapelVib::Avaliador:
        sql = QStringLiteral("update tb_vib_cab set Avaliador = ?, tipodoc_avaliador = ?, numdoc_avaliador = ? "
                             "where ID = ?");
        v = {p.nome, p.tipoDoc, p.numDoc};
        break;
    }
    v << idVib;
    return emTransacao(db, {{sql, v}}, QStringLiteral("Não foi possível gravar a avaliação: "));
}

Status gravarCampoVib(QSqlDatabase& db, qint64 idVib, const QString& coluna, const QVariant& valor)
{
    static const QStringList permitidas{QStringLiteral("RegistrodeCampo"), QStringLiteral("comentarios"),
                                        QStringLiteral("RegistrodeCampoB"), QStringLiteral("ComentariosB"),
                                        QStringLiteral("Jornada"), QStringLiteral("NumCertVib"),
                                        QStringLiteral("DataCalibEquipX"), QStringLiteral("NSCalib")};
    if (!permitidas.contains(coluna))
        return Status::error(QStringLiteral("Coluna não editável: ") + coluna);
    return emTransacao(db, {{QStringLiteral("update tb_vib_cab set %1 = ? where ID = ?").arg(coluna), {valor, idVib}}},
                       QStringLiteral("Não foi possível gravar a avaliação: "));
}

Status gravarCampoComponenteVib(QSqlDatabase& db, VibCanal canal, qint64 idCom, const QString& coluna,
                                const QVariant& valor)
{
    static const QStringList permitidas{QStringLiteral("Componente"), QStringLiteral("Descritivo"),
                                        QStringLiteral("TitImg1"),    QStringLiteral("TitImg2"),
                                        QStringLiteral("TempoExp"),   QStringLiteral("NRep"),
                                        QStringLiteral("NCiclo")};
    if (!permitidas.contains(coluna))
        return Status::error(QStringLiteral("Coluna não editável: ") + coluna);
    return emTransacao(
        db, {{QStringLiteral("update %1 set %2 = ? where ID = ?").arg(vibTabelaComponentes(canal), coluna), {valor, idCom}}},
        QStringLiteral("Não foi possível gravar a componente: "));
}

Result<std::vector<QVariantMap>> lerComponentesVib(QSqlDatabase& db, qint64 idVib, VibCanal canal)
{
    return linhas(db, QStringLiteral("select * from %1 where ID_Vib = ? order by ID").arg(vibTabelaComponentes(canal)),
                  {idVib});
}

Result<std::vector<std::pair<double, double>>> lerPontosGpsVib(QSqlDatabase& db, qint64 idVib)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select LATITUDE, LONGITUDE from tb_vib_gps where ID_VIB = ? order by ID"));
    q.addBindValue(idVib);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler os pontos de GPS: ") + q.lastError().text());
    std::vector<std::pair<double, double>> out;
    while (q.next()) {
        const auto lat = fmt::parseDouble(q.value(0).toString().trimmed().replace(u',', u'.'));
        const auto lng = fmt::parseDouble(q.value(1).toString().trimmed().replace(u',', u'.'));
        if (lat && lng)
            out.emplace_back(*lat, *lng);
    }
    if (out.empty())
        return Status::warning(QStringLiteral("Não há dados de GPS para o Histograma selecionado!"));
    return out;
}

}  // namespace qhs::vibration
