// The language switch on the running program, the help manual and its window, F1 and the desktop
// launcher, from a program folder holding the compiled language files of the build.
#include "AppFolders.h"
#include "CreaDos_Frm.h"
#include "Dlg_Frm.h"
#include "ExFind_Frm.h"
#include "FsPreview_Frm.h"
#include "Help_Frm.h"
#include "HistoDirs_Frm.h"
#include "ImageView.h"
#include "IniFile.h"
#include "Language.h"
#include "LanguageRun.h"
#include "MainFind_Frm.h"
#include "New_Frm.h"
#include "OpenWith_Frm.h"
#include "QtTestTools.h"
#include "QueFaire_Frm.h"
#include "Rename_Frm.h"
#include "ResultsGrid.h"
#include "ResultsModel.h"
#include "SelDate_Frm.h"
#include "SelDir_Frm.h"
#include "TestFiles.h"

#include <functional>
#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <QWindow>
#include <QXmlStreamReader>

namespace {

// Every text a user can read on `root` and its visible children, keyed by where it sits.
using TTexts = QMap<QString, QString>;

void AddText(TTexts& texts, const QString& where, const QString& text)
{
    if (!text.isEmpty()) texts.insert(where, text);
}

TTexts CollectTexts(QWidget* root)
{
    TTexts texts;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w != root && !w->isVisibleTo(root) && !qobject_cast<QMenu*>(w)) continue;
        const QString at =
            root->objectName() + u'/' +
            (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        if (w->isWindow()) AddText(texts, at + QStringLiteral(".title"), w->windowTitle());
        AddText(texts, at + QStringLiteral(".toolTip"), w->toolTip());
        AddText(texts, at + QStringLiteral(".statusTip"), w->statusTip());
        AddText(texts, at + QStringLiteral(".whatsThis"), w->whatsThis());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            AddText(texts, at + QStringLiteral(".text"), b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) AddText(texts, at + QStringLiteral(".text"), l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) AddText(texts, at + QStringLiteral(".title"), g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            AddText(texts, at + QStringLiteral(".placeholder"), e->placeholderText());
        if (auto* m = qobject_cast<QMenu*>(w)) AddText(texts, at + QStringLiteral(".menuTitle"), m->title());
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model()) {
            for (int s = 0; s < h->count(); ++s) {
                if (h->isSectionHidden(s)) continue;
                AddText(texts, at + QStringLiteral(".header") + QString::number(s),
                        h->model()->headerData(s, h->orientation()).toString());
            }
        }
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        const QString at = root->objectName() + u'/' + a->objectName();
        AddText(texts, at + QStringLiteral(".text"), a->text());
        AddText(texts, at + QStringLiteral(".toolTip"), a->toolTip());
        AddText(texts, at + QStringLiteral(".statusTip"), a->statusTip());
    }
    return texts;
}

// The French source texts whose English translation differs from them.
QStringList TranslatedSources()
{
    QFile ts(QStringLiteral(VOSK_ENGLISH_TS));
    if (!ts.open(QIODevice::ReadOnly)) return {};
    QStringList sources;
    QXmlStreamReader xml(&ts);
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement()) continue;
        if (xml.name() == QStringLiteral("source")) source = xml.readElementText();
        if (xml.name() == QStringLiteral("translation") && xml.readElementText() != source) sources << source;
    }
    return sources;
}

// The texts of `texts` that still read as a French source text: the whole text, or a source of some
// length inside a composed text ("Fichier créé avant le : 31/05/2009").
QStringList FrenchLeft(const TTexts& texts, const QStringList& sources)
{
    QStringList left;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        for (const QString& s : sources) {
            const bool whole = it.value() == s || it.value().trimmed() == s.trimmed();
            if (whole || (s.size() >= 12 && it.value().contains(s))) {
                left << it.key() + QStringLiteral(" = ") + it.value();
                break;
            }
        }
    }
    return left;
}

QStringList TrashedNames()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/Trash/files"))
        .entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void EveryWindowReadsEnglishThenFrenchAgain();
    void SwitchRules();
    void QtCommandsSpeakTheSystemsLanguage();
    void StatusHintFollowsTheLanguage();
    void HelpCopyFollowsTheLanguage_data();
    void HelpCopyFollowsTheLanguage();
    void UnreadableEnglishKeepsFrenchPressed();
    void LauncherWrittenReplacedAndTrashed();
    void HelpCommandOpensTheMainTopic();
    void HelpWindowBrowsesAndFinds();
    void F1ShowsTheControlsTextOrTheManual();
    void ThumbsButtonFollowsTheViewInEitherLanguage();

private:
    void Start();
    void CopyBuilt(const QString& relative);
    // Clicks a language item as the menu does: the action is triggered (the group presses it).
    void Click(const char* action);
    QAction* Action(const char* name) const { return Child<QAction>(FWindow.get(), name); }
    QString Ini(const QString& key) const;

    std::unique_ptr<QTemporaryDir> FDir;
    QString FApp;
    std::unique_ptr<TFrm_MainFind> FWindow;
};

void TestLanguage::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FApp = FDir->path() + QStringLiteral("/VoskFind/");
    QDir().mkpath(FApp + QStringLiteral("Help"));
    QDir().mkpath(FApp + QStringLiteral("Datas"));
    CopyBuilt(QStringLiteral("VoskFind.Eng.lng"));
    CopyBuilt(QStringLiteral("VoskFind.ntv.lng"));
    CopyBuilt(QStringLiteral("Help/Vosk.html"));
    CopyBuilt(QStringLiteral("Help/VoskENG.html"));
}

void TestLanguage::cleanup()
{
    if (TFrm_Help* help = HelpWindow()) delete help;
    if (DialogShown()) CloseWait(nullptr, 0);
    FWindow.reset();
    FDir.reset();
}

void TestLanguage::CopyBuilt(const QString& relative)
{
    QFile::remove(FApp + relative);
    QVERIFY2(QFile::copy(QStringLiteral(VOSK_BUILD_APP_DIR) + relative, FApp + relative),
             qPrintable(relative));
}

void TestLanguage::Start()
{
    FWindow = std::make_unique<TFrm_MainFind>(nullptr, FApp);
    QVERIFY(FWindow->Idle());
}

void TestLanguage::Click(const char* action)
{
    Action(action)->trigger();
    QCoreApplication::processEvents();
}

QString TestLanguage::Ini(const QString& key) const
{
    bool found = false;
    const QString value = ProfileReadString(FApp + QStringLiteral("Vosk.Ini"), QStringLiteral("GENERAL"), key,
                                            QString(), &found);
    return found ? value : QStringLiteral("<none>");
}

void TestLanguage::EveryWindowReadsEnglishThenFrenchAgain()
{
    const QStringList sources = TranslatedSources();
    QVERIFY(sources.size() > 50);
    Start();
    FWindow->show();
    // Texts the window builds at run time take part too: a date criterion and a finished search.
    FWindow->CreaMode = 1;
    FWindow->CreaDay = QDate(2009, 5, 31);
    Child<QCheckBox>(FWindow.get(), "Chp_Crea")->setChecked(true);
    Child<QCheckBox>(FWindow.get(), "Chp_Crea")->setText(DateCriterionCaption(0, 1, QDate(2009, 5, 31)));
    FWindow->Dbg_F->SetFileCaption(QStringLiteral(" Résultat de la recherche précédente"));
    QVERIFY(QImage(4, 3, QImage::Format_RGB32).save(FApp + QStringLiteral("Datas/probe.png")));
    TImageView image;
    LoadImage(&image, FApp + QStringLiteral("Datas/probe.png"), true);

    // Every window and dialog of the program, made for the test.
    const std::vector<std::function<QWidget*(QWidget*)>> makers = {
        [](QWidget* owner) {
            auto* d = new TFrm_SelDate(owner);
            d->SetKind(0);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_SelDate(owner);
            d->SetKind(1);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_Dlg(owner);
            d->SetupDialog(QStringLiteral("?"), QString(), dkQuestion, 1, -1, 0, 0);
            d->SetupBand();
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_Dlg(owner);
            d->SetupDialog(QStringLiteral("!"), QString(), dkNotice, 0, -1, 0, 0);
            d->SetupNoticeBand(true);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_Dlg(owner);
            d->SetupDialog(QStringLiteral("..."), QString(), dkWait, 0, -1, 0, 0);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_Dlg(owner);
            d->SetupDialog(QStringLiteral("%"), QString(), dkProgress, 0, -1, 0, 0);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_CreaDos(owner);
            d->SetBase(DocumentsDir);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_ExFind(owner);
            d->FormCreate(FindDir);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_HistoDirs(owner);
            d->SetFolders({DocumentsDir, PicturesDir});
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_New(owner);
            d->SetName(QString(), true);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_seldir(owner);
            d->Setup(QStringLiteral("VOSKFINDGES"), DocumentsDir, true);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_OpenWith(owner);
            d->SetFile(DatasDir + QStringLiteral("probe.png"));
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_QueFaire(owner);
            d->SetFileName(DatasDir + QStringLiteral("probe.png"));
            d->SetChoice(3);
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_Rename(owner);
            d->Setup(QString());
            return d;
        },
        [](QWidget* owner) {
            auto* d = new TFrm_Rename(owner);
            d->Setup(DatasDir + QStringLiteral("probe.png"));
            return d;
        },
        [&image](QWidget* owner) {
            auto* d = new TFrm_FSPreview(owner);
            d->Prepare(image, pmFit);
            return d;
        },
        [this](QWidget* owner) {
            auto* help = new TFrm_Help(owner);
            help->setAttribute(Qt::WA_DeleteOnClose, false);
            help->ShowTopic(FApp + QStringLiteral("Help/Vosk.html"), 0);
            return help;
        },
    };
    // Windows that settle by themselves (the preview shows its panel once the image is in place) are
    // looked at once settled.
    auto settle = [](const std::vector<std::unique_ptr<QWidget>>& windows) {
        for (const auto& w : windows)
            if (auto* preview = qobject_cast<TFrm_FSPreview*>(w.get()))
                QVERIFY(QTest::qWaitFor([preview] { return !preview->Busy(); }, 5000));
    };
    std::vector<std::unique_ptr<QWidget>> before;
    for (const auto& make : makers)
        before.emplace_back(make(FWindow.get()));
    settle(before);
    auto snapshot = [&](const std::vector<std::unique_ptr<QWidget>>& windows) {
        TTexts all = CollectTexts(FWindow.get());
        for (const auto& w : windows) {
            const TTexts texts = CollectTexts(w.get());
            for (auto it = texts.begin(); it != texts.end(); ++it)
                all.insert(QString::number(&w - &windows[0]) + it.key(), it.value());
        }
        all.insert(QStringLiteral("footer.folder"), TResultsModel::FolderFooterText(3));
        all.insert(QStringLiteral("footer.grid"), TResultsModel::GridFooterText(3, 1));
        return all;
    };
    const TTexts french = snapshot(before);
    QVERIFY(french.size() > 60);
    QVERIFY(!FrenchLeft(french, sources).isEmpty()); // the check finds French when there is some

    Click("Dxb_Eng");
    QCOMPARE(InterfaceLanguage, QStringLiteral("ENG"));
    QCoreApplication::processEvents();
    const TTexts english = snapshot(before);
    QVERIFY2(FrenchLeft(english, sources).isEmpty(), qPrintable(FrenchLeft(english, sources).join(u'\n')));
    QCOMPARE(english.value(QStringLiteral("TFrm_MainFind/Dxb_Eng.text")), QStringLiteral("English"));
    // The caption still says what the list holds, in English.
    QVERIFY(!FWindow->ListShowsSearchResult());
    QCOMPARE(FWindow->Dbg_F->FileCaption(), QStringLiteral(" Result of the previous search"));
    // The date criterion's caption is joined as English writes it (no space before the colon).
    QCOMPARE(Child<QCheckBox>(FWindow.get(), "Chp_Crea")->text(),
             QStringLiteral("File created before: 31/05/2009"));

    // Windows opened after the switch come in English too.
    std::vector<std::unique_ptr<QWidget>> after;
    for (const auto& make : makers)
        after.emplace_back(make(FWindow.get()));
    settle(after);
    QVERIFY2(FrenchLeft(snapshot(after), sources).isEmpty(),
             qPrintable(FrenchLeft(snapshot(after), sources).join(u'\n')));
    after.clear();

    Click("Dxb_NTV");
    QCoreApplication::processEvents();
    const TTexts back = snapshot(before);
    for (auto it = french.begin(); it != french.end(); ++it)
        QCOMPARE(it.key() + u'=' + back.value(it.key()), it.key() + u'=' + it.value());
    QStringList added;
    for (auto it = back.begin(); it != back.end(); ++it)
        if (!french.contains(it.key())) added << it.key() + u'=' + it.value();
    QVERIFY2(added.isEmpty(), qPrintable(added.join(u'\n')));
    before.clear();
}

void TestLanguage::SwitchRules()
{
    Start();
    bool waitSeen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] { waitSeen = waitSeen || CurrentDialogKind() == dkWait; });
    watch.start(5);

    // "Français" while French runs the whole switch: the wait window for at least a second, MAINLANG.
    QElapsedTimer clock;
    clock.start();
    Click("Dxb_NTV");
    QVERIFY(waitSeen);
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(Ini(QStringLiteral("MAINLANG")), QStringLiteral("NTV"));
    QVERIFY(Action("Dxb_NTV")->isChecked());
    QVERIFY(!FWindow->Busy);

    FWindow->Dbg_F->SetFileCaption(QStringLiteral(" Fichiers trouvés avant abandon"));
    Click("Dxb_Eng");
    QCOMPARE(InterfaceLanguage, QStringLiteral("ENG"));
    QCOMPARE(Ini(QStringLiteral("MAINLANG")), QStringLiteral("ENG"));
    // A search result is still kept as the last result after the switch.
    QCOMPARE(FWindow->Dbg_F->FileCaption(), QStringLiteral(" Files found before cancelling"));
    QVERIFY(FWindow->ListShowsSearchResult());
    QVERIFY(Action("Dxb_Eng")->isChecked() && !Action("Dxb_NTV")->isChecked());

    // "Anglais" while English: nothing at all.
    IniWriteString(QStringLiteral("GENERAL"), QStringLiteral("MAINLANG"), QStringLiteral("other"));
    waitSeen = false;
    Click("Dxb_Eng");
    QVERIFY(!waitSeen);
    QCOMPARE(Ini(QStringLiteral("MAINLANG")), QStringLiteral("other"));
    QVERIFY(Action("Dxb_Eng")->isChecked());

    // While busy nothing switches.
    FWindow->Busy = true;
    Action("Dxb_NTV")->trigger();
    FWindow->Busy = false;
    QCOMPARE(InterfaceLanguage, QStringLiteral("ENG"));

    // The next start is French again (a new window stands for the new process; the language it
    // removed reaches the window with the pending events).
    FWindow.reset();
    Start();
    QCoreApplication::processEvents();
    QCOMPARE(InterfaceLanguage, QStringLiteral("NTV"));
    QVERIFY(Action("Dxb_NTV")->isChecked());
    QCOMPARE(Action("Dxb_Eng")->text(), QStringLiteral("Anglais"));
}

namespace {
// Swallows the events of the mouse entering a control.
class TNoEnter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Enter; }
};
} // namespace

// The hint of the control under the mouse, on show in the status bar, reads in the new language at
// once; a hint on show with no control of the window under the mouse goes.
void TestLanguage::StatusHintFollowsTheLanguage()
{
    Start();
    FWindow->resize(900, 600);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    QStatusBar* bar = FWindow->statusBar();
    TResultsGrid* grid = FWindow->Dbg_F;
    const QString french = grid->statusTip();
    QVERIFY(french.startsWith(QStringLiteral("Liste des fichiers trouvés")));
    QTest::mouseMove(grid->viewport(), grid->viewport()->rect().center());
    QTRY_COMPARE(bar->currentMessage(), french);

    // The wait window of the switch does not come under the mouse: no control is entered again.
    TNoEnter noEnter;
    qApp->installEventFilter(&noEnter);
    Click("Dxb_Eng");
    qApp->removeEventFilter(&noEnter);
    QCOMPARE(InterfaceLanguage, QStringLiteral("ENG"));
    QVERIFY(grid->statusTip() != french);
    QCOMPARE(bar->currentMessage(), grid->statusTip());

    // The mouse now outside the window: the French hint shown by hand does not stay.
    bar->showMessage(french);
    QCursor::setPos(FWindow->mapToGlobal(QPoint(-50, -50)));
    Click("Dxb_NTV");
    QCOMPARE(InterfaceLanguage, QStringLiteral("NTV"));
    QVERIFY(bar->currentMessage().isEmpty());
}

void TestLanguage::HelpCopyFollowsTheLanguage_data()
{
    QTest::addColumn<bool>("englishManual");
    QTest::newRow("both manuals") << true;
    QTest::newRow("French manual only") << false;
}

void TestLanguage::HelpCopyFollowsTheLanguage()
{
    QFETCH(bool, englishManual);
    QVERIFY(WriteAll(FApp + QStringLiteral("Help/Vosk.html"), "<html>manuel</html>"));
    QFile::remove(FApp + QStringLiteral("Help/VoskENG.html"));
    if (englishManual) QVERIFY(WriteAll(FApp + QStringLiteral("Help/VoskENG.html"), "<html>manual</html>"));
    Start();
    const QString shown = FApp + QStringLiteral("Help/VoskFind.html");
    QCOMPARE(ReadAll(shown), QByteArray("<html>manuel</html>"));
    Click("Dxb_Eng");
    QCOMPARE(ReadAll(shown), QByteArray(englishManual ? "<html>manual</html>" : "<html>manuel</html>"));
    Click("Dxb_NTV");
    QCOMPARE(ReadAll(shown), QByteArray("<html>manuel</html>"));
}

void TestLanguage::UnreadableEnglishKeepsFrenchPressed()
{
    QVERIFY(WriteAll(FApp + QStringLiteral("VoskFind.Eng.lng"), "damaged"));
    Start();
    QVERIFY(Action("Dxb_Eng")->isEnabled());
    Click("Dxb_Eng");
    QCOMPARE(InterfaceLanguage, QStringLiteral("NTV"));
    QVERIFY(Action("Dxb_NTV")->isChecked());
    QVERIFY(!Action("Dxb_Eng")->isChecked());
    QVERIFY(!DialogShown());
    QVERIFY(!FWindow->Busy);
    QCOMPARE(Action("Dxb_Eng")->text(), QStringLiteral("Anglais"));
}

void TestLanguage::LauncherWrittenReplacedAndTrashed()
{
    Start();
    QAction* rak = Action("Dxb_Rak");
    QVERIFY(!rak->isChecked());
    const QString launcher = DesktopDir + QStringLiteral("Vosk Find.desktop");
    QFile::remove(launcher);
    const int trashed = TrashedNames().size();

    rak->trigger(); // pressed: written
    QVERIFY(rak->isChecked());
    QVERIFY(QFileInfo(launcher).isExecutable());
    const QString text = QString::fromUtf8(ReadAll(launcher));
    QVERIFY(text.contains(QStringLiteral("\nExec=\"") + AppDir + QStringLiteral("VoskFind\"\n")));
    QVERIFY(text.contains(QStringLiteral("\nIcon=") + AppDir + QStringLiteral("VoskFind.svg\n")));
    QVERIFY(text.contains(QStringLiteral("\nComment=Vosk Find : outil de recherche de fichiers\n")));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {launcher});
    QVERIFY(validate.waitForFinished(10000));
    QCOMPARE(validate.exitCode(), 0);

    rak->trigger(); // released: to the trash
    QVERIFY(!QFileInfo::exists(launcher));
    QCOMPARE(TrashedNames().size(), trashed + 1);

    // An existing launcher is replaced, the old one going to the trash; the English description
    // follows the language.
    QVERIFY(WriteAll(launcher, "[Desktop Entry]\nType=Application\nName=old\nExec=old\n"));
    Click("Dxb_Eng");
    rak->trigger();
    QCOMPARE(TrashedNames().size(), trashed + 2);
    QVERIFY(QString::fromUtf8(ReadAll(launcher))
                .contains(QStringLiteral("\nComment=Vosk Find: a file search tool\n")));

    // The toggle starts released at the next start, launcher or not.
    FWindow.reset();
    Start();
    QVERIFY(!Action("Dxb_Rak")->isChecked());
    QVERIFY(QFileInfo::exists(launcher));
}

void TestLanguage::HelpCommandOpensTheMainTopic()
{
    Start();
    FWindow->show();
    // Nothing while a message dialog is shown.
    ShowWait(FWindow.get(), QStringLiteral("..."));
    Action("Dxb_Help")->trigger();
    QVERIFY(!HelpWindow());
    CloseWait(FWindow.get(), 0);

    Action("Dxb_Help")->trigger();
    TFrm_Help* help = HelpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // It stays in front of the main window, and is not modal.
    QVERIFY(help->windowHandle());
    QCOMPARE(help->windowHandle()->transientParent(), FWindow->windowHandle());
    QCOMPARE(help->windowModality(), Qt::NonModal);
    auto* browser = Child<QTextBrowser>(help, "Txt_Help");
    QCOMPARE(browser->source().fileName(), QStringLiteral("VoskFind.html"));
    QCOMPARE(browser->source().fragment(), QString::number(MainHelpContext));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("La fenêtre principale")));
    // The topic is in view: the page is scrolled past its contents.
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    QCOMPARE(browser->cursorForPosition(QPoint(10, 10)).block().text(),
             QStringLiteral("La fenêtre principale"));

    // A second request raises the same window; after the switch it shows the English manual.
    Click("Dxb_Eng");
    Action("Dxb_Help")->trigger();
    QCOMPARE(HelpWindow(), help);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("The main window")));
    QCOMPARE(help->windowTitle(), QStringLiteral("User manual"));

    // Without a manual the user is told so.
    delete help;
    QFile::remove(FApp + QStringLiteral("Help/VoskFind.html"));
    bool told = false;
    WhenModal<TFrm_Dlg>([&](TFrm_Dlg* dlg) {
        told = dlg && dlg->Kind() == dkNotice;
        if (dlg) dlg->ForceClose();
    });
    Action("Dxb_Help")->trigger();
    QVERIFY(told);
    QVERIFY(!HelpWindow());
}

void TestLanguage::HelpWindowBrowsesAndFinds()
{
    Start();
    TFrm_Help* help = ShowHelpTopic(FWindow.get(), FApp + QStringLiteral("Help/Vosk.html"), 0);
    QVERIFY(help);
    auto* browser = Child<QTextBrowser>(help, "Txt_Help");
    auto* back = Child<QToolButton>(help, "Nbt_Back");
    auto* forward = Child<QToolButton>(help, "Nbt_Forward");
    QVERIFY(!back->isEnabled());
    help->ShowTopic(FApp + QStringLiteral("Help/Vosk.html"), MainHelpContext);
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(browser->source().fragment(), QString());
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(browser->source().fragment(), QString::number(MainHelpContext));

    auto* find = Child<QLineEdit>(help, "Chp_Find");
    auto* status = Child<QLabel>(help, "Lab_Find");
    find->setText(QStringLiteral("corbeille"));
    QCOMPARE(browser->textCursor().selectedText().toLower(), QStringLiteral("corbeille"));
    const int first = browser->textCursor().position();
    QVERIFY(help->FindInPage());
    QVERIFY(browser->textCursor().position() != first);
    QVERIFY(status->text().isEmpty());
    find->setText(QStringLiteral("xyzzy introuvable"));
    QVERIFY(!help->FindInPage());
    QCOMPARE(status->text(), QStringLiteral("Texte introuvable"));
}

void TestLanguage::F1ShowsTheControlsTextOrTheManual()
{
    Start();
    FWindow->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    auto* contextHelp = FWindow->findChild<TContextHelp*>(QStringLiteral("Help_WhatsThis"));
    QVERIFY(contextHelp);
    QStringList shown;
    connect(contextHelp, &TContextHelp::WhatsThisShown,
            [&](QWidget* w, const QString& text) { shown << w->objectName() + u':' + text; });

    auto* content = Child<QLineEdit>(FWindow.get(), "Chp_Content");
    content->setFocus();
    QTest::keyClick(content, Qt::Key_F1);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().startsWith(QStringLiteral("Chp_Content:Texte que les fichiers")));

    Click("Dxb_Eng");
    content->setFocus();
    QTest::keyClick(content, Qt::Key_F1);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), QStringLiteral("Chp_Content:Text the files found must contain."));

    // A control without a text of its own: the manual at the window's topic.
    auto* clear = Child<QToolButton>(FWindow.get(), "Nbt_ClearIn");
    QVERIFY(clear->whatsThis().isEmpty());
    QVERIFY(contextHelp->ShowFor(clear));
    QVERIFY(HelpWindow());
    QCOMPARE(Child<QTextBrowser>(HelpWindow(), "Txt_Help")->source().fragment(),
             QString::number(MainHelpContext));
}

// The thumbnails button stays pressed, and drawn pressed, while the texts change under it, in both
// directions; the switch after it in the new language still moves it.
void TestLanguage::ThumbsButtonFollowsTheViewInEitherLanguage()
{
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    auto* button = Child<QPushButton>(FWindow.get(), "Nbt_Thumbs");
    auto* view = Child<QWidget>(FWindow.get(), "Dbg_Thumbs");
    QAction* item = Action("Dxb_Thumbs");
    const QImage up = button->grab().toImage();
    item->trigger();
    QCoreApplication::processEvents();
    const QImage down = button->grab().toImage();
    QVERIFY(view->isVisible() && button->isChecked() && item->isChecked());
    QVERIFY(down != up);
    for (const char* language : {"Dxb_Eng", "Dxb_NTV"}) {
        Click(language);
        QCoreApplication::processEvents();
        QVERIFY2(view->isVisible() && button->isChecked() && item->isChecked(), language);
        QCOMPARE(Ini(QStringLiteral("VIGNETTES")), QStringLiteral("1"));
        QVERIFY2(button->grab().toImage() == down, language);
        // The button itself, in the new language: the list, then the thumbnails again.
        button->click();
        QVERIFY2(!view->isVisible() && !button->isChecked() && !item->isChecked(), language);
        QVERIFY2(button->grab().toImage() == up, language);
        button->click();
        QVERIFY2(view->isVisible() && button->isChecked() && button->grab().toImage() == down, language);
    }
}

void TestLanguage::QtCommandsSpeakTheSystemsLanguage()
{
    // The edit commands of a text field's context menu come from Qt: in the system's language.
    const auto firstCommand = [] {
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        return menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
    };
    QVERIFY(InstallSystemQtTexts(QLocale(QLocale::French, QLocale::France)));
    QVERIFY2(firstCommand().startsWith(QStringLiteral("&Annuler")), qPrintable(firstCommand()));
    QVERIFY(InstallSystemQtTexts(QLocale(QLocale::English, QLocale::UnitedStates)));
    QVERIFY2(firstCommand().startsWith(QStringLiteral("&Undo")), qPrintable(firstCommand()));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
