#pragma once
// The data modules: the connection and one dataset per shared table, with
// the master-detail links and dataset rules the screens rely on.
//
// DM lives as long as the program; screens receive it and open, move and
// close its datasets. DMex is a second connection to the same file with its
// own copies of the vibration datasets (no links), used by the exchange export
// so that writing a file does not move the screens' datasets.

#include "platform/Dataset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace qhs::data {

class DM : public QObject {
    Q_OBJECT
public:
    // db: the open working database (see Database.h).
    explicit DM(QSqlDatabase db, QObject* parent = nullptr);

    QSqlDatabase Conexao;
    QString Language = QStringLiteral("Portugues");

    Dataset* tbEmpresa;
    Dataset* tbAvaliado;
    Dataset* tbAtividade;
    Dataset* tbPerfil;
    Dataset* tbRegua;
    Dataset* tbPonto;
    Dataset* tbTemperatura;
    Dataset* tbNorma;
    Dataset* tbNormax;
    Dataset* tbNormay;
    Dataset* tbNHO06Tab1;
    Dataset* tbNHO06Tab2;
    Dataset* tbNHO06Tab3;
    Dataset* tbNHO06Tab4;
    Dataset* tbNHO06Q2;
    Dataset* tbAvaliacao;
    Dataset* tbavind;
    Dataset* tbTempAvInd;
    Dataset* tbdosCab;
    Dataset* tbdosEve;
    Dataset* tbdosLei;
    Dataset* tbdosRes;
    Dataset* tbdosVfi;
    Dataset* tbdosProt;
    Dataset* tbdosHist;
    Dataset* tbdosGraph;
    Dataset* tbdosPerfil;
    Dataset* tbEPI;
    Dataset* tbCalibrador;
    Dataset* tbCertAudio;
    Dataset* tbCalibradorVib;
    Dataset* tMaquinas;
    Dataset* tEquipamentos;
    Dataset* tvibCab;
    Dataset* tvibEve;
    Dataset* tvibMed;
    Dataset* tvibResC;
    Dataset* tvibResF;
    Dataset* tvibResAV;
    Dataset* tvibgps;
    Dataset* tvibComCA;
    Dataset* tvibComCB;
    Dataset* tvibResCAvCA;
    Dataset* tvibResCAvCB;
    Dataset* tvibResCAvCAGraf;
    Dataset* tvibResCAvCBGraf;
    Dataset* tvibResFAvCA;
    Dataset* tvibResFAvCB;
    Dataset* tbNormaVib;
    Dataset* tbNormaVibx;
    Dataset* tbNormaViby;
    // Scratch datasets: a user sets the statement, opens, reads and closes.
    Dataset* tbAux;
    Dataset* tAmostras;
    Dataset* tAux;
    Dataset* tAux2;

    // Every dataset above, for lookups by name ("tbdosCab").
    Dataset* dataset(const QString& name) const;
    QList<Dataset*> datasets() const;

private:
    Dataset* make(const char* name, const char* sql);
};

class DMex : public QObject {
    Q_OBJECT
public:
    // db: a second connection to the same file (see openDatabase's connection name).
    explicit DMex(QSqlDatabase db, QObject* parent = nullptr);

    QSqlDatabase Conexao;
    Dataset* tvibCab;
    Dataset* tvibEve;
    Dataset* tvibMed;
    Dataset* tvibResC;
    Dataset* tvibResF;
    Dataset* tvibgps;
    Dataset* tvibComCA;
    Dataset* tvibResCAvCA;
    Dataset* tvibComCB;
    Dataset* tvibResCAvCB;
    Dataset* tvibResFAvCA;
    Dataset* tvibResFAvCB;
    Dataset* tvibResAV;

private:
    Dataset* make(const char* name, const char* sql);
};

}  // namespace qhs::data
