#pragma once
// Pickers into the registers: the evaluation screens call these to let the
// user choose a company, a person, a hearing protector, a calibrator or a
// dosimeter certificate. Each opens the register screen itself in picking
// mode (form Tag = 2) as a modal dialog over a dataset of the picker's own,
// limited to the rows the caller may choose, and returns the chosen row.
//
// Choosing: a double click on the grid, or "Sair" with a row under the cursor,
// picks that row (as the register screens always did). Closing the window
// with Esc or its close button picks nothing. A row being edited in the
// picker must be saved or cancelled before it closes.
//
// The data module's dataset of the register is not touched (statement, open
// state and cursor stay as they were): callers read the picked row from the
// returned PickedRow. Every statement binds its values.
//
// Tests and headless runs: setPickerScript() replaces the window by a
// function that sees the offered rows and answers with an ID.

#include "data/DM.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace qhs::registers {

// One row of a register as it was when picked.
struct PickedRow {
    int id = 0;           // the row's ID (counter key)
    QVariantMap fields;   // every column of the row, by the table's column names
    // Case-insensitive lookup; invalid QVariant for an unknown column.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
};

// Which companies are offered (tb_empresa.Tipo).
enum class EmpresaKind {
    Todas,       // every company
    Avaliadora,  // "Avaliadora" or "Avaliadora/Avaliada" (the evaluating company)
    Avaliada,    // "Avaliada" or "Avaliadora/Avaliada" (the evaluated company)
};

// Which people are offered (tb_avaliado.Tipo).
enum class PessoaKind {
    Todos,
    Avaliador,  // evaluators
    Avaliado,   // evaluated workers
};

// Companies ordered by name. currentName: the cursor starts on the company of
// that name when listed (e.g. the evaluation's present company).
std::optional<PickedRow> pickEmpresa(data::DM& dm, QWidget* parent, EmpresaKind kind,
                                     const QString& currentName = {});

// People ordered by name, employee number and company. empresa: when not
// empty, only the people of that company (exact name, as tb_avaliado.Empresa
// keeps a copy of tb_empresa.Empresa). currentName: initial cursor by Nome.
std::optional<PickedRow> pickAvaliado(data::DM& dm, QWidget* parent, PessoaKind kind,
                                      const QString& empresa = {}, const QString& currentName = {});

// Hearing protectors (tb_epi): all rows. Fields of interest: ID, Num_CA,
// Tipo_Protetor, AT125..AT8000, DV125..DV8000, ATNRRsf, DVNRRsf.
std::optional<PickedRow> pickEpi(data::DM& dm, QWidget* parent);

// Acoustic calibrators (tb_calibrador): Marca, Modelo, NSerie, DataCalib
// (stored date text, see platform/DbValue.h), NCert.
std::optional<PickedRow> pickCalibrador(data::DM& dm, QWidget* parent);

// Dosimeter calibration certificates (tb_certaudio): Marca, Modelo, Nserie,
// DataCalib, NCert.
std::optional<PickedRow> pickCertAudio(data::DM& dm, QWidget* parent);

// Headless picking. picker is "empresa", "avaliado", "epi", "calibrador" or
// "certaudio"; offered are the rows the window would list, in its order. The
// script returns the ID to pick (nullopt: the user closed without choosing).
// An ID that is not among the offered rows picks nothing. Pass an empty
// function to show windows again.
using PickerScript = std::function<std::optional<int>(const QString& picker, const QList<PickedRow>& offered)>;
void setPickerScript(PickerScript script);

}  // namespace qhs::registers
