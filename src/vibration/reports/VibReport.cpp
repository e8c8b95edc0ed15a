/*
 * Builds the vibration-evaluation print for each measurement channel (A and B), from reading the
 * database to the finished document. `imprimirRelatorioVib` drives it: it checks the options,
 * writes the signature choices back, recalculates each selected channel and renumbers its samples.
 * Then, for each channel, it reads a `DadosRelatorioVib` with `lerDadosRelatorioVib`, attaches the
 * classification lines and hands the data to `RelatorioVibCanal`. `RelatorioVibCanal` holds the
 * data through a shared pointer and builds its sections in its constructor: a first page, an
 * optional components section and one histogram section per selected quantity. `secoes` and
 * `render` return these sections in the fixed order from `ordemHistogramas`. The rendered document
 * can also be written as a PDF copy under the application folder.
 */
#include "vibration/reports/VibReport.h"
#include "data/Database.h"

#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "vibration/VibText.h"
#include "vibration/charts/VibCharts.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace qhs::vibration::reports {

using namespace qhs::report;

namespace {

// Copies the map with every key lower-cased, so later lookups can use lower-case column names
// whatever case the driver reports. If two keys differ only in case, one value overwrites the
// other.
QVariantMap minusculas(const QVariantMap& m)
{
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}

// The first row of a bound statement, keys in lower case; empty when none.
QVariantMap primeiraLinha(QSqlDatabase& db, const QString& sql, const QVariantList& valores, QString* erro = nullptr)
{
    // Only the first row is read, so a forward-only cursor is enough.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    // Values bind by position in the order given. Nothing is bound once prepare has failed.
    for (int i = 0; ok && i < valores.size(); ++i)
        q.bindValue(i, valores[i]);
    // On a failed prepare or exec the caller gets an empty map, the same as for "no row". Only a
    // caller that passes `erro` can tell the two apart, because `erro` is set only on failure.
    if (!ok || !q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return {};
    }
    QVariantMap out;
    // When no row exists, the map stays empty. Each value goes through `db::asStored` under its
    // lower-cased field name.
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i).toLower(), db::asStored(r.value(i)));
    }
    return out;
}

// Hours are not wrapped at 24. For example, 93784 s gives 26:03:04 (93784/3600 = 26, 1563 % 60 =
// 3, 93784 % 60 = 4).
QString hhmmss(qint64 s)
{
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

// Gives an empty string when `durationFromDb` yields no value, so a blank table cell replaces a
// zero time.
QString duracao(const QVariant& v)
{
    const std::optional<qint64> s = durationFromDb(v);
    return s ? hhmmss(*s) : QString();
}

QString dois(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("- - - -");
    return fmt::number(v.toDouble(), 2);
}

// A value that does not convert to a valid date gives an empty string.
QString dataTexto(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? fmt::date(d) : QString();
}

// The two arrays are parallel. Entry i of `kColunasEixo` is the axis-table column shown under
// title i of `kTitulosEixo`. Both have seven entries, matching the loops of seven in
// `montarComponentes`. The column names are lower-cased before lookup.
const char* const kColunasEixo[] = {"VMedAMR", "VMax", "VMin", "VPico", "VPicoPico", "FC", "VVDVj"};
const char* const kTitulosEixo[] = {"AM", "Max", "Min", "Pico", "PicoPico", "FC", "VDV"};

constexpr double kLargura = 195.9;  // Letter body width with 10 mm margins

// The page text is produced by a callback at render time, because the page number and total pages
// are only known once the report has been laid out.
void rodape(Report& r)
{
    r.pageFooter().addLine(6).addText([](const Context& c) {
        return QStringLiteral("Página ") + QString::number(c.pageNumber()) + QStringLiteral(" de ") +
               QString::number(c.totalPages());
    }).name(QStringLiteral("paginaDe")).align(Qt::AlignRight);
}

// Places a bold label at x with width w on the line. The element is returned so callers can chain
// further settings.
Element& rotulo(Line& l, const QString& t, double x, double w)
{
    return l.addText(t).at(x).width(w).bold();
}

}  // namespace

// Any quantity other than the six listed gives an empty title.
QString tituloHistograma(int q)
{
    switch (q) {
    case QMax: return QStringLiteral("Histograma tabular de aceleração máxima - m/s²");
    case QMin: return QStringLiteral("Histograma tabular de aceleração mínima - m/s²");
    case QPico: return QStringLiteral("Histograma tabular de aceleração de Pico - m/s²");
    case QPicoPico: return QStringLiteral("Histograma tabular de aceleração de Pico a Pico - m/s²");
    case QAm: return QStringLiteral("Histograma tabular de aceleração média resultante m/s²");
    case QVdv: return QStringLiteral("Histograma tabular de aceleração do valor da dose de vibração - m/s");
    default: return {};
    }
}

// Both the constructor and `secoes` walk this array, so sections are built and returned in the
// same order. The static array is built once.
const std::array<int, kQuantidades>& ordemHistogramas()
{
    static const std::array<int, kQuantidades> o{QMax, QMin, QPico, QPicoPico, QAm, QVdv};
    return o;
}

// Every histogram flag follows `on`, except VDV, which is set only when `on` is true and
// `corpoInteiro()` holds.
void OpcoesCanalVib::selecionarTodos(bool on)
{
    histograma.fill(on);
    histograma[QVdv] = on && corpoInteiro();
}

// The table is keyed by the type's text, so the code is first converted with `vibTipoTexto`. Norms
// come back in ID order. A failed exec returns an error carrying the driver's text.
Result<QStringList> normasDoTipo(QSqlDatabase& db, const QString& tipoCodigo)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Norma from tb_normaVib where Tipo = ? order by ID"));
    q.addBindValue(vibTipoTexto(tipoCodigo));
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler as normas: ") + q.lastError().text());
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Fills the defaults from the evaluation's header row. An empty row gives a warning, not an error.
Result<OpcoesRelatorioVib> opcoesIniciaisVib(QSqlDatabase& db, qint64 idVib)
{
    const QVariantMap cab = minusculas(vibLerLinha(db, QStringLiteral("tb_vib_cab"), idVib));
    if (cab.isEmpty())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idVib));
    OpcoesRelatorioVib o;
    for (VibCanal c : {VibCanal::A, VibCanal::B}) {
        OpcoesCanalVib& k = o.canal[size_t(c)];
        // The column name is "tipo" plus the channel's lower-case suffix. A channel whose type is
        // blank or "NC" is disabled, and printing defaults to whether it is enabled.
        k.tipo = cab.value(QStringLiteral("tipo") + vibSufixoCanal(c).toLower()).toString().trimmed();
        k.habilitado = !k.tipo.isEmpty() && k.tipo != u"NC";
        k.imprimir = k.habilitado;
    }
    // A signature flag is on only when its column holds exactly 1. Null, 0 or any other number
    // leaves it off.
    o.assinatura1 = cab.value(QStringLiteral("chkn1")).toInt() == 1;
    o.assinatura2 = cab.value(QStringLiteral("chkn2")).toInt() == 1;
    o.nome1 = cab.value(QStringLiteral("nome1")).toString();
    o.ident1 = cab.value(QStringLiteral("ident1")).toString();
    o.nome2 = cab.value(QStringLiteral("nome2")).toString();
    o.ident2 = cab.value(QStringLiteral("ident2")).toString();
    return o;
}

// For each enabled channel, keeps only the names in `nomes` that the channel's type offers. It
// keeps the order of `nomes` and drops duplicates. For example, nomes [P, Q, P, R] with offered
// {Q, R} gives norma1 = Q and norma2 = R. `QStringList::value` returns an empty string past the
// end, so a missing second norm leaves `norma2` empty. A read error returns at once, and channels
// already visited keep their new norms.
Status atribuirNormas(QSqlDatabase& db, const QStringList& nomes, OpcoesRelatorioVib& o)
{
    for (OpcoesCanalVib& k : o.canal) {
        if (!k.habilitado)
            continue;
        const Result<QStringList> oferecidas = normasDoTipo(db, k.tipo);
        if (!oferecidas)
            return oferecidas.status();
        QStringList escolhidas;
        for (const QString& n : nomes)
            if (oferecidas->contains(n) && !escolhidas.contains(n))
                escolhidas << n;
        k.norma1 = escolhidas.value(0);
        k.norma2 = escolhidas.value(1);
    }
    return Status::ok();
}

std::vector<LinhaClassificacao> linhasClassificacao(bool maosBracos, const QString& norma1,
                                                    const std::vector<VibCriterio>& c1, const QString& norma2,
                                                    const std::vector<VibCriterio>& c2, double aren, double vdvr)
{
    std::vector<LinhaClassificacao> out;
    // Hand-arm evaluations take one criterion from each norm, other types up to two. With two
    // norms this gives at most 2 or 4 lines.
    const size_t porNorma = maosBracos ? 1 : 2;
    const auto linhas = [&](const QString& norma, const std::vector<VibCriterio>& cs) {
        for (size_t i = 0; i < cs.size() && i < porNorma; ++i) {
            LinhaClassificacao l;
            l.norma = norma;
            l.criterio = cs[i].criterio;
            // A criterion whose related field is "VDVR" (trimmed, any case) is judged against
            // `vdvr`. Every other criterion is judged against `aren`.
            l.valor = cs[i].relacionado.trimmed().compare(QStringLiteral("VDVR"), Qt::CaseInsensitive) == 0 ? vdvr : aren;
            l.limite = cs[i].limite;
            // When `classificar` finds no band, the consideration and recommended-action texts
            // stay at their defaults, and the line is still added.
            if (const VibFaixa* f = classificar(cs[i], l.valor)) {
                l.consideracao = f->consideracao;
                l.atuacao = f->atuacao;
            }
            out.push_back(l);
        }
    };
    linhas(norma1, c1);
    // The second norm is used only when it has a name. An empty `norma2` therefore ignores `c2`
    // even when it has items.
    if (!norma2.isEmpty())
        linhas(norma2, c2);
    return out;
}

// Gathers everything the pages need for one channel. The `classificacao` field is left empty here
// and is filled by the print flow afterwards.
Result<DadosRelatorioVib> lerDadosRelatorioVib(QSqlDatabase& db, qint64 idVib, VibCanal canal, const QString& appDir)
{
    DadosRelatorioVib d;
    d.idVib = idVib;
    d.canal = canal;
    d.cab = minusculas(vibLerLinha(db, QStringLiteral("tb_vib_cab"), idVib));
    if (d.cab.isEmpty())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idVib));
    QString erro;
    // `erro` is set only when the query fails, so an empty `erro` with an empty `d.res` means the
    // evaluation has no result row yet.
    d.res = primeiraLinha(db, QStringLiteral("select * from tb_vib_res where ID_Vib = ? order by ID"), {idVib}, &erro);
    if (!erro.isEmpty())
        return Status::error(QStringLiteral("Não foi possível ler o resultado: ") + erro);

    const QDir app(appDir);
    // Builds "<appDir>/<pasta>/<id padded to six digits><nome>". For example, company ID 42 gives
    // ImagensEmpresa/000042img_emp.jpg. A missing file yields a null `QImage`, which the first
    // page uses to hide the picture.
    const auto foto = [&app](const char* pasta, qint64 id, const char* nome) {
        return QImage(app.filePath(QStringLiteral("%1/%2%3")
                                       .arg(QLatin1String(pasta))
                                       .arg(id, 6, 10, QLatin1Char('0'))
                                       .arg(QLatin1String(nome))));
    };
    const QString avaliadora = d.cab.value(QStringLiteral("empresaavaliadora")).toString();
    if (!avaliadora.isEmpty()) {
        // Companies are matched by name, and the lowest ID wins when names repeat. The logo is
        // only loaded when a company row was found.
        const QVariantMap e = primeiraLinha(db, QStringLiteral("select * from tb_empresa where Empresa = ? order by ID"),
                                            {avaliadora});
        d.cnpjAvaliadora = e.value(QStringLiteral("cnpj")).toString().trimmed();
        if (!e.isEmpty())
            d.logoAvaliadora = foto("ImagensEmpresa", e.value(QStringLiteral("id")).toLongLong(), "img_emp.jpg");
    }
    const QString avaliada = d.cab.value(QStringLiteral("empresaavaliada")).toString();
    if (!avaliada.isEmpty()) {
        const QVariantMap e = primeiraLinha(db, QStringLiteral("select * from tb_empresa where Empresa = ? order by ID"),
                                            {avaliada});
        // Blank address parts are skipped, so no empty ", , " pieces appear between the ones
        // present.
        QStringList partes;
        for (const char* c : {"endereco", "numero", "bairro", "cidade", "uf"}) {
            const QString p = e.value(QString::fromLatin1(c)).toString().trimmed();
            if (!p.isEmpty())
                partes << p;
        }
        d.enderecoAvaliada = partes.join(QStringLiteral(", "));
    }
    const QString avaliado = d.cab.value(QStringLiteral("avaliado")).toString();
    if (!avaliado.isEmpty()) {
        // Only the ID is selected, and it names the worker's photo file.
        const QVariantMap p = primeiraLinha(db, QStringLiteral("select ID from tb_avaliado where Nome = ? order by ID"),
                                            {avaliado});
        if (!p.isEmpty())
            d.fotoAvaliado = foto("ImagensAvaliado", p.value(QStringLiteral("id")).toLongLong(), "img_ava.jpg");
    }
    const QString avaliador = d.cab.value(QStringLiteral("avaliador")).toString();
    // The evaluator is looked up in the same people table as the worker, matched by name. An
    // unknown name leaves the qualification empty.
    if (!avaliador.isEmpty())
        d.qualificacaoAvaliador =
            primeiraLinha(db, QStringLiteral("select Qualificacao from tb_avaliado where Nome = ? order by ID"), {avaliador})
                .value(QStringLiteral("qualificacao"))
                .toString();

    // Channel-specific header columns share a base name plus this suffix, for example "range" +
    // suffix or "sns1" + suffix.
    const QString suf = vibSufixoCanal(canal).toLower();
    d.tipoTexto = vibTipoTexto(d.cab.value(QStringLiteral("tipo") + suf).toString());
    d.sensibilidade = vibSensibilidadeTexto(d.cab.value(QStringLiteral("sns1") + suf).toDouble(),
                                            d.cab.value(QStringLiteral("sns2") + suf).toDouble(),
                                            d.cab.value(QStringLiteral("sns3") + suf).toDouble());
    d.range = d.cab.value(QStringLiteral("range") + suf).toString().trimmed() + QStringLiteral(" m/s²");
    const auto eixos = vibEixosCanal(d.cab, canal);
    // One text line per axis, describing its weighting and multiplication factor. These lines
    // appear on the first page and in each histogram header.
    for (int i = 0; i < 3; ++i)
        d.linhasEixo[size_t(i)] = vibLinhaEixo(eixos[size_t(i)].eixo, eixos[size_t(i)].codigo, eixos[size_t(i)].fator);

    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from %1 where ID_Vib = ? order by ID").arg(vibTabelaComponentes(canal)));
    q.addBindValue(idVib);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler as componentes: ") + q.lastError().text());
    // Each component's row is stored with lower-cased keys, in ID order, so the index of a
    // component in `d.componentes` is stable for the report row sources.
    while (q.next()) {
        ComponenteRelatorio c;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            c.linha.insert(r.fieldName(i).toLower(), db::asStored(r.value(i)));
        d.componentes.push_back(std::move(c));
    }
    // This runs as a second pass after the component query has finished, so each component's own
    // queries run separately from that query.
    for (ComponenteRelatorio& c : d.componentes) {
        const qint64 idCom = c.linha.value(QStringLiteral("id")).toLongLong();
        QSqlQuery e(db);
        e.prepare(QStringLiteral("select * from %1 where ID_Com = ? order by ID").arg(vibTabelaEixos(canal)));
        e.addBindValue(idCom);
        if (!e.exec())
            return Status::error(QStringLiteral("Não foi possível ler os eixos: ") + e.lastError().text());
        while (e.next()) {
            const QSqlRecord r = e.record();
            const QString eixo = r.value(QStringLiteral("Eixo")).toString().trimmed().toUpper();
            // Axis X, Y and Z go to slots 0, 1 and 2. Rows with any other axis label are ignored.
            // A second row for the same axis overwrites the first row's values key by key.
            const int i = eixo == u"X" ? 0 : eixo == u"Y" ? 1 : eixo == u"Z" ? 2 : -1;
            if (i < 0)
                continue;
            for (int k = 0; k < r.count(); ++k)
                c.eixos[size_t(i)].insert(r.fieldName(k).toLower(), db::asStored(r.value(k)));
        }
        // Samples feed both the components' graphs and the histogram rows. A failure here aborts
        // the whole read.
        Result<std::vector<VibAmostraTela>> a = lerAmostrasComponente(db, canal, idCom);
        if (!a)
            return a.status();
        c.amostras = std::move(*a);
        c.imagem1 = vibArquivoImagem(appDir, canal, idCom, 1);
        c.imagem2 = vibArquivoImagem(appDir, canal, idCom, 2);
    }
    return d;
}

// --- Pages ------------------------------------------------------------------------------------

RelatorioVibCanal::RelatorioVibCanal(std::shared_ptr<const DadosRelatorioVib> dados, const OpcoesRelatorioVib& opcoes)
    : m_d(std::move(dados)), m_o(opcoes), m_c(opcoes.canal[size_t(m_d->canal)])
{
    // The first page is always built. The components section is built only with the summary
    // option. Histograms follow the fixed order, and VDV is skipped for hand-arm channels even
    // when its flag is set.
    montarPrimeiraPagina();
    if (m_c.resumo)
        montarComponentes();
    for (int q : ordemHistogramas())
        if (m_c.histograma[size_t(q)] && !(q == QVdv && m_c.maosBracos()))
            montarHistograma(q);
}

RelatorioVibCanal::~RelatorioVibCanal() = default;

// Histogram slots that were never built are null and are skipped. The components section appears
// only when it exists.
std::vector<const Report*> RelatorioVibCanal::secoes() const
{
    std::vector<const Report*> out{m_primeira.get()};
    if (m_componentes)
        out.push_back(m_componentes.get());
    for (int q : ordemHistogramas())
        if (m_hist[size_t(q)])
            out.push_back(m_hist[size_t(q)].get());
    return out;
}

// The sections are concatenated in `secoes` order into a single document, so page numbering
// depends on that order.
Document RelatorioVibCanal::render() const
{
    CompositeReport all;
    for (const Report* r : secoes())
        all.add(*r);
    return all.render();
}

void RelatorioVibCanal::montarPrimeiraPagina()
{
    // The report name identifies this section. The pages read `*m_d` through references, so the
    // data must outlive the rendering.
    m_primeira = std::make_unique<Report>(QStringLiteral("qrpVib01"));
    Report& r = *m_primeira;
    const DadosRelatorioVib& d = *m_d;
    const QVariantMap& cab = d.cab;
    // Header fields are read trimmed and as text. A missing column gives an empty string.
    const auto v = [&cab](const char* c) { return cab.value(QString::fromLatin1(c)).toString().trimmed(); };
    Band& b = r.title();
    const QString canalTxt = QStringLiteral("Canal ") + vibLetraCanal(d.canal);

    b.addLine(9).addText(QString::fromUtf8(kCaptionRelatorioVib)).name(QStringLiteral("titulo")).bold().pointSize(14)
        .align(Qt::AlignHCenter);
    b.addLine(6).addText(canalTxt).name(QStringLiteral("canal")).align(Qt::AlignHCenter).bold();

    // Evaluator.
    Stack& av = b.addStack().framed().padding(1.5);
    av.addLine(5).addText(QStringLiteral("Dados do Avaliador(a)")).bold();
    Line& emp = av.addLine();
    rotulo(emp, QStringLiteral("Empresa:"), 0, 22);
    emp.addText(v("empresaavaliadora")).name(QStringLiteral("empresaAvaliadora")).at(22).width(110);
    // The logo is placed at the right of the company line and hidden when no image was loaded.
    emp.addPicture(d.logoAvaliadora).name(QStringLiteral("logo")).at(150).size(40, 15).visible(!d.logoAvaliadora.isNull());
    Line& cnpj = av.addLine();
    rotulo(cnpj, QStringLiteral("CNPJ:"), 0, 22);
    cnpj.addText(d.cnpjAvaliadora).at(22).width(100);
    Line& avr = av.addLine();
    rotulo(avr, QStringLiteral("Avaliador(a):"), 0, 25);
    avr.addText(v("avaliador") + QStringLiteral("  ") + v("tipodoc_avaliador") + u' ' + v("numdoc_avaliador"))
        .name(QStringLiteral("avaliador")).at(25).width(160);
    // The whole qualification line, label included, is shown only when the qualification option is
    // on.
    Line& qual = av.addLine().name(QStringLiteral("linhaQualificacao")).visible(m_o.qualificacao);
    rotulo(qual, QStringLiteral("Qualificações do avaliador:"), 0, 48);
    qual.addText(d.qualificacaoAvaliador).name(QStringLiteral("qualificacao")).at(48).width(kLargura - 52).wrap();

    // Worker.
    Stack& ao = b.addStack().framed().padding(1.5);
    ao.addLine(5).addText(QStringLiteral("Dados do Avaliado(a)")).bold();
    Line& nome = ao.addLine();
    rotulo(nome, QStringLiteral("Avaliado(a):"), 0, 24);
    nome.addText(v("avaliado") + QStringLiteral("  ") + v("tipodoc_avaliado") + u' ' + v("numdoc_avaliado"))
        .name(QStringLiteral("avaliado")).at(24).width(120);
    nome.addPicture(d.fotoAvaliado).name(QStringLiteral("fotoAvaliado")).at(160).size(25, 25)
        .visible(!d.fotoAvaliado.isNull());
    // Each optional worker field has its label, its column, the option that shows it and the
    // element name. Each becomes its own named line that is hidden when its option is off.
    const struct {
        const char* rot;
        const char* col;
        bool on;
        const char* nome;
    } campos[] = {{"Departamento:", "departamento", m_o.depto, "departamento"},
                  {"Função :", "funcao", m_o.funcao, "funcao"},
                  {"Matrícula :", "matricula", m_o.matricula, "matricula"},
                  {"Cargo :", "cargo", m_o.cargo, "cargo"},
                  {"GES|GHE", "grphomogeneo", m_o.ghe, "ghe"}};
    for (const auto& c : campos) {
        Line& l = ao.addLine().name(QString::fromLatin1(c.nome)).visible(c.on);
        rotulo(l, QString::fromUtf8(c.rot), 0, 28);
        l.addText(v(c.col)).at(28).width(120);
    }

    // Evaluated company.
    Stack& ad = b.addStack().framed().padding(1.5);
    ad.addLine(5).addText(QStringLiteral("Dados da Avaliada")).bold();
    ad.addLine().addText(v("empresaavaliada")).name(QStringLiteral("empresaAvaliada"));
    Line& end = ad.addLine();
    rotulo(end, QStringLiteral("Endereço:"), 0, 20);
    end.addText(d.enderecoAvaliada).at(20).width(kLargura - 24).wrap();
    Line& dt = ad.addLine();
    rotulo(dt, QStringLiteral("Data da avaliação:"), 0, 34);
    dt.addText(dataTexto(cab.value(QStringLiteral("data")))).name(QStringLiteral("dataAvaliacao")).at(34).width(40);

    // Instrument and channel set-up.
    const QVariant calib = cab.value(QStringLiteral("datacalibequipx")).isNull() ||
                                   !db::toDate(cab.value(QStringLiteral("datacalibequipx"))).isValid()
                               ? cab.value(QStringLiteral("datacalibequip"))
                               : cab.value(QStringLiteral("datacalibequipx"));
    Stack& in = b.addStack().framed().padding(1.5);
    in.addLine(5).addText(QStringLiteral("Instrumento utilizado:  ")).bold();
    in.addLine().addText(QStringLiteral("Medidor de vibração TALVERN modelo Tremora série: ") + v("numserie") +
                         QStringLiteral("  calibrado em: ") + dataTexto(calib))
        .name(QStringLiteral("instrumento"));
    in.addLine().addText(QStringLiteral("Número de certificado: ") + v("numcertvib")).name(QStringLiteral("certificado"));
    const QString suf = vibSufixoCanal(d.canal).toLower();
    in.addLine(5).addText(QStringLiteral("Configuração:")).bold();
    Line& tipo = in.addLine();
    // The label takes the channel text with a colon, such as "Canal A:".
    rotulo(tipo, canalTxt + u':', 0, 18);
    tipo.addText(QStringLiteral("Tipo: ") + d.tipoTexto).name(QStringLiteral("tipo")).at(18).width(50);
    tipo.addText(QStringLiteral("Acelerômetro triaxial série: ") + cab.value(QStringLiteral("numcertcalib") + suf).toString())
        .name(QStringLiteral("acelerometro")).at(70).width(80);
    Line& rg = in.addLine();
    rg.addText(QStringLiteral("Range: ") + d.range).name(QStringLiteral("range")).at(18).width(50);
    rg.addText(QStringLiteral("Data da calibração: ") + dataTexto(cab.value(QStringLiteral("datacalib") + suf)))
        .at(70).width(80);
    in.addLine().addText(QStringLiteral("Sensibilidade: ") + d.sensibilidade).name(QStringLiteral("sensibilidade")).at(18);
    in.addLine().addText(QStringLiteral("Ponderações e fator de multiplicação: ")).at(18).bold();
    for (int i = 0; i < 3; ++i)
        in.addLine().addText(d.linhasEixo[size_t(i)]).name(QStringLiteral("eixo%1").arg(i + 1)).at(24);

    // Components' summary.
    Stack& rs = b.addStack().framed().padding(1.5);
    rs.addLine(5).addText(QStringLiteral("Resumo das medições:")).bold();
    // Column x positions for the summary table. Each width runs to the next column less 1 mm, and
    // the last column ends at 192. For example, column 0 is 51 wide and column 6 (at 175) is 16
    // wide.
    const double cx[] = {0, 52, 78, 98, 116, 150, 175};
    const char* const ct[] = {"Componente", "Tempo de exposição", "Nº de repetições", "Nº de ciclos",
                              "Tempo de exposição na jornada", "Tempo amostrado", "AREP"};
    Line& tit = rs.addLine();
    for (int i = 0; i < 7; ++i)
        tit.addText(QString::fromUtf8(ct[i])).at(cx[i]).width((i < 6 ? cx[i + 1] : 192) - cx[i] - 1).bold().pointSize(7)
            .wrap();
    // One summary line per component, named resumo0, resumo1, and so on in component order. Counts
    // print with no decimals and times as HH:MM:SS.
    for (size_t k = 0; k < d.componentes.size(); ++k) {
        const QVariantMap& c = d.componentes[k].linha;
        Line& l = rs.addLine().name(QStringLiteral("resumo%1").arg(k));
        const QString vals[] = {c.value(QStringLiteral("componente")).toString(),
                                duracao(c.value(QStringLiteral("tempoexp"))),
                                fmt::number(c.value(QStringLiteral("nrep")).toDouble(), 0),
                                fmt::number(c.value(QStringLiteral("nciclo")).toDouble(), 0),
                                duracao(c.value(QStringLiteral("tempoexptotjornada"))),
                                duracao(c.value(QStringLiteral("tempoamost"))),
                                dois(c.value(QStringLiteral("arep")))};
        for (int i = 0; i < 7; ++i)
            l.addText(vals[i]).at(cx[i]).width((i < 6 ? cx[i + 1] : 192) - cx[i] - 1).pointSize(8);
    }

    // Results and their classification.
    const QVariantMap& res = d.res;
    // Result columns carry the channel suffix, so `resv("aren")` reads "aren" plus the suffix of
    // this channel.
    const auto resv = [&res, &suf](const char* c) { return res.value(QString::fromLatin1(c) + suf); };
    Stack& rr = b.addStack().framed().padding(1.5);
    Line& are = rr.addLine();
    are.addText(QStringLiteral("ARE: ") + dois(resv("are")) + QStringLiteral(" m/s²")).name(QStringLiteral("are")).width(60);
    are.addText(QStringLiteral("AREN: ") + dois(resv("aren")) + QStringLiteral(" m/s²")).name(QStringLiteral("aren"))
        .at(62).width(60);
    const bool vdv = !m_c.maosBracos();
    // The VDV line is hidden for hand-arm channels, matching the histogram rule that skips VDV for
    // them.
    Line& vd = rr.addLine().name(QStringLiteral("linhaVdv")).visible(vdv);
    vd.addText(QStringLiteral("VDVexpjx: ") + dois(resv("vdvexpjx")) + QStringLiteral(" m/s")).width(45);
    vd.addText(QStringLiteral("VDVexpjy: ") + dois(resv("vdvexpjy")) + QStringLiteral(" m/s")).at(47).width(45);
    vd.addText(QStringLiteral("VDVexpjz: ") + dois(resv("vdvexpjz")) + QStringLiteral(" m/s")).at(94).width(45);
    vd.addText(QStringLiteral("VDVR: ") + dois(resv("vdvr")) + QStringLiteral(" m/s")).name(QStringLiteral("vdvr"))
        .at(141).width(50);
    rr.addLine(6).addText(QStringLiteral("Critério de julgamento e tomada de decisão:")).bold();
    // Same layout rule as the summary. The unlabelled first column, 5 wide, holds the row letter,
    // so the header loop starts at 1.
    const double kx[] = {0, 6, 40, 62, 82, 108, 150};
    const char* const kt[] = {"", "Norma", "Critério", "Resultado", "Limite de tolerância", "Consideração técnica",
                              "Atuação recomendada"};
    Line& kh = rr.addLine();
    for (int i = 1; i < 7; ++i)
        kh.addText(QString::fromUtf8(kt[i])).at(kx[i]).width((i < 6 ? kx[i + 1] : 192) - kx[i] - 1).bold().pointSize(7)
            .wrap();
    // At most four classification rows are printed, lettered a) to d). Element names follow that
    // letter, for example criteriob_3 for row b's result column.
    for (size_t k = 0; k < d.classificacao.size() && k < 4; ++k) {
        const LinhaClassificacao& c = d.classificacao[k];
        Line& l = rr.addLine().name(QStringLiteral("criterio%1").arg(QChar(u'a' + int(k))));
        const QString vals[] = {QString(QChar(u'a' + int(k))) + u')', c.norma, c.criterio, fmt::number(c.valor, 2),
                                fmt::number(c.limite, 2), c.consideracao, c.atuacao};
        for (int i = 0; i < 7; ++i)
            l.addText(vals[i]).at(kx[i]).width((i < 6 ? kx[i + 1] : 192) - kx[i] - 1).pointSize(8).wrap()
                .name(QStringLiteral("criterio%1_%2").arg(QChar(u'a' + int(k))).arg(i));
    }

    // Field notes and signatures.
    Band& s = r.summary();
    // Channel B keeps its comments and field record in separate columns with a "b" suffix.
    const bool b2 = d.canal == VibCanal::B;
    s.addLine(6).addText(QStringLiteral("Comentários:")).bold();
    s.addLine().addText(v(b2 ? "comentariosb" : "comentarios")).name(QStringLiteral("comentarios")).wrap();
    s.addLine(6).addText(QStringLiteral("Registro de Campo:")).bold();
    s.addLine().addText(v(b2 ? "registrodecampob" : "registrodecampo")).name(QStringLiteral("registroCampo")).wrap();
    // Leaves blank space above the signature lines.
    s.addLine(14);
    Line& ass = s.addLine();
    // Each signature block is a rule at y 0, the name at y 1 and the identification at y 6. The
    // first block sits at x 5 and the second at x 105, so both fit side by side on one line.
    if (m_o.assinatura1) {
        ass.addHLine().at(5, 0).width(80).name(QStringLiteral("assinatura1"));
        ass.addText(QStringLiteral("Nome: ") + m_o.nome1).at(5, 1).width(80).name(QStringLiteral("nome1"));
        ass.addText(QStringLiteral("Identificação: ") + m_o.ident1).at(5, 6).width(80).name(QStringLiteral("ident1"));
    }
    if (m_o.assinatura2) {
        ass.addHLine().at(105, 0).width(80).name(QStringLiteral("assinatura2"));
        ass.addText(QStringLiteral("Nome: ") + m_o.nome2).at(105, 1).width(80).name(QStringLiteral("nome2"));
        ass.addText(QStringLiteral("Identificação: ") + m_o.ident2).at(105, 6).width(80).name(QStringLiteral("ident2"));
    }
    rodape(r);
}

void RelatorioVibCanal::montarComponentes()
{
    // The detail band repeats once per row of the source. Each row holds only the component's
    // index, which every callback uses to reach its component.
    m_componentes = std::make_unique<Report>(QStringLiteral("qrpVib02"));
    Report& r = *m_componentes;
    const DadosRelatorioVib& d = *m_d;
    auto rows = std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("indice")});
    for (size_t k = 0; k < d.componentes.size(); ++k)
        rows->addRow(QVariantList{int(k)});
    r.setSource(rows);
    // The graphs are drawn once here; the engine lays the report out twice.
    if (m_c.grafico)
        for (const ComponenteRelatorio& c : d.componentes) {
            // Each graph is drawn into a 1600×560 white image with a 24-pixel font. The images are
            // stored in component order, so graph k belongs to component k.
            QImage img(1600, 560, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            QFont f = p.font();
            f.setPixelSize(24);
            p.setFont(f);
            charts::desenharGraficoVib(&p, img.rect(), charts::dadosGraficoVib(c.amostras));
            p.end();
            m_graficos.push_back(img);
        }
    r.pageHeader().addLine(8).addText(QStringLiteral("Componentes - Canal ") + vibLetraCanal(d.canal)).bold()
        .pointSize(12).align(Qt::AlignHCenter);
    Band& det = r.detail();
    // Returns the component of the current row. Its reference to `d` requires the data to stay
    // alive while this section renders.
    const auto comp = [&d](const Context& c) -> const ComponenteRelatorio& {
        return d.componentes[size_t(c.value(QStringLiteral("indice")).toInt())];
    };
    det.addLine(7).addText([comp](const Context& c) {
        return QStringLiteral("Componente: ") + comp(c).linha.value(QStringLiteral("componente")).toString();
    }).bold().name(QStringLiteral("componente"));
    // The picture line exists only when the graphs were drawn, so `m_graficos` is indexed only
    // when it was filled. The callback captures this object, which must outlive the rendering.
    if (m_c.grafico)
        det.addLine().addPicture([this](const Context& c) { return m_graficos[size_t(c.value(QStringLiteral("indice")).toInt())]; })
            .name(QStringLiteral("grafico")).size(kLargura, 68);
    det.addLine(2);
    Line& fotos = det.addLine().name(QStringLiteral("linhaImagens"));
    fotos.addPicture([comp](const Context& c) { return loadPicture(comp(c).imagem1); }).name(QStringLiteral("imagem1"))
        .size(90, 60);
    fotos.addPicture([comp](const Context& c) { return loadPicture(comp(c).imagem2); }).name(QStringLiteral("imagem2"))
        .at(100).size(90, 60);
    // Runs before each detail row prints. A missing image file hides its picture, and when both
    // files are missing the whole image line is hidden so it takes no space.
    det.beforePrint([comp](Context& c) {
        const ComponenteRelatorio& k = comp(c);
        const bool f1 = QFileInfo::exists(k.imagem1), f2 = QFileInfo::exists(k.imagem2);
        if (!f1)
            c.hide(QStringLiteral("imagem1"));
        if (!f2)
            c.hide(QStringLiteral("imagem2"));
        if (!f1 && !f2)
            c.hide(QStringLiteral("linhaImagens"));
    });
    det.addLine().addText([comp](const Context& c) {
        return comp(c).linha.value(QStringLiteral("descritivo")).toString();
    }).name(QStringLiteral("descritivo")).wrap();
    Line& th = det.addLine(5);
    th.addText(QStringLiteral("Eixo")).width(14).bold();
    // Axis columns start at x 16 and step 22 mm. For example, column 6 is at 148, and the VDVexp
    // column after it is at 170.
    for (int i = 0; i < 7; ++i)
        th.addText(QString::fromLatin1(kTitulosEixo[i])).at(16 + i * 22).width(21).bold().align(Qt::AlignRight);
    th.addText(QStringLiteral("VDVexp")).at(16 + 7 * 22).width(21).bold().align(Qt::AlignRight);
    for (int e = 0; e < 3; ++e) {
        Line& l = det.addLine(5);
        // 'X' + e gives the letters X, Y and Z for axes 0, 1 and 2, matching the slots filled in
        // `lerDadosRelatorioVib`.
        l.addText(QString(QChar(u'X' + e))).width(14);
        for (int i = 0; i < 7; ++i)
            l.addText([comp, e, i](const Context& c) {
                // The axis values come from the per-axis map, whose keys were lower-cased, so the
                // column name is lower-cased before lookup.
                return dois(comp(c).eixos[size_t(e)].value(QString::fromLatin1(kColunasEixo[i]).toLower()));
            }).at(16 + i * 22).width(21).align(Qt::AlignRight).name(QStringLiteral("eixo%1_%2").arg(e).arg(i));
        // Per-axis exposure VDV is read from the component row itself, not from the axis rows.
        static const char* const vdvexp[] = {"vdvexpjix", "vdvexpjiy", "vdvexpjiz"};
        l.addText([comp, e](const Context& c) {
            return dois(comp(c).linha.value(QString::fromLatin1(vdvexp[e])));
        }).at(16 + 7 * 22).width(21).align(Qt::AlignRight).name(QStringLiteral("eixo%1_vdvexp").arg(e));
    }
    det.addLine(6);
    rodape(r);
}

void RelatorioVibCanal::montarHistograma(int q)
{
    // The report name carries the quantity number, so each histogram section has a distinct name.
    // `q` also indexes `m_hist` and each sample's value array.
    auto rep = std::make_unique<Report>(QStringLiteral("qrpVib03_%1").arg(q));
    Report& r = *rep;
    const DadosRelatorioVib& d = *m_d;

    // One row per sample: the component index and the sample's position.
    auto rows = std::make_shared<MemoryRowSource>(QStringList{QStringLiteral("c"), QStringLiteral("s")});
    for (size_t k = 0; k < d.componentes.size(); ++k)
        for (size_t s = 0; s < d.componentes[k].amostras.size(); ++s)
            rows->addRow(QVariantList{int(k), int(s)});
    r.setSource(rows);

    const QVariantMap& cab = d.cab;
    const QString suf = vibSufixoCanal(d.canal).toLower();
    Band& ph = r.pageHeader();
    ph.addLine().addText(QStringLiteral("Data da dosimetria: ") + dataTexto(cab.value(QStringLiteral("data"))) +
                         QStringLiteral("    Modelo: Tremora    Nº de Série: ") +
                         cab.value(QStringLiteral("numserie")).toString());
    ph.addLine(8).addText(tituloHistograma(q)).name(QStringLiteral("tituloSecao")).bold().pointSize(11)
        .align(Qt::AlignHCenter);
    ph.addLine().addText(QStringLiteral("Ponderações e fator de multiplicação: ") + d.linhasEixo[0] + QStringLiteral("; ") +
                         d.linhasEixo[1] + QStringLiteral("; ") + d.linhasEixo[2]);
    ph.addLine().addText(QStringLiteral("Acelerômetro triaxial série: ") +
                         cab.value(QStringLiteral("numcertcalib") + suf).toString() + QStringLiteral("    Tipo: ") +
                         d.tipoTexto);
    ph.addLine(3);

    const auto comp = [&d](const Context& c) -> const ComponenteRelatorio& {
        return d.componentes[size_t(c.value(QStringLiteral("c")).toInt())];
    };
    // Grouping on "c" starts a new group header each time the component index changes. This works
    // because rows are added component by component.
    Group& g = r.addGroup(QStringLiteral("c"));
    Band& gh = g.header();
    Line& gl = gh.addLine(6);
    gl.addText([comp](const Context& c) { return comp(c).linha.value(QStringLiteral("componente")).toString(); })
        .bold().width(110).name(QStringLiteral("componente"));
    gl.addText([comp](const Context& c) {
        return QStringLiteral("Tempo Exp. Jornada ") + duracao(comp(c).linha.value(QStringLiteral("tempoexptotjornada")));
    }).at(112).width(80);
    Line& ct = gh.addLine(5);
    ct.addText(QStringLiteral("Hora")).width(25).bold();
    for (int e = 0; e < 3; ++e)
        ct.addText(QString(QChar(u'X' + e))).at(30 + e * 30).width(28).bold().align(Qt::AlignRight);

    Line& l = r.detail().addLine(4);
    l.addText([comp](const Context& c) {
        return comp(c).amostras[size_t(c.value(QStringLiteral("s")).toInt())].hora.toString(QStringLiteral("HH:mm:ss"));
    }).width(25).pointSize(8).name(QStringLiteral("hora"));
    for (int e = 0; e < 3; ++e)
        l.addText([comp, q, e](const Context& c) {
            // Reads the sample's value for quantity q and axis e. A NaN value prints as a blank
            // cell, and every other value prints with three decimals.
            const double v = comp(c).amostras[size_t(c.value(QStringLiteral("s")).toInt())].v[q][e];
            return std::isnan(v) ? QString() : fmt::number(v, 3);
        }).at(30 + e * 30).width(28).pointSize(8).align(Qt::AlignRight).name(QStringLiteral("valor%1").arg(e));
    rodape(r);
    // The slot for q is filled only here, which is what `secoes` checks.
    m_hist[size_t(q)] = std::move(rep);
}

// --- The course of a print ------------------------------------------------------------------

Status gravarAssinaturasVib(QSqlDatabase& db, qint64 idVib, const OpcoesRelatorioVib& o)
{
    // Stores the signature choices on the evaluation's header row, so the next `opcoesIniciaisVib`
    // starts from them. Values bind in placeholder order.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update tb_vib_cab set chkn1 = ?, nome1 = ?, ident1 = ?, chkn2 = ?, nome2 = ?, ident2 = ? "
                             "where ID = ?"));
    q.addBindValue(o.assinatura1 ? 1 : 0);
    // Names are cut to their first 30 characters and identifications to their first 20 before
    // writing.
    q.addBindValue(o.nome1.left(30));
    q.addBindValue(o.ident1.left(20));
    q.addBindValue(o.assinatura2 ? 1 : 0);
    q.addBindValue(o.nome2.left(30));
    q.addBindValue(o.ident2.left(20));
    q.addBindValue(idVib);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível gravar as assinaturas: ") + q.lastError().text());
    return Status::ok();
}

QString pastaCopiasVib(const QString& appDir)
{
    // The copies folder lives under the application directory, with the name from
    // `kVibPastaCopias`.
    return QDir(appDir).filePath(QString::fromLatin1(kVibPastaCopias));
}

namespace {

// The channel's figures made current: each component validated (a
// correction stops, as the screen's print does), then the result.
Result<VibChannelResult> recalcularCanal(QSqlDatabase& db, qint64 idVib, VibCanal canal)
{
    // IDs are collected first, so the listing query is finished before validation runs further
    // statements.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ID from %1 where ID_Vib = ? order by ID").arg(vibTabelaComponentes(canal)));
    q.addBindValue(idVib);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler as componentes: ") + q.lastError().text());
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    // The same flags object passes through every validation and the channel calculation. A
    // successful result with this channel's flag unset is turned into an error.
    VibPrintFlags flags;
    for (qint64 id : std::as_const(ids))
        if (const Status st = validarComponente(db, canal, id, &flags); !st)
            return st;
    Result<VibChannelResult> r = calcularResultadoCanal(db, canal, idVib, &flags);
    if (r && !flags[canal])
        return Status::error(QStringLiteral("O resultado do canal não está atualizado."));
    return r;
}

// Samples renumbered for the listings: channel A's Seq takes the row's ID,
// channel B's 1, 2, ... in date and time order; rows already numbered are not
// rewritten. One transaction.
Status renumerarAmostras(QSqlDatabase& db, qint64 idVib)
{
    // Both updates and the commit must succeed. If any fails, the transaction is rolled back and
    // the message joins the error texts of both queries and the connection.
    if (!data::beginTransaction(db))
        return Status::error(db.lastError().text());
    QSqlQuery a(db);
    a.prepare(QStringLiteral("update tb_vib_res_c_avCA set Seq = ID where ID_VIB = ? and Seq is distinct from ID"));
    a.addBindValue(idVib);
    QSqlQuery b(db);
    // Channel B numbers the samples of every component of the evaluation together, by date, then
    // time, then ID. The "is distinct from" filters leave rows that already hold the right number
    // untouched.
    b.prepare(QStringLiteral("update tb_vib_res_c_avCB as s set Seq = r.n from "
                             "(select x.ID as id, row_number() over (order by x.Data, x.Hora, x.ID) as n "
                             "from tb_vib_res_c_avCB x join tb_vib_comCB c on c.ID = x.ID_Com where c.ID_Vib = ?) as r "
                             "where s.ID = r.id and s.Seq is distinct from r.n"));
    b.addBindValue(idVib);
    if (!a.exec() || !b.exec() || !db.commit()) {
        const QString e = a.lastError().text() + b.lastError().text() + db.lastError().text();
        db.rollback();
        return Status::error(QStringLiteral("Não foi possível renumerar as amostras: ") + e);
    }
    return Status::ok();
}

}  // namespace

// The order matters. Options and exposure times are checked before anything is written. The
// signatures are saved next, and all selected channels are recalculated before the samples are
// renumbered. Data is read only after that, so the pages show the updated rows.
Result<ResultadoRelatorioVib> imprimirRelatorioVib(QSqlDatabase& db, qint64 idVib, const OpcoesRelatorioVib& o,
                                                   const AmbienteRelatorioVib& amb)
{
    std::vector<VibCanal> canais;
    for (VibCanal c : {VibCanal::A, VibCanal::B}) {
        const OpcoesCanalVib& k = o.canal[size_t(c)];
        // Channels that are unprinted or disabled are skipped. A selected channel without a first
        // norm stops the whole print with a warning naming the channel.
        if (!k.imprimir || !k.habilitado)
            continue;
        if (k.norma1.trimmed().isEmpty())
            return Status::warning(QStringLiteral("Em Critério de avaliação (Canal %1), selecione a \"Norma 01\"")
                                       .arg(vibLetraCanal(c)));
        canais.push_back(c);
    }
    if (canais.empty())
        return Status::warning(QStringLiteral("Nenhum canal selecionado: nada foi impresso."));
    if (const Status st = verificarTemposExposicao(db, idVib); !st)
        return st;
    if (const Status st = gravarAssinaturasVib(db, idVib, o); !st)
        return st;
    std::array<std::optional<VibChannelResult>, 2> resultados;
    for (VibCanal c : canais) {
        Result<VibChannelResult> r = recalcularCanal(db, idVib, c);
        if (!r)
            return r.status();
        resultados[size_t(c)] = *r;
    }
    // Renumbering covers both channels' sample tables, whichever channels are printed.
    if (const Status st = renumerarAmostras(db, idVib); !st)
        return st;

    ResultadoRelatorioVib out;
    for (VibCanal c : canais) {
        Result<DadosRelatorioVib> dados = lerDadosRelatorioVib(db, idVib, c, amb.appDir);
        if (!dados)
            return dados.status();
        const OpcoesCanalVib& k = o.canal[size_t(c)];
        // A failure to read either norm's criteria stops the print. A blank second norm leaves
        // `c2` empty.
        Result<std::vector<VibCriterio>> c1 = lerCriteriosNorma(db, k.norma1);
        if (!c1)
            return c1.status();
        std::vector<VibCriterio> c2;
        if (!k.norma2.trimmed().isEmpty()) {
            Result<std::vector<VibCriterio>> r2 = lerCriteriosNorma(db, k.norma2);
            if (!r2)
                return r2.status();
            c2 = *r2;
        }
        // The values classified are the ones just computed, not what the row held before.
        const VibChannelResult& res = *resultados[size_t(c)];
        dados->classificacao = linhasClassificacao(k.maosBracos(), k.norma1, *c1, k.norma2, c2, res.aren, res.vdvr);
        // The shared pointer hands the data to `RelatorioVibCanal`, which reads it while
        // rendering.
        auto d = std::make_shared<const DadosRelatorioVib>(std::move(*dados));
        RelatorioVibCanal rel(d, o);
        RelatorioCanalPronto pronto;
        pronto.canal = c;
        pronto.documento = rel.render();
        // A failed PDF copy only sets `out.aviso`, and the rendered document is still returned.
        // `pronto.copiaPdf` is set only when the file was written.
        if (amb.copiaPdf) {
            const QString pasta = pastaCopiasVib(amb.appDir);
            QString e;
            if (!QDir().mkpath(pasta)) {
                out.aviso = QStringLiteral("A cópia em PDF não foi gravada: a pasta %1 não pôde ser criada.").arg(pasta);
            } else {
                // The file name comes from the evaluation, channel, worker name and evaluation
                // date.
                const QString arq = QDir(pasta).filePath(
                    vibNomeCopiaPdf(idVib, c, d->cab.value(QStringLiteral("avaliado")).toString(),
                                    db::toDate(d->cab.value(QStringLiteral("data")))));
                if (writePdf(pronto.documento, arq, &e, QString::fromUtf8(kCaptionRelatorioVib)))
                    pronto.copiaPdf = arq;
                else
                    out.aviso = QStringLiteral("A cópia em PDF não foi gravada: ") + e;
            }
        }
        out.canais.push_back(std::move(pronto));
    }
    return out;
}

}  // namespace qhs::vibration::reports
