#include "noise/screens/RelDosimetriaModels.h"

#include "noise/Bandas.h"
#include "platform/Formats.h"

#include <QBrush>
#include <QDate>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTime>
#include <cmath>

namespace qhs::noise {

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartView::setPainter(Painter p)
{
    m_painter = std::move(p);
    update();
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_painter)
        m_painter(&p, QRectF(rect()));
    else
        p.fillRect(rect(), Qt::white);
}

// --- Readings -----------------------------------------------------------------------

LeiturasModelo::LeiturasModelo(QObject* parent) : QAbstractTableModel(parent) {}

void LeiturasModelo::setLeituras(std::shared_ptr<const LeiturasDos> l)
{
    beginResetModel();
    m_l = std::move(l);
    reconstruir();
    endResetModel();
}

void LeiturasModelo::setColunas(const QVector<ColunaLeitura>& c)
{
    beginResetModel();
    m_colunas = c;
    endResetModel();
}

void LeiturasModelo::setSoBandas(bool sim)
{
    if (sim == m_soBandas)
        return;
    beginResetModel();
    m_soBandas = sim;
    reconstruir();
    endResetModel();
}

void LeiturasModelo::reconstruir()
{
    m_linhas.clear();
    if (!m_l || !m_soBandas)
        return;
    for (int i = 0; i < m_l->size(); ++i)
        if (m_l->bandas[size_t(i)])
            m_linhas.push_back(i);
}

int LeiturasModelo::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_l)
        return 0;
    return m_soBandas ? int(m_linhas.size()) : m_l->size();
}

int LeiturasModelo::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_colunas.size());
}

int LeiturasModelo::leituraDaLinha(int row) const
{
    if (!m_l || row < 0 || row >= rowCount())
        return -1;
    return m_soBandas ? m_linhas[size_t(row)] : row;
}

QVariant LeiturasModelo::data(const QModelIndex& index, int role) const
{
    const int i = leituraDaLinha(index.row());
    if (i < 0 || index.column() >= m_colunas.size())
        return {};
    if (role == Qt::ForegroundRole)
        return m_destacar && !m_l->ativa[size_t(i)] ? QBrush(Qt::red) : QBrush(Qt::black);
    if (role == Qt::TextAlignmentRole) {
        const auto t = m_colunas[index.column()].tipo;
        return int((t == ColunaLeitura::Data || t == ColunaLeitura::Hora ? Qt::AlignHCenter : Qt::AlignRight) |
                   Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const ColunaLeitura& c = m_colunas[index.column()];
    double v = NAN;
    switch (c.tipo) {
    case ColunaLeitura::Data: {
        const int d = m_l->dia[size_t(i)];
        return d > 0 ? fmt::date(QDate::fromJulianDay(d)) : QString();
    }
    case ColunaLeitura::Hora: {
        const int s = m_l->segundo[size_t(i)];
        return s >= 0 ? fmt::time(QTime(0, 0).addSecs(s)) : QString();
    }
    case ColunaLeitura::Canal: v = m_l->canal[size_t(c.canal)][size_t(c.indice)][size_t(i)]; break;
    case ColunaLeitura::Banda1: {
        const auto& b = m_l->banda1[size_t(c.indice)];
        v = size_t(i) < b.size() ? b[size_t(i)] : NAN;  // a band not read
        break;
    }
    case ColunaLeitura::Banda2: {
        const auto& b = m_l->banda2[size_t(c.indice)];
        v = size_t(i) < b.size() ? b[size_t(i)] : NAN;
        break;
    }
    }
    return std::isnan(v) ? QString() : fmt::number(v, 1);
}

QVariant LeiturasModelo::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    return section < m_colunas.size() ? QVariant(m_colunas[section].titulo) : QVariant();
}

// --- Grid models with icons --------------------------------------------------------------

namespace {

QIcon bolinha(const QColor& cor)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(cor);
    p.setPen(cor.darker());
    p.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pm);
}

// The image list of the "I" column: 0 downloaded from the instrument,
// 1 imported from an exchange file, others in further colours.
QIcon iconeImportacao(int indice)
{
    static const QColor cores[] = {QColor(0x2c, 0xa0, 0x2c), QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e),
                                   QColor(0x94, 0x67, 0xbd)};
    return bolinha(cores[std::clamp(indice, 0, 3)]);
}

}  // namespace

QVariant ModeloLista::data(const QModelIndex& index, int role) const
{
    const QString campo = columns().value(index.column()).field;
    if (campo.compare(QLatin1String("id_imp"), Qt::CaseInsensitive) == 0) {
        if (role == Qt::DisplayRole)
            return QString();
        if (role == Qt::DecorationRole) {
            const QVariant v = dataset()->valueAt(index.row(), dataset()->fieldIndex(QStringLiteral("id_imp")));
            return v.isNull() ? QVariant() : QVariant(iconeImportacao(v.toInt()));
        }
    }
    return DatasetModel::data(index, role);
}

QVariant ModeloEventos::data(const QModelIndex& index, int role) const
{
    const QString campo = columns().value(index.column()).field;
    if (role == Qt::DisplayRole && campo.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        return textoStatusEvento(dataset()->valueAt(index.row(), dataset()->fieldIndex(QStringLiteral("Status"))));
    return DatasetModel::data(index, role);
}

QVariant ModeloProtetores::data(const QModelIndex& index, int role) const
{
    const QString campo = columns().value(index.column()).field;
    if (campo.compare(QLatin1String("CA"), Qt::CaseInsensitive) == 0) {
        if (role == Qt::DisplayRole)
            return QString();
        if (role == Qt::DecorationRole) {
            const bool anexado =
                dataset()->valueAt(index.row(), dataset()->fieldIndex(QStringLiteral("CA"))).toString() == u"S";
            return anexado ? bolinha(QColor(0x2c, 0xa0, 0x2c)) : bolinha(QColor(0xbb, 0xbb, 0xbb));
        }
        if (role == Qt::ToolTipRole)
            return dataset()->valueAt(index.row(), dataset()->fieldIndex(QStringLiteral("CA"))).toString() == u"S"
                       ? QStringLiteral("Certificado anexado")
                       : QStringLiteral("Clique para anexar o certificado (PDF)");
    }
    return DatasetModel::data(index, role);
}

}  // namespace qhs::noise
