#pragma once
// The data module: the connection and the datasets that screen grids bind to,
// with their master-detail links.
//
// DM lives as long as the program; screens receive it and open, move and
// close its datasets. A dataset lives here only while some screen's grid
// shows it; logic reads and writes by id with its own bound statements, and a
// screen that needs another statement over a table uses a dataset of its own
// instead of rewriting one of these.

#include "platform/Dataset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace qhs::data {

class DM : public QObject {
    Q_OBJECT
public:
    // db: the open working database (see Database.h).
    explicit DM(QSqlDatabase db, QObject* parent = nullptr);

    QSqlDatabase Conexao;
    QString Language = QStringLiteral("Portugues");

    // Registers: companies, people, hearing protectors, calibrators and
    // certificates, machines and equipment, vibration norms.
    Dataset* tbEmpresa;
    Dataset* tbAvaliado;
    Dataset* tbEPI;
    Dataset* tbCalibrador;
    Dataset* tbCertAudio;
    Dataset* tbCalibradorVib;
    Dataset* tMaquinas;
    Dataset* tEquipamentos;
    Dataset* tbNormaVib;
    Dataset* tbNormaVibx;  // detail of tbNormaVib
    Dataset* tbNormaViby;  // detail of tbNormaVibx
    // Dosimetry: the evaluation list and the details its screen shows in grids.
    Dataset* tbdosCab;
    Dataset* tbdosEve;   // detail of tbdosCab, cut records (Status 99) left out
    Dataset* tbdosRes;   // detail of tbdosCab
    Dataset* tbdosProt;  // detail of tbdosCab
    Dataset* tbdosPerfil;

    // Every dataset above, for lookups by name ("tbdosCab").
    Dataset* dataset(const QString& name) const;
    QList<Dataset*> datasets() const;

private:
    Dataset* make(const char* name, const char* sql);
};

// The rule of the vibration components' datasets (tb_vib_comCA, tb_vib_comCB):
// their grid never appends a row by itself. Whoever owns such a dataset
// creates the lock on it and switches it on while the grid has the focus;
// while on, append() does nothing and says nothing. The lock stays in force
// as long as the dataset, even when this object goes first.
class BloqueioInclusao {
public:
    explicit BloqueioInclusao(Dataset& ds);
    void setAtivo(bool ativo) { *m_ativo = ativo; }
    bool ativo() const { return *m_ativo; }

private:
    std::shared_ptr<bool> m_ativo;
};

}  // namespace qhs::data
