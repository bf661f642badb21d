/*
 * Lets the user pick an application, or type a program, to open one file with, and starts it
 * before the dialog closes. SetFile stores the file, asks ApplicationsForFile for its applications
 * and calls FillList. FillList groups the applications under bold titles by their Recommended flag
 * and keeps each entry's id in AppIdRole. The list choice and the typed program clear each other,
 * so ChosenApp has a value only while the field is blank. Nbt_OkClick is reached by the button,
 * F12 or a double click; it checks a typed program, launches the choice, and accepts only when the
 * start succeeded.
 */
#include "OpenWith_Frm.h"

#include "ui_OpenWith_Frm.h"

#include "DialogTools.h"
#include "Dlg_Frm.h"
#include "FormatText.h"
#include "RowHeights.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QIcon>
#include <QShortcut>
#include <QStandardPaths>

namespace {
// Item data role that stores the application's id beside its shown name. UserRole + 1 keeps it
// clear of Qt's own roles.
constexpr int AppIdRole = Qt::UserRole + 1;

QIcon AppIcon(const TDesktopApp& app)
{
    // An icon file given by the entry wins. Otherwise the theme icon of that name is used, and the
    // generic executable icon when the theme has neither.
    if (!app.IconFile.isEmpty()) return QIcon(app.IconFile);
    QIcon icon = app.IconName.isEmpty() ? QIcon() : QIcon::fromTheme(app.IconName);
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return icon;
}

// A section title of the list: shown in bold, never chosen.
QListWidgetItem* SectionItem(const QString& text)
{
    auto* item = new QListWidgetItem(text);
    // Only ItemIsEnabled: the title cannot be selected. A title that becomes current carries no
    // AppIdRole data, so ChosenApp gives empty for it and "Ok" asks for a choice.
    item->setFlags(Qt::ItemIsEnabled);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    return item;
}
} // namespace

TFrm_OpenWith::TFrm_OpenWith(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_OpenWith)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &TFrm_OpenWith::Nbt_OkClick);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // F12 confirms as "Ok" does (through the start of the chosen program).
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, &TFrm_OpenWith::Nbt_OkClick);
    FitRowsToFont(ui->Lbx_Apps);
    connect(ui->Lbx_Apps, &QListWidget::itemDoubleClicked, this, [this] { Nbt_OkClick(); });
    // A choice in the list and a typed program exclude each other.
    connect(ui->Lbx_Apps, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // Only a real item clears the field. The field's own handler calls
        // setCurrentItem(nullptr), which arrives here as null, so the typed text survives.
        if (item) ui->Chp_Program->clear();
    });
    connect(ui->Chp_Program, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for user edits, never for clear() above, so the two handlers
        // cannot trigger each other.
        if (!text.trimmed().isEmpty()) ui->Lbx_Apps->setCurrentItem(nullptr);
    });
    // Browsing: the field completes folder and file names as they are typed.
    auto* files = new QFileSystemModel(this);
    // The root "/" lets the completer offer any absolute path. The filter keeps folders, to
    // descend into, and executable files.
    files->setRootPath(QStringLiteral("/"));
    files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Executable);
    auto* completer = new QCompleter(files, this);
    completer->setObjectName(QStringLiteral("Cmp_Program"));
    ui->Chp_Program->setCompleter(completer);
    RetranslateTexts();
}

TFrm_OpenWith::~TFrm_OpenWith()
{
    delete ui;
}

void TFrm_OpenWith::RetranslateTexts()
{
    ui->retranslateUi(this);
    // The text after the last "/" is the file's name, for example "/home/u/a.txt" gives "a.txt".
    // With no "/", lastIndexOf gives -1 and the whole string is shown.
    ui->Lab_File->setText(FormatText(tr("Choisissez le programme qui doit ouvrir le fichier \" §0 \""),
                                     FFile.mid(FFile.lastIndexOf(u'/') + 1)));
    // The line naming the file wraps: at the narrowest the dialog gets (the list's minimum width) it
    // keeps room for all its lines, instead of the list covering the last ones.
    ui->Lab_File->setMinimumHeight(ui->Lab_File->heightForWidth(ui->Lbx_Apps->minimumWidth()));
    ui->Chp_Program->setToolTip(tr("Tapez le nom ou le chemin d'un programme (complété en cours de frappe)"));
    // The list is rebuilt to retranslate its section titles. Before SetFile, FApps is empty and
    // there is nothing to rebuild.
    if (!FApps.isEmpty()) FillList();
}

void TFrm_OpenWith::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) RetranslateTexts();
    QDialog::changeEvent(event);
}

void TFrm_OpenWith::SetFile(const QString& file)
{
    FFile = file;
    FApps = ApplicationsForFile(file);
    RetranslateTexts();
    FillList();
}

void TFrm_OpenWith::FillList()
{
    // The current id is read before clear() so that the same application is current again after a
    // rebuild. When a program is typed it is empty, and the first entry is taken.
    const QString current = ChosenApp();
    ui->Lbx_Apps->clear();
    bool recommended = false, others = false;
    QListWidgetItem* first = nullptr;
    // Each section title is added once, just before the first application of its kind.
    for (const TDesktopApp& app : FApps) {
        if (app.Recommended && !recommended) {
            ui->Lbx_Apps->addItem(SectionItem(tr("Applications recommandées")));
            recommended = true;
        } else if (!app.Recommended && !others) {
            ui->Lbx_Apps->addItem(SectionItem(tr("Autres applications")));
            others = true;
        }
        auto* item = new QListWidgetItem(AppIcon(app), app.Name);
        item->setData(AppIdRole, app.Id);
        item->setToolTip(app.Executable);
        ui->Lbx_Apps->addItem(item);
        // `first` stays on the first added item unless an item with the remembered id comes. For
        // example, with ids a, b, c and b remembered, b ends current.
        if (!first || app.Id == current) first = item;
    }
    if (first) ui->Lbx_Apps->setCurrentItem(first);
}

QString TFrm_OpenWith::ChosenApp() const
{
    const QListWidgetItem* item = ui->Lbx_Apps->currentItem();
    return item && ChosenProgram().isEmpty() ? item->data(AppIdRole).toString() : QString();
}

QString TFrm_OpenWith::ChosenProgram() const
{
    return ui->Chp_Program->text().trimmed();
}

void TFrm_OpenWith::Nbt_OkClick()
{
    const QString program = ChosenProgram();
    const QString app = ChosenApp();
    if (program.isEmpty() && app.isEmpty()) {
        ShowInfo(this, tr("Choisissez une application de la liste ou un programme."));
        return;
    }
    if (!program.isEmpty()) {
        // The first word is the program; it must be an executable file or a command found on the path.
        const QString exe = program.section(u' ', 0, 0, QString::SectionSkipEmpty);
        const QFileInfo info(exe);
        // A word containing "/" is checked on disk as an executable file. A bare name is looked up
        // in the PATH directories.
        const bool found = exe.contains(u'/') ? info.isFile() && info.isExecutable()
                                              : !QStandardPaths::findExecutable(exe).isEmpty();
        if (!found) {
            ShowInfo(this,
                     FormatText(tr("Le programme \" §0 \" est introuvable ou n'est pas exécutable."), exe));
            return;
        }
    }
    QString why;
    const bool started =
        program.isEmpty() ? LaunchApplication(app, FFile, &why) : LaunchProgram(program, FFile, &why);
    if (!started) {
        // The desktop library's own reason follows, as it gives it.
        QString text = FormatText(tr("Impossible de démarrer le programme choisi pour \" §0 \"."),
                                  FFile.mid(FFile.lastIndexOf(u'/') + 1));
        if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
        ShowInfo(this, text);
        return;
    }
    // The dialog is accepted only after a successful start, so AskOpenWith returns true only when
    // something was started.
    accept();
}

bool AskOpenWith(QWidget* owner, const QString& file, int offset)
{
    TFrm_OpenWith dialog(owner);
    dialog.SetFile(file);
    PrepareDialog(&dialog, owner, offset, false);
    // The dialog is at least 440 by 460 pixels and keeps any larger size its layout asked for.
    dialog.resize(dialog.size().expandedTo(QSize(440, 460)));
    const bool started = dialog.exec() == QDialog::Accepted;
    ReactivateOwner(owner);
    return started;
}
