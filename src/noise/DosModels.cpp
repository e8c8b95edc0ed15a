/*
 * Holds the table of dosimeter rows and the two lookups over it. dosModel scans the rows for a
 * rule, and definirRegra picks the rule from the identified model text and firmware number.
 * ehModeloMini compares against the Mini row's stored text, so that text is written only in the
 * table.
 */
#include "noise/DosModels.h"

namespace qhs::noise {

namespace {

// Times in milliseconds.
const DosModel kModels[] = {
    {DosRule::None, "", "Acudose", DosFormat::Classic, DosListing::Classic, "1", DosTransfer::Streamed, 4000, 180000,
     "StreamDownload", " linhas)", 300, 2, false},
    {DosRule::Mini, "ACUMINI (lista e baixa em fluxo)", "Acudose Mini", DosFormat::Mini, DosListing::Mini, "5",
     DosTransfer::Streamed, 4000, 180000, "StreamDownload", " linhas)", 500, 3, true},
    {DosRule::Fw4, "ACUDOSE FW>=4 (lista antiga + baixa em fluxo)", "Acudose", DosFormat::Classic, DosListing::Classic,
     "1", DosTransfer::Streamed, 4000, 180000, "StreamDownload", " linhas)", 300, 2, false},
    {DosRule::Classic, "ACUDOSE ANTIGO (OK por pacote)", "Acudose", DosFormat::Classic, DosListing::Classic, "1",
     DosTransfer::Acknowledged, 8000, 300000, "StreamDownloadAntigo", " pacotes)", 300, 2, false},
};

}  // namespace

const DosModel& dosModel(DosRule rule)
{
    for (const DosModel& m : kModels)
        if (m.rule == rule)
            return m;
    // Reached only for a rule without a row, which then gets the None row's empty texts and
    // classic defaults.
    return kModels[0];
}

DosRule definirRegra(const QString& modelo, double versao)
{
    if (modelo.toUpper().contains(QStringLiteral("MINI")))
        return DosRule::Mini;
    // The Mini test comes first, so a Mini with any firmware stays Mini; otherwise 4.0 gives Fw4
    // and 3.9 gives Classic.
    if (versao >= 4.0)
        return DosRule::Fw4;
    return DosRule::Classic;
}

bool ehModeloMini(const QString& modeloArmazenado)
{
    return modeloArmazenado == QLatin1String(dosModel(DosRule::Mini).storedModel);
}

}  // namespace qhs::noise
