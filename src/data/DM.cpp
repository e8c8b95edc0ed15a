#include "data/DM.h"

namespace qhs::data {

Dataset* DM::make(const char* name, const char* sql)
{
    auto* ds = new Dataset(QString::fromLatin1(name), Conexao, this);
    ds->setSql(QString::fromLatin1(sql));
    return ds;
}

DM::DM(QSqlDatabase db, QObject* parent) : QObject(parent), Conexao(db)
{
    setObjectName(QStringLiteral("DM"));
    tbEmpresa = make("tbEmpresa", "select * from tb_empresa");
    tbAvaliado = make("tbAvaliado", "select * from tb_avaliado");
    tbEPI = make("tbEPI", "select * from tb_epi");
    tbCalibrador = make("tbCalibrador", "select * from tb_calibrador");
    tbCertAudio = make("tbCertAudio", "select * from tb_certaudio");
    tbCalibradorVib = make("tbCalibradorVib", "select * from tb_calibradorVib");
    tMaquinas = make("tMaquinas", "select * from tb_Maquinas");
    tEquipamentos = make("tEquipamentos", "select * from tb_equipamentos");
    tbNormaVib = make("tbNormaVib", "select * from tb_normavib");
    tbNormaVibx = make("tbNormaVibx", "select * from tb_normavibx order by id");
    tbNormaViby = make("tbNormaViby", "select * from tb_normaviby order by id");
    tbdosCab = make("tbdosCab", "select * from tb_dos_cab order by ID");
    tbdosEve = make("tbdosEve", "select * from tb_dos_eve where status <> 99 order by ID");
    tbdosRes = make("tbdosRes", "select * from tb_dos_res order by ID");
    tbdosProt = make("tbdosProt", "select * from tb_dos_prot order by ID");
    tbdosPerfil = make("tbdosPerfil", "select * from tb_dos_perfil order by id");

    // Master-detail links.
    for (Dataset* d : {tbdosEve, tbdosRes, tbdosProt})
        d->setMaster(tbdosCab, QStringLiteral("ID_DOS"), QStringLiteral("ID"));
    tbNormaVibx->setMaster(tbNormaVib, QStringLiteral("IDNormaVib"), QStringLiteral("ID"));
    tbNormaViby->setMaster(tbNormaVibx, QStringLiteral("IDNormaVibx"), QStringLiteral("ID"));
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

BloqueioInclusao::BloqueioInclusao(Dataset& ds) : m_ativo(std::make_shared<bool>(false))
{
    ds.beforeInsert = [ativo = m_ativo](Dataset&) { return !*ativo; };
}

}  // namespace qhs::data
