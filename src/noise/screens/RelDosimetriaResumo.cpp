#include "noise/screens/RelDosimetriaResumo.h"

#include "data/DM.h"
#include "noise/Recalculo.h"
#include "noise/screens/RelDosimetriaComum.h"
#include "noise/screens/RelDosimetriaProtetores.h"
#include "platform/DbValue.h"
#include "platform/Dialogs.h"
#include "platform/DatasetModel.h"
#include "platform/Formats.h"
#include "platform/Result.h"
#include "registers/Pickers.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qhs::noise {

// One header edit: which column it shows, how, and whether the fifteenth
// click unlocks it.
struct ResumoDosimetria::Campo {
    enum Tipo { Texto, Numero, Data, Hora };
    QString nome;        // "NCDos1", or "vfi.ValorDB" for the final verification
    QString coluna;
    bool verificacao = false;
    Tipo tipo = Texto;
    int decimais = -1;        // -1: as stored
    bool editavel = false;    // always editable
    bool bloqueavel = false;  // one of the 21 unlocked by the fifteenth click
    QLineEdit* edit = nullptr;
    QString mostrado;
};

namespace {

bool mesmoTexto(const QVariant& a, const QString& b)
{
    return a.toString().trimmed() == b.trimmed();
}

}  // namespace

ResumoDosimetria::ResumoDosimetria(data::DM& dm, const QString& appDir, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_db(dm.Conexao), m_appDir(appDir), m_vfi(QStringLiteral("tbdosVfi"), dm.Conexao)
{
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* w = new QWidget(scroll);
    auto* grade = new QGridLayout(w);
    grade->addWidget(criarDados(w), 0, 0);
    grade->addWidget(criarCertificados(w), 1, 0);
    m_protetores = new ProtetoresDosimetria(m_dm, m_appDir, w);
    grade->addWidget(m_protetores, 2, 0);
    grade->addWidget(criarParametros(w), 0, 1, 2, 1);
    grade->addWidget(criarNotas(w), 2, 1);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    scroll->setWidget(w);
    fora->addWidget(scroll);
}

ResumoDosimetria::~ResumoDosimetria() = default;

// --- Building the groups ---------------------------------------------------------------------

QLineEdit* ResumoDosimetria::novoCampo(QWidget* pai, const QString& nome, int tipo, int decimais, bool editavel,
                                        bool bloqueavel)
{
    auto c = std::make_unique<Campo>();
    c->nome = nome;
    c->verificacao = nome.startsWith(QLatin1String("vfi."));
    c->coluna = c->verificacao ? nome.mid(4) : nome;
    c->tipo = Campo::Tipo(tipo);
    c->decimais = decimais;
    c->editavel = editavel;
    c->bloqueavel = bloqueavel;
    c->edit = new QLineEdit(pai);
    c->edit->setObjectName(QStringLiteral("edt") + QString(c->coluna).replace(u'.', u'_'));
    c->edit->setReadOnly(!editavel);
    Campo* bruto = c.get();
    connect(c->edit, &QLineEdit::editingFinished, this, [this, bruto] { salvarCampo(*bruto); });
    QLineEdit* e = c->edit;
    m_campos.push_back(std::move(c));
    return e;
}

// Companies and people.
QWidget* ResumoDosimetria::criarDados(QWidget* pai)
{
    auto* dados = new QGroupBox(QStringLiteral("Dados da avaliação"), pai);
    auto* gd = new QGridLayout(dados);
    int linha = 0;
    auto linhaPicker = [&](const QString& rotulo, const QString& coluna, void (ResumoDosimetria::*pick)(),
                           void (ResumoDosimetria::*remover)()) {
        gd->addWidget(new QLabel(rotulo, dados), linha, 0);
        gd->addWidget(novoCampo(dados, coluna, Campo::Texto, -1, false, false), linha, 1, 1, 3);
        auto* p = botaoPequeno(QStringLiteral("..."), QStringLiteral("Selecionar"), dados);
        auto* r = botaoPequeno(QStringLiteral("X"), QStringLiteral("Remover"), dados);
        connect(p, &QToolButton::clicked, this, pick);
        connect(r, &QToolButton::clicked, this, remover);
        gd->addWidget(p, linha, 4);
        gd->addWidget(r, linha, 5);
        ++linha;
    };
    auto par = [&](const QString& rotulo, const QString& coluna, bool editavel, int col, int largura = 1) {
        gd->addWidget(new QLabel(rotulo, dados), linha, col);
        gd->addWidget(novoCampo(dados, coluna, Campo::Texto, -1, editavel, false), linha, col + 1, 1, largura);
    };
    linhaPicker(QStringLiteral("Empresa avaliada"), QStringLiteral("EmpresaAvaliada"),
                &ResumoDosimetria::pickEmpresaAvaliada, &ResumoDosimetria::removerEmpresaAvaliada);
    linhaPicker(QStringLiteral("Avaliado"), QStringLiteral("NomeAvaliado"), &ResumoDosimetria::pickAvaliado,
                &ResumoDosimetria::removerAvaliado);
    par(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), true, 0);
    par(QStringLiteral("Departamento"), QStringLiteral("Departamento"), true, 2);
    ++linha;
    par(QStringLiteral("GHE"), QStringLiteral("GrpHomogeneo"), true, 0);
    par(QStringLiteral("Cargo"), QStringLiteral("Cargo"), false, 2);
    ++linha;
    par(QStringLiteral("Função"), QStringLiteral("Funcao"), false, 0, 3);
    ++linha;
    linhaPicker(QStringLiteral("Empresa avaliadora"), QStringLiteral("EmpresaAvaliadora"),
                &ResumoDosimetria::pickEmpresaAvaliadora, &ResumoDosimetria::removerEmpresaAvaliadora);
    linhaPicker(QStringLiteral("Avaliador"), QStringLiteral("Avaliador"), &ResumoDosimetria::pickAvaliador,
                &ResumoDosimetria::removerAvaliador);
    return dados;
}

QWidget* ResumoDosimetria::criarCertificados(QWidget* pai)
{
    auto* cert = new QGroupBox(QStringLiteral("Certificados de calibração"), pai);
    auto* gc = new QGridLayout(cert);
    gc->addWidget(new QLabel(QStringLiteral("Calibrador (N. série)"), cert), 0, 0);
    gc->addWidget(novoCampo(cert, QStringLiteral("NSCalibrador"), Campo::Texto, -1, false, false), 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Data"), cert), 0, 2);
    gc->addWidget(novoCampo(cert, QStringLiteral("CalibData"), Campo::Data, -1, false, false), 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Certificado"), cert), 0, 4);
    gc->addWidget(novoCampo(cert, QStringLiteral("NumCertCalib"), Campo::Texto, -1, false, false), 0, 5);
    auto* pc = botaoPequeno(QStringLiteral("..."), QStringLiteral("Selecionar o calibrador"), cert);
    auto* rc = botaoPequeno(QStringLiteral("X"), QStringLiteral("Remover"), cert);
    connect(pc, &QToolButton::clicked, this, &ResumoDosimetria::pickCalibrador);
    connect(rc, &QToolButton::clicked, this, &ResumoDosimetria::removerCalibrador);
    gc->addWidget(pc, 0, 6);
    gc->addWidget(rc, 0, 7);
    gc->addWidget(new QLabel(QStringLiteral("Dosímetro (certificado)"), cert), 1, 0);
    gc->addWidget(novoCampo(cert, QStringLiteral("NumCertAudio"), Campo::Texto, -1, false, false), 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Data"), cert), 1, 2);
    gc->addWidget(novoCampo(cert, QStringLiteral("dataCertCab"), Campo::Data, -1, false, false), 1, 3);
    auto* pd = botaoPequeno(QStringLiteral("..."), QStringLiteral("Selecionar o certificado"), cert);
    auto* rd = botaoPequeno(QStringLiteral("X"), QStringLiteral("Remover"), cert);
    connect(pd, &QToolButton::clicked, this, &ResumoDosimetria::pickCertificado);
    connect(rd, &QToolButton::clicked, this, &ResumoDosimetria::removerCertificado);
    gc->addWidget(pd, 1, 6);
    gc->addWidget(rd, 1, 7);
    return cert;
}

// The instrument and its parameters; the 21 unlocked by the fifteenth click
// are the channel 1 and 2 parameters, the dates, times, adjustment and final
// verification.
QWidget* ResumoDosimetria::criarParametros(QWidget* pai)
{
    auto* inst = new QGroupBox(QStringLiteral("Parâmetros do equipamento"), pai);
    auto* gi = new QGridLayout(inst);
    gi->addWidget(new QLabel(QStringLiteral("Modelo"), inst), 0, 0);
    gi->addWidget(novoCampo(inst, QStringLiteral("Modelo"), Campo::Texto, -1, false, false), 0, 1, 1, 2);
    gi->addWidget(new QLabel(QStringLiteral("N. série"), inst), 0, 3);
    gi->addWidget(novoCampo(inst, QStringLiteral("NumSerie"), Campo::Texto, -1, false, false), 0, 4);
    gi->addWidget(new QLabel(QStringLiteral("Firmware"), inst), 0, 5);
    gi->addWidget(novoCampo(inst, QStringLiteral("VersaoFirmware"), Campo::Texto, -1, false, false), 0, 6);
    const QStringList titulos{QStringLiteral("Nível de critério"), QStringLiteral("Nível limiar"),
                              QStringLiteral("Taxa de dobra"), QStringLiteral("Pond. frequência"),
                              QStringLiteral("Pond. temporal")};
    for (int i = 0; i < 5; ++i)
        gi->addWidget(new QLabel(titulos[i], inst), 1, 1 + i);
    const QStringList prefixos{QStringLiteral("NCDos"), QStringLiteral("THDos"), QStringLiteral("FDDos"),
                               QStringLiteral("PFDos"), QStringLiteral("PTDos")};
    for (int canal = 1; canal <= 3; ++canal) {
        auto* rot = new QLabel(QStringLiteral("Dosímetro %1").arg(canal), inst);
        gi->addWidget(rot, 1 + canal, 0);
        if (canal == 3)
            m_canal3.push_back(rot);
        for (int i = 0; i < 5; ++i) {
            QLineEdit* e = novoCampo(inst, prefixos[i] + QString::number(canal), i < 3 ? Campo::Numero : Campo::Texto,
                                     -1, false, canal <= 2);
            gi->addWidget(e, 1 + canal, 1 + i);
            if (canal == 3)
                m_canal3.push_back(e);
        }
    }
    campo(QStringLiteral("NCDos1"))->installEventFilter(this);
    int li = 5;
    auto par = [&](const QString& rotulo, const QString& nome, Campo::Tipo tipo, int dec, bool editavel, int col) {
        gi->addWidget(new QLabel(rotulo, inst), li, col);
        gi->addWidget(novoCampo(inst, nome, tipo, dec, editavel, true), li, col + 1);
    };
    par(QStringLiteral("Data"), QStringLiteral("Data"), Campo::Data, -1, false, 0);
    par(QStringLiteral("Hora"), QStringLiteral("Hora"), Campo::Hora, -1, false, 2);
    par(QStringLiteral("Jornada"), QStringLiteral("Jornada"), Campo::Texto, -1, true, 4);
    ++li;
    par(QStringLiteral("Calibração do equip."), QStringLiteral("DataCalibracao"), Campo::Data, -1, false, 0);
    par(QStringLiteral("Último ajuste"), QStringLiteral("AJData"), Campo::Data, -1, false, 2);
    par(QStringLiteral("Hora do ajuste"), QStringLiteral("AJHora"), Campo::Hora, -1, false, 4);
    ++li;
    par(QStringLiteral("Valor do ajuste"), QStringLiteral("AJValorUltimoAjuste"), Campo::Numero, 1, false, 0);
    ++li;
    gi->addWidget(new QLabel(QStringLiteral("Verificação final"), inst), li, 0);
    ++li;
    par(QStringLiteral("Data"), QStringLiteral("vfi.Data"), Campo::Data, -1, false, 0);
    par(QStringLiteral("Hora"), QStringLiteral("vfi.Hora"), Campo::Hora, -1, false, 2);
    ++li;
    par(QStringLiteral("Valor (dB)"), QStringLiteral("vfi.ValorDB"), Campo::Texto, -1, false, 0);
    par(QStringLiteral("Desvio (dB)"), QStringLiteral("vfi.DesvioDB"), Campo::Texto, -1, false, 2);
    return inst;
}

// Notes and the page's commands.
QWidget* ResumoDosimetria::criarNotas(QWidget* pai)
{
    auto* notas = new QGroupBox(QStringLiteral("Registro de Campo / Comentários"), pai);
    auto* gn = new QVBoxLayout(notas);
    m_memoFicha = new QPlainTextEdit(notas);
    m_memoComentarios = new QPlainTextEdit(notas);
    m_memoFicha->setObjectName(QStringLiteral("memFichadeCampo"));
    m_memoComentarios->setObjectName(QStringLiteral("memComentarios"));
    m_memoFicha->installEventFilter(this);
    m_memoComentarios->installEventFilter(this);
    gn->addWidget(new QLabel(QStringLiteral("Registro de Campo"), notas));
    gn->addWidget(m_memoFicha);
    gn->addWidget(new QLabel(QStringLiteral("Comentários"), notas));
    gn->addWidget(m_memoComentarios);
    auto* cmds = new QHBoxLayout;
    const std::pair<const char*, void (ResumoDosimetria::*)()> comandos[] = {
        {"Área de exclusão", &ResumoDosimetria::areaExclusao},
        {" Recalcular", &ResumoDosimetria::recalcular},
        {" Exportar", &ResumoDosimetria::exportar},
        {" Conversão", &ResumoDosimetria::conversao},
        {"Ficha de Campo", &ResumoDosimetria::btnFichaCampoClick},
    };
    for (const auto& [texto, acao] : comandos) {
        auto* b = botao(QString::fromUtf8(texto), notas);
        connect(b, &QPushButton::clicked, this, acao);
        cmds->addWidget(b);
    }
    gn->addLayout(cmds);
    return notas;
}

// --- Showing and saving the header ---------------------------------------------------------

qint64 ResumoDosimetria::idAtual() const
{
    return idCorrente(*m_dm.tbdosCab);
}

void ResumoDosimetria::abrirDetalhes(qint64 idDos)
{
    m_idAberto = idDos;
    m_protetores->abrir(idDos);
    reabrirDetalhe(m_vfi, QStringLiteral("tb_dos_vfi"), idDos);
}

void ResumoDosimetria::fecharDetalhes()
{
    m_idAberto = 0;
    m_protetores->fechar();
    m_vfi.close();
}

void ResumoDosimetria::mostrarCanal3(bool mostrar)
{
    for (QWidget* w : m_canal3)
        w->setVisible(mostrar);
}

void ResumoDosimetria::carregarCampos()
{
    const Dataset* cab = m_dm.tbdosCab;
    const bool temCab = cab->isOpen() && !cab->isEmpty();
    for (auto& c : m_campos) {
        const Dataset* ds = c->verificacao ? &m_vfi : cab;
        QVariant v;
        if (temCab && ds->isOpen() && !ds->isEmpty() && (!c->verificacao || m_idAberto == idAtual()))
            v = ds->value(c->coluna);
        QString t;
        switch (c->tipo) {
        case Campo::Data: t = formatValue(v, QStringLiteral("dd/mm/yyyy")); break;
        case Campo::Hora: t = formatValue(v, QStringLiteral("hh:nn:ss")); break;
        case Campo::Numero:
            t = c->decimais < 0 ? formatValue(v, {})
                                : formatValue(v, c->decimais == 1 ? QStringLiteral("0.0") : QStringLiteral("0"));
            break;
        case Campo::Texto: t = v.toString(); break;
        }
        c->mostrado = t;
        const QSignalBlocker b(c->edit);
        c->edit->setText(t);
        c->edit->setCursorPosition(0);
    }
    const QSignalBlocker b1(m_memoFicha);
    const QSignalBlocker b2(m_memoComentarios);
    m_memoFicha->setPlainText(temCab ? cab->text(QStringLiteral("FichadeCampo")) : QString());
    m_memoComentarios->setPlainText(temCab ? cab->text(QStringLiteral("comentarios")) : QString());
}

void ResumoDosimetria::mostrar(const Status& st)
{
    mostrarFalha(st);
}

bool ResumoDosimetria::gravar(const QVariantMap& valores)
{
    const qint64 id = idAtual();
    if (id == 0)
        return false;
    const Status st = atualizarCabecalho(m_db, id, valores);
    if (!st) {
        mostrar(st);
        return false;
    }
    m_dm.tbdosCab->refresh();
    carregarCampos();
    return true;
}

void ResumoDosimetria::salvarCampo(Campo& c)
{
    if (c.edit->isReadOnly() || c.edit->text() == c.mostrado || idAtual() == 0)
        return;
    const QString t = c.edit->text().trimmed();
    auto recusar = [&c](const QString& msg) {
        dialogs().atencao(msg);
        c.edit->setText(c.mostrado);
    };
    QVariant v;
    if (t.isEmpty()) {
        v = QVariant();
    } else if (c.tipo == Campo::Data) {
        const auto d = fmt::parseDate(t);
        if (!d)
            return recusar(QStringLiteral("Data inválida: ") + t);
        v = db::fromDate(*d);
    } else if (c.tipo == Campo::Hora) {
        const auto h = fmt::parseTime(t);
        if (!h)
            return recusar(QStringLiteral("Hora inválida: ") + t);
        v = db::fromTime(*h);
    } else if (c.tipo == Campo::Numero) {
        const auto n = fmt::parseUserDouble(t);
        if (!n)
            return recusar(QStringLiteral("Número inválido: ") + t);
        v = *n;
    } else {
        v = t;
    }
    if (c.coluna == QLatin1String("Jornada") &&
        !QRegularExpression(QStringLiteral("^\\d{1,3}:\\d{2}(:\\d{2})?$")).match(t).hasMatch())
        return recusar(QStringLiteral("Jornada inválida: ") + t + QStringLiteral(" (use hh:mm)"));
    if (c.verificacao) {
        if (!m_vfi.isOpen() || m_vfi.isEmpty())
            return;
        mostrar(atualizarLinha(m_db, QStringLiteral("tb_dos_vfi"), m_vfi.value(QStringLiteral("ID")).toLongLong(),
                               {{c.coluna, v}}));
        m_vfi.refresh();
        carregarCampos();
        return;
    }
    if (!gravar({{c.coluna, v}}))
        return;
    if (c.coluna == QLatin1String("Jornada")) {
        const qint64 id = idAtual();
        if (!recalculoNovo(m_db, id, RecalculoOpcoes{}))
            dialogs().erro(QString::fromUtf8(kMsgErroRecalcularJornada));
        Q_EMIT jornadaRecalculada(id);
    }
}

void ResumoDosimetria::salvarMemo(QPlainTextEdit* memo, const QString& coluna)
{
    if (idAtual() == 0 || memo->toPlainText() == m_dm.tbdosCab->text(coluna))
        return;
    gravar({{coluna, memo->toPlainText()}});
}

void ResumoDosimetria::btnFichaCampoClick()
{
    if (idAtual() == 0)
        return;
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Registro de Campo"));
    auto* l = new QVBoxLayout(&d);
    auto* memo = new QPlainTextEdit(&d);
    memo->setPlainText(m_dm.tbdosCab->text(QStringLiteral("FichadeCampo")));
    l->addWidget(memo);
    auto* fechar = botao(QStringLiteral("Fechar"), &d);
    connect(fechar, &QPushButton::clicked, &d, &QDialog::accept);
    l->addWidget(fechar, 0, Qt::AlignRight);
    d.resize(520, 360);
    d.exec();
    if (memo->toPlainText() != m_dm.tbdosCab->text(QStringLiteral("FichadeCampo")))
        gravar({{QStringLiteral("FichadeCampo"), memo->toPlainText()}});
}

// --- The unlock of the parameters ------------------------------------------------------------

void ResumoDosimetria::bloquearParametros()
{
    m_pi.zerar();
    m_desbloqueado = false;
    for (auto& c : m_campos)
        if (c->bloqueavel && !c->editavel)
            c->edit->setReadOnly(true);
}

void ResumoDosimetria::edtNCDos1Click()
{
    if (!m_pi.clicar())
        return;
    m_desbloqueado = true;
    for (auto& c : m_campos)
        if (c->bloqueavel && !c->editavel)
            c->edit->setReadOnly(false);
}

QLineEdit* ResumoDosimetria::campo(const QString& nome) const
{
    for (const auto& c : m_campos)
        if (c->nome.compare(nome, Qt::CaseInsensitive) == 0)
            return c->edit;
    return nullptr;
}

bool ResumoDosimetria::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(o); edit && edit == campo(QStringLiteral("NCDos1")))
            edtNCDos1Click();
    } else if (e->type() == QEvent::FocusOut) {
        if (o == m_memoFicha)
            salvarMemo(m_memoFicha, QStringLiteral("FichadeCampo"));
        else if (o == m_memoComentarios)
            salvarMemo(m_memoComentarios, QStringLiteral("comentarios"));
    }
    return QWidget::eventFilter(o, e);
}

// --- Companies, people, certificates ---------------------------------------------------------

void ResumoDosimetria::pickEmpresa(int kind, const QString& nameColumn, const QString& idColumn,
                                   const QString& question)
{
    if (idAtual() == 0)
        return;
    const QString atual = m_dm.tbdosCab->text(nameColumn);
    const auto r = registers::pickEmpresa(m_dm, this, registers::EmpresaKind(kind), atual);
    if (!r || r->text(QStringLiteral("Empresa")) == atual)
        return;
    if (!atual.isEmpty() && !dialogs().askYesNo(QStringLiteral("Alteração"), question))
        return;
    gravar({{nameColumn, r->text(QStringLiteral("Empresa"))}, {idColumn, r->id}});
}

void ResumoDosimetria::pickEmpresaAvaliada()
{
    pickEmpresa(int(registers::EmpresaKind::Avaliada), QStringLiteral("EmpresaAvaliada"),
                QStringLiteral("id_emp_avaliada"), QStringLiteral("Deseja alterar a empresa avaliada?"));
}

void ResumoDosimetria::pickEmpresaAvaliadora()
{
    pickEmpresa(int(registers::EmpresaKind::Avaliadora), QStringLiteral("EmpresaAvaliadora"),
                QStringLiteral("id_emp_avaliadora"), QStringLiteral("Deseja alterar a empresa avaliadora?"));
}

void ResumoDosimetria::pickPessoa(int kind, const QString& companyColumn, const QString& nameColumn,
                                  const QString& question, QVariantMap (*valores)(const QVariantMap&))
{
    if (idAtual() == 0)
        return;
    const QString empresa = m_dm.tbdosCab->text(companyColumn);
    const QString atual = m_dm.tbdosCab->text(nameColumn);
    const auto r = registers::pickAvaliado(m_dm, this, registers::PessoaKind(kind), empresa, atual);
    if (!r)
        return;
    if (!mesmoTexto(r->value(QStringLiteral("Nome")), atual) && !dialogs().askYesNo(QStringLiteral("Alteração"), question))
        return;
    gravar(valores(r->fields));
}

void ResumoDosimetria::pickAvaliado()
{
    pickPessoa(int(registers::PessoaKind::Avaliado), QStringLiteral("EmpresaAvaliada"), QStringLiteral("NomeAvaliado"),
               QStringLiteral("Deseja alterar o avaliado?"), &valoresAvaliado);
}

void ResumoDosimetria::pickAvaliador()
{
    pickPessoa(int(registers::PessoaKind::Avaliador), QStringLiteral("EmpresaAvaliadora"), QStringLiteral("Avaliador"),
               QStringLiteral("Deseja alterar o avaliador?"), &valoresAvaliador);
}

void ResumoDosimetria::pickCalibrador()
{
    if (idAtual() == 0)
        return;
    if (const auto r = registers::pickCalibrador(m_dm, this))
        gravar(valoresCalibrador(r->fields));
}

void ResumoDosimetria::pickCertificado()
{
    if (idAtual() == 0)
        return;
    if (const auto r = registers::pickCertAudio(m_dm, this))
        gravar(valoresCertificadoDosimetro(r->fields));
}

void ResumoDosimetria::removerAvaliado()
{
    if (idAtual() > 0 && dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover o avaliado?")))
        gravar(valoresVazios(colunasRemoverAvaliado()));
}

void ResumoDosimetria::removerEmpresaAvaliada()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover a empresa avaliada?")))
        gravar(valoresVazios(colunasRemoverEmpresaAvaliada()));
}

void ResumoDosimetria::removerAvaliador()
{
    if (idAtual() > 0 && dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover o avaliador?")))
        gravar(valoresVazios(colunasRemoverAvaliador()));
}

void ResumoDosimetria::removerEmpresaAvaliadora()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover a empresa avaliadora?")))
        gravar(valoresVazios(colunasRemoverEmpresaAvaliadora()));
}

void ResumoDosimetria::removerCalibrador()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"),
                           QStringLiteral("Deseja remover os dados do Certificado de Calibração do Calibrador?")))
        gravar(valoresVazios(colunasRemoverCalibrador()));
}

void ResumoDosimetria::removerCertificado()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"),
                           QStringLiteral("Deseja remover os dados do Certificado de Calibração do Dosímetro?")))
        gravar(valoresVazios(colunasRemoverCertificadoDosimetro()));
}

}  // namespace qhs::noise
