#include "heat/reports/RelatorioIBUTG.h"

#include "heat/CalculoIBUTG.h"
#include "heat/CalculoIBUTGDb.h"
#include "heat/charts/GraficoIBUTG.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qhs::heat::reports {

using namespace qhs::report;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

QVariantMap linhaMinuscula(const QSqlQuery& q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toLower(), db::asStored(r.value(i)));
    return m;
}

// The first row of a statement (lower-case keys); empty when none or on failure.
QVariantMap primeiraLinha(QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec() || !q.next())
        return {};
    return linhaMinuscula(q);
}

std::optional<double> opcional(const QVariant& v)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

QString hhmm(const QVariant& v)
{
    const QTime t = db::toTime(v);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QString dataTexto(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? fmt::date(d) : QString();
}

QString num1(double v)
{
    return fmt::number(v, 1);
}

// Columns of the readings table after "Hora": the checked ones of tbs, tbn,
// tg, then IBUTG, UR% when checked, IBUTG Corr for the newer norms.
enum ColunaLeitura { CTbs, CTbn, CTg, CIbutg, CUr, CCorr };
std::vector<ColunaLeitura> colunasLeituras(const OpcoesRelIBUTG& o, bool nova)
{
    std::vector<ColunaLeitura> c;
    if (o.tbs)
        c.push_back(CTbs);
    if (o.tbn)
        c.push_back(CTbn);
    if (o.tg)
        c.push_back(CTg);
    c.push_back(CIbutg);
    if (o.ur)
        c.push_back(CUr);
    if (nova)
        c.push_back(CCorr);
    return c;
}

// The readings of page 2: each row as one line of columns, "Hora" 10
// characters wide, every value 11 characters wide and right-aligned.
class FonteLeituras : public RowSource {
public:
    FonteLeituras(std::shared_ptr<const DadosRelIBUTG> d, std::vector<ColunaLeitura> cols)
        : m_d(std::move(d)), m_cols(std::move(cols))
    {
    }
    int rowCount() const override { return int(m_d->leituras.size()); }
    QVariant value(int row, const QString& field) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        const LeituraRel& l = m_d->leituras[size_t(row)];
        if (field.compare(QLatin1String("evento"), Qt::CaseInsensitive) == 0)
            return l.evento;
        if (field.compare(QLatin1String("linha"), Qt::CaseInsensitive) != 0)
            return {};
        QString s = l.hora.leftJustified(10, u' ');
        for (ColunaLeitura c : m_cols) {
            switch (c) {
            case CTbs: s += celula(l.tbs); break;
            case CTbn: s += celula(l.tbn); break;
            case CTg: s += celula(l.tg); break;
            case CIbutg: s += l.ibutg ? celula(*l.ibutg) : QString(11, u' '); break;
            case CUr: s += celula(l.ur); break;
            case CCorr: s += l.ibutgCorr ? celula(*l.ibutgCorr) : QString(11, u' '); break;
            }
        }
        return s;
    }
    QString cabecalho(const QString& unidade) const
    {
        const QString un = unidade == u8("ºC") ? u8("ºC") : u8("ºF");
        QString s = QStringLiteral("Hora").leftJustified(10, u' ');
        for (ColunaLeitura c : m_cols) {
            const QString t = c == CTbs ? QStringLiteral("tbs ") + un
                              : c == CTbn ? QStringLiteral("tbn ") + un
                              : c == CTg ? QStringLiteral("tg ") + un
                              : c == CIbutg ? QStringLiteral("IBUTG")
                              : c == CUr ? QStringLiteral("UR%")
                                         : QStringLiteral("IBUTG Corr");
            s += t.rightJustified(11, u' ');
        }
        return s;
    }
    QString medias(int evento) const
    {
        const EventoRel& e = m_d->eventos[size_t(evento)];
        QString s(10, u' ');
        for (ColunaLeitura c : m_cols) {
            const double v = c == CTbs ? e.mTbs : c == CTbn ? e.mTbn : c == CTg ? e.mTg : c == CIbutg ? e.mIbutg
                             : c == CUr ? e.mUr : e.mCorr;
            s += celula(v);
        }
        return s;
    }
    static QString celula(double v) { return num1(v).rightJustified(11, u' '); }

private:
    std::shared_ptr<const DadosRelIBUTG> m_d;
    std::vector<ColunaLeitura> m_cols;
};

// Rows that are just indices 0..n-1 (events, summary rows).
class FonteIndices : public RowSource {
public:
    explicit FonteIndices(int n) : m_n(n) {}
    int rowCount() const override { return m_n; }
    QVariant value(int row, const QString&) const override { return row; }

private:
    int m_n;
};

QString seguro(QString s)
{
    s = s.normalized(QString::NormalizationForm_D);
    QString r;
    for (QChar c : s) {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_'))
            r += c;
        else if (c.unicode() < 128 && !c.isLetterOrNumber())
            r += u'_';  // blanks, "/", "\", ":", "*", "?", quotes, "<", ">", "|", "."
        // combining accents (from the decomposition) and other letters are dropped
    }
    while (r.contains(QStringLiteral("__")))
        r.replace(QStringLiteral("__"), QStringLiteral("_"));
    while (r.startsWith(u'_'))
        r.remove(0, 1);
    while (r.endsWith(u'_'))
        r.chop(1);
    return r.left(80);
}

const double kLargura = 195.9;  // Letter body width with 10 mm margins

}  // namespace

// ---- Data -----------------------------------------------------------------------------

Result<DadosRelIBUTG> lerDadosRelIBUTG(QSqlDatabase& db, qint64 id)
{
    DadosRelIBUTG d;
    d.id = id;
    d.avaliacao = primeiraLinha(db, QStringLiteral("select * from tb_avaliacao where ID = ?"), {id});
    if (d.avaliacao.isEmpty())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(id));
    d.norma = d.avaliacao.value(QStringLiteral("norma")).toString();
    const QVariantMap norma = primeiraLinha(db, QStringLiteral("select * from tb_norma where Descricao = ?"), {d.norma});
    if (norma.isEmpty())
        return Status::warning(u8(kMsgLimiteNaoLocalizado));
    if (!norma.value(QStringLiteral("unidade")).toString().isEmpty())
        d.unidade = norma.value(QStringLiteral("unidade")).toString();

    // Companies and people by name, bound (names may hold apostrophes).
    d.empresaAvaliadora = primeiraLinha(db, QStringLiteral("select * from tb_empresa where Empresa = ? order by ID"),
                                        {d.avaliacao.value(QStringLiteral("empresaavaliadora"))});
    d.empresaAvaliada = primeiraLinha(db, QStringLiteral("select * from tb_empresa where Empresa = ? order by ID"),
                                      {d.avaliacao.value(QStringLiteral("empresaavaliada"))});
    d.avaliador = primeiraLinha(db, QStringLiteral("select * from tb_avaliado where Nome = ? order by ID"),
                                {d.avaliacao.value(QStringLiteral("avaliador"))});
    d.avaliado = primeiraLinha(db, QStringLiteral("select * from tb_avaliado where Nome = ? order by ID"),
                               {d.avaliacao.value(QStringLiteral("avaliado"))});

    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select a.*, v.TIPO as vest_tipo, v.ADICAO as vest_adicao from tb_avind a "
                             "left join tb_NHO06Q2 v on v.ID = a.id_vestimenta where a.ID_Avaliacao = ? "
                             "order by a.HoraE, a.ID"));
    q.addBindValue(id);
    if (!q.exec())
        return Status::error(QStringLiteral("Erro ao ler os eventos: ") + q.lastError().text());
    QHash<qint64, int> indice;
    while (q.next()) {
        EventoRel e;
        e.linha = linhaMinuscula(q);
        e.id = e.linha.value(QStringLiteral("id")).toLongLong();
        e.numero = int(d.eventos.size()) + 1;
        e.vestimenta = e.linha.value(QStringLiteral("vest_tipo")).toString();
        e.adicao = e.linha.value(QStringLiteral("vest_adicao")).toDouble();
        indice.insert(e.id, int(d.eventos.size()));
        d.eventos.push_back(std::move(e));
    }

    QSqlQuery l(db);
    l.setForwardOnly(true);
    l.prepare(QStringLiteral("select ID_AvInd, Hora, TempBS, TempBU, TempBG, Umidade, IBUTG, IBUTGCorr, IBUTGNA, "
                             "IBUTGTeto, DataCalibracao from tb_tempavind where ID_AvInd in "
                             "(select ID from tb_avind where ID_Avaliacao = ?) order by ID_AvInd, Hora, ID"));
    l.addBindValue(id);
    if (!l.exec())
        return Status::error(QStringLiteral("Erro ao ler as leituras: ") + l.lastError().text());
    std::vector<std::vector<LeituraRel>> porEvento(d.eventos.size());
    while (l.next()) {
        const auto it = indice.constFind(l.value(0).toLongLong());
        if (it == indice.constEnd())
            continue;
        EventoRel& e = d.eventos[size_t(*it)];
        LeituraRel r;
        r.evento = *it;
        const QString hora = db::asStored(l.value(1)).toString();
        r.hora = hora.size() >= 19 ? hora.mid(11, 8) : hora;
        r.tbs = l.value(2).toDouble();
        r.tbn = l.value(3).toDouble();
        r.tg = l.value(4).toDouble();
        r.ur = l.value(5).toDouble();
        r.ibutg = opcional(l.value(6));
        r.ibutgCorr = opcional(l.value(7));
        if (!d.nivelAcao)
            d.nivelAcao = opcional(l.value(8));
        if (const auto teto = opcional(l.value(9)); teto && (!e.teto || *teto > *e.teto))
            e.teto = teto;
        if (e.n == 0)
            e.dataCalibracao = dataTexto(l.value(10));
        ++e.n;
        e.mTbs += r.tbs;
        e.mTbn += r.tbn;
        e.mTg += r.tg;
        e.mUr += r.ur;
        e.mIbutg += r.ibutg.value_or(0);
        e.mCorr += r.ibutgCorr.value_or(0);
        porEvento[size_t(*it)].push_back(std::move(r));
    }
    for (size_t i = 0; i < d.eventos.size(); ++i) {
        EventoRel& e = d.eventos[i];
        if (e.n > 0) {
            e.mTbs /= e.n;
            e.mTbn /= e.n;
            e.mTg /= e.n;
            e.mUr /= e.n;
            e.mIbutg /= e.n;
            e.mCorr /= e.n;
        }
        for (LeituraRel& r : porEvento[i])
            d.leituras.push_back(std::move(r));
    }
    return d;
}

EntradaJulgamento entradaJulgamento(const DadosRelIBUTG& d)
{
    EntradaJulgamento e;
    e.norma = d.norma;
    e.aclimatizado = d.avaliacao.value(QStringLiteral("aclimatizado")).toString();
    e.b = d.ributgCorr;
    e.limite = limiteNumerico(d.avaliacao.value(QStringLiteral("limite")).toString());
    e.l1 = opcional(d.avaliacao.value(QStringLiteral("l1")));
    e.l2 = opcional(d.avaliacao.value(QStringLiteral("l2")));
    e.nivelAcao = d.nivelAcao;
    e.rmetab = d.rmetab;
    for (const EventoRel& ev : d.eventos)
        e.eventos.push_back({ev.numero, opcional(ev.linha.value(QStringLiteral("mediaibutgcorr"))), ev.teto});
    return e;
}

// ---- Pages ----------------------------------------------------------------------------

RelatorioIBUTG::RelatorioIBUTG(std::shared_ptr<const DadosRelIBUTG> dados, const OpcoesRelIBUTG& opcoes,
                               const AmbienteRelIBUTG& ambiente, QImage graficoIBUTG, QImage graficoTermometros)
    : m_d(std::move(dados)), m_o(opcoes), m_amb(ambiente), m_grafIbutg(std::move(graficoIBUTG)),
      m_grafTerm(std::move(graficoTermometros))
{
    m_julg = julgar(entradaJulgamento(*m_d));
    montarPagina1();
    montarPagina2();
    montarPagina3();
    montarPagina4();
}

RelatorioIBUTG::~RelatorioIBUTG() = default;

std::vector<const Report*> RelatorioIBUTG::paginas() const
{
    std::vector<const Report*> p{m_p1.get()};
    if (m_o.tabelaLeituras)
        p.push_back(m_p2.get());
    p.push_back(m_p3.get());
    if (m_o.imagensPorEvento)
        p.push_back(m_p4.get());
    return p;
}

Document RelatorioIBUTG::render() const
{
    CompositeReport c;
    for (const Report* r : paginas())
        c.add(*r);
    return c.render();
}

void RelatorioIBUTG::cabecalho(Report& r, const QString& titulo)
{
    r.page().setPaper(QPageSize::Letter);
    Line& t = r.pageHeader().addLine(7);
    t.addText(titulo).name(QStringLiteral("tituloPagina")).bold().pointSize(11);
    r.pageHeader().addLine(2).addHLine().at(0, 1).width(kLargura);
    Line& f = r.pageFooter().addLine(6);
    f.addText(u8(kCaptionRelatorioIBUTG) + QStringLiteral(" - Avaliação %1").arg(m_d->id)).pointSize(7);
    f.addText([](const Context& c) { return c.pageOfTotal(); })
        .name(QStringLiteral("paginaDeTotal"))
        .align(Qt::AlignRight)
        .pointSize(8);
}

void RelatorioIBUTG::montarPagina1()
{
    m_p1 = std::make_unique<Report>(QStringLiteral("pagina1"));
    Report& r = *m_p1;
    auto d = m_d;
    const QVariantMap& av = d->avaliacao;
    auto campo = [d](const char* c) { return d->avaliacao.value(QString::fromLatin1(c)).toString(); };
    const bool nova = normaNova(d->norma);
    const bool teto = normaComTeto(d->norma);
    const QString descanso = campo("descanso");
    cabecalho(r, u8("Relatório da Avaliação de Calor por IBUTG - Índice de Bulbo Úmido - Termômetro de Globo"));
    r.setSource(std::make_shared<FonteIndices>(int(d->eventos.size())));
    r.setPrintIfEmpty(true);

    Band& t = r.title();
    if (!descanso.isEmpty())
        t.addLine().addText(descanso).name(QStringLiteral("localDescanso")).italic();
    // Evaluating company: logo and data.
    Stack& avr = t.addStack();
    avr.framed().padding(1.5);
    Line& l0 = avr.addLine(22);
    const qint64 idAvr = d->empresaAvaliadora.value(QStringLiteral("id")).toLongLong();
    l0.addPicture(idAvr > 0 ? loadPicture(QDir(m_amb.appDir).filePath(
                                  QStringLiteral("ImagensEmpresa/%1img_emp.jpg").arg(idAvr, 6, 10, QLatin1Char('0'))))
                            : QImage())
        .name(QStringLiteral("logo"))
        .size(30, 20);
    l0.addText(u8("Dados do Avaliador(a)")).at(34).bold();
    l0.addText(u8("Empresa: ") + campo("empresaavaliadora")).at(34, 5).width(150);
    const QString cnpjAvr = d->empresaAvaliadora.value(QStringLiteral("cnpj")).toString();
    l0.addText(cnpjAvr.isEmpty() ? QString() : QStringLiteral("CNPJ: ") + cnpjAvr)
        .name(QStringLiteral("cnpjAvaliadora"))
        .at(34, 10)
        .width(150);
    l0.addText(u8("Avaliador(a): ") + campo("avaliador") + QStringLiteral("  ") + campo("tipodoc_avaliador") +
               QStringLiteral(" ") + campo("numdoc_avaliador"))
        .at(34, 15)
        .width(150);
    if (m_o.qualificacao)
        avr.addLine()
            .addText(u8("Qualificações do avaliador: ") + d->avaliador.value(QStringLiteral("qualificacao")).toString())
            .name(QStringLiteral("qualificacao"))
            .wrap();
    t.addLine(2);
    // Evaluated worker.
    Stack& avd = t.addStack();
    avd.framed().padding(1.5);
    Line& l1 = avd.addLine(24);
    {
        // The heat screen's evaluations are "Individuo": the evaluated company's picture.
        QString foto;
        if (campo("tipo") == QStringLiteral("Individual")) {
            const qint64 idP = d->avaliado.value(QStringLiteral("id")).toLongLong();
            if (idP > 0)
                foto = QStringLiteral("ImagensAvaliado/%1img_ava.jpg").arg(idP, 6, 10, QLatin1Char('0'));
        } else {
            const qint64 idE = d->empresaAvaliada.value(QStringLiteral("id")).toLongLong();
            if (idE > 0)
                foto = QStringLiteral("ImagensEmpresa/%1img_emp.jpg").arg(idE, 6, 10, QLatin1Char('0'));
        }
        l1.addPicture(foto.isEmpty() ? QImage() : loadPicture(QDir(m_amb.appDir).filePath(foto)))
            .name(QStringLiteral("fotoAvaliado"))
            .size(22, 22);
    }
    l1.addText(u8("Dados do Avaliado(a)")).at(26).bold();
    l1.addText(u8("Nome: ") + campo("avaliado")).at(26, 5).width(160).name(QStringLiteral("avaliado"));
    l1.addText(u8("Documento: ") + campo("tipodoc_avaliado") + QStringLiteral(" ") + campo("numdoc_avaliado"))
        .at(26, 10)
        .width(160);
    auto opcional1 = [&](bool on, const QString& nome, const QString& texto) {
        if (on)
            avd.addLine().addText(texto).name(nome);
    };
    opcional1(m_o.matricula, QStringLiteral("matricula"), u8("Matrícula : ") + campo("matricula"));
    opcional1(m_o.depto, QStringLiteral("depto"), u8("Departamento: ") + campo("depto"));
    opcional1(m_o.cargo, QStringLiteral("cargo"), u8("Cargo : ") + campo("cargo"));
    opcional1(m_o.funcao, QStringLiteral("funcao"), u8("Função : ") + campo("funcao"));
    opcional1(m_o.ghe, QStringLiteral("ghe"), u8("GES|GHE: ") + campo("grphomogeneo"));
    t.addLine(2);
    // Evaluated company.
    Stack& emp = t.addStack();
    emp.framed().padding(1.5);
    emp.addLine().addText(u8("Dados da Avaliada")).bold();
    emp.addLine().addText(u8("Data da avaliação: ") + dataTexto(av.value(QStringLiteral("datainicio"))));
    emp.addLine().addText(u8("Empresa: ") + campo("empresaavaliada")).name(QStringLiteral("empresaAvaliada"));
    {
        QStringList partes;
        for (const char* c : {"endereco", "numero", "bairro", "cidade", "uf"}) {
            const QString s = d->empresaAvaliada.value(QString::fromLatin1(c)).toString().trimmed();
            if (!s.isEmpty())
                partes << s;
        }
        emp.addLine().addText(u8("Endereço: ") + partes.join(QStringLiteral(", "))).wrap();
        const QString cnpj = d->empresaAvaliada.value(QStringLiteral("cnpj")).toString();
        if (!cnpj.isEmpty())
            emp.addLine().addText(QStringLiteral("CNPJ: ") + cnpj).name(QStringLiteral("cnpjAvaliada"));
    }
    t.addLine(2);
    t.addLine().addText(u8("Evento(s) do ciclo de trabalho identificado(s) e avaliado(s):")).bold();
    t.addLine()
        .addText(u8("Critério de julgamento da avaliação: ") + d->norma)
        .name(QStringLiteral("criterio"))
        .bold();

    // One band per event.
    Band& det = r.detail();
    det.framed().padding(1.5);
    auto ev = [d](const Context& c) -> const EventoRel& { return d->eventos[size_t(c.row())]; };
    auto col = [ev](const char* nome) {
        return [ev, n = QString::fromLatin1(nome)](const Context& c) { return ev(c).linha.value(n).toString(); };
    };
    const QString unidade = d->unidade;
    Line& e0 = det.addLine();
    e0.addText([ev](const Context& c) { return QStringLiteral("Evento %1").arg(ev(c).numero, 2, 10, QLatin1Char('0')); })
        .bold()
        .width(25)
        .name(QStringLiteral("eventoNumero"));
    e0.addText([col](const Context& c) { return u8("Ponto de Medição: ") + col("pontomedicao")(c); }).at(25).width(100);
    e0.addText([col](const Context& c) { return col("ambiente")(c); }).at(130).width(30);
    e0.addText([col](const Context& c) { return u8("Tipo: ") + col("descponto")(c); }).at(160);
    Line& e1 = det.addLine();
    e1.addText([ev, d](const Context& c) {
          return u8("Metabolismo: ") + textoMetabolismo(d->norma, ev(c).linha.value(QStringLiteral("mediametab")).toDouble());
      }).width(60);
    e1.addText([col](const Context& c) {
          return u8("Atividade Avaliada: ") + col("tpatividade")(c) + QStringLiteral(" - ") + col("descatividade")(c);
      })
        .at(60)
        .wrap();
    Line& e2 = det.addLine();
    e2.addText([ev](const Context& c) {
          return u8("Início da exposição (hh:mm): ") + hhmm(ev(c).linha.value(QStringLiteral("horae")));
      }).width(60);
    e2.addText([ev](const Context& c) {
          return u8("Tempo de Permanência medido (hh:mm): ") + hhmm(ev(c).linha.value(QStringLiteral("tempoperm")));
      }).at(60);
    det.addLine().addText([ev](const Context& c) {
        return u8("Tempo Permanência representativo  por Julgamento Profissional (hh:mm): ") +
               hhmm(ev(c).linha.value(QStringLiteral("jtecnico")));
    });
    det.addLine()
        .addText([ev, unidade](const Context& c) {
            const QVariantMap& l = ev(c).linha;
            auto t1 = [&](const char* k) { return num1(l.value(QString::fromLatin1(k)).toDouble()) + unidade; };
            return u8("IBUTG médio do período amostrado: ") + num1(l.value(QStringLiteral("mediaibutg")).toDouble()) +
                   u8("ºC") + u8(" - (Bulbo seco(tbs): ") + t1("tbs") + QStringLiteral(", ") + u8("Bulbo úmido(tbn): ") +
                   t1("tbn") + QStringLiteral(", ") + u8("Termômetro de Globo(tg): ") + t1("tg") + QStringLiteral(")");
        })
        .name(QStringLiteral("indiceEvento"))
        .wrap();
    det.addLine()
        .addText([ev](const Context& c) {
            return ev(c).linha.value(QStringLiteral("ambiente")).toString() == QLatin1String(kInterno)
                       ? u8("Base de Cálculo: IBUTG interno = 0,7tbn + 0,3tg")
                       : u8("Base de Cálculo: IBUTG externo = 0,7tbn + 0,2tg + 0,1tbs");
        })
        .name(QStringLiteral("baseCalculo"));
    if (nova)
        det.addLine()
            .addText([ev](const Context& c) {
                const EventoRel& e = ev(c);
                const QString adic = num1(e.adicao);
                if (e.linha.value(QStringLiteral("capuz")).toInt() == 1)
                    return u8("Vestimenta: ") + e.vestimenta + u8(" c/ capuz (Adição: ") + adic + u8(" + 1.0ºC)");
                return u8("Vestimenta: ") + e.vestimenta + u8(" (Adição: ") + adic + QStringLiteral(")");
            })
            .name(QStringLiteral("vestimenta"));
    Line& e6 = det.addLine();
    e6.addText([col](const Context& c) {
          return u8("Instrumento utilizado: Talvern – (Calorva / Calsento) – S/N: ") + col("nserieregua")(c);
      }).width(140);
    e6.addText([ev](const Context& c) { return u8("Data da calibração: ") + ev(c).dataCalibracao; }).at(140);
    det.addLine(2);

    // Summary: results box, notes, summary per event, judgement.
    Band& s = r.summary();
    // Results, notes and the two tables stay on one page (a new one when they
    // do not fit below the events).
    s.keepTogether(true);
    Stack& res = s.addStack();
    res.framed().padding(1.5);
    res.addLine()
        .addText(tituloResultado(d->norma, campo("aclimatizado")))
        .name(QStringLiteral("tituloResultado"))
        .bold();
    auto linhaRes = [&res](const QString& titulo, const QString& valor, const QString& nome) {
        Line& l = res.addLine();
        l.addText(titulo).width(80);
        l.addText(valor).at(80).name(nome);
    };
    const bool mesmoLocal = d->norma == QLatin1String(kNR15) && descanso == u8(kDescansoMesmoLocal);
    linhaRes(u8("Metabolismo Médio"), textoMetabolismo(d->norma, d->rmetab), QStringLiteral("metabolismoMedio"));
    if (mesmoLocal) {
        linhaRes(u8("Tipo de atividade"), campo("atividade"), QStringLiteral("tipoAtividade"));
        linhaRes(u8("Regime de trabalho"), campo("regime"), QStringLiteral("regime"));
    }
    linhaRes(u8("Tempo total amostrado (hh:mm)"), textoHorasMinutos(d->rexminSegundos), QStringLiteral("rexmin"));
    linhaRes(u8("Tempo total J. Prof. (hh:mm)"), textoHorasMinutos(d->rjpminSegundos), QStringLiteral("rjpmin"));
    linhaRes(u8("IBUTG Médio"), textoGraus(d->ributg), QStringLiteral("ibutgMedio"));
    if (d->norma == QLatin1String(kNR15)) {
        linhaRes(u8("        IBUTG        Limite de tolerância"), campo("limite"), QStringLiteral("limite"));
    } else if (d->norma == QLatin1String(kNHO06)) {
        linhaRes(u8("        IBUTG        Permissível"), campo("limite"), QStringLiteral("limite"));
    } else if (nova) {
        linhaRes(u8("IBUTG Nível de Ação"), textoNivelAcao(d->norma, campo("aclimatizado"), d->nivelAcao, d->rmetab),
                 QStringLiteral("nivelAcao"));
        linhaRes(u8("        IBUTG        Limite de Exposição"), textoLimiteExposicao(d->norma, campo("limite"), d->rmetab),
                 QStringLiteral("limiteExposicao"));
        linhaRes(u8("IBUTG Corrigido"), d->ributgCorr ? textoGraus(*d->ributgCorr) : QString(),
                 QStringLiteral("ibutgCorrigido"));
    }
    s.addLine(2);
    s.addLine().addText(u8("Registro de campo:")).bold();
    s.addLine().addText(campo("observacao")).name(QStringLiteral("observacao")).wrap();
    s.addLine().addText(u8("Comentários:")).bold();
    s.addLine().addText(campo("comentarios")).name(QStringLiteral("comentarios")).wrap();
    s.addLine(2);

    if (m_o.resumoPorEvento) {
        Stack& tab = s.addStack();
        tab.name(QStringLiteral("resumoPorEvento"));
        tab.addLine().addText(u8("Resumo por evento:")).bold();
        // Columns: Evento, IBUTG, [IBUTG Corrigido], Metabolismo, Tempo de exp, Julgamento Prof, [IBUTG Teto].
        QStringList titulos{u8("Evento"), u8("IBUTG")};
        if (nova)
            titulos << u8("IBUTG Corrigido");
        titulos << u8("Metabolismo") << u8("Tempo de exp: (hh:mm)") << u8("Julgamento Prof: (hh:mm)");
        if (teto)
            titulos << u8("IBUTG Teto");
        const double w = kLargura / titulos.size();
        Line& h = tab.addLine();
        for (int i = 0; i < titulos.size(); ++i)
            h.addText(titulos[i]).at(i * w).width(w - 1).bold().pointSize(7).wrap().fitLine().framed().fill(
                QColor(230, 230, 230));
        const int n = std::min<int>(7, int(d->eventos.size()));
        for (int k = 0; k < n; ++k) {
            const EventoRel& e = d->eventos[size_t(k)];
            QStringList v{QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0')),
                          num1(e.linha.value(QStringLiteral("mediaibutg")).toDouble()) + u8("ºC")};
            if (nova)
                v << num1(e.linha.value(QStringLiteral("mediaibutgcorr")).toDouble()) + u8("ºC");
            v << textoMetabolismo(d->norma, e.linha.value(QStringLiteral("mediametab")).toDouble())
              << hhmm(e.linha.value(QStringLiteral("tempoperm"))) << hhmm(e.linha.value(QStringLiteral("jtecnico")));
            if (teto)
                v << (e.teto ? num1(*e.teto) + u8("ºC") : QString());
            Line& lr = tab.addLine();
            lr.name(QStringLiteral("resumoLinha%1").arg(k + 1));
            for (int i = 0; i < v.size(); ++i)
                lr.addText(v[i]).at(i * w).width(w - 1).pointSize(8).framed().name(
                    QStringLiteral("resumo_%1_%2").arg(k + 1).arg(i));
        }
        s.addLine(2);
    }

    if (m_julg.mostrar) {
        Stack& j = s.addStack();
        j.name(QStringLiteral("julgamento"));
        j.addLine().addText(u8("Critério de julgamento e tomada de decisão")).bold();
        const double w = kLargura / 3;
        Line& h = j.addLine();
        h.addText(u8("Condições de exposição")).width(w - 1).bold().framed().fill(QColor(230, 230, 230));
        h.addText(u8("Consideração técnica")).at(w).width(w - 1).bold().framed().fill(QColor(230, 230, 230));
        h.addText(u8("Atuação recomendada")).at(2 * w).width(w - 1).bold().framed().fill(QColor(230, 230, 230));
        Line& v = j.addLine();
        v.addText(m_julg.condicoes).width(w - 1).wrap().framed().fitLine().name(QStringLiteral("julgCondicoes"));
        v.addText(m_julg.consideracao).at(w).width(w - 1).wrap().framed().fitLine().name(
            QStringLiteral("julgConsideracao"));
        v.addText(m_julg.atuacao).at(2 * w).width(w - 1).wrap().framed().fitLine().name(QStringLiteral("julgAtuacao"));
    }
}

void RelatorioIBUTG::montarPagina2()
{
    m_p2 = std::make_unique<Report>(QStringLiteral("pagina2"));
    Report& r = *m_p2;
    auto d = m_d;
    cabecalho(r, u8("Histograma tabular de temperatura"));
    auto fonte = std::make_shared<FonteLeituras>(d, colunasLeituras(m_o, normaNova(d->norma)));
    r.setSource(fonte);
    // A reading is one line of fixed-width columns (tens of thousands of
    // lines: one drawing item each instead of one per value).
    QFont mono(QStringLiteral("DejaVu Sans Mono"), 8);
    Group& g = r.addGroup(QStringLiteral("evento"));
    g.header().addLine().addText([d](const Context& c) {
        const EventoRel& e = d->eventos[size_t(c.value(QStringLiteral("evento")).toInt())];
        return QStringLiteral("Evento %1   ").arg(e.numero, 2, 10, QLatin1Char('0')) + u8("Data: ") +
               dataTexto(e.linha.value(QStringLiteral("datae"))) + QStringLiteral("   ") +
               e.linha.value(QStringLiteral("ambiente")).toString() + QStringLiteral("   ") +
               e.linha.value(QStringLiteral("descponto")).toString();
    }).bold().name(QStringLiteral("eventoData"));
    g.header().addLine().addText(fonte->cabecalho(d->unidade)).font(mono).bold().name(QStringLiteral("colunasLeituras"));
    r.detail().addLine().addField(QStringLiteral("linha")).font(mono).name(QStringLiteral("leitura"));
    g.footer().addLine().addText(u8("Valores médios do evento:")).bold();
    g.footer().addLine().addText([fonte](const Context& k) {
        return fonte->medias(k.value(QStringLiteral("evento")).toInt());
    }).font(mono).bold().name(QStringLiteral("mediasEvento"));
    g.footer().addLine(3);
}

void RelatorioIBUTG::montarPagina3()
{
    m_p3 = std::make_unique<Report>(QStringLiteral("pagina3"));
    Report& r = *m_p3;
    auto d = m_d;
    cabecalho(r, u8("Histograma gráfico de temperatura"));
    Band& det = r.detail();
    det.keepTogether(false);
    det.addLine(80).addPicture(m_grafIbutg).name(QStringLiteral("graficoIBUTG")).size(kLargura, 78);
    if (m_o.termometros)
        det.addLine(80).addPicture(m_grafTerm).name(QStringLiteral("graficoTermometros")).size(kLargura, 78);
    // The two summary memos: the graph's labels, split in halves.
    const QStringList& rot = d->rotulosGrafico;
    const int meio = int((rot.size() + 1) / 2);
    Line& memos = det.addLine();
    memos.addText(QStringList(rot.mid(0, meio)).join(u'\n')).width(kLargura / 2 - 2).wrap().framed().name(
        QStringLiteral("memoResumo1"));
    memos.addText(QStringList(rot.mid(meio)).join(u'\n')).at(kLargura / 2).width(kLargura / 2).wrap().framed().name(
        QStringLiteral("memoResumo2"));
    det.addLine(2);
    QStringList eventos;
    for (const EventoRel& e : d->eventos) {
        if (e.numero > 7)
            break;
        eventos << QStringLiteral("Evento %1:  ").arg(e.numero, 2, 10, QLatin1Char('0')) +
                       e.linha.value(QStringLiteral("pontomedicao")).toString() + u8("  Início: ") +
                       hhmm(e.linha.value(QStringLiteral("horae"))) + u8("  Metabolismo: ") +
                       textoMetabolismo(d->norma, e.linha.value(QStringLiteral("mediametab")).toDouble()) +
                       u8("  Ambiente: ") + e.linha.value(QStringLiteral("ambiente")).toString();
    }
    det.addLine().addText(eventos.join(u'\n')).wrap().framed().name(QStringLiteral("memoEventos"));
    det.addLine(6);
    // Signatures: a row per checked "chkn".
    bool alguma = false;
    for (int i = 1; i <= 3; ++i)
        alguma = alguma || d->avaliacao.value(QStringLiteral("chkn%1").arg(i)).toString() == QStringLiteral("1");
    if (alguma) {
        det.addLine().addText(u8("Assinaturas:")).bold().name(QStringLiteral("assinaturas"));
        for (int i = 1; i <= 3; ++i) {
            if (d->avaliacao.value(QStringLiteral("chkn%1").arg(i)).toString() != QStringLiteral("1"))
                continue;
            det.addLine(12);
            det.addLine(3).addHLine().at(0, 1).width(90);
            Line& n = det.addLine();
            n.addText(d->avaliacao.value(QStringLiteral("nome%1").arg(i)).toString())
                .width(90)
                .name(QStringLiteral("assinaturaNome%1").arg(i));
            det.addLine().addText(d->avaliacao.value(QStringLiteral("ident%1").arg(i)).toString()).width(90);
        }
    }
}

void RelatorioIBUTG::montarPagina4()
{
    m_p4 = std::make_unique<Report>(QStringLiteral("pagina4"));
    Report& r = *m_p4;
    cabecalho(r, u8("Imagens por Evento"));
    Band& det = r.detail();
    det.keepTogether(false);
    if (m_d->eventos.empty())
        return;
    const EventoRel& e = m_d->eventos.front();
    const QString pasta = QDir(m_amb.appDir).filePath(QStringLiteral("ImagensIBUTG/%1").arg(e.id, 6, 10, QLatin1Char('0')));
    for (int i = 1; i <= 2; ++i) {
        det.addLine().addText(QStringLiteral("Imagem %1").arg(i, 2, 10, QLatin1Char('0'))).bold();
        det.addLine().addText(e.linha.value(QStringLiteral("imagem%1").arg(i)).toString()).name(
            QStringLiteral("legendaImagem%1").arg(i));
        det.addLine(100)
            .addPicture(loadPicture(QDir(pasta).filePath(QStringLiteral("img%1.jpg").arg(i))))
            .name(QStringLiteral("imagem%1").arg(i))
            .size(kLargura, 98)
            .framed();
    }
}

// ---- Copy and sequence ------------------------------------------------------------------

QString nomeCopiaPdfCalor(const QString& empresaAvaliada, qint64 id)
{
    QString base = seguro(empresaAvaliada);
    if (base.isEmpty())
        base = QStringLiteral("Avaliacao");
    return base + QStringLiteral("_%1.pdf").arg(id, 3, 10, QLatin1Char('0'));
}

QString pastaCopiasCalor(const QString& appDir)
{
    return QDir(appDir).filePath(QString::fromUtf8(kPastaCopiasCalor));
}

namespace {

QImage pintar(const std::function<void(QPainter*, const QRectF&)>& f)
{
    QImage img(charts::kLarguraGrafico, charts::kAlturaGrafico, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    f(&p, QRectF(0, 0, img.width(), img.height()));
    return img;
}

}  // namespace

Result<ResultadoRelIBUTG> imprimirRelatorioIBUTG(QSqlDatabase& db, qint64 id, const OpcoesRelIBUTG& o,
                                                 const AmbienteRelIBUTG& amb)
{
    // 1. The figures.
    Result<ResultadoCalculo> calc = calcularAvaliacao(db, id);
    if (!calc)
        return calc.status();
    // 2. The data.
    Result<DadosRelIBUTG> dados = lerDadosRelIBUTG(db, id);
    if (!dados)
        return dados.status();
    for (const EventoRel& e : dados->eventos)
        if (e.linha.value(QStringLiteral("pontomedicao")).toString().trimmed().isEmpty())
            return Status::warning(u8(kMsgInformePonto));
    dados->ributg = calc->ributg;
    dados->ributgCorr = calc->ributgCorr;
    dados->rmetab = calc->rmetab;
    dados->rexminSegundos = calc->rexminSegundos;
    dados->rjpminSegundos = calc->rjpminSegundos;
    // 3. The graphs, every series the norm shows drawn on the printed copy.
    QImage gIbutg, gTerm;
    Result<charts::EntradaGrafico> ent = charts::lerEntradaGrafico(db, id);
    if (ent) {
        charts::Graficos g = charts::montarGraficos(*ent);
        g.ibutg.ativa = g.ibutg.mostrada;
        dados->rotulosGrafico = g.ibutg.rotulos;
        gIbutg = pintar([&](QPainter* p, const QRectF& r) { charts::desenharGraficoIBUTG(p, r, g.ibutg); });
        gTerm = pintar([&](QPainter* p, const QRectF& r) { charts::desenharGraficoTermometros(p, r, g.termometros); });
    }
    // 4. The pages.
    auto d = std::make_shared<const DadosRelIBUTG>(std::move(*dados));
    RelatorioIBUTG rel(d, o, amb, gIbutg, gTerm);
    ResultadoRelIBUTG out;
    out.documento = rel.render();
    out.paginas = out.documento.pageCount();
    out.julgamento = rel.julgamento();
    // 5. The copy and the issued mark.
    Status nota = Status::ok();
    if (amb.copiaPdf) {
        const QString pasta = pastaCopiasCalor(amb.appDir);
        const QString arq =
            QDir(pasta).filePath(nomeCopiaPdfCalor(d->avaliacao.value(QStringLiteral("empresaavaliada")).toString(), id));
        QString erro;
        if (QDir().mkpath(pasta) && writePdf(out.documento, arq, &erro, u8(kCaptionRelatorioIBUTG)))
            out.copiaPdf = arq;
        else
            nota = Status::info(u8("A cópia em PDF não foi gravada: ") + (erro.isEmpty() ? pasta : erro));
    }
    if (amb.marcarEmitido) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_avaliacao set Status = ? where ID = ?"));
        q.addBindValue(QStringLiteral("S"));
        q.addBindValue(id);
        if (!q.exec())
            return Status::error(u8("Erro ao marcar a avaliação como emitida: ") + q.lastError().text());
    }
    return Result<ResultadoRelIBUTG>(std::move(out), nota);
}

}  // namespace qhs::heat::reports
