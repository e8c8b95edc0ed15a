#include "exchange/db/VibExchange.h"

#include "exchange/db/TabelaBanco.h"
#include "noise/Recalculo.h"
#include "platform/DbValue.h"
#include "platform/SqlDialect.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace qhs::exchange {

namespace {

// Positions in kArquivosVib / kTabelasVib.
enum Arq {
    Cab, Eve, Med, ResC, ResF, Gps, Res, ComCA, ResCAvCA, ResFAvCA, ComCB, ResCAvCB, ResFAvCB, EveC, Freq, FreqF,
    FreqFCA, FreqFCB, NArq
};

QString tabela(int i) { return QString::fromLatin1(kTabelasVib[size_t(i)]); }
QString arquivo(int i) { return QString::fromLatin1(kArquivosVib[size_t(i)]); }

// What selects each table's rows of one evaluation (the ID bound once).
struct Selecao {
    QString condicao;
    QString ordem;
};

Selecao selecao(const QSqlDatabase& db, int i)
{
    const QString porVib = QStringLiteral("ID_Vib = ?");
    const QString id = QStringLiteral("ID");
    switch (i) {
    case Cab: return {QStringLiteral("ID = ?"), id};
    case Gps: return {QStringLiteral("ID_VIB = ?"), id};
    case ResCAvCA:
    case ResFAvCA: return {QStringLiteral("ID_Com IN (SELECT ID FROM tb_vib_comCA WHERE ID_Vib = ?)"), id};
    case ResCAvCB:
    case ResFAvCB: return {QStringLiteral("ID_Com IN (SELECT ID FROM tb_vib_comCB WHERE ID_Vib = ?)"), id};
    case Freq: return {QStringLiteral("ID_Vib_Med IN (SELECT ID FROM tb_vib_med WHERE ID_Vib = ?)"), id};
    // The spectra of a component have no key: in the order they were stored.
    case FreqFCA:
        return {QStringLiteral("ID_Com IN (SELECT ID FROM tb_vib_comCA WHERE ID_Vib = ?)"), db::rowIdColumn(db)};
    case FreqFCB:
        return {QStringLiteral("ID_Com IN (SELECT ID FROM tb_vib_comCB WHERE ID_Vib = ?)"), db::rowIdColumn(db)};
    default: return {porVib, id};
    }
}

QString textoAvaliacao(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT NumSerie, Data, Hora FROM tb_vib_cab WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("avaliação %1").arg(id);
    return QStringLiteral("avaliação %1 (série %2, %3 %4)")
        .arg(id)
        .arg(q.value(0).toString().trimmed(), db::toDate(q.value(1)).toString(QStringLiteral("dd/MM/yyyy")),
             db::toTime(q.value(2)).toString(QStringLiteral("HH:mm:ss")));
}

// A link column set to one value whatever the file holds.
Ligacao fixa(const QString& coluna, qint64 valor)
{
    return {coluna, [valor](const QVariant&) -> Result<QVariant> { return QVariant(valor); }};
}

// A link column pointed at the new row that had the file's key.
Ligacao remapeada(const QString& coluna, const QHash<qint64, qint64>* mapa, const QString& oQue)
{
    return {coluna, [mapa, oQue](const QVariant& v) -> Result<QVariant> {
                const std::optional<qint64> k = chave(v);
                if (k && mapa->contains(*k))
                    return QVariant(mapa->value(*k));
                return Status::error(QStringLiteral("%1 %2 não está nos arquivos.").arg(oQue, v.toString()));
            }};
}

}  // namespace

Result<QString> nomePastaVibracao(QSqlDatabase& db, qint64 idVib)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT NumSerie, Data, Hora FROM tb_vib_cab WHERE ID = ?"));
    q.addBindValue(idVib);
    if (!q.exec())
        return Status::error(
            QStringLiteral("Não foi possível ler a avaliação %1: %2").arg(idVib).arg(q.lastError().text()));
    if (!q.next())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idVib));
    const QDate data = db::toDate(q.value(1));
    const QTime hora = db::toTime(q.value(2));
    return QStringLiteral("Export-VIB/VIB") + q.value(0).toString().trimmed() + u'_'
        + (data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString()) + u'_'
        + (hora.isValid() ? hora.toString(QStringLiteral("HHmmss")) : QString());
}

Result<QString> exportarVibracao(QSqlDatabase& db, qint64 idVib, const QString& pastaDestino)
{
    Result<QString> nome = nomePastaVibracao(db, idVib);
    if (!nome)
        return nome.status();
    // A table that cannot be read leaves nothing written (no success after a failure).
    QList<ArquivoExportado> arquivos;
    for (int i = 0; i < NArq; ++i) {
        const Selecao s = selecao(db, i);
        arquivos << ArquivoExportado{arquivo(i), tabela(i), s.condicao, {idVib}, s.ordem};
    }
    return exportarPasta(db, QDir(pastaDestino).filePath(*nome), arquivos);
}

Result<ArquivosVib> carregarVibracao(const QString& pasta)
{
    QStringList nomes;
    for (const char* n : kArquivosVib)
        nomes << QString::fromLatin1(n);
    QList<bool> presentes;
    Result<QList<ExchangeTable>> t = carregarArquivos(pasta, nomes, kArquivosVibObrigatorios, &presentes);
    if (!t)
        return t.status();
    ArquivosVib a;
    a.pasta = pasta;
    for (int i = 0; i < NArq; ++i) {
        a.tabelas[size_t(i)] = std::move((*t)[i]);
        a.presente[size_t(i)] = presentes[i];
    }
    return a;
}

namespace {

struct CabVib {
    QVariant id, numSerie, data, hora;
};

Result<CabVib> cabecalho(const ArquivosVib& a)
{
    const ExchangeTable& cab = a.cab();
    if (cab.rowCount() == 0)
        return Status::warning(QStringLiteral("O arquivo vibCab.xml não contém avaliação."));
    CabVib c;
    c.id = cab.value(0, QStringLiteral("ID"));
    if (c.id.isNull())
        return Status::error(QStringLiteral("O cabeçalho do arquivo vibCab.xml não tem ID."));
    c.numSerie = cab.value(0, QStringLiteral("NumSerie"));
    c.data = cab.value(0, QStringLiteral("Data"));
    c.hora = cab.value(0, QStringLiteral("Hora"));
    return c;
}

}  // namespace

Result<qint64> vibracaoExistente(QSqlDatabase& db, const ArquivosVib& arquivos)
{
    Result<CabVib> c = cabecalho(arquivos);
    if (!c)
        return c.status();
    return avaliacaoComMesmaIdentidade(db, QStringLiteral("tb_vib_cab"), c->numSerie, c->data, c->hora);
}

Result<ImportacaoVib> importarVibracao(QSqlDatabase& db, const ArquivosVib& a, SeJaExistir seJaExistir,
                                       const ProgressoVib& progresso)
{
    Result<CabVib> cab = cabecalho(a);
    if (!cab)
        return cab.status();
    if (seJaExistir == SeJaExistir::Recusar) {
        Result<qint64> existe = vibracaoExistente(db, a);
        if (!existe)
            return existe.status();
        if (*existe > 0)
            return Status::warning(QStringLiteral("Esta avaliação já está na base de dados: %1. "
                                                  "Importe de novo somente se quiser uma segunda cópia.")
                                       .arg(textoAvaliacao(db, *existe)));
    }
    const auto avancar = [&progresso](int p, const QString& contador = QString()) {
        if (progresso)
            progresso(p, contador);
    };
    const QVariant idArquivo = cab->id;
    try {
        noise::TransacaoDos tr(db);
        if (!tr.iniciada())
            return Status::error(QStringLiteral("Não foi possível iniciar a importação: %1").arg(tr.erroInicio()));
        ImportacaoVib r;
        Result<QList<qint64>> novo = anexarLinhasBanco(db, tabela(Cab), a.cab(), {0}, {});
        if (!novo)
            return novo.status();
        r.novoId = novo->first();
        r.linhas = 1;
        avancar(5);

        // The rows of a table of the evaluation, linked by ID_Vib (or ID_VIB).
        const auto doCabecalho = [&](int i, const QString& coluna) -> QList<int> {
            const ExchangeTable& t = a.tabelas[size_t(i)];
            if (t.indexOf(coluna) < 0)
                return {};
            return t.rowsWhere(coluna, idArquivo);
        };
        const auto anexar = [&](int i, const QList<int>& linhas,
                                const QList<Ligacao>& ligacoes) -> Result<QList<qint64>> {
            const ExchangeTable& t = a.tabelas[size_t(i)];
            if (linhas.isEmpty())
                return QList<qint64>();
            Result<QList<qint64>> ids = anexarLinhasBanco(db, tabela(i), t, linhas, ligacoes);
            if (!ids)
                return ids.status().prefixed(arquivo(i) + QStringLiteral(": "));
            r.linhas += int(ids->size());
            return ids;
        };
        const Ligacao paraCab = fixa(QStringLiteral("ID_Vib"), r.novoId);

        if (Result<QList<qint64>> k = anexar(Eve, doCabecalho(Eve, QStringLiteral("ID_Vib")), {paraCab}); !k)
            return k.status();
        avancar(10);

        // Readings, with their new keys for the spectra that hang on them.
        QHash<qint64, qint64> mapaMed;
        {
            const QList<int> linhas = doCabecalho(Med, QStringLiteral("ID_Vib"));
            const int total = int(linhas.size());
            const int passo = 500;
            for (int ini = 0; ini < total; ini += passo) {
                const QList<int> parte = linhas.mid(ini, passo);
                Result<QList<qint64>> ids = anexar(Med, parte, {paraCab});
                if (!ids)
                    return ids.status();
                const int cId = a.tabelas[Med].indexOf(QStringLiteral("ID"));
                for (int j = 0; j < parte.size(); ++j)
                    if (const std::optional<qint64> k = chave(a.tabelas[Med].value(parte[j], cId)))
                        mapaMed.insert(*k, ids->at(j));
                const int feitas = ini + int(parte.size());
                avancar(10 + 40 * feitas / std::max(total, 1),
                        QStringLiteral("%1 de %2").arg(feitas).arg(total));
            }
        }
        avancar(50);

        for (int i : {int(ResC), int(ResF), int(Res), int(EveC), int(FreqF)})
            if (Result<QList<qint64>> k = anexar(i, doCabecalho(i, QStringLiteral("ID_Vib")), {paraCab}); !k)
                return k.status();
        if (Result<QList<qint64>> k = anexar(Gps, doCabecalho(Gps, QStringLiteral("ID_VIB")),
                                             {fixa(QStringLiteral("ID_VIB"), r.novoId)});
            !k)
            return k.status();
        if (a.presente[Freq]) {
            const QList<int> linhas = linhasComChaves(a.tabelas[Freq], QStringLiteral("ID_Vib_Med"), mapaMed);
            if (Result<QList<qint64>> k =
                    anexar(Freq, linhas, {remapeada(QStringLiteral("ID_Vib_Med"), &mapaMed, QStringLiteral("A leitura"))});
                !k)
                return k.status();
        }
        avancar(70);

        // Components of each channel, then their own samples, final values and spectra.
        QStringList semAmostras;
        struct CanalArq {
            int com, resC, resF, freq;
            const char* letra;
            int* contagem;
        };
        const CanalArq canais[] = {{ComCA, ResCAvCA, ResFAvCA, FreqFCA, "A", &r.componentesA},
                                   {ComCB, ResCAvCB, ResFAvCB, FreqFCB, "B", &r.componentesB}};
        for (const CanalArq& c : canais) {
            const ExchangeTable& com = a.tabelas[size_t(c.com)];
            const QList<int> linhasCom = doCabecalho(c.com, QStringLiteral("ID_Vib"));
            Result<QList<qint64>> ids = anexar(c.com, linhasCom, {paraCab});
            if (!ids)
                return ids.status();
            *c.contagem = int(ids->size());
            QHash<qint64, qint64> mapaCom;
            const int cId = com.indexOf(QStringLiteral("ID"));
            for (int j = 0; j < linhasCom.size(); ++j)
                if (cId >= 0)
                    if (const std::optional<qint64> k = chave(com.value(linhasCom[j], cId)))
                        mapaCom.insert(*k, ids->at(j));
            // Files of older installations: results of a component the file
            // does not list reach the channel's only component.
            const qint64 unico = ids->size() == 1 ? ids->first() : 0;
            const auto paraComponente = [&mapaCom, unico, &c, &a](int i) {
                return Ligacao{QStringLiteral("ID_Com"), [&mapaCom, unico, &c, i, &a](const QVariant& v) -> Result<QVariant> {
                                   const std::optional<qint64> k = chave(v);
                                   if (k && mapaCom.contains(*k))
                                       return QVariant(mapaCom.value(*k));
                                   if (unico > 0)
                                       return QVariant(unico);
                                   return Status::error(
                                       QStringLiteral("o componente %1 não está no arquivo %2.")
                                           .arg(v.toString(), arquivo(c.com)));
                               }};
            };
            const auto todas = [&a](int i) {
                QList<int> l;
                for (int r2 = 0; r2 < a.tabelas[size_t(i)].rowCount(); ++r2)
                    l << r2;
                return l;
            };
            if (linhasCom.isEmpty())
                continue;  // results without components have nothing to hang on
            if (Result<QList<qint64>> k = anexar(c.resC, todas(c.resC),
                                                 {paraComponente(c.resC), fixa(QStringLiteral("ID_VIB"), r.novoId)});
                !k)
                return k.status();
            if (Result<QList<qint64>> k = anexar(c.resF, todas(c.resF), {paraComponente(c.resF)}); !k)
                return k.status();
            if (a.presente[size_t(c.freq)])
                if (Result<QList<qint64>> k = anexar(c.freq, todas(c.freq), {paraComponente(c.freq)}); !k)
                    return k.status();
            // Components that arrived without samples (folders of older installations).
            const ExchangeTable& resC = a.tabelas[size_t(c.resC)];
            const int cCom = resC.indexOf(QStringLiteral("ID_Com"));
            QSet<qint64> comAmostras;
            for (int r2 = 0; r2 < resC.rowCount(); ++r2)
                if (const std::optional<qint64> k = cCom >= 0 ? chave(resC.value(r2, cCom)) : std::nullopt)
                    comAmostras.insert(*k);
            if (unico > 0 && resC.rowCount() > 0)
                continue;
            for (int j = 0; j < linhasCom.size(); ++j) {
                const std::optional<qint64> k = chave(com.value(linhasCom[j], cId));
                if (!k || !comAmostras.contains(*k))
                    semAmostras << QStringLiteral("%1 (canal %2)")
                                       .arg(com.value(linhasCom[j], QStringLiteral("Componente")).toString(),
                                            QString::fromLatin1(c.letra));
            }
        }
        if (Status st = tr.confirmar(); !st)
            return st;
        avancar(100);
        QString nota = QString::fromUtf8(kMsgImportadosComSucesso);
        if (!semAmostras.isEmpty())
            nota += QStringLiteral("\n\nComponentes sem amostras nos arquivos (refaça-os na tela de vibração): ")
                + semAmostras.join(QStringLiteral(", "));
        return Result<ImportacaoVib>(r, Status::info(nota));
    } catch (const std::exception& e) {
        return Status::error(QStringLiteral("Falha na importação: %1").arg(QString::fromUtf8(e.what())));
    }
}

Result<ImportacaoVib> importarPastaVibracao(QSqlDatabase& db, const QString& pasta, SeJaExistir seJaExistir)
{
    Result<ArquivosVib> a = carregarVibracao(pasta);
    if (!a)
        return a.status();
    return importarVibracao(db, *a, seJaExistir);
}

}  // namespace qhs::exchange
