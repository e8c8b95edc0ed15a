#pragma once
// Pieces of the dosimetry evaluation screen: the chart view (a widget that
// paints one of the chart functions), the readings model over the readings
// loaded once (formatted only for the rows on screen), and the grid models
// with the screen's special columns (import marker, event status, CA icon).

#include "noise/EvaluationQueries.h"
#include "platform/DatasetModel.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

namespace qhs::noise {

// Paints through a chart function in paintEvent.
class ChartView : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter*, const QRectF&)>;
    explicit ChartView(QWidget* parent = nullptr);
    void setPainter(Painter p);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Painter m_painter;
};

// One column of a readings grid.
struct ColunaLeitura {
    enum Tipo { Data, Hora, Canal, Banda1, Banda2 };
    Tipo tipo = Canal;
    int canal = 0;     // 0..2 for Canal
    int indice = 0;    // LeiturasDos::Grandeza for Canal, band index for Banda1/Banda2
    QString titulo;
};

class LeiturasModelo : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LeiturasModelo(QObject* parent = nullptr);
    void setLeituras(std::shared_ptr<const LeiturasDos> l);
    void setColunas(const QVector<ColunaLeitura>& c);
    // Only the readings with Bandas = 1.
    void setSoBandas(bool sim);
    bool soBandas() const { return m_soBandas; }
    // Excluded readings (ATIVO 1) in red.
    void setDestacarExcluidas(bool sim) { m_destacar = sim; }

    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    int leituraDaLinha(int row) const;

private:
    void reconstruir();
    std::shared_ptr<const LeiturasDos> m_l;
    QVector<ColunaLeitura> m_colunas;
    std::vector<int> m_linhas;  // reading index per row when filtered
    bool m_soBandas = false;
    bool m_destacar = false;
};

// The list: the "I" column (id_imp) drawn as a small picture.
class ModeloLista : public DatasetModel {
    Q_OBJECT
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

// Events: Status as "Stop", "Play", "Pause" (others as stored).
class ModeloEventos : public DatasetModel {
    Q_OBJECT
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

// Protectors: the CA column as one of two icons ("S": certificate attached).
class ModeloProtetores : public DatasetModel {
    Q_OBJECT
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace qhs::noise
