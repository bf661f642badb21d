#include "MainFind_Frm.h"

#include "ui_MainFind_Frm.h"

#include "AppFolders.h"
#include "DateText.h"
#include "Dlg_Frm.h"
#include "ElidedLabel.h"
#include "FileOpe.h"
#include "FileOpsRun.h"
#include "FolderPathEdit.h"
#include "Grep_Dm.h"
#include "IniFile.h"
#include "Language.h"
#include "LanguageRun.h"
#include "ListRun.h"
#include "LocateRun.h"
#include "MaskHistory.h"
#include "PreviewRun.h"
#include "RenameRun.h"
#include "ResultList.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "IndexRun.h"
#include "SearchRun.h"
#include "SelDate_Frm.h"
#include "SelDir_Frm.h"
#include "TextFile.h"
#include "ThumbsRun.h"
#include "ToolsImg.h"
#include "WindowPlace.h"
#include "WinTools.h"
#include "ZQTools.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const QString SectionFind = QStringLiteral("FIND");
const QString SectionConfig = QStringLiteral("CONFIG");

// The files of `folder` whose names match `mask`, letter case ignored (the program's own files may be
// spelled in any case).
QStringList MatchingFiles(const QString& folder, const QString& mask)
{
    QDir dir(folder);
    dir.setNameFilters({mask});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    return dir.entryList();
}

QTimer* OneShot(QObject* parent, const char* name)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(50);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

TFrm_MainFind::TFrm_MainFind(QWidget* parent, const QString& appDirForTests)
    : QMainWindow(parent), ui(new Ui::TFrm_MainFind)
{
    ui->setupUi(this);
    BuildComponents();
    ConnectHandlers();
    FormCreate(appDirForTests);
}

TFrm_MainFind::~TFrm_MainFind()
{
    CutChildSignals(this);
    qApp->removeEventFilter(this);
    // Destroyed without closing (tests, a failed start): free the modules all the same.
    delete Dm_Grep;
    Dm_Grep = nullptr;
    delete ImgTools;
    ImgTools = nullptr;
    delete ui;
}

// ---------------------------------------------------------------------------------------------------
// Construction

void TFrm_MainFind::BuildComponents()
{
    // Every window of the program shows its icon, those opened without an owner (the wait window) too.
    const QIcon icon = VoskFindIcon();
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    // No default context menu on the window and the tree: it would only show an empty popup.
    setContextMenuPolicy(Qt::PreventContextMenu);

    Spl_Main = SplitPanels(ui->Lay_Main, ui->Pan_L, ui->Pan_R);
    Dxb_Dir = new TElidedLabel(ui->Bma_Main);
    Dxb_Dir->setObjectName(QStringLiteral("Dxb_Dir"));
    Dxb_Dir->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Dxb_Dir->setContentsMargins(8, 0, 8, 0);
    Dxb_Dir->setStyleSheet(QStringLiteral("color: rgb(0, 0, 111);"));
    Dxb_Dir->setTextFormat(Qt::PlainText);
    ui->Bma_Main->setCornerWidget(Dxb_Dir, Qt::TopRightCorner);

    Lab_Hint = new QLabel(this);
    Lab_Hint->setObjectName(QStringLiteral("Lab_Hint"));
    statusBar()->addWidget(Lab_Hint, 1);
    QPalette statusPalette = statusBar()->palette();
    statusPalette.setColor(QPalette::WindowText, QColor(213, 0, 0));
    statusBar()->setPalette(statusPalette);
    Lab_Hint->setPalette(statusPalette);

    ui->Nbt_Rech->setIcon(ButtonIcon(TButtonGlyph::Search));
    ui->Nbt_Exit->setIcon(ButtonIcon(TButtonGlyph::Exit));
    const struct
    {
        QPushButton* Button;
        TButtonGlyph Glyph;
    } listButtons[] = {{ui->Nbt_Expand, TButtonGlyph::Expand},
                       {ui->Nbt_Collapse, TButtonGlyph::Collapse},
                       {ui->Nbt_Selall, TButtonGlyph::SelectAll},
                       {ui->Nbt_DeselAll, TButtonGlyph::DeselectAll},
                       {ui->Nbt_Thumbs, TButtonGlyph::Thumbs}};
    for (const auto& b : listButtons) {
        b.Button->setIcon(ButtonIcon(b.Glyph));
        b.Button->setIconSize(QSize(20, 20));
        b.Button->setFixedWidth(36);
    }
    ui->Nbt_Rech->setIconSize(QSize(18, 18));
    ui->Nbt_Exit->setIconSize(QSize(18, 18));
    ui->Nbt_ClearIn->setIcon(ButtonIcon(TButtonGlyph::Clear));
    ui->Nbt_ClearIn->setIconSize(QSize(12, 12));
    ui->Lab_Cpt->setMinimumWidth(70);
    ui->Pan_Grid->setAutoFillBackground(true);
    ui->Pan_Grid->setBackgroundRole(QPalette::Base);

    // The mask field: red bold Courier New (its metric twin here).
    QFont maskFont(QStringLiteral("Liberation Mono"));
    maskFont.setPixelSize(14);
    maskFont.setBold(true);
    ui->Chp_Crit->setFont(maskFont);
    QPalette maskPalette = ui->Chp_Crit->palette();
    maskPalette.setColor(QPalette::Text, QColor(213, 0, 0));
    ui->Chp_Crit->setPalette(maskPalette);
    // The size bounds turn bold with their criterion; neither moves then.
    for (QAbstractButton* bound : {ui->Rgr_S0, ui->Rgr_S1})
        KeepRoomForBold(bound);

    // Menu items whose shortcut the window's key handler carries: the shortcut is shown in the menu
    // and acts only while that menu is open, so that one key press performs its action once.
    for (QAction* action : findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) action->setShortcutContext(Qt::WidgetShortcut);
    }
    auto* languages = new QActionGroup(this);
    languages->setExclusive(true);
    languages->addAction(ui->Dxb_NTV);
    languages->addAction(ui->Dxb_Eng);

    Tmr_Pds = OneShot(this, "Tmr_Pds");
    Tmr_Rec = OneShot(this, "Tmr_Rec");
    Tmr_In = OneShot(this, "Tmr_In");
    Tmr_Sel = new QTimer(this);
    Tmr_Sel->setObjectName(QStringLiteral("Tmr_Sel"));
    Tmr_Sel->setInterval(50);
    Tmr_Esc = new QTimer(this);
    Tmr_Esc->setObjectName(QStringLiteral("Tmr_Esc"));
    Tmr_Esc->setInterval(50);

    Memd_F = new TResultTable(this);
    Dbg_FFileCaption = QStringLiteral(" ") + tr("Fichiers trouvés");
    BuildResultsList();
    BuildListRun();
    BuildPreview();
    BuildFileOps();
    BuildRename();
    BuildThumbs(); // before the language commands, which give the views their help texts
    BuildLanguageCommands();
    BuildLocate();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        Tray_Main = new QSystemTrayIcon(VoskFindIcon(), this);
        Tray_Main->setObjectName(QStringLiteral("Tray_Main"));
        Tray_Main->setToolTip(tr("Clic sur l'icône pour Afficher / Réduire Vosk Find"));
        connect(Tray_Main, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger) Tray_MainLButtonDown();
        });
        Tray_Main->show();
    }
}

void TFrm_MainFind::ConnectHandlers()
{
    connect(ui->Chp_Crea, &QCheckBox::clicked, this, &TFrm_MainFind::Chp_CreaClick);
    connect(ui->Chp_Modif, &QCheckBox::clicked, this, &TFrm_MainFind::Chp_ModifClick);
    connect(ui->Chp_Size, &QCheckBox::clicked, this, &TFrm_MainFind::Chp_SizeClick);
    connect(ui->Chp_Poids, &TSpinEditZQ::Changed, this, &TFrm_MainFind::Chp_PoidsChange);
    connect(ui->Rgr_S0, &QRadioButton::clicked, this, &TFrm_MainFind::Rgr_SClick);
    connect(ui->Rgr_S1, &QRadioButton::clicked, this, &TFrm_MainFind::Rgr_SClick);
    connect(Tmr_Pds, &QTimer::timeout, this, &TFrm_MainFind::Tmr_PdsTimer);
    connect(ui->Chp_Recurse, &QCheckBox::clicked, this, &TFrm_MainFind::Chp_RecurseClick);
    connect(Tmr_Rec, &QTimer::timeout, this, &TFrm_MainFind::Tmr_RecTimer);
    connect(ui->Chp_In, &QCheckBox::clicked, this, &TFrm_MainFind::Chp_InClick);
    connect(ui->Chp_Content, &QLineEdit::textChanged, this, &TFrm_MainFind::Chp_ContentChange);
    connect(Tmr_In, &QTimer::timeout, this, &TFrm_MainFind::Tmr_InTimer);
    connect(ui->Nbt_ClearIn, &QToolButton::clicked, this, &TFrm_MainFind::Nbt_ClearInClick);
    connect(ui->Nbt_Exit, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_ExitClick);
    connect(ui->Dxb_Exit, &QAction::triggered, this, &TFrm_MainFind::Nbt_ExitClick);
    connect(ui->Dxb_Bulles, &QAction::triggered, this, &TFrm_MainFind::Dxb_BullesClick);
    qApp->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------------
// Creation

void TFrm_MainFind::FormCreate(const QString& appDirForTests)
{
    Busy = true;
    BuildAppFolders(appDirForTests);
    // Dates are written and read in the system's short date pattern.
    SetFormatSettings(TFormatSettings::FromSystem());

    resize(800, 565);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    SetIniFileName(SettingsDir + QStringLiteral("Vosk.Ini"));
    PrepareAppFolders();

    ApplyUpdateFolder();
    Language->StartLanguage();
    const QString help = HelpDir + QStringLiteral("VoskFind.html");
    HelpFile = QFileInfo::exists(help) ? help : QString();

    ApplySkin();

    ImgTools = new TImgTools(DatasDir, SkinsMiniDir, nullptr);
    Dm_Grep = new TDm_Grep(nullptr);
    // The image readers of this platform (LibRaw, Magick++) are part of the program: there are no
    // reader plug-ins to register.

    FHintsShown = IniReadBool(SectionFind, QStringLiteral("INFOBULLES"), true);
    ui->Dxb_Bulles->setChecked(FHintsShown);
    SetExtCaseMode(IniReadInteger(SectionConfig, QStringLiteral("EXTCASSE"), 2));

    LoadCriteria();
    Thumbs->LoadChoice();

    CreaMode = 0;
    CreaDay = QDate();
    ModifMode = 0;
    ModifDay = QDate();
    Dxb_Dir->clear();
    ui->Lab_Cpt->hide();
    FoundCount = 0;
    DirState = TDirState();

    Lab_Hint->setText(DefaultHint());
    // The window never gets smaller than its content needs (every text whole); on a screen too small for
    // that, the results list gives up width (it scrolls sideways) so that the window still fits. Then the
    // window goes to its saved place.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    FitMinimumToScreen(this, Dbg_F);
    RestoreWindowPlace(this, Spl_Main, ReadWindowPlace());
    FitControlsToForm(this, 4);
    RefreshListButtons();
    TrayMinimised = false;
    Busy = false;
    Tag = 1;
}

void TFrm_MainFind::ApplyUpdateFolder()
{
    const QString install = AppDir + QStringLiteral("Install/");
    if (!QFileInfo(install).isDir()) return;
    // Language files and plug-ins beside the executable, manuals into Help/, documents into Rtf/.
    const struct
    {
        const char* Mask;
        const QString& Target;
    } moves[] = {
        {"*.Lng", AppDir}, {"*.dll", AppDir}, {"*.html", HelpDir}, {"*.chm", HelpDir}, {"*.rtf", RtfDir}};
    for (const auto& m : moves) {
        const QString mask = QString::fromLatin1(m.Mask);
        if (MatchingFiles(install, mask).isEmpty()) continue;
        // One move per file (rather than one for the mask) keeps the names as the update spells them.
        for (const QString& name : MatchingFiles(install, mask))
            MoveFileOpe(install + name, m.Target + name, false, false, false);
    }
    DeleteFolderSafe(install, false, true);
    TLanguageRun::ReadLanguageMarker();
}

void TFrm_MainFind::ApplySkin()
{
    ApplyProgramLook(ThemeColor());
    SkinFile = IniReadString(SectionConfig, QStringLiteral("ZQKURSKIN"), QString());
    if (!SkinFile.isEmpty()) {
        QFile qss(SkinFile);
        if (QFileInfo(SkinFile).isFile() && qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        else
            SkinFile.clear();
    }
    Skn_MainAfterSkinForm();
}

void TFrm_MainFind::Skn_MainAfterSkinForm()
{
    if (!SkinFile.isEmpty()) {
        // The style sheet decides the window colour: it becomes the theme colour.
        ensurePolished();
        SetThemeColor(palette().color(QPalette::Window));
    }
    Colors = ComputeMainColors(ThemeColor());

    auto paint = [](QWidget* w, const QColor& colour) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    paint(ui->Pan_L, Colors.Panel);
    paint(ui->Rgr_S, Colors.Panel);
    paint(ui->Lab_Cpt, Colors.Theme);
    paint(ui->Bma_Main, Colors.MenuBar);
    if (Dbg_F) Dbg_F->SetColors({Colors.Panel, Colors.GroupRow, Colors.AlternateRow});
    QPalette menuPalette = ui->Dxb_Tool->palette();
    menuPalette.setColor(QPalette::Window, Colors.SubMenu);
    menuPalette.setColor(QPalette::Base, Colors.SubMenu);
    for (QMenu* menu : ui->Bma_Main->findChildren<QMenu*>())
        menu->setPalette(menuPalette);
}

void TFrm_MainFind::LoadCriteria()
{
    // Mask history: the saved texts without blank lines, "*.*" always there; the saved mask selected.
    const QStringList items = LoadMaskHistory(FindDir + QStringLiteral("Criteres.txt"));
    ui->Chp_Crit->SetItems(items);
    const QString saved = IniReadString(SectionFind, QStringLiteral("CRITERE"), AllFilesMask);
    ui->Chp_Crit->setCurrentIndex(InitialMaskIndex(items, saved));

    ui->Chp_Recurse->setChecked(IniReadBool(SectionFind, QStringLiteral("RECURSE"), false));
    SetCaptionBold(ui->Chp_Recurse, ui->Chp_Recurse->isChecked());

    QString folder = IniReadFolder(SectionFind, QStringLiteral("PATH"), DocumentsDir);
    if (!SelectFolder(folder) && !SelectFolder(DocumentsDir)) SelectFolder(QDir::homePath());

    // The size is kept as text: it may exceed the range of a 32-bit setting.
    const QString size = IniReadString(SectionFind, QStringLiteral("POIDS"), QStringLiteral("0"));
    bool ok = false;
    const qint64 number = size.trimmed().toLongLong(&ok);
    const bool wasBusy = Busy;
    Busy = true;
    ui->Chp_Poids->SetValue(ok ? double(number) : 0.0);
    // Which bound the number sets: a minimum or a maximum (the default).
    (IniReadBool(SectionFind, QStringLiteral("POIDSMIN"), false) ? ui->Rgr_S1 : ui->Rgr_S0)->setChecked(true);
    Busy = wasBusy;
    ui->Chp_Docs->setChecked(IniReadBool(SectionFind, KeySearchDocuments, false));
    ui->Chp_Accents->setChecked(IniReadBool(SectionFind, KeyIgnoreAccents, false));
}

// ---------------------------------------------------------------------------------------------------
// Closing

void TFrm_MainFind::closeEvent(QCloseEvent* event)
{
    if (FClosed) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TFrm_MainFind::FormCloseQuery()
{
    DropFocus();
    QCoreApplication::processEvents();
    if (Busy) return false;
    Busy = true;
    Tag = 0;
    return true;
}

void TFrm_MainFind::FormClose()
{
    FClosed = true;
    for (QTimer* timer : findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        timer->stop();

    if (GridRowCount() > 0 && ListShowsSearchResult()) {
        Memd_F->ResetTextFormat();
        SaveResultList(*Memd_F, FindDir + LastResultFileName);
    }

    // Settings that cannot be written are lost silently; the closing goes on.
    const QString mask = ui->Chp_Crit->currentText();
    if (!mask.trimmed().isEmpty()) IniWriteString(SectionFind, QStringLiteral("CRITERE"), mask);
    IniWriteBool(SectionFind, QStringLiteral("RECURSE"), ui->Chp_Recurse->isChecked());
    IniWriteFolder(SectionFind, QStringLiteral("PATH"), AddBackslash(SearchFolder()), false);
    IniWriteString(SectionFind, QStringLiteral("POIDS"), QString::number(SizeNumber()));
    IniWriteBool(SectionFind, QStringLiteral("POIDSMIN"), ui->Rgr_S1->isChecked());
    IniWriteBool(SectionFind, KeySearchDocuments, ui->Chp_Docs->isChecked());
    IniWriteBool(SectionFind, KeyIgnoreAccents, ui->Chp_Accents->isChecked());
    WriteWindowPlace(CurrentWindowPlace(this, Spl_Main));
    SaveMaskHistory(FindDir + QStringLiteral("Criteres.txt"), ui->Chp_Crit->Items());

    Memd_F->Empty();
    if (IndexCmds) IndexCmds->Save();

    if (Dm_Grep) Dm_Grep->ReleaseListing();
    delete Dm_Grep;
    Dm_Grep = nullptr;
    if (ImgTools) ImgTools->Close();
    delete ImgTools;
    ImgTools = nullptr;

    if (DialogShown()) CloseWait(nullptr, 0);
}

void TFrm_MainFind::Nbt_ExitClick()
{
    DropFocus();
    if (Idle()) close();
}

// ---------------------------------------------------------------------------------------------------
// Keys, hints and language

bool TFrm_MainFind::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The window sees the keys before its controls. A key event travels up from the focused
        // control to its parents; it is looked at once, on its first receiver.
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) break;
        QWidget* first = QApplication::focusWidget();
        if (watched != (first ? static_cast<QObject*>(first) : static_cast<QObject*>(this))) break;
        if (FormKeyDown(static_cast<QKeyEvent*>(event))) return true;
        break;
    }
    case QEvent::ToolTip:
        if (!FHintsShown) return true;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFrm_MainFind::FormKeyDown(QKeyEvent* event)
{
    if (!Idle()) return false;
    // The keys of the results list follow this one.
    if (event->key() == Qt::Key_Escape) {
        if (Search && Search->EscapeMeantForTheSearch()) return true;
        if (AskYesNo(this, tr("Fermer le programme de recherche ?"), QString(), 1)) Nbt_ExitClick();
        // Answered: the key goes no further (on its way up it would ask again once the focus is gone).
        return true;
    }
    // Delete and Ctrl+A edit the text field being typed in (mask, content text, size); elsewhere they
    // act on the results list.
    if (IsTextFieldKey(event)) return false;
    TResultsKeyActions keys;
    keys.Search = [this] { Nbt_RechClick(); };
    keys.SelectAll = [this] { Nbt_SelallClick(); };
    keys.Collapse = [this] { Nbt_CollapseClick(); };
    keys.Expand = [this] { Nbt_ExpandClick(); };
    keys.Deselect = [this] { Nbt_DeselAllClick(); };
    keys.History = [this] { Dxb_ExClick(); };
    keys.SaveList = [this] { Nbt_SaveListClick(); };
    keys.Delete = [this] { Dxb_DeleteClick(); };
    keys.Move = [this] { Dxb_MoveClick(); };
    keys.Exec = [this] { Dxb_ExecClick(); };
    keys.Copy = [this] { Dxb_CopyClick(); };
    keys.Rename = [this] { Dxb_RenameClick(); };
    keys.Thumbs = [this] { Dxb_ThumbsClick(); };
    if (event->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_L)) {
        Chp_Path->Enter();
        return true;
    }
    // The path field keeps its editing keys; F5 searches from there too, in the folder being typed,
    // taken first as Enter takes it (a path it refuses starts no search).
    if (QApplication::focusWidget() == Chp_Path) {
        if (event->key() != Qt::Key_F5) return false;
        if (!Chp_Path->Pending() || Chp_Path->Go()) Nbt_RechClick();
        return true;
    }
    // Enter in a criterion being typed (the masks, the size, the content text) starts the search, as F5
    // does; the masks typed go to their history as the search takes the focus from them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        for (QWidget* field : {static_cast<QWidget*>(ui->Chp_Crit), static_cast<QWidget*>(ui->Chp_Poids),
                               static_cast<QWidget*>(ui->Chp_Content)})
            if (focused && (focused == field || field->isAncestorOf(focused))) {
                Nbt_RechClick();
                return true;
            }
    }
    if (Locate && Locate->KeyDown(event)) return true;
    return ResultsKeyDown(event, keys);
}

void TFrm_MainFind::BuildLanguageCommands()
{
    TLanguageHost host;
    host.Window = this;
    host.Dxb_NTV = ui->Dxb_NTV;
    host.Dxb_Eng = ui->Dxb_Eng;
    host.Dxb_Rak = ui->Dxb_Rak;
    host.Ready = [this] { return Ready(); };
    host.Busy = [this] { return Busy; };
    host.SetBusy = [this](bool busy) { Busy = busy; };
    host.RefreshListButtons = [this] { RefreshListButtons(); };
    Language = new TLanguageRun(host, this);
    connect(ui->Dxb_NTV, &QAction::triggered, this, &TFrm_MainFind::Dxb_NTVClick);
    connect(ui->Dxb_Eng, &QAction::triggered, this, &TFrm_MainFind::Dxb_EngClick);
    connect(ui->Dxb_Help, &QAction::triggered, this, &TFrm_MainFind::Dxb_HelpClick);
    connect(ui->Dxb_Rak, &QAction::triggered, this, &TFrm_MainFind::Dxb_RakClick);
}

void TFrm_MainFind::Dxb_NTVClick()
{
    Language->Dxb_NTVClick();
}
void TFrm_MainFind::Dxb_EngClick()
{
    Language->Dxb_EngClick();
}
void TFrm_MainFind::Dxb_HelpClick()
{
    Language->Dxb_HelpClick();
}
void TFrm_MainFind::Dxb_RakClick()
{
    Language->Dxb_RakClick();
}

void TFrm_MainFind::Dxb_BullesClick()
{
    // The toggle takes effect at once and is remembered for the next start.
    FHintsShown = ui->Dxb_Bulles->isChecked();
    IniWriteBool(SectionFind, QStringLiteral("INFOBULLES"), FHintsShown);
}

void TFrm_MainFind::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        RetranslateTexts();
        if (IndexCmds) IndexCmds->RetranslateTexts();
    }
    QMainWindow::changeEvent(event);
}

void TFrm_MainFind::RetranslateTexts()
{
    // Texts that the window built itself after loading its form.
    const QString crit = ui->Chp_Crit->currentText();
    const bool crea = ui->Chp_Crea->isChecked();
    const bool modif = ui->Chp_Modif->isChecked();
    const bool showCount = ui->Lab_Cpt->isVisible();
    const QString count = ui->Lab_Cpt->text();
    ui->retranslateUi(this);
    ui->Chp_Crit->setEditText(crit);
    ui->Lab_Cpt->setText(count);
    ui->Lab_Cpt->setVisible(showCount);
    if (crea) ui->Chp_Crea->setText(DateCriterionCaption(0, CreaMode, CreaDay));
    if (modif) ui->Chp_Modif->setText(DateCriterionCaption(1, ModifMode, ModifDay));
    if (Lab_Hint) Lab_Hint->setText(DefaultHint());
    if (Tray_Main) Tray_Main->setToolTip(tr("Clic sur l'icône pour Afficher / Réduire Vosk Find"));
    if (Dbg_F) Dbg_F->SetFileCaption(TLanguageRun::RetranslateListCaption(Dbg_F->FileCaption()));
}

// ---------------------------------------------------------------------------------------------------
// Tray icon and bringing the window back

void TFrm_MainFind::Tray_MainLButtonDown()
{
    // The window's actual state decides, so that a window restored from the task bar is not
    // "restored" again by the next click.
    if (isMinimized() || !isVisible()) {
        BringToFront();
        Tray_MainRestoreApp();
    } else {
        showMinimized();
        Tray_MainMinimizeApp();
    }
}

void TFrm_MainFind::Tray_MainMinimizeApp()
{
    if (!Busy) TrayMinimised = true;
}

void TFrm_MainFind::Tray_MainRestoreApp()
{
    TrayMinimised = false;
}

void TFrm_MainFind::BringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    TrayMinimised = false;
}

// ---------------------------------------------------------------------------------------------------
// Shared operations

void TFrm_MainFind::RefreshListButtons()
{
    const bool rows = GridRowCount() > 0;
    ui->Nbt_Expand->setEnabled(rows);
    ui->Nbt_Collapse->setEnabled(rows);
    ui->Nbt_Selall->setEnabled(rows);
    ui->Nbt_DeselAll->setEnabled(rows);
    ui->Nbt_SaveList->setEnabled(ui->Nbt_Expand->isEnabled());
}

int TFrm_MainFind::GridRowCount() const
{
    return Memd_F ? Memd_F->RecordCount() : 0;
}

bool TFrm_MainFind::ListShowsSearchResult() const
{
    return Dbg_FFileCaption.indexOf(tr("Fichiers trouvés")) == 1;
}

QWidget* TFrm_MainFind::GridPanel() const
{
    return ui->Pan_Grid;
}

void TFrm_MainFind::DropFocus()
{
    if (QWidget* focused = QApplication::focusWidget()) {
        if (focused->window() == this) focused->clearFocus();
    }
}

QString TFrm_MainFind::MaskText() const
{
    return ui->Chp_Crit->currentText();
}

QString TFrm_MainFind::SearchFolder() const
{
    return ui->Dir_T->SelectedFolder();
}

qint64 TFrm_MainFind::SizeNumber() const
{
    return ui->Chp_Poids->WholeNumber();
}

bool TFrm_MainFind::SelectFolder(const QString& folder)
{
    return ui->Dir_T->SelectFolder(folder);
}

// ---------------------------------------------------------------------------------------------------
// Results list and search

void TFrm_MainFind::BuildResultsList()
{
    Dbg_F = new TResultsGrid(Memd_F, ui->Pan_Grid);
    ui->Lay_Grid->addWidget(Dbg_F);
    Dbg_F->IsIdle = [this] { return Idle(); };
    Dbg_F->SetFileCaption(Dbg_FFileCaption);
    // The caption of the file-name column tells what the list holds (see ListShowsSearchResult).
    connect(Dbg_F->Model(), &QAbstractItemModel::headerDataChanged, this,
            [this] { Dbg_FFileCaption = Dbg_F->FileCaption(); });
    connect(Dbg_F, &TResultsGrid::FocusedRowChanged, this, &TFrm_MainFind::Dbg_FChangeNode);
    connect(Dbg_F, &TResultsGrid::ContextMenuWanted, this, &TFrm_MainFind::Dbg_FMouseUp);
    connect(Tmr_Sel, &QTimer::timeout, Dbg_F, &TResultsGrid::Tmr_SelTimer);

    TIndexHost indexHost;
    indexHost.Beside = ui->Lab_Dossier;
    indexHost.Tools = ui->Dxb_Tool;
    indexHost.Mask = ui->Chp_Crit;
    indexHost.Folder = [this] { return SearchFolder(); };
    indexHost.Idle = [this] { return Idle(); };
    indexHost.TypedSearch = [this] { Search->TypedSearch(); };
    IndexCmds = new TIndexRun(indexHost, this);

    TSearchHost host;
    host.Window = this;
    host.Index = IndexCmds->Index();
    host.Watch = IndexCmds->Watch();
    host.Memd_F = Memd_F;
    host.Dbg_F = Dbg_F;
    host.Nbt_Rech = ui->Nbt_Rech;
    host.Nbt_Exit = ui->Nbt_Exit;
    host.Lab_Cpt = ui->Lab_Cpt;
    host.Dxb_Dir = Dxb_Dir;
    host.Tmr_Sel = Tmr_Sel;
    host.Tmr_Esc = Tmr_Esc;
    host.Ready = [this] { return Ready(); };
    host.Busy = [this] { return Busy; };
    host.SetBusy = [this](bool busy) { Busy = busy; };
    host.RefreshListButtons = [this] { RefreshListButtons(); };
    host.DropFocus = [this] { DropFocus(); };
    host.Criteria = [this] { return SearchCriteria(); };
    host.CloseWindow = [this] { close(); };
    Search = new TSearchRun(host, this);

    connect(ui->Nbt_Rech, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_RechClick);
    connect(ui->Nbt_Expand, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_ExpandClick);
    connect(ui->Nbt_Collapse, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_CollapseClick);
    connect(ui->Nbt_Selall, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_SelallClick);
    connect(ui->Nbt_DeselAll, &QPushButton::clicked, this, &TFrm_MainFind::Nbt_DeselAllClick);
}

TSearchCriteria TFrm_MainFind::SearchCriteria() const
{
    TSearchCriteria c;
    c.MaskText = MaskText();
    c.Folder = SearchFolder();
    c.Recurse = ui->Chp_Recurse->isChecked();
    c.CreaChecked = ui->Chp_Crea->isChecked();
    c.CreaMode = CreaMode;
    c.CreaDay = CreaDay;
    c.ModifChecked = ui->Chp_Modif->isChecked();
    c.ModifMode = ModifMode;
    c.ModifDay = ModifDay;
    c.SizeChecked = ui->Chp_Size->isChecked();
    c.SizeNumber = SizeNumber();
    c.SizeBound = ui->Rgr_S1->isChecked() ? 1 : 0;
    c.ContentChecked = ui->Chp_In->isChecked();
    c.ContentText = ui->Chp_Content->text();
    c.SearchDocuments = ui->Chp_Docs->isChecked();
    c.IgnoreAccents = ui->Chp_Accents->isChecked();
    return c;
}

void TFrm_MainFind::Nbt_RechClick()
{
    if (!Search) return;
    // A new list: what was said about the one before no longer holds.
    if (Ready() && !Busy) ClearDone();
    Search->Nbt_RechClick();
}

void TFrm_MainFind::ListButtonClick(void (TResultsGrid::*action)())
{
    DropFocus();
    if (Busy || GridRowCount() == 0) return;
    Busy = true;
    (Dbg_F->*action)();
    Busy = false;
    RefreshListButtons();
    FocusWithRetry(Dbg_F, 10);
}

void TFrm_MainFind::Nbt_ExpandClick()
{
    ListButtonClick(&TResultsGrid::ExpandAll);
}
void TFrm_MainFind::Nbt_CollapseClick()
{
    ListButtonClick(&TResultsGrid::CollapseAll);
}
void TFrm_MainFind::Nbt_SelallClick()
{
    ListButtonClick(&TResultsGrid::SelectAllFiles);
}
void TFrm_MainFind::Nbt_DeselAllClick()
{
    ListButtonClick(&TResultsGrid::DeselectAll);
}

void TFrm_MainFind::Dbg_FChangeNode()
{
    if (Idle()) RefreshListButtons();
}

void TFrm_MainFind::Dbg_FMouseUp(const QPoint& globalPos)
{
    // The file commands' menu; none on an empty list.
    if (!Idle() || GridRowCount() == 0) return;
    FileOps->PopupAt(globalPos);
}
