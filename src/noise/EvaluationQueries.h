#pragma once
// The rules of the dosimetry evaluation screen, without widgets: the list's
// statements (order by a column title, the period filter), the delete of an
// evaluation, hearing protectors, pictures and certificates, header updates
// from the pickers, the readings of an evaluation for its grids and charts.
// Every statement binds its values; names typed by users ("D'Ávila") are
// never pasted into SQL.

#include "noise/Recalculo.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>
#include <vector>

namespace qhs::noise {

// --- Messages and captions --------------------------------------------------

inline const char* const kCaptionTela = "# Relatório de dosimetria";
inline const char* const kMsgRegistroNaoEncontrado = "Registro não encontrado";
inline const char* const kPerguntaExcluirAvaliacao = "Deseja excluir o registro selecionado?";
inline const char* const kMsgRecursoIndisponivel = "Recurso não disponível para a avaliação selecionada";
inline const char* const kMsgLimiteProtetores = "Limite máximo de Protetores excedido.";
inline const char* const kMsgProtetorJaSelecionado = "Protetor auditivo já selecionado";
inline const char* const kPerguntaProtetorVencido = "O protetor selecionado esta vencido!\rDeseja inclui-lo mesmo assim? ";
inline const char* const kPerguntaRemoverProtetor = "Deseja remover o protetor auditivo utilizado?";
inline const char* const kPerguntaExcluirImagem = "Confirma exclusão da imagem";
inline const char* const kPerguntaRecalcular = "Deseja recalcular o resultado?";
inline const char* const kMsgSemGps = "Não há dados de GPS para o Histograma selecionado!";
inline const char* const kMsgFuncaoIndisponivel = "Esta função não está disponível nesta versão.";

// --- The list ---------------------------------------------------------------

// The list's statement when the screen is first shown and after "Cancelar"
// of the filter.
QString sqlListaPadrao();
// Column ordered by a list title ("Data" -> "Data", "Empresa Avaliada" ->
// "EmpresaAvaliada", ...); nullopt for the titles that keep the order.
std::optional<QString> colunaOrdenacao(const QString& titulo);
// "select * from tb_dos_cab order by <column>" for a title, nullopt as above.
std::optional<QString> sqlListaOrdenada(const QString& titulo);

// The period filter of TFFiltroDos. A serial or company empty = any.
struct FiltroDos {
    QDate inicio;
    QDate fim;
    QString numSerie;
    QString empresa;
};
struct Consulta {
    QString sql;
    QVariantList valores;
};
// The evaluations dated from inicio to fim (whole days), with the serial and
// company when given, ordered by date.
Consulta consultaFiltro(const FiltroDos& f);
// Distinct serial numbers and distinct non-empty evaluated companies of the
// evaluations in the period, sorted; false with the message on failure.
bool opcoesFiltro(QSqlDatabase& db, const QDate& inicio, const QDate& fim, QStringList& series,
                  QStringList& empresas, QString* erro = nullptr);

// --- Deleting ---------------------------------------------------------------

// Deletes the evaluation with every row that belongs to it (events, readings,
// results, checks, GPS points, protectors) and its header, in one
// transaction: all or nothing. Picture files are user files and stay.
Status excluirAvaliacao(QSqlDatabase& db, qint64 idDos);

// --- Header updates ---------------------------------------------------------

// Writes the given header columns of one evaluation (bound values). Column
// names must be columns of tb_dos_cab; anything else is refused.
Status atualizarCabecalho(QSqlDatabase& db, qint64 idDos, const QVariantMap& valores);
// The same for a row of tb_dos_cab or tb_dos_vfi (the final verification).
Status atualizarLinha(QSqlDatabase& db, const QString& tabela, qint64 id, const QVariantMap& valores);
// Whether the header row exists (a stored evaluation).
bool avaliacaoGravada(QSqlDatabase& db, qint64 idDos);

// The columns cleared by each "remover" of the data group.
QStringList colunasRemoverAvaliado();
QStringList colunasRemoverEmpresaAvaliada();
QStringList colunasRemoverAvaliador();
QStringList colunasRemoverEmpresaAvaliadora();
QStringList colunasRemoverCalibrador();
QStringList colunasRemoverCertificadoDosimetro();
// Null for each column.
QVariantMap valoresVazios(const QStringList& colunas);

// Header values copied from a person (tb_avaliado row) or a company.
QVariantMap valoresAvaliado(const QVariantMap& pessoa);   // keys of tb_avaliado, any case
QVariantMap valoresAvaliador(const QVariantMap& pessoa);
QVariantMap valoresCalibrador(const QVariantMap& calibrador);
QVariantMap valoresCertificadoDosimetro(const QVariantMap& certificado);

// Statements of the pickers (values bound).
Consulta consultaEmpresas(bool avaliada);
Consulta consultaPessoas(bool avaliado, const QString& empresa);

// One row of a table by ID as a map (lower-case keys); empty when absent.
QVariantMap lerLinha(QSqlDatabase& db, const QString& tabela, qint64 id);

// --- Hearing protectors -----------------------------------------------------

inline constexpr int kMaxProtetores = 5;

// Whether protectors may be attached at all: refused (with the message) for
// a model that is not exactly "Acudose" without band analysis, or when the
// evaluation already has five.
Status podeIncluirProtetor(const QString& modelo, int analiseFreq, int protetoresAnexados);
// Whether the protector's validity ends before the evaluation's day (then the
// user is asked). An empty validity is not expired.
bool protetorVencido(const QDate& validade, const QDate& dataAvaliacao);
int contarProtetores(QSqlDatabase& db, qint64 idDos);
bool protetorJaAnexado(QSqlDatabase& db, qint64 idDos, qint64 idEpi);
// Appends the tb_dos_prot row of protector idEpi (Protetor, NCA, Validade
// from tb_epi).
Status anexarProtetor(QSqlDatabase& db, qint64 idDos, qint64 idEpi);
Status removerProtetor(QSqlDatabase& db, qint64 idProt);

// --- Files beside the program -----------------------------------------------

inline constexpr qint64 kLimiteImagem = 500000;  // bytes

// appDir + "ImagensDos/000123/img1.jpg" (n = 1 or 2).
QString caminhoImagem(const QString& appDir, qint64 idDos, int n);
// appDir + "CA/CA000045.pdf".
QString caminhoCertificado(const QString& appDir, qint64 idEpi);
// "Imagem com 612 KB..." for a file above the limit.
QString mensagemImagemGrande(qint64 bytes);
// Copies a JPEG picture of at most kLimiteImagem bytes to the evaluation's
// picture path (the folder is created; an older picture is replaced only
// once the copy is complete). Refused for an evaluation not stored yet.
Status anexarImagem(QSqlDatabase& db, const QString& appDir, qint64 idDos, int n, const QString& origem);
// Copies a certificate PDF to the protector's certificate path and marks the
// protector row CA = "S".
Status anexarCertificado(QSqlDatabase& db, const QString& appDir, qint64 idProt, const QString& origem);

// --- The click counter that unlocks the instrument parameters -----------------

class ContadorDesbloqueio {
public:
    static constexpr int kCliques = 15;
    // Counts a click; true exactly at the fifteenth.
    bool clicar() { return ++m_pi == kCliques; }
    void zerar() { m_pi = 0; }
    int cliques() const { return m_pi; }

private:
    int m_pi = 0;
};

// --- Events and titles ------------------------------------------------------

// "Stop", "Play", "Pause" for 0, 1, 2; other codes as numbers.
QString textoStatusEvento(const QVariant& status);

// Reading columns' titles: "Pico dB(A)", ... channel 2 with ")*2".
QString tituloLeitura(const QString& grandeza, const QString& ponderacao, int canal);
// Result titles: "DOSE %", "DOSE % *2"; "LEQ dB(A)", "LEQ dB(A)*2".
QString tituloResultado(const QString& grandeza, const QString& ponderacao, int canal);

// --- Readings of an evaluation, loaded once for grids and charts ---------------

struct LeiturasDos {
    qint64 idDos = 0;
    std::vector<qint64> id;
    std::vector<int> dia;       // Julian day of Data (0 when empty)
    std::vector<int> segundo;   // second of the day of Hora (-1 when empty)
    std::vector<char> ativa;    // 1: counts; 0: inside a cut (ATIVO 1)
    std::vector<char> bandas;   // Bandas = 1 (Mini readings with a band line)
    // Per channel: Pico, MAX, MIN, LAVG, LEQ of the interval (NaN when empty).
    enum Grandeza { Pico = 0, Max, Min, Lavg, Leq, kGrandezas };
    std::array<std::array<std::vector<double>, kGrandezas>, 3> canal;
    // Channel 1 bands (23, see Bandas.h) and channel 2 octaves (the nine).
    std::array<std::vector<double>, 23> banda1;
    std::array<std::vector<double>, 9> banda2;

    int size() const { return int(id.size()); }
};
// One statement over the columns shown; false with the message. bandas1:
// the channel-1 bands to read (all 23 when null; the others stay empty);
// bandas2: whether to read the channel-2 octaves.
bool lerLeiturasDos(QSqlDatabase& db, qint64 idDos, LeiturasDos& out, QString* erro = nullptr,
                    const std::vector<int>* bandas1 = nullptr, bool bandas2 = true);
// After a recalculation: reads again only ATIVO and the per-reading Lavg
// (the Mini's recalculation rewrites them). false when the readings changed
// in number (then read them all again).
bool relerLavg(QSqlDatabase& db, LeiturasDos& l);

}  // namespace qhs::noise
