#include "registers/Pickers.h"

#include "registers/Avaliado.h"
#include "registers/Calibradores.h"
#include "registers/Empresa.h"
#include "registers/Epi.h"

#include <memory>

namespace qhs::registers {

QVariant PickedRow::value(const QString& field) const
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

namespace {

PickerScript& script()
{
    static PickerScript s;
    return s;
}

PickedRow rowAt(const Dataset& ds, int visibleRow)
{
    PickedRow r;
    const QStringList names = ds.fieldNames();
    for (int f = 0; f < names.size(); ++f)
        r.fields.insert(names[f], ds.valueAt(visibleRow, f));
    r.id = r.value(QStringLiteral("ID")).toInt();
    return r;
}

// Makes the register screen over the picker's dataset.
using FormFactory = std::function<RegisterForm*(data::DM&, QWidget*, Dataset*)>;

// name: the dataset's name (as the data module's one, "tbEmpresa").
std::optional<PickedRow> runPicker(data::DM& dm, QWidget* parent, const QString& datasetName, const QString& name,
                                   const QString& sql, const QVariantList& params, const QString& currentField,
                                   const QString& currentValue, const FormFactory& makeForm)
{
    Dataset ds(datasetName, dm.Conexao);
    ds.setSql(sql, params);
    ds.open();
    if (!currentValue.isEmpty())
        ds.locate(QStringList{currentField}, {currentValue}, true);

    std::optional<PickedRow> result;
    if (script()) {
        QList<PickedRow> offered;
        for (int i = 0; i < ds.recordCount(); ++i)
            offered << rowAt(ds, i);
        if (const auto id = script()(name, offered)) {
            for (const PickedRow& r : offered)
                if (r.id == *id) {
                    result = r;
                    break;
                }
        }
    } else {
        std::unique_ptr<RegisterForm> form(makeForm(dm, parent, &ds));
        form->Tag = 2;
        form->setWindowModality(Qt::ApplicationModal);
        if (form->exec() == QDialog::Accepted && ds.isOpen() && ds.recNo() >= 0 && ds.state() == Dataset::State::Browse)
            result = rowAt(ds, ds.recNo());
    }
    return result;
}

QStringList tiposDe(EmpresaKind kind)
{
    switch (kind) {
    case EmpresaKind::Avaliadora:
        return {QStringLiteral("Avaliadora"), QStringLiteral("Avaliadora/Avaliada")};
    case EmpresaKind::Avaliada:
        return {QStringLiteral("Avaliada"), QStringLiteral("Avaliadora/Avaliada")};
    default:
        return {};
    }
}

}  // namespace

void setPickerScript(PickerScript s)
{
    script() = std::move(s);
}

std::optional<PickedRow> pickEmpresa(data::DM& dm, QWidget* parent, EmpresaKind kind, const QString& currentName)
{
    const QStringList tipos = tiposDe(kind);
    QString sql = QStringLiteral("select * from tb_empresa ");
    QVariantList params;
    if (!tipos.isEmpty()) {
        sql += QStringLiteral("where Tipo = ? or Tipo = ? ");
        params << tipos[0] << tipos[1];
    }
    sql += QStringLiteral("order by empresa");
    return runPicker(dm, parent, QStringLiteral("tbEmpresa"), QStringLiteral("empresa"), sql, params, QStringLiteral("Empresa"),
                     currentName, [](data::DM& d, QWidget* p, Dataset* ds) { return new TFEmpresa(&d, p, ds); });
}

std::optional<PickedRow> pickAvaliado(data::DM& dm, QWidget* parent, PessoaKind kind, const QString& empresa,
                                      const QString& currentName)
{
    QStringList where;
    QVariantList params;
    if (kind != PessoaKind::Todos) {
        where << QStringLiteral("tipo = ?");
        params << (kind == PessoaKind::Avaliador ? QStringLiteral("Avaliador") : QStringLiteral("Avaliado"));
    }
    if (!empresa.isEmpty()) {
        where << QStringLiteral("Empresa = ?");
        params << empresa;
    }
    QString sql = QStringLiteral("select * from tb_avaliado ");
    if (!where.isEmpty())
        sql += QStringLiteral("where ") + where.join(QStringLiteral(" and ")) + u' ';
    sql += QStringLiteral("order by nome, matricula, empresa");
    return runPicker(dm, parent, QStringLiteral("tbAvaliado"), QStringLiteral("avaliado"), sql, params, QStringLiteral("Nome"),
                     currentName, [](data::DM& d, QWidget* p, Dataset* ds) { return new TFAvaliado(&d, p, ds); });
}

std::optional<PickedRow> pickEpi(data::DM& dm, QWidget* parent)
{
    return runPicker(dm, parent, QStringLiteral("tbEPI"), QStringLiteral("epi"), QStringLiteral("select * from tb_epi order by Num_CA"), {},
                     {}, {}, [](data::DM& d, QWidget* p, Dataset* ds) { return new TFEpi(&d, p, ds); });
}

std::optional<PickedRow> pickCalibrador(data::DM& dm, QWidget* parent)
{
    return runPicker(dm, parent, QStringLiteral("tbCalibrador"), QStringLiteral("calibrador"), QStringLiteral("select * from tb_calibrador"),
                     {}, {}, {}, [](data::DM& d, QWidget* p, Dataset* ds) { return new TFCadCalibradores(&d, p, ds); });
}

std::optional<PickedRow> pickCertAudio(data::DM& dm, QWidget* parent)
{
    return runPicker(dm, parent, QStringLiteral("tbCertAudio"), QStringLiteral("certaudio"), QStringLiteral("select * from tb_certaudio"),
                     {}, {}, {}, [](data::DM& d, QWidget* p, Dataset* ds) { return new TFCadCertificadosAudio(&d, p, ds); });
}

}  // namespace qhs::registers
