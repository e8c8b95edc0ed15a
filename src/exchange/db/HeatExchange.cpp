#include "exchange/db/HeatExchange.h"

#include "exchange/ExchangeFile.h"
#include "exchange/db/Exportacao.h"
#include "exchange/db/TabelaBanco.h"
#include "noise/Recalculo.h"
#include "platform/DbValue.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace qhs::exchange {

namespace {

QString tabela(int i) { return QString::fromLatin1(kTabelasCalor[size_t(i)]); }
QString arquivo(int i) { return QString::fromLatin1(kArquivosCalor[size_t(i)]); }

Ligacao fixa(const QString& coluna, qint64 valor)
{
    return {coluna, [valor](const QVariant&) -> Result<QVariant> { return QVariant(valor); }};
}

// Columns that tell one heat evaluation from another when the keys differ.
const char* const kIdentidade[] = {"EmpresaAvaliada", "Avaliado", "IButton", "DataInicio", "Inicio"};

}  // namespace

Result<QString> nomePastaCalor(QSqlDatabase& db, qint64 idAvaliacao)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DataInicio FROM tb_avaliacao WHERE ID = ?"));
    q.addBindValue(idAvaliacao);
    if (!q.exec())
        return Status::error(
            QStringLiteral("Não foi possível ler a avaliação %1: %2").arg(idAvaliacao).arg(q.lastError().text()));
    if (!q.next())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idAvaliacao));
    const QDate inicio = db::toDate(q.value(0));
    return QStringLiteral("IBU") + QStringLiteral("%1").arg(idAvaliacao, 4, 10, QLatin1Char('0')) + u'_'
        + (inicio.isValid() ? inicio.toString(QStringLiteral("ddMMyyyy")) : QString());
}

Result<QString> exportarCalor(QSqlDatabase& db, qint64 idAvaliacao, const QString& pastaDestino)
{
    Result<QString> nome = nomePastaCalor(db, idAvaliacao);
    if (!nome)
        return nome.status();
    const QString condicoes[] = {QStringLiteral("ID = ?"), QStringLiteral("ID_Avaliacao = ?"),
                                 QStringLiteral("ID_Avaliacao = ?")};
    const QString ordens[] = {QStringLiteral("ID"), QStringLiteral("HoraE, ID"), QStringLiteral("Hora, ID")};
    QList<ArquivoExportado> arquivos;
    for (int i = 0; i < 3; ++i)
        arquivos << ArquivoExportado{arquivo(i), tabela(i), condicoes[i], {idAvaliacao}, ordens[i]};
    return exportarPasta(db, QDir(pastaDestino).filePath(*nome), arquivos);
}

Result<ArquivosCalor> carregarCalor(const QString& pasta)
{
    QStringList nomes;
    for (const char* n : kArquivosCalor)
        nomes << QString::fromLatin1(n);
    Result<QList<ExchangeTable>> t = carregarArquivos(pasta, nomes, 3);
    if (!t)
        return t.status();
    ArquivosCalor a;
    a.pasta = pasta;
    for (int i = 0; i < 3; ++i)
        a.tabelas[size_t(i)] = std::move((*t)[i]);
    return a;
}

Result<qint64> calorExistente(QSqlDatabase& db, const ArquivosCalor& a)
{
    if (a.av().rowCount() == 0)
        return Status::warning(QStringLiteral("O arquivo ibuAv.xml não contém avaliação."));
    QStringList cond;
    QVariantList valores;
    for (const char* c : kIdentidade) {
        cond << QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(QString::fromLatin1(c));
        valores << comoBanco(a.av().value(0, QString::fromLatin1(c)));
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID FROM tb_avaliacao WHERE %1 ORDER BY ID LIMIT 1")
                  .arg(cond.join(QStringLiteral(" AND "))));
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível procurar a avaliação: %1").arg(q.lastError().text()));
    return q.next() ? q.value(0).toLongLong() : qint64(0);
}

Result<ImportacaoCalor> importarCalor(QSqlDatabase& db, const ArquivosCalor& a, SeJaExistir seJaExistir)
{
    if (a.av().rowCount() == 0)
        return Status::warning(QStringLiteral("O arquivo ibuAv.xml não contém avaliação."));
    const QVariant idArquivo = a.av().value(0, QStringLiteral("ID"));
    if (idArquivo.isNull())
        return Status::error(QStringLiteral("A avaliação do arquivo ibuAv.xml não tem ID."));
    if (seJaExistir == SeJaExistir::Recusar) {
        Result<qint64> existe = calorExistente(db, a);
        if (!existe)
            return existe.status();
        if (*existe > 0)
            return Status::warning(QStringLiteral("Esta avaliação já está na base de dados: avaliação %1 (%2, %3). "
                                                  "Importe de novo somente se quiser uma segunda cópia.")
                                       .arg(QStringLiteral("%1").arg(*existe, 4, 10, QLatin1Char('0')),
                                            a.av().value(0, QStringLiteral("Avaliado")).toString(),
                                            a.av().value(0, QStringLiteral("DataInicio"))
                                                .toDateTime()
                                                .date()
                                                .toString(QStringLiteral("dd/MM/yyyy"))));
    }
    try {
        noise::TransacaoDos tr(db);
        if (!tr.iniciada())
            return Status::error(QStringLiteral("Não foi possível iniciar a importação: %1").arg(tr.erroInicio()));
        ImportacaoCalor r;
        Result<QList<qint64>> novo = anexarLinhasBanco(db, tabela(0), a.av(), {0}, {});
        if (!novo)
            return novo.status().prefixed(arquivo(0) + QStringLiteral(": "));
        r.novoId = novo->first();

        const ExchangeTable& ind = a.tabelas[1];
        QHash<qint64, qint64> mapa;
        if (ind.indexOf(QStringLiteral("ID_Avaliacao")) >= 0) {
            const QList<int> linhas = ind.rowsWhere(QStringLiteral("ID_Avaliacao"), idArquivo);
            Result<QList<qint64>> ids =
                anexarLinhasBanco(db, tabela(1), ind, linhas, {fixa(QStringLiteral("ID_Avaliacao"), r.novoId)});
            if (!ids)
                return ids.status().prefixed(arquivo(1) + QStringLiteral(": "));
            const int cId = ind.indexOf(QStringLiteral("ID"));
            for (int j = 0; j < linhas.size(); ++j)
                if (const std::optional<qint64> k = cId >= 0 ? chave(ind.value(linhas[j], cId)) : std::nullopt)
                    mapa.insert(*k, ids->at(j));
            r.periodos = int(ids->size());
        }
        const ExchangeTable& temp = a.tabelas[2];
        const QList<int> linhas = linhasComChaves(temp, QStringLiteral("ID_AvInd"), mapa);
        Result<QList<qint64>> ids = anexarLinhasBanco(
            db, tabela(2), temp, linhas,
            {fixa(QStringLiteral("ID_Avaliacao"), r.novoId),
             Ligacao{QStringLiteral("ID_AvInd"), [&mapa](const QVariant& v) -> Result<QVariant> {
                         return QVariant(mapa.value(chave(v).value_or(0)));
                     }}});
        if (!ids)
            return ids.status().prefixed(arquivo(2) + QStringLiteral(": "));
        r.leituras = int(ids->size());
        if (Status st = tr.confirmar(); !st)
            return st;
        return Result<ImportacaoCalor>(r, Status::info(QString::fromUtf8(kMsgImportadosComSucesso)));
    } catch (const std::exception& e) {
        return Status::error(QStringLiteral("Falha na importação: %1").arg(QString::fromUtf8(e.what())));
    }
}

Result<ImportacaoCalor> importarPastaCalor(QSqlDatabase& db, const QString& pasta, SeJaExistir seJaExistir)
{
    Result<ArquivosCalor> a = carregarCalor(pasta);
    if (!a)
        return a.status();
    return importarCalor(db, *a, seJaExistir);
}

// --- Readings of one bar and day ---------------------------------------------

QString nomeArquivoMedicoesCalor(const QString& regua, const QDate& dia)
{
    return regua.trimmed() + u'_' + dia.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".xml");
}

Result<QString> exportarMedicoesCalor(QSqlDatabase& db, const QString& regua, const QDate& dia, const QString& pasta)
{
    if (pasta.trimmed().isEmpty())
        return Status::warning(QString::fromUtf8(kMsgExportacaoCancelada));
    Result<ExchangeTable> t =
        lerTabelaBanco(db, QStringLiteral("tb_temperatura"), QStringLiteral("Regua = ? AND substr(Data, 1, 10) = ?"),
                       {regua, dia.toString(QStringLiteral("yyyy-MM-dd"))}, QStringLiteral("Hora, ID"));
    if (!t)
        return falhaExportacao(t.message());
    if (t->rowCount() == 0)
        return Status::warning(QStringLiteral("Não há medições da régua %1 em %2.")
                                   .arg(regua, dia.toString(QStringLiteral("dd/MM/yyyy"))));
    if (!QFileInfo(pasta).isDir())
        return falhaExportacao(QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(pasta)));
    const QString caminho = QDir(pasta).filePath(nomeArquivoMedicoesCalor(regua, dia));
    if (Status st = writeExchangeFile(caminho, *t); !st)
        return falhaExportacao(st.message());
    return Result<QString>(caminho, Status::info(QString::fromUtf8(kMsgExportadoComSucesso)
                                                 + QDir::toNativeSeparators(caminho)));
}

Result<ImportacaoMedicoes> importarMedicoesCalor(QSqlDatabase& db, const QString& caminho)
{
    Result<ExchangeTable> t = readExchangeFile(caminho);
    if (!t)
        return t.status();
    const ExchangeTable& arq = *t;
    for (const char* c : {"Regua", "Data", "Hora"})
        if (arq.indexOf(QString::fromLatin1(c)) < 0)
            return Status::error(QStringLiteral("O arquivo %1 não tem a coluna %2.")
                                     .arg(QDir::toNativeSeparators(caminho), QString::fromLatin1(c)));
    if (arq.rowCount() == 0)
        return Status::warning(
            QStringLiteral("O arquivo %1 não contém medições.").arg(QDir::toNativeSeparators(caminho)));
    ImportacaoMedicoes r;
    r.regua = arq.value(0, QStringLiteral("Regua")).toString();
    r.dia = arq.value(0, QStringLiteral("Data")).toDateTime().date();
    try {
        noise::TransacaoDos tr(db);
        if (!tr.iniciada())
            return Status::error(QStringLiteral("Não foi possível iniciar a importação: %1").arg(tr.erroInicio()));
        // Readings already stored (same bar, date and time) refuse the whole file.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM tb_temperatura WHERE Regua IS NOT DISTINCT FROM ? "
                                 "AND Data IS NOT DISTINCT FROM ? AND Hora IS NOT DISTINCT FROM ?"));
        int repetidas = 0;
        QList<int> linhas;
        for (int i = 0; i < arq.rowCount(); ++i) {
            const QVariant regua = arq.value(i, QStringLiteral("Regua"));
            q.addBindValue(regua.isNull() ? QVariant() : QVariant(regua.toString()));
            q.addBindValue(comoBanco(arq.value(i, QStringLiteral("Data"))));
            q.addBindValue(comoBanco(arq.value(i, QStringLiteral("Hora"))));
            if (!q.exec() || !q.next())
                return Status::error(
                    QStringLiteral("Não foi possível procurar as medições: %1").arg(q.lastError().text()));
            if (q.value(0).toLongLong() > 0)
                ++repetidas;
            q.finish();
            linhas << i;
        }
        if (repetidas > 0)
            return Status::warning(QStringLiteral("As medições da régua %1 de %2 já estão na base de dados "
                                                  "(%3 de %4 leituras). Nada foi importado.")
                                       .arg(r.regua, r.dia.toString(QStringLiteral("dd/MM/yyyy")))
                                       .arg(repetidas)
                                       .arg(arq.rowCount()));
        Result<QList<qint64>> ids = anexarLinhasBanco(db, QStringLiteral("tb_temperatura"), arq, linhas, {});
        if (!ids)
            return Status::error(QStringLiteral("Não foi possível importar o arquivo: %1").arg(ids.message()));
        r.leituras = int(ids->size());
        if (Status st = tr.confirmar(); !st)
            return st;
        return Result<ImportacaoMedicoes>(r, Status::info(QString::fromUtf8(kMsgArquivoImportado)));
    } catch (const std::exception& e) {
        return Status::error(QStringLiteral("Falha na importação: %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace qhs::exchange
