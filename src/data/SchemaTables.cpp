// The registry itself: every table of the working database with its columns,
// in the order a new database creates them. Columns that older versions added
// later stand at the end of their table, in the order they were added, so that
// a new database and an upgraded one list their columns alike.

#include "data/Schema.h"
#include "platform/Dataset.h"

#include <initializer_list>

namespace qhs::data {

namespace {

using T = ColumnType;

class Table {
public:
    explicit Table(const char* name) { m_def.name = QString::fromLatin1(name); }

    Table& counter(const char* n = "ID")
    {
        ColumnDef c = col(n, T::Counter);
        c.primaryKey = true;
        c.notNull = true;
        m_def.columns << c;
        return *this;
    }
    Table& integerKey(const char* n)
    {
        ColumnDef c = col(n, T::Integer);
        c.primaryKey = true;
        m_def.columns << c;
        return *this;
    }
    Table& integer(std::initializer_list<const char*> names) { return add(names, T::Integer); }
    Table& integerDefault(const char* n, int def)
    {
        ColumnDef c = col(n, T::Integer);
        c.defaultValue = def;
        m_def.columns << c;
        return *this;
    }
    Table& dbl(std::initializer_list<const char*> names) { return add(names, T::Double); }
    Table& dbl(const QStringList& names)
    {
        for (const QString& n : names) {
            ColumnDef c;
            c.name = n;
            c.type = T::Double;
            m_def.columns << c;
        }
        return *this;
    }
    Table& dateTime(std::initializer_list<const char*> names) { return add(names, T::DateTime); }
    Table& memo(std::initializer_list<const char*> names) { return add(names, T::Memo); }
    Table& picture(const char* n) { return add({n}, T::Picture); }
    Table& text(std::initializer_list<const char*> names, int width)
    {
        for (const char* n : names) {
            ColumnDef c = col(n, T::Text);
            c.width = width;
            m_def.columns << c;
        }
        return *this;
    }
    Table& textNotNull(std::initializer_list<const char*> names, int width, const char* def = nullptr)
    {
        for (const char* n : names) {
            ColumnDef c = col(n, T::Text);
            c.width = width;
            c.notNull = true;
            if (def)
                c.defaultValue = QString::fromUtf8(def);
            m_def.columns << c;
        }
        return *this;
    }
    // Yes/no flags: "not null" ones default to 0 (no).
    Table& yesNo(const QStringList& names, bool notNull)
    {
        for (const QString& n : names) {
            ColumnDef c;
            c.name = n;
            c.type = T::YesNo;
            c.notNull = notNull;
            if (notNull)
                c.defaultValue = 0;
            m_def.columns << c;
        }
        return *this;
    }
    // A counter key given to a table that shipped without one: it stands
    // last, as a column added later does.
    Table& keyAddedLater(const char* n)
    {
        counter(n);
        m_def.keyAddedLater = true;
        return *this;
    }
    Table& index(const char* column)
    {
        const QString c = QString::fromLatin1(column);
        m_def.indexes << IndexDef{QStringLiteral("ix_%1_%2").arg(m_def.name, c), c};
        return *this;
    }
    TableDef done() { return m_def; }

private:
    static ColumnDef col(const char* n, T type)
    {
        ColumnDef c;
        c.name = QString::fromLatin1(n);
        c.type = type;
        return c;
    }
    Table& add(std::initializer_list<const char*> names, T type)
    {
        for (const char* n : names)
            m_def.columns << col(n, type);
        return *this;
    }
    TableDef m_def;
};

QStringList prefixed(const QString& prefix, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << prefix + n;
    return out;
}

// Octave bands of the dosimeter (31.5 Hz to 8 kHz).
const QStringList kOctaves{QStringLiteral("LEQ31_5"), QStringLiteral("LEQ62_5"), QStringLiteral("LEQ125"),
                           QStringLiteral("LEQ250"),  QStringLiteral("LEQ500"),  QStringLiteral("LEQ1K"),
                           QStringLiteral("LEQ2K"),   QStringLiteral("LEQ4K"),   QStringLiteral("LEQ8K")};
// The third-octave bands between the octave centres (Acudose Mini, channel 1).
const QStringList kThirdOctaves{QStringLiteral("LEQ80"),   QStringLiteral("LEQ100"),  QStringLiteral("LEQ160"),
                                QStringLiteral("LEQ200"),  QStringLiteral("LEQ315"),  QStringLiteral("LEQ400"),
                                QStringLiteral("LEQ630"),  QStringLiteral("LEQ800"),  QStringLiteral("LEQ1250"),
                                QStringLiteral("LEQ1600"), QStringLiteral("LEQ2500"), QStringLiteral("LEQ3150"),
                                QStringLiteral("LEQ5000"), QStringLiteral("LEQ6300")};

// Report-profile flags of one channel ("D1", "D2", "D3"): the 30 original ones.
QStringList profileChannelFlags(const QString& d)
{
    QStringList f{d};
    for (const char* s : {"_LAVG", "_LEQ", "_TWA", "_NEN", "_DOSE", "_DOSE8", "_LMAX", "_PICO", "_MIN", "_DOSEp",
                          "h_LAVG", "h_LEQ", "h_LMAX", "h_PICO", "g_LAVG", "g_LEQ", "g_LMAX", "g_PICO", "b_31",
                          "b_62", "b_125", "b_250", "b_500", "b_1", "b_2", "b_4", "b_8", "e_LEQ", "e_LAVG"})
        f << d + QString::fromLatin1(s);
    return f;
}

// Third-octave flags of one channel ("D1b_80" ... "D1b_6300").
QStringList profileThirdOctaveFlags(const QString& d)
{
    QStringList f;
    for (const char* s : {"80", "100", "160", "200", "315", "400", "630", "800", "1250", "1600", "2500", "3150",
                          "5000", "6300"})
        f << d + QStringLiteral("b_") + QString::fromLatin1(s);
    return f;
}

// Third-octave spectrum of the vibration meter, 0.5 Hz to 1000 Hz: "F_0_50" ... "F_1000_00".
QStringList vibrationBands()
{
    QStringList f;
    for (const char* s : {"0_50",  "0_63",   "0_80",   "1_00",   "1_25",   "1_60",   "2_00",   "2_50",   "3_15",
                          "4_00",  "5_00",   "6_30",   "8_00",   "10_00",  "12_50",  "16_00",  "20_00",  "25_00",
                          "31_50", "40_00",  "50_00",  "63_00",  "80_00",  "100_00", "125_00", "160_00", "200_00",
                          "250_00", "315_00", "400_00", "500_00", "630_00", "800_00", "1000_00"})
        f << QStringLiteral("F_") + QString::fromLatin1(s);
    return f;
}

const QStringList kVibAxes{QStringLiteral("AX"), QStringLiteral("AY"), QStringLiteral("AZ"),
                           QStringLiteral("BX"), QStringLiteral("BY"), QStringLiteral("BZ")};

// Readings / cumulative / final results of the vibration meter: one block of
// columns per axis (AX ... BZ).
TableDef vibrationReadings(const char* name, bool sampledTime, bool doseIncrements)
{
    Table t(name);
    t.counter().dateTime({"Data", "Hora"});
    TableDef def = t.done();
    for (const QString& a : kVibAxes) {
        ColumnDef axis;
        axis.name = a;
        axis.type = T::Text;
        axis.width = 2;
        def.columns << axis;
        for (const char* v : {"VMedAMR_", "VMax_", "VMin_", "VPico_", "VPicoPico_", "VVDVj_"}) {
            ColumnDef c;
            c.name = QString::fromLatin1(v) + a;
            c.type = T::Double;
            def.columns << c;
        }
    }
    auto add = [&def](const char* n, T type) {
        ColumnDef c;
        c.name = QString::fromLatin1(n);
        c.type = type;
        def.columns << c;
    };
    add("ID_Vib", T::Double);
    add("NivelBat", T::Double);
    if (sampledTime)
        add("TempoAmostrado", T::DateTime);
    if (doseIncrements)
        for (const QString& a : kVibAxes) {
            ColumnDef c;
            c.name = QStringLiteral("VVDVj_") + a + QStringLiteral("i");
            c.type = T::Double;
            def.columns << c;
        }
    def.indexes << IndexDef{QStringLiteral("ix_%1_ID_Vib").arg(def.name), QStringLiteral("ID_Vib")};
    return def;
}

// Exposure components of one channel (tb_vib_comCA / tb_vib_comCB).
TableDef vibrationComponents(const char* name)
{
    return Table(name)
        .counter()
        .text({"Componente"}, 200)
        .dbl({"AREP", "VDVjix", "VDVjiy", "VDVjiz", "VDVexpjix", "VDVexpjiy", "VDVexpjiz", "VDVj"})
        .text({"TitImg1", "TitImg2"}, 50)
        .dbl({"FC"})
        .text({"Descritivo"}, 255)
        .dbl({"ID_Vib", "NRep", "NCiclo"})
        .dateTime({"TempoExp", "TempoTotalExp", "TempoExpTotJornada", "TempoAmost"})
        .index("ID_Vib")
        .done();
}

// Readings of a component (tb_vib_res_c_avCA / tb_vib_res_c_avCB).
TableDef componentReadings(const char* name)
{
    Table t(name);
    t.counter().dateTime({"Data", "Hora"});
    TableDef def = t.done();
    for (const char* l : {"X", "Y", "Z"}) {
        const QString L = QString::fromLatin1(l);
        ColumnDef axis;
        axis.name = QStringLiteral("Eixo") + L;
        axis.type = T::Text;
        axis.width = 2;
        def.columns << axis;
        for (const char* v : {"VMedAMR_", "VMax_", "VMin_", "VPico_", "VPicoPico_", "VVDVj_"}) {
            ColumnDef c;
            c.name = QString::fromLatin1(v) + L;
            c.type = T::Double;
            def.columns << c;
        }
    }
    Table rest("");
    rest.dateTime({"TempoAmostrado"}).dbl({"ID_Com"}).integer({"ID_VIB"}).dbl({"NivelBat", "Seq"});
    // 1: the reading takes part in the component; 0: excluded.
    rest.integerDefault("ATIVO", 1);
    def.columns << rest.done().columns;
    def.indexes << IndexDef{QStringLiteral("ix_%1_ID_Com").arg(def.name), QStringLiteral("ID_Com")};
    return def;
}

// Final values of a component per axis (tb_vib_res_f_avCA / tb_vib_res_f_avCB).
TableDef componentFinals(const char* name)
{
    return Table(name)
        .counter()
        .dateTime({"Data", "Hora"})
        .text({"Eixo"}, 2)
        .dbl({"VMedAMR", "VMax", "VMin", "VPico", "VPicoPico", "VVDVj", "FC", "ID_Com"})
        .dateTime({"TempoAmostrado"})
        .dbl({"NivelBat"})
        .index("ID_Com")
        .done();
}

// Frequency spectra of the vibration meter. The axis code ("AX" ... "BZ") is
// kept in Canal, whose width is not fixed by the meter; 10 leaves room.
TableDef spectrum(const char* name, bool withId, const char* linkColumn)
{
    Table t(name);
    if (withId)
        t.counter();
    t.integer({linkColumn}).text({"Canal"}, 10).dbl(vibrationBands()).index(linkColumn);
    return t.done();
}

QList<TableDef> buildTables()
{
    QList<TableDef> tables;

    // ---- Companies and people -------------------------------------------------
    tables << Table("tb_empresa")
                  .counter()
                  .text({"Empresa"}, 200)
                  .text({"CNPJ"}, 18)
                  .text({"telefone"}, 20)
                  .text({"Contato"}, 30)
                  .text({"Endereco"}, 200)
                  .text({"Numero"}, 15)
                  .text({"Bairro", "Cidade"}, 30)
                  .text({"CEP"}, 10)
                  .text({"UF"}, 2)
                  .text({"Complemento"}, 255)
                  .text({"Tipo"}, 20)
                  .picture("Imagem")
                  .done();

    tables << Table("tb_avaliado")
                  .counter()
                  .text({"Nome"}, 100)
                  .text({"Matricula"}, 20)
                  .text({"Empresa"}, 200)
                  .text({"Tipo"}, 10)
                  .text({"CPF"}, 14)
                  .text({"Conselho", "NumCarteira"}, 30)
                  .yesNo({QStringLiteral("ABHO")}, false)
                  .text({"CartHg"}, 20)
                  .text({"GES", "Depto"}, 50)
                  .text({"Cargo", "Funcao"}, 100)
                  .text({"Qualificacao"}, 255)
                  .text({"tipodoc", "numdoc"}, 20)
                  // eSocial S-2240: the council's state (ufOC) and the
                  // worker's activities as the event describes them.
                  .text({"UFConselho"}, 2)
                  .memo({"DescAtividades"})
                  .done();

    // ---- Heat-stress reference data -------------------------------------------
    tables << Table("tb_norma")
                  .integerKey("ID")
                  .textNotNull({"Descricao", "Rev"}, 10)
                  .textNotNull({"AnoRev"}, 4)
                  .textNotNull({"unidade"}, 3, "ºC")
                  .done();

    // The limits and the work-rest regimes are edited in a grid and listed
    // in their stored order: ID_REG names each row on both engines.
    tables << Table("tb_normax")
                  .integer({"ID_Norma", "M"})
                  .dbl({"IBUTG", "W", "IBUTG_NA"})
                  .keyAddedLater("ID_REG")
                  .index("ID_Norma")
                  .done();

    tables << Table("tb_normay")
                  .integer({"ID_Norma"})
                  .textNotNull({"Regime"}, 100)
                  .textNotNull({"Leve", "Moderado", "Pesado"}, 20)
                  .dbl({"L1", "L2", "M1", "M2", "P1", "P2"})
                  .keyAddedLater("ID_REG")
                  .index("ID_Norma")
                  .done();

    tables << Table("tb_NHO06tabelas").counter().integer({"Tabela"}).dbl({"W", "IBUTG", "IBUTGmax"}).done();

    tables << Table("tb_NHO06Q2").counter().textNotNull({"TIPO"}, 255).dbl({"ADICAO"}).done();

    tables << Table("tb_tpatividade")
                  .counter()
                  .integer({"ID_Norma"})
                  .textNotNull({"Norma"}, 30)
                  .dbl({"TaxaMetab", "TaxaMetabW"})
                  .textNotNull({"TpAtividade"}, 30)
                  .textNotNull({"DescAtividade"}, 255)
                  .textNotNull({"AnoRev"}, 4)
                  .textNotNull({"Revisao"}, 10)
                  .text({"Classif"}, 8)
                  .done();

    tables << Table("tb_perfil")
                  .counter()
                  .text({"Depto", "Tipo", "Norma"}, 30)
                  .dbl({"TaxaMetab"})
                  .integer({"ID_Norma"})
                  .text({"TpAtividade"}, 30)
                  .text({"DescAtividade"}, 300)
                  .text({"NSerieRegua"}, 13)
                  .text({"DescPerfil"}, 40)
                  .text({"ModoPerfil"}, 10)
                  .text({"DescTipoAtividade"}, 255)
                  .done();

    tables << Table("tb_regua")
                  .counter()
                  .integer({"ID_Perfil"})
                  .text({"NSerieRegua"}, 13)
                  .text({"Perfil", "Depto"}, 30)
                  .text({"Ativo"}, 3)
                  .done();

    // ---- Noise and vibration reference data -----------------------------------
    tables << Table("tb_epi")
                  .counter()
                  .text({"Num_CA", "Situacao"}, 20)
                  .dateTime({"Validade"})
                  .text({"Equipamento"}, 50)
                  .memo({"Descricao"})
                  .text({"Fabricante_Razao"}, 100)
                  .text({"Fabricante_CNPJ"}, 14)
                  .text({"Fabricante_Cidade"}, 50)
                  .text({"Fabricante_UF"}, 2)
                  .text({"Marcacao_CA", "Referencia"}, 50)
                  .memo({"Laudo_AprovadoPara"})
                  .text({"Laudo_Numero"}, 20)
                  .text({"Laudo_Laboratorio"}, 100)
                  .text({"Laudo_Lab_CNPJ"}, 14)
                  .text({"Norma"}, 30)
                  .dbl({"AT125", "AT250", "AT500", "AT1000", "AT2000", "AT4000", "AT8000", "ATNRRsf"})
                  .dbl({"DV125", "DV250", "DV500", "DV1000", "DV2000", "DV4000", "DV8000", "DVNRRsf"})
                  .text({"Tipo_Protetor"}, 40)
                  .done();

    tables << Table("tb_calibrador")
                  .counter()
                  .textNotNull({"Marca", "Modelo", "NSerie"}, 30)
                  .dateTime({"DataCalib"})
                  .textNotNull({"NCert"}, 20)
                  .done();

    tables << Table("tb_certaudio")
                  .counter()
                  .text({"Marca", "Modelo", "Nserie"}, 20)
                  .dateTime({"DataCalib"})
                  .text({"NCert"}, 20)
                  .done();

    tables << Table("tb_calibradorVib")
                  .counter()
                  .text({"Marca", "Modelo", "NSerie"}, 30)
                  .dateTime({"DataCalib"})
                  .text({"NCert"}, 20)
                  .done();

    for (const char* name : {"tb_Maquinas", "tb_equipamentos"})
        tables << Table(name)
                      .counter()
                      .text({"Marca", "Modelo"}, 30)
                      .text({"Descricao"}, 50)
                      .text({"Tipo"}, 30)
                      .text({"NIdentificacao"}, 20)
                      .done();

    tables << Table("tb_normaVib")
                  .counter()
                  .textNotNull({"Norma"}, 30)
                  .textNotNull({"Revisao", "AnoRev"}, 10)
                  .textNotNull({"Tipo"}, 20)
                  .done();

    tables << Table("tb_normaVibx")
                  .counter()
                  .integer({"IDNormaVib"})
                  .text({"Criterio", "Relacionado"}, 10)
                  .dbl({"Limite"})
                  .index("IDNormaVib")
                  .done();

    tables << Table("tb_normaViby")
                  .counter()
                  .integer({"IDNormaVibx"})
                  .dbl({"LimiteInf", "LimiteSup"})
                  .text({"SinalInf", "SinalSup"}, 10)
                  .text({"TextoLimite"}, 20)
                  .text({"Consideracao"}, 50)
                  .text({"Atuacao"}, 100)
                  .index("IDNormaVibx")
                  .done();

    // ---- Heat-stress readings -------------------------------------------------
    tables << Table("tb_temperatura")
                  .counter()
                  .dateTime({"Data", "Hora"})
                  .dbl({"TempBU", "TempBS", "TempBG", "Umidade"})
                  .dateTime({"DataCalibracao"})
                  .text({"Regua"}, 13)
                  .dbl({"IBUTG"})
                  .integer({"MPerfil", "MCalc"})
                  .text({"Tipo"}, 10)
                  .integer({"Altera", "Evento"})
                  .index("Regua")
                  .done();

    tables << Table("tb_ponto")
                  .dateTime({"Data", "Hora"})
                  .text({"IButton"}, 12)
                  .text({"Tipo"}, 1)
                  .text({"NSerieRegua"}, 13)
                  .integer({"Evento"})
                  .done();

    tables << Table("tb_tempevento")
                  .counter()
                  .dateTime({"DATA", "HORA"})
                  .text({"NSERIE"}, 20)
                  .integer({"EVENTO"})
                  .done();

    tables << Table("tb_temp_gps")
                  .counter()
                  .dateTime({"DATA", "HORA"})
                  .text({"NSERIE"}, 20)
                  .text({"LATITUDE", "LONGITUDE"}, 10)
                  .done();

    // ---- Heat-stress evaluations ----------------------------------------------
    tables << Table("tb_avaliacao")
                  .counter()
                  .text({"EmpresaAvaliadora"}, 200)
                  .text({"Avaliador"}, 100)
                  .text({"EmpresaAvaliada"}, 200)
                  .text({"Avaliado"}, 100)
                  .text({"Depto", "Cargo"}, 30)
                  .text({"Funcao"}, 100)
                  .text({"Matricula", "IButton"}, 30)
                  .dateTime({"Inicio", "Fim"})
                  .text({"Perfil"}, 30)
                  .text({"Observacao"}, 255)
                  .dateTime({"DataInicio", "DataFim"})
                  .text({"Tipo"}, 10)
                  .text({"Status"}, 40)
                  .text({"Comentarios"}, 400)
                  .text({"nome1", "nome2", "nome3"}, 100)
                  .text({"ident1", "ident2", "ident3"}, 20)
                  .text({"chkn1", "chkn2", "chkn3"}, 1)
                  .text({"norma"}, 20)
                  .text({"descanso"}, 100)
                  .text({"Atividade"}, 8)
                  .text({"Regime"}, 50)
                  .text({"Limite"}, 20)
                  .dbl({"L1", "L2"})
                  .dateTime({"UpdateData"})
                  .text({"GrpHomogeneo"}, 10)
                  .integer({"id_emp_avaliada", "id_emp_avaliadora"})
                  .text({"tipodoc_avaliado", "numdoc_avaliado", "tipodoc_avaliador", "numdoc_avaliador"}, 20)
                  .text({"aclimatizado"}, 3)
                  .integerDefault("capuz", 0)
                  .done();

    tables << Table("tb_avind")
                  .counter()
                  .integer({"ID_Avaliacao"})
                  .dateTime({"DataE", "DataS", "HoraE", "HoraS", "JTecnico"})
                  .text({"IButton"}, 12)
                  .text({"NSerieRegua"}, 13)
                  .dbl({"MediaIBUTG"})
                  .integer({"MediaMetab"})
                  .dateTime({"TempoPerm"})
                  .text({"PontoMedicao"}, 50)
                  .text({"Norma"}, 10)
                  .text({"DescPonto"}, 20)
                  .integer({"TaxaMetab"})
                  .text({"TPAtividade"}, 100)
                  .text({"DescAtividade"}, 255)
                  .text({"Ambiente"}, 7)
                  .dbl({"tbs", "tbn", "tg"})
                  .text({"Classif"}, 8)
                  .text({"imagem1", "imagem2"}, 50)
                  .integer({"id_vestimenta", "capuz"})
                  .dbl({"CorrVest", "MediaIBUTGCorr"})
                  .index("ID_Avaliacao")
                  .done();

    tables << Table("tb_tempavind")
                  .counter()
                  .integer({"ID_AvInd", "ID_Avaliacao"})
                  .dateTime({"Data", "Hora"})
                  .text({"Regua"}, 13)
                  .dbl({"TempBU", "TempBS", "TempBG", "Umidade"})
                  .dateTime({"DataCalibracao"})
                  .dbl({"IBUTG", "IBUTGCalc", "IBUTGNA", "IBUTGTeto", "IBUTGCorr"})
                  .integer({"MPerfil", "MCalc", "MNA"})
                  .text({"Tipo"}, 10)
                  .integer({"Altera", "ID_Perfil"})
                  .text({"TPermanencia"}, 20)
                  .dbl({"L1", "L2"})
                  .integer({"Seq"})
                  .index("ID_AvInd")
                  .index("ID_Avaliacao")
                  .done();

    // ---- Noise dosimetry ------------------------------------------------------
    tables << Table("tb_dos_cab")
                  .counter()
                  .text({"Modelo", "NumSerie"}, 20)
                  .text({"VersaoFirmware"}, 10)
                  .dateTime({"Data", "Hora"})
                  .text({"NomeAvaliado"}, 100)
                  .text({"Matricula"}, 20)
                  .text({"Departamento", "GrpHomogeneo"}, 50)
                  .text({"Cargo", "Funcao"}, 100)
                  .text({"Jornada"}, 20)
                  .text({"NivelSeg"}, 10)
                  .dbl({"NCDos1", "FDDos1", "THDos1", "NCDos2", "FDDos2", "THDos2"})
                  .text({"PTDos1", "PFDos1", "PTDos2", "PFDos2"}, 10)
                  .dbl({"AJValorUltimoAjuste"})
                  .dateTime({"AJData", "AJHora"})
                  .text({"AJAjustado"}, 10)
                  .dateTime({"DataCalibracao"})
                  .text({"EmpresaAvaliadora", "EmpresaAvaliada", "Avaliador", "Avaliado"}, 100)
                  .integer({"ID_Epi"})
                  .text({"DescricaoEpi"}, 50)
                  .memo({"FichadeCampo", "Ficha"})
                  .text({"NumArquivo"}, 2)
                  .text({"NSCalibrador"}, 20)
                  .dateTime({"CalibData"})
                  .text({"NumCertCalib", "NumCertAudio"}, 20)
                  .text({"comentarios"}, 255)
                  .integer({"chkn1", "chkn2"})
                  .text({"nome1", "nome2"}, 30)
                  .text({"ident1", "ident2"}, 20)
                  .text({"numCA"}, 20)
                  .dateTime({"dataCertCab"})
                  .integer({"id_emp_avaliada", "id_emp_avaliadora"})
                  .text({"tipodoc_avaliado", "numdoc_avaliado", "tipodoc_avaliador", "numdoc_avaliador"}, 20)
                  .integer({"id_imp"})
                  // Channel 3 (Acudose Mini) and the band analysis.
                  .dbl({"NCDos3", "FDDos3", "THDos3"})
                  .text({"PTDos3", "PFDos3"}, 10)
                  .integer({"interDL"})
                  .dbl({"NivelBat"})
                  .integer({"AnaliseFreq"})
                  .done();

    {
        Table t("tb_dos_lei");
        t.counter().integer({"ID_DOS"}).dateTime({"Data", "Hora"});
        // 0: the reading counts; 1: a cut excludes it. Older rows and rows
        // written without a value count.
        t.integer({"SEQ"}).integerDefault("ATIVO", 0).integer({"Bandas"});
        for (const QString& n : {QStringLiteral("dos1"), QStringLiteral("dos2"), QStringLiteral("dos3")})
            t.dbl(prefixed(n + u'_', {QStringLiteral("Dose"), QStringLiteral("Pico_min"), QStringLiteral("Max_min"),
                                      QStringLiteral("Lavg_min"), QStringLiteral("Leq_min"),
                                      QStringLiteral("Min_min")}));
        for (const QString& n : {QStringLiteral("dos1"), QStringLiteral("dos2"), QStringLiteral("dos3")})
            t.dbl(prefixed(n + u'_', {QStringLiteral("LAVG_x"), QStringLiteral("LEQ_x"), QStringLiteral("Max_x"),
                                      QStringLiteral("Pico_x"), QStringLiteral("Min_x")}));
        t.dbl(prefixed(QStringLiteral("dos1_"), kOctaves));
        t.dbl(prefixed(QStringLiteral("dos2_"), kOctaves));
        t.dbl(prefixed(QStringLiteral("dos1_"), kThirdOctaves));
        t.dbl(prefixed(QStringLiteral("dos1x_"), {QStringLiteral("LEQ125"), QStringLiteral("LEQ250"),
                                                  QStringLiteral("LEQ500"), QStringLiteral("LEQ1K"),
                                                  QStringLiteral("LEQ2K"), QStringLiteral("LEQ4K")}));
        t.index("ID_DOS");
        tables << t.done();
    }

    {
        Table t("tb_dos_res");
        t.counter().integer({"ID_DOS"}).dateTime({"Data", "Hora"});
        t.text({"TempoDecorrido", "TempoPausa", "TempoDecorridox"}, 20);
        const QStringList results{QStringLiteral("Dose"), QStringLiteral("Dosep"), QStringLiteral("D8h"),
                                  QStringLiteral("Leq"),  QStringLiteral("Lavg"),  QStringLiteral("Pico"),
                                  QStringLiteral("Max"),  QStringLiteral("Twa"),   QStringLiteral("NEN"),
                                  QStringLiteral("Min")};
        const QStringList downloaded{QStringLiteral("Dose"), QStringLiteral("Dosep"), QStringLiteral("D8h"),
                                     QStringLiteral("Leq"),  QStringLiteral("Lavg"),  QStringLiteral("Twa"),
                                     QStringLiteral("NEN"),  QStringLiteral("Pico"),  QStringLiteral("Max")};
        for (const QString& n : {QStringLiteral("dos1"), QStringLiteral("dos2"), QStringLiteral("dos3")})
            t.dbl(prefixed(n + u'_', results));
        for (const QString& n : {QStringLiteral("dos1x"), QStringLiteral("dos2x"), QStringLiteral("dos3x")})
            t.dbl(prefixed(n + u'_', downloaded));
        t.dbl({"dos1_Pico_min", "dos1_Max_min", "dos1_Min_min"});
        for (const QString& p : {QStringLiteral("dos1_"), QStringLiteral("dos2_"), QStringLiteral("dos1x_"),
                                 QStringLiteral("dos2x_"), QStringLiteral("dos1y_")})
            t.dbl(prefixed(p, kOctaves));
        for (const QString& p : {QStringLiteral("dos1_"), QStringLiteral("dos1x_"), QStringLiteral("dos1y_")})
            t.dbl(prefixed(p, kThirdOctaves));
        t.index("ID_DOS");
        tables << t.done();
    }

    tables << Table("tb_dos_eve")
                  .counter()
                  .integer({"ID_DOS"})
                  .dateTime({"Data", "Hora"})
                  .integer({"Status"})
                  .text({"motivo"}, 100)
                  .text({"H1", "H2"}, 5)
                  .index("ID_DOS")
                  .done();

    tables << Table("tb_dos_vfi")
                  .counter()
                  .integer({"ID_DOS"})
                  .dateTime({"Data", "Hora"})
                  .text({"ValorDB", "DesvioDB"}, 12)
                  .index("ID_DOS")
                  .done();

    tables << Table("tb_dos_gps")
                  .counter()
                  .integer({"ID_DOS"})
                  .textNotNull({"LATITUDE", "LONGITUDE", "TEMPODECORRIDO"}, 10)
                  .index("ID_DOS")
                  .done();

    tables << Table("tb_dos_prot")
                  .counter()
                  .integer({"ID_DOS", "ID_EPI"})
                  .textNotNull({"Protetor"}, 50)
                  .textNotNull({"NCA"}, 10)
                  .dateTime({"Validade"})
                  .text({"CA"}, 1)
                  .index("ID_DOS")
                  .done();

    tables << Table("tb_dos_hist")
                  .counter()
                  .dateTime({"Hora"})
                  .dbl({"Valor"})
                  .text({"Histograma"}, 10)
                  .text({"NumDosimetro"}, 20)
                  .done();

    {
        // Report profiles. The flags of channels 1 and 2 and the worker and
        // signature fields are "not null" (no = 0); the flags of channel 3 and
        // the third-octave flags came later and are nullable (null = not shown).
        Table t("tb_dos_perfil");
        t.counter().textNotNull({"NomePerfil"}, 20);
        t.yesNo(profileChannelFlags(QStringLiteral("D1")), true);
        t.yesNo(profileChannelFlags(QStringLiteral("D2")), true);
        t.yesNo({QStringLiteral("Depto"), QStringLiteral("Cargo"), QStringLiteral("GHE"), QStringLiteral("Imagens"),
                 QStringLiteral("Funcao"), QStringLiteral("Matricula"), QStringLiteral("Qualificacao"),
                 QStringLiteral("Assinatura1")},
                true);
        t.text({"Nome1"}, 100).text({"Identificacao1"}, 50);
        t.yesNo({QStringLiteral("Assinatura2")}, true);
        t.text({"Nome2"}, 100).text({"Identificacao2"}, 50);
        t.yesNo(profileChannelFlags(QStringLiteral("D3")), false);
        t.yesNo(profileThirdOctaveFlags(QStringLiteral("D1")), false);
        t.yesNo(profileThirdOctaveFlags(QStringLiteral("D2")), false);
        t.yesNo(profileThirdOctaveFlags(QStringLiteral("D3")), false);
        tables << t.done();
    }

    // ---- Vibration ------------------------------------------------------------
    {
        Table t("tb_vib_cab");
        t.counter()
            .text({"EmpresaAvaliada"}, 200)
            .text({"Avaliado"}, 100)
            .text({"Matricula"}, 20)
            .text({"departamento"}, 30)
            .text({"GrpHomogeneo"}, 20)
            .text({"cargo", "funcao"}, 30)
            .text({"EmpresaAvaliadora", "Avaliador"}, 100)
            .text({"Modelo", "Jornada"}, 20)
            .dateTime({"Data", "Hora"})
            .text({"NumSerie"}, 10)
            .dateTime({"DataCalibEquip"})
            .text({"VersaoFirmware"}, 5);
        TableDef def = t.done();
        for (const QString& ch : {QStringLiteral("CanalA"), QStringLiteral("CanalB")}) {
            auto add = [&def, &ch](const char* prefix, T type, int width = 0) {
                ColumnDef c;
                c.name = QString::fromLatin1(prefix) + ch;
                c.type = type;
                c.width = width;
                def.columns << c;
            };
            add("Tipo_", T::Text, 20);
            add("Range_", T::Text, 10);
            add("NumCertCalib_", T::Text, 20);
            add("DataCalib_", T::DateTime);
            add("Sns1_", T::Double);
            add("Sns2_", T::Double);
            add("Sns3_", T::Double);
            add("AcTrxl_", T::Text, 8);
            add("TipoPond_", T::Text, 20);
            add("Eixo1_", T::Text, 1);
            add("Eixo2_", T::Text, 1);
            add("Eixo3_", T::Text, 1);
            add("Eixo1P_", T::Text, 3);
            add("Eixo2P_", T::Text, 3);
            add("Eixo3P_", T::Text, 3);
            add("Eixo1F_", T::Double);
            add("Eixo2F_", T::Double);
            add("Eixo3F_", T::Double);
        }
        Table rest("");
        rest.text({"NSCalib", "NumCertVib"}, 20)
            .dbl({"NivelBat", "InterDL"})
            .text({"RegistrodeCampo", "comentarios"}, 255)
            .integer({"chkn1", "chkn2"})
            .text({"nome1", "nome2"}, 30)
            .text({"ident1", "ident2"}, 20)
            .integer({"id_emp_avaliada", "id_emp_avaliadora"})
            .text({"tipodoc_avaliado", "numdoc_avaliado", "tipodoc_avaliador", "numdoc_avaliador"}, 20)
            .dateTime({"DataCalibEquipX"})
            .text({"RegistrodeCampoB", "ComentariosB"}, 255);
        def.columns << rest.done().columns;
        tables << def;
    }

    tables << Table("tb_vib_eve")
                  .counter()
                  .dateTime({"Data", "Hora"})
                  .text({"Status", "Origem"}, 1)
                  .dbl({"ID_Vib", "NivelBat"})
                  .index("ID_Vib")
                  .done();

    tables << Table("tb_vib_eve_c")
                  .counter()
                  .dateTime({"Data1", "Hora1"})
                  .text({"Origem1"}, 5)
                  .dateTime({"Data2", "Hora2"})
                  .text({"Origem2"}, 5)
                  .text({"Selecao"}, 1)
                  .dateTime({"Entrada", "Saida"})
                  .dbl({"ID_Vib"})
                  .index("ID_Vib")
                  .done();

    tables << vibrationReadings("tb_vib_med", false, true);
    tables << vibrationReadings("tb_vib_res_c", true, false);
    tables << vibrationReadings("tb_vib_res_f", true, false);

    {
        Table t("tb_vib_res");
        t.counter();
        TableDef def = t.done();
        for (const QString& ch : {QStringLiteral("CanalA"), QStringLiteral("CanalB")}) {
            for (const char* p : {"ARE_", "AREN_", "VDVexpjX_", "VDVexpjY_", "VDVexpjZ_", "VDVR_"}) {
                ColumnDef c;
                c.name = QString::fromLatin1(p) + ch;
                c.type = T::Double;
                def.columns << c;
            }
            ColumnDef c;
            c.name = QStringLiteral("TempoTotExp_") + ch;
            c.type = T::DateTime;
            def.columns << c;
        }
        ColumnDef id;
        id.name = QStringLiteral("ID_Vib");
        id.type = T::Double;
        def.columns << id;
        def.indexes << IndexDef{QStringLiteral("ix_tb_vib_res_ID_Vib"), QStringLiteral("ID_Vib")};
        tables << def;
    }

    tables << vibrationComponents("tb_vib_comCA");
    tables << vibrationComponents("tb_vib_comCB");
    tables << componentReadings("tb_vib_res_c_avCA");
    tables << componentReadings("tb_vib_res_c_avCB");
    tables << componentFinals("tb_vib_res_f_avCA");
    tables << componentFinals("tb_vib_res_f_avCB");

    tables << Table("tb_vib_gps")
                  .counter()
                  .integer({"ID_VIB"})
                  .dateTime({"DATA", "HORA"})
                  .text({"LATITUDE", "LONGITUDE"}, 10)
                  .index("ID_VIB")
                  .done();

    tables << spectrum("tb_vib_freq", true, "ID_Vib_Med");
    tables << spectrum("tb_vib_freq_f", true, "ID_Vib");
    tables << spectrum("tb_vib_freq_f_ca", false, "ID_Com");
    tables << spectrum("tb_vib_freq_f_cb", false, "ID_Com");

    // The registers that several desktops edit carry a row version, so that a
    // save made over another desktop's newer save is refused (see Dataset).
    for (TableDef& t : tables) {
        static const QStringList versioned{
            QStringLiteral("tb_empresa"),      QStringLiteral("tb_avaliado"),    QStringLiteral("tb_epi"),
            QStringLiteral("tb_calibrador"),   QStringLiteral("tb_certaudio"),   QStringLiteral("tb_calibradorVib"),
            QStringLiteral("tb_Maquinas"),     QStringLiteral("tb_equipamentos")};
        if (versioned.contains(t.name, Qt::CaseInsensitive)) {
            ColumnDef c;
            c.name = QString::fromLatin1(kRowVersionField);
            c.type = ColumnType::Integer;
            c.defaultValue = 0;
            t.columns << c;
        }
    }
    return tables;
}

}  // namespace

const QList<TableDef>& schemaTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

QStringList heatReferenceTables()
{
    return {QStringLiteral("tb_NHO06Q2"), QStringLiteral("tb_NHO06tabelas"), QStringLiteral("tb_norma"),
            QStringLiteral("tb_normax"),  QStringLiteral("tb_normay"),       QStringLiteral("tb_tpatividade")};
}

const QList<DataFix>& schemaFixes()
{
    static const QList<DataFix> fixes{
        {QStringLiteral("Leituras de dosimetria sem estado ATIVO passam a contar (ATIVO = 0)"),
         QStringLiteral("UPDATE tb_dos_lei SET ATIVO = ? WHERE ATIVO IS NULL"), {0}},
        {QStringLiteral("Leituras de componente (canal A) sem estado ATIVO passam a contar (ATIVO = 1)"),
         QStringLiteral("UPDATE tb_vib_res_c_avCA SET ATIVO = ? WHERE ATIVO IS NULL"), {1}},
        {QStringLiteral("Leituras de componente (canal B) sem estado ATIVO passam a contar (ATIVO = 1)"),
         QStringLiteral("UPDATE tb_vib_res_c_avCB SET ATIVO = ? WHERE ATIVO IS NULL"), {1}},
    };
    return fixes;
}

}  // namespace qhs::data
