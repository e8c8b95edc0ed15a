/*
 * Builds and runs the main window: a menu bar whose actions are kept by component name in m_items,
 * coloured tiles in the MDI area that trigger those actions, and a four-panel status bar. Screens
 * are registered by component name with a factory; openScreen either activates an MDI child that
 * is already open or builds a new one. For most entries it also calls BTNMetro, which flips every
 * tile's visibility and the enabled state of every menu item. BTNMetro is a shared toggle, so each
 * call made when a screen opens is matched by one when it closes. The menu bar is attached, and
 * the tiles first shown, only in FormShow.
 */
#include "app/MainForm.h"

#include "app/AboutBox.h"
#include "app/ConexaoBanco.h"
#include "app/Maintenance.h"
#include "app/TempoAtualizacao.h"
#include "data/DM.h"
#include "data/Schema.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Version.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

namespace qhs::app {

namespace {

// One tile: its position and size in viewport pixels, its colour, and the component name of the
// menu item its click triggers.
struct TileSpec {
    const char* name;
    const char* text;
    int left, top, width, height;
    QColor colour;
    const char* handler;  // menu item whose handler the tile runs
};

// Read from the application palette when the tiles are built, so later palette changes do not
// recolour the tile.
QColor highlightColour()
{
    return QApplication::palette().color(QPalette::Highlight);
}

// A large flat tile: white text, word-wrapped at the bottom left (or a
// product name centred as its picture), hover and pressed colours.
class MetroTile : public QPushButton {
public:
    // WA_Hover makes the button repaint on mouse enter and leave, which the hover colour in
    // paintEvent relies on.
    MetroTile(const QString& text, const QColor& colour, bool picture, QWidget* parent)
        : QPushButton(text, parent), m_colour(colour), m_picture(picture)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor bg = m_colour;
        // Pressed is tested first, so a pressed tile under the mouse shows the pressed colour, not
        // the hover one.
        if (isDown())
            bg = QColor(116, 163, 176);
        else if (underMouse())
            bg = QColor(0, 188, 242);
        p.fillRect(rect(), bg);
        p.setPen(Qt::white);
        QFont f(QStringLiteral("Segoe UI Light"));
        f.setStyleHint(QFont::SansSerif);
        if (m_picture) {
            f.setBold(true);
            f.setPixelSize(26);
            // Shrinks a product name one pixel at a time from 26 px, stopping at 10 px or as soon
            // as it fits the width less 16; on a 150-pixel tile the name has 134 pixels.
            while (f.pixelSize() > 10 && QFontMetrics(f).horizontalAdvance(text()) > width() - 16)
                f.setPixelSize(f.pixelSize() - 1);
            p.setFont(f);
            p.drawText(rect(), Qt::AlignCenter, text());
        } else {
            f.setPixelSize(15);
            p.setFont(f);
            // Other tiles keep an 8-pixel inset and wrap long captions upward from the bottom
            // left.
            p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, text());
        }
        // The whole button is painted here, so the focus mark has to be drawn by hand as a dotted
        // inner rectangle.
        if (hasFocus()) {
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }

private:
    QColor m_colour;
    bool m_picture;
};
}  // namespace

Tfrmmenu::Tfrmmenu(qhs::data::DM* dm, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmmenu"));
    setWindowTitle(QStringLiteral("QHS"));
    resize(1200, 700);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(QColor(240, 240, 240));
    setCentralWidget(m_mdi);
    // Created without a parent so that it is not shown until FormShow attaches it; the destructor
    // deletes it if that never happened.
    m_menuBar = new QMenuBar(nullptr);  // attached at the end of the show handler
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    buildMenu();
    buildTiles();
    buildStatusBar();
}

Tfrmmenu::~Tfrmmenu()
{
    // Screens still open close with the form: they must not toggle the tiles
    // of a form that is going away.
    for (const Screen& s : std::as_const(m_screens))
        if (s.instance)
            disconnect(s.instance, nullptr, this, nullptr);
    // A menu bar never passed to setMenuBar has no owner; once attached, the window owns it and
    // deletes it.
    if (!m_menuBar->parent())
        delete m_menuBar;
}

// Each item is stored under its component name; QMap-style insert replaces an earlier entry with
// the same name, so names must be unique or the older item drops out of BTNMetro and click. A null
// handler leaves an item that does nothing when triggered.
QAction* Tfrmmenu::addItem(QMenu* menu, const QString& component, const QString& caption,
                           std::function<void()> handler)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(component);
    if (handler)
        connect(a, &QAction::triggered, this, [handler] { handler(); });
    m_items.insert(component, a);
    return a;
}

void Tfrmmenu::buildMenu()
{
    // Submenus and top-level menus register their menu action too, so BTNMetro enables and
    // disables them along with the items.
    auto submenu = [this](QMenu* parent, const QString& component, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->menuAction()->setObjectName(component);
        m_items.insert(component, m->menuAction());
        return m;
    };
    auto top = [this](const QString& component, const QString& caption) {
        QMenu* m = m_menuBar->addMenu(caption);
        m->menuAction()->setObjectName(component);
        m_items.insert(component, m->menuAction());
        return m;
    };

    QMenu* cad = top(QStringLiteral("Cadastro1"), QStringLiteral("&Cadastro"));
    // The companies screen orders its own list by name when it shows.
    addItem(cad, QStringLiteral("Empresa1"), QStringLiteral("1. Empresa"),
            [this] { openScreen(QStringLiteral("Empresa1"), true); });
    addItem(cad, QStringLiteral("cnicos1"), QStringLiteral("2. Avaliador / Avaliado"),
            [this] { openScreen(QStringLiteral("cnicos1"), true); });
    QMenu* calor = submenu(cad, QStringLiteral("Calor1"), QStringLiteral("3. Calor"));
    // Hidden, but still registered, so the hidden "Ponto de medição" button can trigger it through
    // click().
    addItem(calor, QStringLiteral("Perfil1"), QStringLiteral("3.1. Ponto de Medição"),
            [this] { openScreen(QStringLiteral("Perfil1"), true); })
        ->setVisible(false);
    addItem(calor, QStringLiteral("N7LimitesdeTolerncia1"), QStringLiteral("3.1. Limites de tolerância | Tipo atividade"),
            [this] { openScreen(QStringLiteral("N7LimitesdeTolerncia1"), true); });
    QMenu* ruido = submenu(cad, QStringLiteral("Rudo1"), QStringLiteral("4. Ruído"));
    addItem(ruido, QStringLiteral("N9EPI1"), QStringLiteral("4.1. Protetor auditivo"),
            [this] { openScreen(QStringLiteral("N9EPI1"), true); });
    addItem(ruido, QStringLiteral("N42Calibradores1"), QStringLiteral("4.2. Calibradores"),
            [this] { openScreen(QStringLiteral("N42Calibradores1"), true); });
    addItem(ruido, QStringLiteral("N43PerfilImpresso1"), QStringLiteral("4.3 Perfil Relatório"), nullptr);
    QMenu* vib = submenu(cad, QStringLiteral("Vibrao1"), QStringLiteral("5. Vibração"));
    // These open with callsMetro false, so the tiles and menu keep their state while the screen is
    // up.
    addItem(vib, QStringLiteral("Calibradores1"), QStringLiteral("5.1. Calibradores"),
            [this] { openScreen(QStringLiteral("Calibradores1"), false); })
        ->setEnabled(false);
    addItem(vib, QStringLiteral("Mquinas1"), QStringLiteral("5.2. Máquinas"),
            [this] { openScreen(QStringLiteral("Mquinas1"), false); })
        ->setEnabled(false);
    addItem(vib, QStringLiteral("Equipamentos1"), QStringLiteral("5.3. Equipamentos"),
            [this] { openScreen(QStringLiteral("Equipamentos1"), false); })
        ->setEnabled(false);
    addItem(vib, QStringLiteral("N54Limitesdetole1"), QStringLiteral("5.4. Limites de tolerância"),
            [this] { openScreen(QStringLiteral("N54Limitesdetole1"), true); });
    cad->addSeparator();
    addItem(cad, QStringLiteral("Sair1"), QStringLiteral("6. &Sair"), [this] { close(); });

    QMenu* mov = top(QStringLiteral("Movimentao1"), QStringLiteral("&Movimentação"));
    // Returns early when no Monitoramento screen is registered, so the date and time item is not
    // enabled without it. The item is enabled after openScreen, so it stays usable even though
    // BTNMetro has just disabled every other item.
    addItem(mov, QStringLiteral("IBUGTTalvern1"), QStringLiteral("Monitoramento"), [this] {
        if (!m_screens.contains(QStringLiteral("IBUGTTalvern1")))
            return;
        openScreen(QStringLiteral("IBUGTTalvern1"), true);
        QAction* a = m_items.value(QStringLiteral("AcertarDataeHora1"));
        a->setStatusTip(QStringLiteral("Acerte a data e hora do sensor"));
        a->setToolTip(a->statusTip());
        a->setEnabled(true);
    });

    QMenu* rel = top(QStringLiteral("Relatrios1"), QStringLiteral("&Relatórios"));
    QMenu* relCalor = submenu(rel, QStringLiteral("Calor2"), QStringLiteral("Calor"));
    addItem(relCalor, QStringLiteral("RelatrioGeral1"), QStringLiteral("Calorva"),
            [this] { openScreen(QStringLiteral("RelatrioGeral1"), true); });
    QMenu* relRuido = submenu(rel, QStringLiteral("Rudo2"), QStringLiteral("Ruído"));
    addItem(relRuido, QStringLiteral("Acudose1"), QStringLiteral("Acudose"),
            [this] { openScreen(QStringLiteral("Acudose1"), true); });
    QMenu* relVib = submenu(rel, QStringLiteral("Vibrao2"), QStringLiteral("Vibração"));
    addItem(relVib, QStringLiteral("Tremora1"), QStringLiteral("Tremora"),
            [this] { openScreen(QStringLiteral("Tremora1"), true); });

    QMenu* par = top(QStringLiteral("Parmetros1"), QStringLiteral("Parâmetros"));
    addItem(par, QStringLiteral("empodeAtualizao1"), QStringLiteral("Tempo de Atualização"),
            [this] { showTempoAtualizacao(); });
    addItem(par, QStringLiteral("AcertarDataeHora1"), QStringLiteral("Acertar Data e Hora"),
            [this] { openScreen(QStringLiteral("AcertarDataeHora1"), false); });
    QMenu* idioma = submenu(par, QStringLiteral("Idioma1"), QStringLiteral("Idioma"));
    idioma->menuAction()->setVisible(false);
    addItem(idioma, QStringLiteral("PortugusBRA1"), QStringLiteral("Português (BRA)"), nullptr);
    addItem(idioma, QStringLiteral("InglsUSA1"), QStringLiteral("Inglês (USA)"), nullptr);
    addItem(idioma, QStringLiteral("EspanholESP1"), QStringLiteral("Espanhol (ESP)"),
            [] { dialogs().message(MsgIcon::Information, QStringLiteral("Aviso"), QStringLiteral("En desarrollo")); });
    addItem(par, QStringLiteral("Conexocomobancodedados1"), QStringLiteral("Conexão com o banco de dados..."),
            [this] { TFConexaoBanco(this).exec(); });
    // showAbout looks up this submenu's action by name and hands it to the About box.
    QMenu* man = submenu(par, QStringLiteral("Manuteno1"), QStringLiteral("Manutenção"));
    addItem(man, QStringLiteral("Calorva1"), QStringLiteral("Calorva"), [this] { runMaintenance(QStringLiteral("Calorva")); });
    addItem(man, QStringLiteral("Acudose3"), QStringLiteral("Acudose"), [this] { runMaintenance(QStringLiteral("Acudose")); });
    addItem(man, QStringLiteral("Tremora3"), QStringLiteral("Tremora"), [this] { runMaintenance(QStringLiteral("Tremora")); });

    QMenu* ajuda = top(QStringLiteral("Ajuda1"), QStringLiteral("Ajuda"));
    QMenu* conteudo = submenu(ajuda, QStringLiteral("Contedo1"), QStringLiteral("Conteúdo"));
    addItem(conteudo, QStringLiteral("Acudose2"), QStringLiteral("Acudose"),
            [this] { openHelp(QStringLiteral("Ajuda/Manual Acudose.pdf")); });
    addItem(conteudo, QStringLiteral("IBUTG1"), QStringLiteral("Calorva"),
            [this] { openHelp(QStringLiteral("Ajuda/Manual Calorva.pdf")); });
    addItem(conteudo, QStringLiteral("Tremora2"), QStringLiteral("Tremora"),
            [this] { openHelp(QStringLiteral("Ajuda/Manual Tremora.pdf")); });
    addItem(ajuda, QStringLiteral("VerificarAtualizaes1"), QStringLiteral("Verificar Atualizações"), nullptr);
    addItem(ajuda, QStringLiteral("Sobre1"), QStringLiteral("Sobre..."), [this] { showAbout(); });

    // The tip is read when the item is hovered, not here, so tips set later, such as
    // AcertarDataeHora1's, are still shown.
    for (QAction* a : std::as_const(m_items))
        connect(a, &QAction::hovered, this, [this, a] { showHint(a->statusTip()); });
}

void Tfrmmenu::buildTiles()
{
    const QColor teal(0, 128, 128), purple(128, 0, 128), darkGrey(128, 128, 128), green(0, 128, 0);
    const TileSpec specs[] = {
        {"AdvMetroEmpresas", "Empresas", 88, 15, 150, 120, QColor(113, 176, 124), "Empresa1"},
        {"AdvMetroCalorva", "", 244, 15, 305, 120, teal, "RelatrioGeral1"},
        {"AdvMetroAcudose", "", 554, 15, 305, 120, purple, "Acudose1"},
        {"AdvMetroTremora", "", 863, 15, 150, 120, darkGrey, "Tremora1"},
        {"AdvMetroMonitoramento", "Monitoramento", 1017, 15, 150, 245, green, "IBUGTTalvern1"},
        {"AdvMetroAvaliador", "Avaliador / Avaliado", 89, 140, 150, 120, highlightColour(), "cnicos1"},
        {"AdvMetroCalorvaLT", "Limites de tolerância\nTipo atividade", 244, 140, 305, 120, darkGrey,
         "N7LimitesdeTolerncia1"},
        {"AdvMetroProtetor", "Protetor auditivo", 554, 140, 150, 120, purple, "N9EPI1"},
        {"AdvMetroCalibradores", "Calibradores", 709, 140, 150, 120, darkGrey, "N42Calibradores1"},
        {"AdvMetroTremoraLT", "Limite de tolerancia", 863, 140, 150, 120, green, "N54Limitesdetole1"},
    };
    // Product tiles carry the product's name as their picture.
    const QMap<QString, QString> pictures{{QStringLiteral("AdvMetroCalorva"), QStringLiteral("CALORVA")},
                                          {QStringLiteral("AdvMetroAcudose"), QStringLiteral("ACUDOSE")},
                                          {QStringLiteral("AdvMetroTremora"), QStringLiteral("TREMORA")}};
    for (const TileSpec& s : specs) {
        const QString name = QString::fromLatin1(s.name);
        const bool picture = pictures.contains(name);
        // Product tiles have empty captions in the table; their text comes from the pictures map
        // and is drawn centred.
        auto* b = new MetroTile(picture ? pictures.value(name) : QString::fromUtf8(s.text), s.colour, picture,
                                m_mdi->viewport());
        b->setObjectName(name);
        b->setGeometry(s.left, s.top, s.width, s.height);
        // Hidden until FormShow's BTNMetro call makes every tile in m_tiles visible.
        b->setVisible(false);
        const QString handler = QString::fromLatin1(s.handler);
        // Goes through click(), so a tile does nothing while its menu item is disabled.
        connect(b, &QPushButton::clicked, this, [this, handler] { click(handler); });
        m_tiles.insert(name, b);
    }
    // The eleventh tile stays hidden: BTNMetro does not toggle it.
    auto* pm = new QPushButton(QStringLiteral("Ponto de medição"), m_mdi->viewport());
    // Not stored in m_tiles, so neither BTNMetro nor tile() ever reaches it.
    pm->setObjectName(QStringLiteral("AdvMetroCalorvaPM"));
    pm->setVisible(false);
    connect(pm, &QPushButton::clicked, this, [this] { click(QStringLiteral("Perfil1")); });
}

void Tfrmmenu::buildStatusBar()
{
    // Panel 1 shows hints, panel 2 the version and panel 3 the date; panels 0 to 2 are fixed
    // width, and panel 3 has a minimum width and a stretch of 1, so it takes the remaining space.
    const int widths[] = {20, 400, 250, 100};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 1 || i == 2)
            l->setAlignment(Qt::AlignCenter);
        if (i < 3)
            l->setFixedWidth(widths[i]);
        else
            l->setMinimumWidth(widths[i]);
        statusBar()->addWidget(l, i == 3 ? 1 : 0);
        m_panels << l;
    }
}

QAction* Tfrmmenu::menuItem(const QString& component) const
{
    // Returns null for an unknown component name, and tile() does the same.
    return m_items.value(component);
}

QPushButton* Tfrmmenu::tile(const QString& component) const
{
    return m_tiles.value(component);
}

QStringList Tfrmmenu::tileNames() const
{
    return m_tiles.keys();
}

QList<QAction*> Tfrmmenu::allMenuItems() const
{
    return m_items.values();
}

QLabel* Tfrmmenu::statusPanel(int i) const
{
    // Returns null for an index outside 0 to 3.
    return m_panels.value(i);
}

void Tfrmmenu::click(const QString& component)
{
    // Unknown or disabled items are ignored.
    if (QAction* a = m_items.value(component); a && a->isEnabled())
        a->trigger();
}

void Tfrmmenu::showHint(const QString& hint)
{
    // The long part of a hint follows a "|".
    const int bar = hint.indexOf(u'|');
    // "Abrir|Abre a tela" shows "Abre a tela"; a hint without a bar is shown whole.
    m_panels.value(1)->setText(bar >= 0 ? hint.mid(bar + 1) : hint);
}

void Tfrmmenu::showEvent(QShowEvent* e)
{
    // The base handler runs first so the window is shown before the panels and menu are set up.
    QMainWindow::showEvent(e);
    FormShow();
}

void Tfrmmenu::FormShow()
{
    QApplication::setApplicationDisplayName(QStringLiteral("QHS"));
    setWindowTitle(QStringLiteral("QHS"));
    m_panels[3]->setText(fmt::longDate(QDate::currentDate()));
    // Saves the locale name before applyProcessFormats changes it; closeEvent restores it.
    m_savedDateFormat = QLocale().name();
    fmt::applyProcessFormats();
    path_string = QDir::currentPath();
    // Ends with a separator so openHelp can append a relative path such as "Ajuda/Manual
    // Acudose.pdf".
    FApplicationPath = QDir(paths::programFolder()).absolutePath() + QDir::separator();
    QAction* acerta = m_items.value(QStringLiteral("AcertarDataeHora1"));
    // Until Monitoramento is opened, the tip tells the user how to enable this item.
    acerta->setStatusTip(QStringLiteral("Acesse primeiro a tela de monitoramento para ativar o item do menu"));
    acerta->setToolTip(acerta->statusTip());
    m_panels[2]->setText(versionText());

    // The schema step runs only when the flag is set and a data module exists; success clears any
    // earlier error.
    if (runSchemaOnShow && m_dm) {
        const Result<data::SchemaReport> schema = qhs::data::ensureSchema(m_dm->Conexao);
        if (schema) {
            lastSchemaReport = schema->lines();
            lastSchemaError.clear();
        } else {
            // The program still opens; the failure is kept for the log and
            // shown once, since the screens may then lack columns.
            lastSchemaError = schema.message();
            dialogs().erro(QStringLiteral("Não foi possível atualizar a estrutura do banco de dados:\n%1")
                               .arg(lastSchemaError));
        }
    }

    // Attaches the menu bar only if it is not already the window's own.
    if (!m_menuBar->parent() || menuBar() != m_menuBar)
        setMenuBar(m_menuBar);
    // With Tag at 0 on the first show, this makes the tiles visible and enables every item.
    BTNMetro();
}

void Tfrmmenu::closeEvent(QCloseEvent* e)
{
    // Skipped when FormShow never ran, since no locale was saved.
    if (!m_savedDateFormat.isEmpty())
        QLocale::setDefault(QLocale(m_savedDateFormat));
    QMainWindow::closeEvent(e);
}

void Tfrmmenu::BTNMetro()
{
    for (QPushButton* b : std::as_const(m_tiles))
        b->setVisible(!b->isVisible());
    bool v;
    // Tag alternates 1 and 0: enabling goes with the tiles that were hidden appearing, and
    // disabling with them hiding again.
    if (Tag != 0) {
        Tag = 0;
        v = false;
    } else {
        Tag = 1;
        v = true;
    }
    for (QAction* a : std::as_const(m_items))
        a->setEnabled(v);
}

void Tfrmmenu::registerScreen(const QString& component, ScreenKind kind, ScreenFactory factory)
{
    // A second registration under the same name replaces the first and starts with no instance.
    m_screens.insert(component, Screen{kind, std::move(factory), {}});
}

void Tfrmmenu::openScreen(const QString& component, bool callsMetro)
{
    auto it = m_screens.find(component);
    // Unregistered names are ignored, so menu items whose screens are absent do nothing.
    if (it == m_screens.end())
        return;  // the screen is not part of this build yet
    Screen& s = it.value();
    // Only MDI screens are reused; a modal kind builds a new widget on each call.
    if (s.kind == ScreenKind::Mdi && s.instance) {
        m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(s.instance->parentWidget()));
        return;
    }
    // The toggle happens before the factory runs, and is undone when the factory returns null, so
    // calls stay paired.
    if (callsMetro)
        BTNMetro();
    QWidget* w = s.factory(*this);
    if (!w) {
        if (callsMetro)
            BTNMetro();
        return;
    }
    s.instance = w;
    if (s.kind == ScreenKind::Modal) {
        w->setWindowModality(Qt::ApplicationModal);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Because of WA_DeleteOnClose, closing the screen destroys it, and the destroyed signal
        // calls BTNMetro to bring the tiles and menu back.
        if (callsMetro)
            connect(w, &QObject::destroyed, this, [this] { BTNMetro(); });
        w->show();
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = m_mdi->addSubWindow(w);
        // The subwindow frame is deleted when it closes as well.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (callsMetro)
            connect(w, &QObject::destroyed, this, [this] { BTNMetro(); });
        sub->showMaximized();
    }
}

void Tfrmmenu::showAbout()
{
    // The version text comes from panel 2, which FormShow fills.
    TAboutBox box(m_panels[2]->text(), m_items.value(QStringLiteral("Manuteno1")), this);
    box.exec();
}

void Tfrmmenu::showTempoAtualizacao()
{
    // Reuses the dialog while m_tempoAtualizacao still holds one; otherwise a new one is built and
    // deleted when closed.
    if (!m_tempoAtualizacao) {
        auto* d = new TFTempoAtualizacao(this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        m_tempoAtualizacao = d;
    }
    m_tempoAtualizacao->show();
    m_tempoAtualizacao->raise();
}

void Tfrmmenu::openHelp(const QString& file)
{
    // The help file is found relative to the program folder set in FormShow; a failure is shown as
    // a warning.
    if (const Status st = shell::execFile(FApplicationPath + file); !st)
        dialogs().aviso(st.message());
}

bool Tfrmmenu::runMaintenance(const QString& product)
{
    if (!dialogs().askYesNo(product, QStringLiteral("Deseja executar o processo de manutenção?")))
        return false;
    QString error;
    {
        // The wait window lasts only for the maintenance run and is gone before any message box
        // appears.
        WaitWindow wait(this);
        // An empty string means the maintenance run succeeded.
        error = runMaintenanceList(m_dm->Conexao, product);
    }
    if (!error.isEmpty()) {
        dialogs().erro(error);
        return false;
    }
    dialogs().message(MsgIcon::Information, QStringLiteral("Aviso"),
                      QStringLiteral("Processo executado. Necessário reiniciar o aplicativo"));
    // Emitted only after a successful run, once the user has been told to restart.
    Q_EMIT restartRequired();
    return true;
}

}  // namespace qhs::app
