#include "data/DM.h"

#include "platform/DbValue.h"

#include <QDateTime>

namespace qhs::data {

Dataset* DM::make(const char* name, const char* sql)
{
    auto* ds = new Dataset(QString::fromLatin1(name), Conexao, this);
    if (sql)
        ds->setSql(QString::fromLatin1(sql));
    return ds;
}

DM::DM(QSqlDatabase db, QObject* parent) : QObject(parent), Conexao(db)
{
    setObjectName(QStringLiteral("DM"));
    tbEmpresa = make("tbEmpresa", "select * from tb_empresa");
    tbAvaliado = make("tbAvaliado", "select * from tb_avaliado");
    tbAtividade = make("tbAtividade", "select * from tb_tpatividade");
    tbPerfil = make("tbPerfil", "select * from tb_perfil");
    tbRegua = make("tbRegua", "select * from tb_regua");
    tbPonto = make("tbPonto", "select * from tb_ponto");
    tbTemperatura = make("tbTemperatura", "select * from tb_temperatura");
    tbNorma = make("tbNorma", "select * from tb_norma");
    tbNormax = make("tbNormax", "select * from tb_normax");
    tbNormay = make("tbNormay", "select * from tb_normay");
    tbNHO06Tab1 = make("tbNHO06Tab1", "select * from tb_NHO06tabelas where tabela = 1");
    tbNHO06Tab2 = make("tbNHO06Tab2", "select * from tb_NHO06tabelas where tabela = 2");
    tbNHO06Tab3 = make("tbNHO06Tab3", "select * from tb_NHO06tabelas where tabela = 3");
    tbNHO06Tab4 = make("tbNHO06Tab4", "select * from tb_NHO06tabelas where tabela = 4");
    tbNHO06Q2 = make("tbNHO06Q2", "select * from tb_NHO06Q2");
    tbAvaliacao = make("tbAvaliacao", "select * from tb_avaliacao");
    tbavind = make("tbavind", "select * from tb_avind order by horaE");
    tbTempAvInd = make("tbTempAvInd", "select * from tb_tempavind order by hora");
    tbdosCab = make("tbdosCab", "select * from tb_dos_cab order by ID");
    tbdosEve = make("tbdosEve", "select * from tb_dos_eve where status <> 99 order by ID");
    tbdosLei = make("tbdosLei", "select * from tb_dos_lei order by ID");
    tbdosRes = make("tbdosRes", "select * from tb_dos_res order by ID");
    tbdosVfi = make("tbdosVfi", "select * from tb_dos_vfi order by ID");
    tbdosProt = make("tbdosProt", "select * from tb_dos_prot order by ID");
    tbdosHist = make("tbdosHist", "select * from tb_dos_hist order by ID");
    tbdosGraph = make("tbdosGraph", "select numdosimetro, histograma from tb_dos_hist ");
    tbdosPerfil = make("tbdosPerfil", "select * from tb_dos_perfil order by id");
    tbEPI = make("tbEPI", "select * from tb_epi");
    tbCalibrador = make("tbCalibrador", "select * from tb_calibrador");
    tbCertAudio = make("tbCertAudio", "select * from tb_certaudio");
    tbCalibradorVib = make("tbCalibradorVib", "select * from tb_calibradorVib");
    tMaquinas = make("tMaquinas", "select * from tb_Maquinas");
    tEquipamentos = make("tEquipamentos", "select * from tb_equipamentos");
    tvibCab = make("tvibCab", "select * from tb_vib_cab order by data,hora");
    tvibEve = make("tvibEve", "select * from tb_vib_eve");
    tvibMed = make("tvibMed", "select * from tb_vib_med");
    tvibResC = make("tvibResC", "select * from tb_vib_res_c");
    tvibResF = make("tvibResF", "select * from tb_vib_res_f");
    tvibResAV = make("tvibResAV", "select * from tb_vib_res");
    tvibgps = make("tvibgps", "select * from tb_vib_gps");
    tvibComCA = make("tvibComCA", "select * from tb_vib_comCA order by ID");
    tvibComCB = make("tvibComCB", "select * from tb_vib_comCB order by ID");
    tvibResCAvCA = make("tvibResCAvCA", "select * from tb_vib_res_c_avCA order by data, hora");
    tvibResCAvCB = make("tvibResCAvCB", "select * from tb_vib_res_c_avCB order by data, hora");
    tvibResCAvCAGraf = make("tvibResCAvCAGraf", "select * from tb_vib_res_c_avCA order by data, hora");
    tvibResCAvCBGraf = make("tvibResCAvCBGraf", "select * from tb_vib_res_c_avCB order by data, hora");
    tvibResFAvCA = make("tvibResFAvCA", "select * from tb_vib_res_f_avCA");
    tvibResFAvCB = make("tvibResFAvCB", "select * from tb_vib_res_f_avCB");
    tbNormaVib = make("tbNormaVib", "select * from tb_normavib");
    tbNormaVibx = make("tbNormaVibx", "select * from tb_normavibx order by id");
    tbNormaViby = make("tbNormaViby", "select * from tb_normaviby order by id");
    tbAux = make("tbAux", nullptr);
    tAmostras = make("tAmostras", nullptr);
    tAux = make("tAux", nullptr);
    tAux2 = make("tAux2", nullptr);

    // Tables without a key column: rows are written by the screens' own statements.
    tbNormax->setKeyField(QString());
    tbNormay->setKeyField(QString());
    tbPonto->setKeyField(QString());

    // Master-detail links.
    tbNormax->setMaster(tbNorma, QStringLiteral("ID_Norma"), QStringLiteral("ID"));
    tbNormay->setMaster(tbNorma, QStringLiteral("ID_Norma"), QStringLiteral("ID"));
    tbavind->setMaster(tbAvaliacao, QStringLiteral("ID_Avaliacao"), QStringLiteral("ID"));
    tbTempAvInd->setMaster(tbavind, QStringLiteral("ID_AvInd"), QStringLiteral("ID"));
    for (Dataset* d : {tbdosEve, tbdosLei, tbdosRes, tbdosVfi, tbdosProt})
        d->setMaster(tbdosCab, QStringLiteral("ID_DOS"), QStringLiteral("ID"));
    for (Dataset* d : {tvibEve, tvibMed, tvibResC, tvibResF, tvibResAV, tvibgps, tvibComCA, tvibComCB})
        d->setMaster(tvibCab, QStringLiteral("ID_Vib"), QStringLiteral("ID"));
    tvibResCAvCA->setMaster(tvibComCA, QStringLiteral("ID_Com"), QStringLiteral("ID"));
    tvibResCAvCAGraf->setMaster(tvibComCA, QStringLiteral("ID_Com"), QStringLiteral("ID"));
    tvibResFAvCA->setMaster(tvibComCA, QStringLiteral("ID_Com"), QStringLiteral("ID"));
    tvibResCAvCB->setMaster(tvibComCB, QStringLiteral("ID_Com"), QStringLiteral("ID"));
    tvibResCAvCBGraf->setMaster(tvibComCB, QStringLiteral("ID_Com"), QStringLiteral("ID"));
    tvibResFAvCB->setMaster(tvibComCB, QStringLiteral("ID_Com"), QStringLiteral("ID"));
    tbNormaVibx->setMaster(tbNormaVib, QStringLiteral("IDNormaVib"), QStringLiteral("ID"));
    tbNormaViby->setMaster(tbNormaVibx, QStringLiteral("IDNormaVibx"), QStringLiteral("ID"));

    // Rules. Every update already locates its row by the key alone.
    tbAvaliacao->beforePost = [](Dataset& ds) {
        ds.setValue(QStringLiteral("UpdateData"), db::fromDateTime(QDateTime::currentDateTime()));
        return true;
    };
    // The vibration screen sets Tag 1 while its grid of components has the
    // focus, so that the grid cannot append rows by itself.
    for (Dataset* d : {tvibComCA, tvibComCB})
        d->beforeInsert = [](Dataset& ds) { return ds.tag != 1; };
}

QList<Dataset*> DM::datasets() const
{
    return findChildren<Dataset*>(QString(), Qt::FindDirectChildrenOnly);
}

Dataset* DM::dataset(const QString& name) const
{
    for (Dataset* d : datasets())
        if (d->name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

Dataset* DMex::make(const char* name, const char* sql)
{
    auto* ds = new Dataset(QString::fromLatin1(name), Conexao, this);
    ds->setSql(QString::fromLatin1(sql));
    return ds;
}

DMex::DMex(QSqlDatabase db, QObject* parent) : QObject(parent), Conexao(db)
{
    setObjectName(QStringLiteral("DMex"));
    tvibCab = make("tvibCab", "select * from tb_vib_cab order by data,hora");
    tvibEve = make("tvibEve", "select * from tb_vib_eve");
    tvibMed = make("tvibMed", "select * from tb_vib_med");
    tvibResC = make("tvibResC", "select * from tb_vib_res_c");
    tvibResF = make("tvibResF", "select * from tb_vib_res_f");
    tvibgps = make("tvibgps", "select * from tb_vib_gps");
    tvibComCA = make("tvibComCA", "select * from tb_vib_comCA order by ID");
    tvibResCAvCA = make("tvibResCAvCA", "select * from tb_vib_res_c_avCA order by data, hora");
    tvibComCB = make("tvibComCB", "select * from tb_vib_comCB order by ID");
    tvibResCAvCB = make("tvibResCAvCB", "select * from tb_vib_res_c_avCB order by data, hora");
    tvibResFAvCA = make("tvibResFAvCA", "select * from tb_vib_res_f_avca");
    tvibResFAvCB = make("tvibResFAvCB", "select * from tb_vib_res_f_avcb");
    tvibResAV = make("tvibResAV", "select * from tb_vib_res");
}

}  // namespace qhs::data
