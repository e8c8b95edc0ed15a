/*
 * Reads one dosimetry evaluation from the database into the report's data and derives the labels,
 * histogram rows, event lines and hearing-protector rows the pages print. Local helpers prepare
 * and bind statements, turn a row into a map keyed by lowercase column names, and turn null or
 * non-numeric values into NaN or empty text, so missing data prints blank instead of failing.
 * carregarDados is the main path: the header first (the only lookup whose absence is an error),
 * then results, companies, people, maximum and peak times, reading bounds, events, protectors,
 * readings, statistics and band levels. montarHistogramas gathers per-reading rows for the checked
 * bands and channel kinds, and listaGraficos then picks the channel and kind pairs that get a
 * graph by matching those rows back through their labels.
 */
#include "noise/reports/DosReportData.h"

#include "noise/BandasDb.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "platform/Numeric.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <map>

namespace qhs::noise::reports {

namespace {

// Marks a missing or unreadable number; calcularProtetor and the histogram rows test it with
// std::isnan.
const double kNaN = std::nan("");

// Per-reading columns of each kind (LAVG, LEQ, Lmáx, Lpico).
constexpr std::array<const char*, kTipos> kColunaTipo{"Lavg_min", "Leq_min", "Max_min", "pico_min"};
// tipoDoRotulo compares trimmed labels against these, so histogram row labels must match them
// exactly; "Lmáx" holds a non-ASCII letter and is always read with fromUtf8.
constexpr std::array<const char*, kTipos> kRotuloTipo{"LAVG", "LEQ", "Lmáx", "Lpico"};

// Always returns false so callers can write "return falhou(q, erro)"; erro may be null.
bool falhou(QSqlQuery& q, QString* erro)
{
    if (erro)
        *erro = q.lastError().text();
    return false;
}

// Values are bound positionally in list order, one per "?" placeholder.
bool executar(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    if (!q.prepare(sql))
        return falhou(q, erro);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        return falhou(q, erro);
    return true;
}

// Keys are lowercased so callers can look up "id" or "hora" whatever case the driver reports, e.g.
// a column "ID" is found under "id".
QVariantMap linhaAtual(const QSqlQuery& q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

// The first row of a statement as a map (empty when none or on failure).
QVariantMap primeiraLinha(QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    // Errors are discarded here, so a failing statement reads the same as a missing row; steps
    // that must report failure call executar directly.
    if (!executar(q, sql, valores, nullptr) || !q.next())
        return {};
    return linhaAtual(q);
}

double numeroOuNaN(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return kNaN;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : kNaN;
}

// Gives an invalid QDateTime when either part is missing, which linhasEventos checks with isValid
// before comparing.
QDateTime momento(const QVariant& data, const QVariant& hora)
{
    const QDate d = db::toDate(data);
    const QTime t = db::toTime(hora);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

// A cut's bound as stored ("hh:nn", or a date-time text).
std::optional<QTime> horaCorte(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // fmt::parseTime is tried first; db::toTime then covers bounds stored as date-time text.
    if (auto h = fmt::parseTime(t))
        return h;
    const QTime h = db::toTime(t);
    if (h.isValid())
        return h;
    return std::nullopt;
}

// Rounds to one decimal, then formats with one decimal: 85.26 becomes "85.3".
QString textoNumero(double v)
{
    return fmt::number(num::round1(v), 1);
}

}  // namespace

// --- Labels -------------------------------------------------------------------------

QString numDosimetro(int canal)
{
    // Channels are 0-based: channel 0 gives "Dosímetro 01", channel 9 gives "Dosímetro 10".
    return QStringLiteral("Dosímetro %1").arg(canal + 1, 2, 10, QLatin1Char('0'));
}

QString rotuloHistograma(int canal, int tipo)
{
    QString r = QString::fromUtf8(kRotuloTipo[size_t(tipo)]);
    // Channels after the first get a trailing space, so labels differ per channel while
    // tipoDoRotulo, which trims, still maps them back to their kind.
    if (canal > 0)
        r += QLatin1Char(' ');
    return r;
}

QString rotuloBanda(int banda)
{
    // The 62.5 Hz band prints as "63 Hz" instead of its caption.
    if (banda == B62_5)
        return QStringLiteral("63 Hz");
    return QString::fromUtf8(captionsBandas()[size_t(banda)]);
}

// Returns nullopt for band labels and any unknown text.
std::optional<int> tipoDoRotulo(const QString& rotulo)
{
    const QString r = rotulo.trimmed();
    for (int t = 0; t < kTipos; ++t)
        if (r == QString::fromUtf8(kRotuloTipo[size_t(t)]))
            return t;
    return std::nullopt;
}

// Band rows carry an empty dosimeter name, so they never match a channel here.
std::optional<int> canalDoNumDosimetro(const QString& numDos)
{
    for (int c = 0; c < kCanais; ++c)
        if (numDos.trimmed() == numDosimetro(c))
            return c;
    return std::nullopt;
}

QString tituloHistograma(const QString& rotulo, const QString& numDos, const QString& w)
{
    static const char* const kNome[kTipos] = {"Histograma tabular do Nível Médio", "Histograma tabular do Nível Equivalente",
                                              "Histograma tabular do Nível Máximo", "Histograma tabular do Pico"};
    // Example: rotulo "LEQ", w "A", numDos "Dosímetro 01" gives "Histograma tabular do Nível
    // Equivalente - LEQ dB(A) - Dosímetro 01"; any label that is not a kind is taken as a band
    // label.
    if (const auto t = tipoDoRotulo(rotulo))
        return QString::fromUtf8(kNome[*t]) + QStringLiteral(" - ") + QString::fromUtf8(kRotuloTipo[size_t(*t)]) +
               QStringLiteral(" dB(") + w + QStringLiteral(")") + QStringLiteral(" - ") + numDos;
    return QStringLiteral("Histograma tabular do Nível Médio das bandas") + QStringLiteral(" - LEQ dB(") + w +
           QStringLiteral(") ") + rotulo + QStringLiteral(" - ") + numDos;
}

bool montarHistogramas(QSqlDatabase& db, qint64 idDos, const OpcoesRelatorio& o, std::vector<LinhaHistograma>& out,
                       QString* erro)
{
    // On a failed statement, out keeps the rows added before it.
    out.clear();
    QSqlQuery q(db);
    // One forward-only query is reused for every inserir call; each prepare replaces the previous
    // statement.
    q.setForwardOnly(true);
    auto inserir = [&](const QString& coluna, bool soBandas, const QString& rotulo, const QString& numDos) {
        // The column is placed into the SQL text, not bound, and is always built here from fixed
        // names; a null ATIVO counts as active, like 0.
        const QString sql = QStringLiteral("select hora, %1 from tb_dos_lei where ID_DOS = ? and coalesce(ATIVO, 0) = 0 %2"
                                           "order by ID")
                                .arg(coluna, soBandas ? QStringLiteral("and Bandas = 1 ") : QString());
        if (!executar(q, sql, {idDos}, erro))
            return false;
        while (q.next()) {
            LinhaHistograma l;
            l.hora = db::toTime(q.value(0));
            l.valor = numeroOuNaN(q.value(1));
            l.histograma = rotulo;
            l.numDosimetro = numDos;
            out.push_back(std::move(l));
        }
        return true;
    };
    // Band rows come first, then channel rows in channel and kind order.
    for (int b = 0; b < kNumBandas; ++b) {
        if (!o.bandas[size_t(b)])
            continue;
        // 31.5 Hz exists only on the classic model, whose readings carry no band mark.
        const bool soBandas = o.mini && b != B31_5;
        if (!inserir(colunaBanda("dos1_", b), soBandas, rotuloBanda(b), QString()))
            return false;
    }
    for (int c = 0; c < kCanais; ++c) {
        const OpcoesCanal& oc = o.canais[size_t(c)];
        // The third channel is read only on the mini model.
        if (!oc.ativo || (c == 2 && !o.mini))
            continue;
        for (int t = 0; t < kTipos; ++t) {
            // A kind is read when either its histogram or its graph is checked, because
            // listaGraficos builds the graph list only from these rows.
            if (!oc.histogramas[size_t(t)] && !oc.graficos[size_t(t)])
                continue;
            // Example: channel 1, kind 1 gives the column "dos2_Leq_min".
            const QString col = QStringLiteral("dos%1_%2").arg(c + 1).arg(QLatin1String(kColunaTipo[size_t(t)]));
            if (!inserir(col, false, rotuloHistograma(c, t), numDosimetro(c)))
                return false;
        }
    }
    return true;
}

std::vector<EntradaGrafico> listaGraficos(const std::vector<LinhaHistograma>& rows, const OpcoesRelatorio& o)
{
    // The ordered map both removes duplicates and sorts the entries by channel then kind, whatever
    // the row order; a checked pair with no rows gets no graph.
    std::map<std::pair<int, int>, bool> vistos;
    for (const LinhaHistograma& l : rows) {
        const auto c = canalDoNumDosimetro(l.numDosimetro);
        const auto t = tipoDoRotulo(l.histograma);
        // Band rows and labels that map to no kind are skipped.
        if (!c || !t)
            continue;
        const OpcoesCanal& oc = o.canais[size_t(*c)];
        if (oc.ativo && oc.graficos[size_t(*t)])
            vistos[{*c, *t}] = true;
    }
    std::vector<EntradaGrafico> v;
    for (const auto& [k, _] : vistos)
        v.push_back({k.first, k.second});
    return v;
}

// --- Events ---------------------------------------------------------------------------

LinhasEventos linhasEventos(const std::vector<EventoRelatorio>& eventos, const QDateTime& t1, const QDateTime& t2)
{
    LinhasEventos r;
    int listados = 0;
    int k = 0;
    for (size_t i = 0; i < eventos.size(); ++i) {
        const EventoRelatorio& e = eventos[i];
        // The first event is always kept; later start or pause events outside t1..t2 are dropped,
        // and only when the bound and the event time are valid; t2 applies only when valid.
        if (i > 0 && (e.status == 1 || e.status == 2) && t1.isValid() && e.momento.isValid() &&
            (e.momento < t1 || (t2.isValid() && e.momento > t2)))
            continue;
        QString texto;
        const QString hora = e.hora.isValid() ? e.hora.toString(QStringLiteral("HH:mm:ss")) : QString();
        switch (e.status) {
        case 1: texto = QStringLiteral("Início: ") + hora; break;
        case 2: texto = QStringLiteral("Pausa: ") + hora; break;
        case 0: texto = QStringLiteral("Final: ") + hora; break;
        // Status 99 is a cut record: it goes to the exclusion list, numbered only when both bounds
        // parse, e.g. "Área de exclusão 01: 10:00:00 - 10:30:00 - " followed by the reason.
        case 99: {
            const auto a = horaCorte(e.h1);
            const auto b = horaCorte(e.h2);
            if (a && b) {
                ++k;
                r.exclusoes << QStringLiteral("Área de exclusão %1: ").arg(k, 2, 10, QLatin1Char('0')) +
                                   a->toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") +
                                   b->toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + e.motivo;
            }
            break;
        }
        default: break;
        }
        // Every listed event takes its turn in the two columns, printed or not.
        const bool primeira = listados % 2 == 0;
        ++listados;
        // Example: start, cut record, pause gives "Início" in column 1, an empty turn in column 2,
        // and "Pausa" in column 1 again.
        if (texto.isEmpty())
            continue;
        (primeira ? r.coluna1 : r.coluna2) << texto;
    }
    return r;
}

// --- Protectors ---------------------------------------------------------------------------

LinhaProtetor calcularProtetor(const std::array<double, kBandasProtetor>& niveis, const Protetor& p)
{
    // The A-weighting corrections of the seven protector bands, 125 Hz through 8 kHz, in the same
    // order as the level columns read in carregarDados.
    static const double kCorrecaoA[kBandasProtetor] = {-16.1, -8.6, -3.2, 0.0, 1.2, 1.0, -1.1};
    LinhaProtetor l;
    l.tipo = p.tipo;
    l.numCa = p.numCa;
    l.validade = p.validade.isValid() ? fmt::date(p.validade) : QString();
    double soma = 0;
    bool algum = false;
    for (int b = 0; b < kBandasProtetor; ++b) {
        const double at = p.atenuacao[size_t(b)];
        // A missing deviation counts as 0; a missing level or attenuation leaves that band's text
        // empty and out of the sum.
        const double dv = std::isnan(p.desvio[size_t(b)]) ? 0.0 : p.desvio[size_t(b)];
        if (std::isnan(niveis[size_t(b)]) || std::isnan(at))
            continue;
        // Protected level equals the A-weighted level minus (attenuation minus twice the
        // deviation), rounded and floored at 0; e.g. 90 dB at 1 kHz with attenuation 30 and
        // deviation 3 gives 66.0.
        double pa = num::round1((niveis[size_t(b)] + kCorrecaoA[b]) - (at - 2.0 * dv));
        if (pa < 0)
            pa = 0.0;
        l.bandas[size_t(b)] = textoNumero(pa);
        // Energetic sum of the rounded band values; two bands of 66.0 give 10·log10(2·10^6.6), or
        // 69.0; a band floored at 0 still adds 1.
        soma += std::pow(10.0, pa / 10.0);
        algum = true;
    }
    // With no usable band the total stays empty.
    if (algum) {
        double leq = num::round1(10.0 * std::log10(soma));
        if (leq < 0)
            leq = 0.0;
        l.leq = textoNumero(leq);
    }
    return l;
}

// --- Text helpers ---------------------------------------------------------------------------

QString textoData(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? fmt::date(d) : QString();
}

QString textoHora(const QVariant& v)
{
    const QTime t = db::toTime(v);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString textoNivel(const QVariant& v, const QString& ponderacao)
{
    // Missing values print empty; 85.26 with "A" prints "85.3 dB(A)".
    const double d = numeroOuNaN(v);
    if (std::isnan(d))
        return {};
    return textoNumero(d) + QStringLiteral(" dB(") + ponderacao + QStringLiteral(")");
}

QString textoDose(const QVariant& v)
{
    const double d = numeroOuNaN(v);
    if (std::isnan(d))
        return {};
    return textoNumero(d) + QStringLiteral(" %");
}

std::optional<double> numeroDb(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // Numeric types convert directly; text has any "dB" removed, case-insensitively, before
    // parsing, so " 85.3 dB " is parsed as "85.3", and blank text gives nullopt.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    QString s = v.toString().trimmed();
    s.remove(QStringLiteral("dB"), Qt::CaseInsensitive);
    s = s.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    return fmt::parseUserDouble(s);
}

// --- Loading -------------------------------------------------------------------------------

bool carregarDados(QSqlDatabase& db, qint64 id, const QString& appDir, DadosRelatorio& d, QString* erro)
{
    // d is reset first; after a failure it holds whatever the earlier steps loaded.
    d = DadosRelatorio{};
    d.idDos = id;
    d.cab = lerLinha(db, QStringLiteral("tb_dos_cab"), id);
    // Only a missing header fails the load; missing result or verification rows leave empty maps.
    if (d.cab.isEmpty()) {
        if (erro)
            *erro = QString::fromUtf8(kMsgRegistroNaoEncontrado);
        return false;
    }
    // The mini model is detected by an exact match of the model text.
    d.mini = d.cab.value(QStringLiteral("modelo")).toString() == QLatin1String(kModeloMini);
    d.analiseFreq = d.cab.value(QStringLiteral("analisefreq")).toInt();
    d.res = primeiraLinha(db, QStringLiteral("select * from tb_dos_res where ID_DOS = ? order by ID"), {id});
    d.vfi = primeiraLinha(db, QStringLiteral("select * from tb_dos_vfi where ID_DOS = ? order by ID"), {id});

    const QDir app(appDir);
    // Companies: the "CNPJ:" lines only when known; the address of the evaluated one.
    const QString avaliadora = d.cab.value(QStringLiteral("empresaavaliadora")).toString();
    if (!avaliadora.isEmpty()) {
        const QVariantMap e = primeiraLinha(db, QStringLiteral("select * from tb_empresa where Empresa = ? order by ID"),
                                            {avaliadora});
        if (!e.isEmpty()) {
            d.cnpjAvaliadora = e.value(QStringLiteral("cnpj")).toString().trimmed();
            // Company ID 123 gives "ImagensEmpresa/000123img_emp.jpg" under appDir; a missing file
            // gives a null QImage.
            d.logoAvaliadora = QImage(app.filePath(QStringLiteral("ImagensEmpresa/%1img_emp.jpg")
                                                       .arg(e.value(QStringLiteral("id")).toLongLong(), 6, 10,
                                                            QLatin1Char('0'))));
        }
    }
    const QString avaliada = d.cab.value(QStringLiteral("empresaavaliada")).toString();
    if (!avaliada.isEmpty()) {
        const QVariantMap e = primeiraLinha(db, QStringLiteral("select * from tb_empresa where Empresa = ? order by ID"),
                                            {avaliada});
        if (!e.isEmpty()) {
            d.cnpjAvaliada = e.value(QStringLiteral("cnpj")).toString().trimmed();
            // The address is built only when the CNPJ is known, in a fixed order; empty parts
            // still leave their ", " separators.
            if (!d.cnpjAvaliada.isEmpty()) {
                QStringList partes;
                for (const char* c : {"endereco", "numero", "bairro", "cidade", "uf"})
                    partes << e.value(QString::fromLatin1(c)).toString();
                d.enderecoAvaliada = partes.join(QStringLiteral(", "));
            }
        }
    }
    const QString nomeAvaliado = d.cab.value(QStringLiteral("nomeavaliado")).toString();
    if (!nomeAvaliado.isEmpty()) {
        // When names repeat, the person with the lowest ID supplies the photo.
        const QVariantMap p = primeiraLinha(db, QStringLiteral("select ID from tb_avaliado where Nome = ? order by ID"),
                                            {nomeAvaliado});
        if (!p.isEmpty())
            d.fotoAvaliado = QImage(app.filePath(
                QStringLiteral("ImagensAvaliado/%1img_ava.jpg")
                    .arg(p.value(QStringLiteral("id")).toLongLong(), 6, 10, QLatin1Char('0'))));
    }
    const QString avaliador = d.cab.value(QStringLiteral("avaliador")).toString();
    if (!avaliador.isEmpty())
        d.qualificacaoAvaliador =
            primeiraLinha(db, QStringLiteral("select Qualificacao from tb_avaliado where Nome = ? order by ID"), {avaliador})
                .value(QStringLiteral("qualificacao"))
                .toString();

    // Times of the maximum and of the peak per channel, among the active readings.
    for (int c = 0; c < kCanais; ++c) {
        // k = 0 reads the Max_min column into horaMax and k = 1 the Pico_min column into horaPico,
        // e.g. "dos3_Pico_min"; the top row by descending value gives the "HH:mm" time, or empty
        // text when none.
        for (int k = 0; k < 2; ++k) {
            const QString sql = QStringLiteral("select hora from tb_dos_lei where ID_DOS = ? and coalesce(ATIVO, 0) = 0 "
                                               "order by dos%1_%2 DESC limit 1")
                                    .arg(c + 1)
                                    .arg(k == 0 ? QStringLiteral("Max_min") : QStringLiteral("Pico_min"));
            const QTime t = db::toTime(primeiraLinha(db, sql, {id}).value(QStringLiteral("hora")));
            (k == 0 ? d.horaMax : d.horaPico)[size_t(c)] = t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
        }
    }
    // Bounds of the active readings.
    {
        // The first and last active readings by ID give t1 and t2, the bounds linhasEventos
        // filters against.
        const QVariantMap a = primeiraLinha(
            db, QStringLiteral("select Data, hora from tb_dos_lei where ID_DOS = ? and coalesce(ATIVO, 0) = 0 order by ID"), {id});
        const QVariantMap b = primeiraLinha(
            db, QStringLiteral("select Data, hora from tb_dos_lei where ID_DOS = ? and coalesce(ATIVO, 0) = 0 order by ID desc"),
            {id});
        d.t1 = momento(a.value(QStringLiteral("data")), a.value(QStringLiteral("hora")));
        d.t2 = momento(b.value(QStringLiteral("data")), b.value(QStringLiteral("hora")));
    }
    // Events, cut records included.
    {
        QSqlQuery q(db);
        // Unlike the lookups above, a failure from here on stops the load and sets erro.
        if (!executar(q, QStringLiteral("select * from tb_dos_eve where ID_DOS = ? order by ID"), {id}, erro))
            return false;
        while (q.next()) {
            const QVariantMap m = linhaAtual(q);
            EventoRelatorio e;
            e.momento = momento(m.value(QStringLiteral("data")), m.value(QStringLiteral("hora")));
            e.hora = db::toTime(m.value(QStringLiteral("hora")));
            // A null status becomes -1, which linhasEventos counts for a column turn but prints
            // nothing for.
            e.status = m.value(QStringLiteral("status")).isNull() ? -1 : m.value(QStringLiteral("status")).toInt();
            e.h1 = m.value(QStringLiteral("h1")).toString();
            e.h2 = m.value(QStringLiteral("h2")).toString();
            e.motivo = m.value(QStringLiteral("motivo")).toString();
            d.eventos.push_back(e);
        }
        // horaInicio is the first event's time whatever its status; horaTermino is the last
        // status-0 event's, and if that one has no valid time no earlier one is tried.
        if (!d.eventos.empty() && d.eventos.front().hora.isValid())
            d.horaInicio = d.eventos.front().hora.toString(QStringLiteral("HH:mm:ss"));
        for (auto it = d.eventos.rbegin(); it != d.eventos.rend(); ++it)
            if (it->status == 0) {
                if (it->hora.isValid())
                    d.horaTermino = it->hora.toString(QStringLiteral("HH:mm:ss"));
                break;
            }
    }
    // Protectors, in ID order; the first five print.
    {
        // Levels come from channel 1's 125 Hz to 8 kHz LEQ result columns; missing values become
        // NaN.
        std::array<double, kBandasProtetor> niveis{};
        const char* const cols[kBandasProtetor] = {"dos1_leq125", "dos1_leq250", "dos1_leq500", "dos1_leq1k",
                                                   "dos1_leq2k",  "dos1_leq4k",  "dos1_leq8k"};
        for (int b = 0; b < kBandasProtetor; ++b)
            niveis[size_t(b)] = numeroOuNaN(d.res.value(QString::fromLatin1(cols[b])));
        QSqlQuery q(db);
        if (!executar(q, QStringLiteral("select ID_EPI from tb_dos_prot where ID_DOS = ? order by ID"), {id}, erro))
            return false;
        std::vector<qint64> epis;
        while (q.next())
            epis.push_back(q.value(0).toLongLong());
        // The total counts every linked protector, while only the first kMaxProtetoresImpressos
        // are read and computed.
        d.totalProtetores = int(epis.size());
        static const char* const kFaixa[kBandasProtetor] = {"125", "250", "500", "1000", "2000", "4000", "8000"};
        for (size_t i = 0; i < epis.size() && int(i) < kMaxProtetoresImpressos; ++i) {
            // A missing protector row gives an empty map, so its row prints with every field
            // blank.
            const QVariantMap e = lerLinha(db, QStringLiteral("tb_epi"), epis[i]);
            Protetor p;
            p.tipo = e.value(QStringLiteral("tipo_protetor")).toString();
            p.numCa = e.value(QStringLiteral("num_ca")).toString();
            p.validade = db::toDate(e.value(QStringLiteral("validade")));
            for (int b = 0; b < kBandasProtetor; ++b) {
                // Column names join the prefix and the band, e.g. "at125" or "dv8000".
                p.atenuacao[size_t(b)] = numeroOuNaN(e.value(QStringLiteral("at") + QLatin1String(kFaixa[b])));
                p.desvio[size_t(b)] = numeroOuNaN(e.value(QStringLiteral("dv") + QLatin1String(kFaixa[b])));
            }
            d.protetores.push_back(calcularProtetor(niveis, p));
        }
    }
    // Readings for the graphs, statistics, band levels.
    if (!lerLeiturasDos(db, id, d.leituras, erro))
        return false;
    Result<Estatisticas> est = estatistica(db, id);
    Result<NiveisBandas> bandas = lerBandasResultado(db, id, false);
    // Both results are fetched before either is checked; the first failing status supplies the
    // message.
    for (const Status& st : {est.status(), bandas.status()})
        if (!st) {
            if (erro)
                *erro = st.message();
            return false;
        }
    d.estatisticas = *est;
    d.bandas = *bandas;
    // A-weighted band levels are derived from the loaded ones, not read.
    d.bandasA = niveisPonderadosA(d.bandas);
    return true;
}

}  // namespace qhs::noise::reports
