// The main window's start-up from a prepared program folder and its closing.
#include "AppFolders.h"
#include "DlgAnswers.h"
#include "IniFile.h"
#include "Language.h"
#include "MainFind_Frm.h"
#include "ResultTable.h"
#include "SearchRequest.h"
#include "SearchRun.h"
#include "TextFile.h"
#include "ToolsImg.h"
#include "WindowPlace.h"

#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "CritWidgets.h"
#include "Dlg_Frm.h"
#include "ElidedLabel.h"
#include "FolderPathEdit.h"
#include "QtTestTools.h"
#include "TextFit.h"

#include <QTextEdit>

#include <QMenuBar>

// Qt Test fixture whose slots each build the main window over a fresh temporary program folder,
// prepared with the settings, history, marker and install files that slot needs, and then check
// what the window shows, writes or refuses.
class TestMainFind : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function and every data row, so each case starts with an
    // empty program folder and the interface language reset.
    void init();
    // Runs after every test function and data row, even a failed one, and releases the window and
    // then the folder.
    void cleanup();
    void FirstStartDefaults();
    // Qt Test calls each _data slot before its test and runs the test once for every row added
    // with newRow.
    void MaskHistoryAndSavedMask_data();
    void MaskHistoryAndSavedMask();
    void RestoresSavedCriteria();
    void UpdateFolderAndLanguageMarker_data();
    void UpdateFolderAndLanguageMarker();
    void DamagedFilesNeverStopTheStart();
    void ClosingWritesTheSettings();
    void BlankMaskKeepsTheSavedMask();
    void ClosingKeepsTheLastSearchResultOnly_data();
    void ClosingKeepsTheLastSearchResultOnly();
    void ClosingIsRefusedWhileBusy();
    void UnwritableSettingsLoseOnlyThemselves();
    void HintToggle();
    void DoneTextStaysUnderTheHints();
    void FileCommandKeysAndMenus();
    void SizeCaptionSpeaksKilobytesAndFitsWhenBold();
    void EveryTextFitsAtTheMinimumSize();
    void MenusStayWholeBesideALongFolder();
    void TypedFolderPathLeadsTheTree();
    void TabFollowsThePanelFromTopToBottom();
    void F5InThePathFieldSearchesTheTypedFolder_data();
    void F5InThePathFieldSearchesTheTypedFolder();
    void EnterInACriterionSearches_data();
    void EnterInACriterionSearches();
    void EscapeJustAfterASearchIsTheSearchs();
    void SavedPlaceFitsTheScreen_data();
    void SavedPlaceFitsTheScreen();

private:
    // Looks up a descendant of the window by object name, searching recursively; the result is
    // null when no child of type T has that name.
    template <typename T> T* Child(const char* name) const
    {
        return FWindow->findChild<T*>(QString::fromLatin1(name));
    }
    // Writes raw bytes to a path given relative to the program folder, creating the parent folders
    // first so that paths such as Find/Criteres.txt work on an empty folder.
    void WriteFile(const QString& relative, const QByteArray& bytes);
    // Reads one key of the program's settings file, by default from the FIND section.
    QString Ini(const QString& key, const QString& section = QStringLiteral("FIND")) const;
    void Start();

    // Owns the temporary folder; it is deleted with the folder's contents when reset or destroyed.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FApp; // the program folder, ending with "/"
    // The window under test, built by Start and destroyed in cleanup or when a test restarts it.
    std::unique_ptr<TFrm_MainFind> FWindow;
};

void TestMainFind::init()
{
    // Each case gets its own temporary folder, so files written by one row never reach the next.
    FDir = std::make_unique<QTemporaryDir>();
    // FApp ends with a slash, so the helpers join relative names to it by plain concatenation.
    FApp = FDir->path() + QStringLiteral("/VoskFind/");
    // Only Datas and Help are made here; FirstStartDefaults expects the window itself to create
    // Find.
    QDir().mkpath(FApp + QStringLiteral("Datas"));
    QDir().mkpath(FApp + QStringLiteral("Help"));
    // InterfaceLanguage is global and a start may switch it to ENG (see
    // UpdateFolderAndLanguageMarker), so it goes back to NTV, the language checked as "Français",
    // before every case.
    InterfaceLanguage = QStringLiteral("NTV");
}

void TestMainFind::cleanup()
{
    // The window is destroyed first, while the program folder it was started on still exists, and
    // the folder is removed second.
    FWindow.reset();
    FDir.reset();
}

void TestMainFind::WriteFile(const QString& relative, const QByteArray& bytes)
{
    const QString name = FApp + relative;
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    // On failure QVERIFY fails the test and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString TestMainFind::Ini(const QString& key, const QString& section) const
{
    bool found = false;
    const QString value =
        ProfileReadString(FApp + QStringLiteral("Vosk.Ini"), section, key, QString(), &found);
    return found ? value : QStringLiteral("<none>");
}

void TestMainFind::Start()
{
    // The second argument gives the window the temporary program folder, so every file it reads or
    // writes at start and close is inside FDir.
    FWindow = std::make_unique<TFrm_MainFind>(nullptr, FApp);
}

void TestMainFind::FirstStartDefaults()
{
    Start();
    QVERIFY(FWindow->Ready());
    QVERIFY(!FWindow->Busy);
    // AppDir is global and is expected to equal the folder passed to the window, trailing slash
    // included.
    QCOMPARE(AppDir, FApp);
    QVERIFY(QFileInfo(FApp + QStringLiteral("Find")).isDir());
    QCOMPARE(FWindow->windowTitle(), QStringLiteral("Vosk Find"));
    // A window without an owner (the wait window) shows the program's icon as well.
    QVERIFY(!FWindow->windowIcon().isNull());
    // A fresh widget with no icon of its own reports the application-wide icon, so equal cache
    // keys show the window uses that shared icon rather than one set on itself alone.
    QCOMPARE(QWidget().windowIcon().cacheKey(), FWindow->windowIcon().cacheKey());
    // At least 800 x 565, and never smaller than the content needs (every text whole); but never larger
    // than the screen shows, its frame aside (this test's screen is 800 pixels wide).
    const QSize room = FWindow->screen()->availableGeometry().marginsRemoved(QMargins(4, 30, 4, 4)).size();
    QCOMPARE(FWindow->minimumSize(), QSize(800, 565).expandedTo(FWindow->minimumSizeHint()).boundedTo(room));

    auto* crit = Child<TMaskCombo>("Chp_Crit");
    // With no history file the mask list holds the single default entry.
    QCOMPARE(crit->Items(), QStringList{"*.*"});
    QCOMPARE(crit->currentText(), QStringLiteral("*.*"));
    QVERIFY(!Child<QCheckBox>("Chp_Recurse")->isChecked());
    // The recursion box is drawn in a regular font while unchecked; RestoresSavedCriteria checks
    // the bold case.
    QVERIFY(!Child<QCheckBox>("Chp_Recurse")->font().bold());
    // Paths are compared after cleanPath so a trailing slash or doubled separator does not make
    // them differ.
    QCOMPARE(QDir::cleanPath(FWindow->SearchFolder()), QDir::cleanPath(DocumentsDir));
    QCOMPARE(FWindow->SizeNumber(), 0);
    QVERIFY(Child<QAction>("Dxb_Bulles")->isChecked());
    QVERIFY(Child<QAction>("Dxb_NTV")->isChecked());
    // English is disabled because the program folder holds no English language file.
    QVERIFY(!Child<QAction>("Dxb_Eng")->isEnabled());
    QCOMPARE(InterfaceLanguage, QStringLiteral("NTV"));

    // Nothing to act on yet: the list buttons and the save command are disabled.
    for (const char* name : {"Nbt_Expand", "Nbt_Collapse", "Nbt_Selall", "Nbt_DeselAll"})
        QVERIFY2(!Child<QPushButton>(name)->isEnabled(), name);
    QVERIFY(!Child<QAction>("Nbt_SaveList")->isEnabled());
    QVERIFY(Child<QLabel>("Lab_Cpt")->isHidden());
    QVERIFY(FWindow->Dxb_Dir->text().isEmpty());
    // The creation-date mode starts at 0 and the date at an invalid QDate.
    QCOMPARE(FWindow->CreaMode, 0);
    QVERIFY(!FWindow->CreaDay.isValid());
    QCOMPARE(FWindow->Lab_Hint->text(), QStringLiteral("Vosk Find : outil de recherche de fichiers"));

    // Every menu item is there with its caption and shortcut.
    const struct
    {
        const char* Name;
        const char* Text;
        const char* Shortcut;
    } items[] = {
        {"Dxb_Copy", "Copier les fichiers sélectionnés vers...", "Ctrl+K"},
        {"Dxb_Move", "Déplacer les fichiers sélectionnés vers...", "Ctrl+D"},
        {"Dxb_Rename", "Renommer les fichiers sélectionnés", "Ctrl+N"},
        {"Dxb_Delete", "Supprimer les fichiers sélectionnés", "Ctrl+Del"},
        {"Dxb_Exec", "Exécuter ou ouvrir avec le fichier sélectionné", "Ctrl+E"},
        {"Dxb_Preview", "Afficher l'image sélectionnée ( double clic sur son nom )", ""},
        {"Dxb_Exit", "Quitter Vosk Find ( ESC )", ""},
        {"Dxb_HistoDirRech", "Historique des derniers dossiers de recherche", ""},
        {"Dxb_Last", "Afficher le résultat de la recherche précédente", ""},
        {"Nbt_SaveList", "Enregistrer le résultat de recherche affiché", "Ctrl+S"},
        {"Dxb_Ex", "Afficher un résultat de recherche enregistré", "Ctrl+H"},
        {"Dxb_NTV", "Français", ""},
        {"Dxb_Eng", "Anglais", ""},
        {"Dxb_Help", "Manuel d'aide du programme", ""},
        {"Dxb_Bulles", "Afficher les bulles d'information", ""},
        {"Dxb_Rak", "Afficher le raccourci de Vosk Find sur le bureau", ""},
    };
    // An empty Shortcut string expects no shortcut, because an empty key sequence converts to an
    // empty string.
    for (const auto& item : items) {
        auto* action = Child<QAction>(item.Name);
        QVERIFY2(action, item.Name);
        QCOMPARE(action->text(), QString::fromUtf8(item.Text));
        QCOMPARE(action->shortcut().toString(), QString::fromLatin1(item.Shortcut));
    }
}

void TestMainFind::MaskHistoryAndSavedMask_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("critere"); // "<none>": no setting
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("selected");
    // The file's blank and space-only lines are dropped and "*.*" is put on top because it is
    // missing; "*.doc" is not in the list, so the selection falls back to "*.*" and the saved mask
    // is not added.
    QTest::newRow("blanks dropped, *.* on top, saved mask not listed")
        << QByteArray("*.jpg\r\n\r\n  \r\n*.png;*.gif\r\n") << "*.doc"
        << QStringList{"*.*", "*.jpg", "*.png;*.gif"} << "*.*";
    // "*.jpg;*.PNG" matches "*.JPG;*.png" when letter case is ignored, so that entry is selected
    // with its listed spelling; "*.*" is already present, so the list keeps the file's order
    // unchanged.
    QTest::newRow("saved mask selected, letter case ignored")
        << QByteArray("*.txt\r\n*.*\r\n*.JPG;*.png\r\n") << "*.jpg;*.PNG"
        << QStringList{"*.txt", "*.*", "*.JPG;*.png"} << "*.JPG;*.png";
    QTest::newRow("no setting: *.*") << QByteArray("*.txt\r\n") << "<none>" << QStringList{"*.*", "*.txt"}
                                     << "*.*";
}

void TestMainFind::MaskHistoryAndSavedMask()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, critere);
    QFETCH(QStringList, items);
    QFETCH(QString, selected);
    WriteFile(QStringLiteral("Find/Criteres.txt"), file);
    if (critere != QStringLiteral("<none>"))
        WriteFile(QStringLiteral("Vosk.Ini"), "[FIND]\r\nCRITERE=" + critere.toUtf8() + "\r\n");
    Start();
    auto* crit = Child<TMaskCombo>("Chp_Crit");
    QCOMPARE(crit->Items(), items);
    QCOMPARE(crit->currentText(), selected);
}

void TestMainFind::RestoresSavedCriteria()
{
    const QString folder = FDir->path() + QStringLiteral("/Photos");
    QDir().mkpath(folder);
    WriteFile(QStringLiteral("Vosk.Ini"),
              "[FIND]\r\nRECURSE=1\r\nPATH=" + folder.toUtf8() +
                  "/\r\nPOIDS=9876543210\r\nINFOBULLES=0\r\nSANSACCENTS=1\r\n");
    Start();
    QVERIFY(Child<QCheckBox>("Chp_Recurse")->isChecked());
    QVERIFY(!Child<QCheckBox>("Chp_Docs")->isChecked());
    QVERIFY(Child<QCheckBox>("Chp_Accents")->isChecked());
    QVERIFY(!FWindow->SearchCriteria().SearchDocuments);
    QVERIFY(FWindow->SearchCriteria().IgnoreAccents);
    QCOMPARE(FWindow->SearchFolder(), folder);
    // 9876543210 is larger than the 32-bit limit of 2147483647, so the size must be read and kept
    // as a 64-bit number to come back intact.
    QCOMPARE(FWindow->SizeNumber(), Q_INT64_C(9876543210));
    QVERIFY(!Child<QAction>("Dxb_Bulles")->isChecked());
    // The restored recursion is bold as a click makes it; the size box is not kept: unchecked, regular.
    QVERIFY(Child<QCheckBox>("Chp_Recurse")->font().bold());
    // Neither a size-checked flag nor its bold font comes back from the settings; only the number
    // does.
    QVERIFY(!Child<QCheckBox>("Chp_Size")->isChecked());
    QVERIFY(!Child<QCheckBox>("Chp_Size")->font().bold());
}

void TestMainFind::UpdateFolderAndLanguageMarker_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QStringList>("languageFiles"); // in the Install folder
    QTest::addColumn<bool>("readable");             // the real compiled files, or damaged ones
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("englishEnabled");
    QTest::addColumn<QString>("mainLang");
    // Both compiled language files, copied from the build folder named by VOSK_BUILD_APP_DIR.
    const QStringList both{"VoskFind.ntv.lng", "VoskFind.Eng.lng"};
    // Marker ENG with an update folder holding both files: the start switches to English and
    // stores ENG as MAINLANG.
    QTest::newRow("update asks for English")
        << true << QByteArray("ENG\r\n") << both << true << "ENG" << true << "ENG";
    // A damaged English file cannot show English texts: the window stays French and says so.
    QTest::newRow("damaged English file")
        << true << QByteArray("ENG\r\n") << both << false << "NTV" << true << "ENG";
    // Without an Install folder the marker is not acted on: no MAINLANG is written, though the
    // marker file is still deleted.
    QTest::newRow("marker without update folder")
        << false << QByteArray("ENG\r\n") << both << true << "NTV" << true << "<none>";
    // Without the French file English is neither chosen nor enabled, yet MAINLANG still records
    // ENG.
    QTest::newRow("English file alone") << true << QByteArray("ENG\r\n") << QStringList{"VoskFind.Eng.lng"}
                                        << true << "NTV" << false << "ENG";
    // Lowercase "eng", a leading space and an empty file are all ignored, so MAINLANG stays
    // absent.
    QTest::newRow("marker is case-sensitive")
        << true << QByteArray("eng\r\n") << both << true << "NTV" << true << "<none>";
    QTest::newRow("marker not trimmed")
        << true << QByteArray(" ENG\r\n") << both << true << "NTV" << true << "<none>";
    QTest::newRow("empty marker") << true << QByteArray("") << both << true << "NTV" << true << "<none>";
}

void TestMainFind::UpdateFolderAndLanguageMarker()
{
    QFETCH(bool, install);
    QFETCH(QByteArray, marker);
    QFETCH(QStringList, languageFiles);
    QFETCH(bool, readable);
    QFETCH(QString, language);
    QFETCH(bool, englishEnabled);
    QFETCH(QString, mainLang);
    WriteFile(QStringLiteral("LangFind.Txt"), marker);
    for (const QString& name : languageFiles) {
        QFile built(QStringLiteral(VOSK_BUILD_APP_DIR) + name);
        // The build folder must hold a real file only for the readable rows; damaged rows write
        // placeholder bytes instead.
        QVERIFY(!readable || built.open(QIODevice::ReadOnly));
        // Language files go into Install/ for the update rows and straight into the program folder
        // otherwise.
        WriteFile((install ? QStringLiteral("Install/") : QString()) + name,
                  readable ? built.readAll() : QByteArray("not a translation"));
    }
    if (install) {
        WriteFile(QStringLiteral("Install/Vosk.html"), "<html>manuel</html>");
        WriteFile(QStringLiteral("Install/VoskENG.html"), "<html>manual</html>");
        WriteFile(QStringLiteral("Install/Notes.rtf"), "{\\rtf1}");
        // A file of no known kind is placed beside the others; the test later expects the whole
        // Install folder gone.
        WriteFile(QStringLiteral("Install/readme.bin"), "left over");
        // An older manual is replaced without a question.
        WriteFile(QStringLiteral("Help/Vosk.html"), "<html>old</html>");
    }
    Start();
    QCOMPARE(InterfaceLanguage, language);
    QCOMPARE(Child<QAction>("Dxb_Eng")->isEnabled(), englishEnabled);
    QCOMPARE(Child<QAction>("Dxb_Eng")->isChecked(), language == QStringLiteral("ENG"));
    QCOMPARE(Child<QAction>("Dxb_NTV")->isChecked(), language == QStringLiteral("NTV"));
    QCOMPARE(Ini(QStringLiteral("MAINLANG"), QStringLiteral("GENERAL")), mainLang);
    // The marker is deleted in every row, whether it was obeyed or not.
    QVERIFY(!QFileInfo::exists(FApp + QStringLiteral("LangFind.Txt")));
    if (install) {
        // After an update the Install folder is removed and its language files end up in the
        // program folder, the rtf in Rtf and both manuals in Help.
        QVERIFY(!QFileInfo::exists(FApp + QStringLiteral("Install")));
        for (const QString& name : languageFiles)
            QVERIFY2(QFileInfo::exists(FApp + name), qPrintable(name));
        QVERIFY(QFileInfo::exists(FApp + QStringLiteral("Rtf/Notes.rtf")));
        QVERIFY(QFileInfo::exists(FApp + QStringLiteral("Help/VoskENG.html")));
        // The manual shown is the one of the start language.
        QFile shown(FApp + QStringLiteral("Help/VoskFind.html"));
        QVERIFY(shown.open(QIODevice::ReadOnly));
        // VoskFind.html is a copy of the manual for the language actually in use, so the
        // damaged-English row shows the French manual.
        QCOMPARE(shown.readAll(), QByteArray(language == QStringLiteral("ENG") ? "<html>manual</html>"
                                                                               : "<html>manuel</html>"));
        QCOMPARE(FWindow->HelpFile, FApp + QStringLiteral("Help/VoskFind.html"));
    } else {
        // Without an update no manual is installed, and the help path stays empty.
        QVERIFY(FWindow->HelpFile.isEmpty());
    }
}

void TestMainFind::DamagedFilesNeverStopTheStart()
{
    // The explicit length keeps the embedded zero bytes, which a plain C-string constructor would
    // stop at.
    WriteFile(QStringLiteral("Vosk.Ini"), QByteArray("\x00\xff\xfe[FIND\r\nCRITERE\r\n=*.x\r\n\x01\x02", 22));
    // A folder at the history file's path makes its reading fail.
    QDir().mkpath(FApp + QStringLiteral("Find/Criteres.txt")); // a folder where the file should be
    WriteFile(QStringLiteral("LangFind.Txt"), QByteArray("\xff\xfe\x00E", 4));
    Start();
    QVERIFY(FWindow->Ready());
    // Unreadable settings and history leave the defaults: only "*.*" and a size of 0.
    QCOMPARE(Child<TMaskCombo>("Chp_Crit")->Items(), QStringList{"*.*"});
    QCOMPARE(FWindow->SizeNumber(), 0);
}

void TestMainFind::ClosingWritesTheSettings()
{
    const QString folder = FDir->path() + QStringLiteral("/Travail");
    QDir().mkpath(folder);
    WriteFile(QStringLiteral("Find/Criteres.txt"), "*.txt\r\n*.*\r\n");
    Start();
    FWindow->show();
    // Focus and key events need an active window, so the test waits for activation before typing.
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    auto* crit = Child<TMaskCombo>("Chp_Crit");
    crit->setFocus();
    // The typed mask enters the history when the field loses focus, which here happens at close,
    // so the edit must really hold the focus first.
    QTRY_VERIFY(crit->lineEdit()->hasFocus());
    // Selecting all first makes the typed text replace "*.*" instead of being appended to it.
    crit->lineEdit()->selectAll();
    QTest::keyClicks(crit->lineEdit(), QStringLiteral("*.jpg;*.png"));
    Child<QCheckBox>("Chp_Recurse")->setChecked(true);
    QVERIFY(FWindow->SelectFolder(folder));
    Child<TSpinEditZQ>("Chp_Poids")->SetValue(25);
    // Rgr_S1 is saved as POIDSMIN=1 and comes back as SizeBound 1 on the next start.
    Child<QRadioButton>("Rgr_S1")->setChecked(true);
    QVERIFY(!Child<QCheckBox>("Chp_Docs")->isChecked()); // off on a first start
    QVERIFY(!Child<QCheckBox>("Chp_Accents")->isChecked());
    // A click on the caption beside the box checks it.
    QTest::mouseClick(Child<QLabel>("Lab_Docs"), Qt::LeftButton);
    QVERIFY(Child<QCheckBox>("Chp_Docs")->isChecked());

    QVERIFY(FWindow->Dm_Grep && FWindow->ImgTools);
    // The global ImgTools pointer is expected to point at this window's own helper module.
    QCOMPARE(::ImgTools, FWindow->ImgTools);
    QVERIFY(FWindow->close());
    // A closed window is no longer Ready.
    QVERIFY(!FWindow->Ready());
    // Both helper modules are closed and freed: the shared tables module is no longer reachable.
    QVERIFY(!FWindow->Dm_Grep && !FWindow->ImgTools);
    QVERIFY(!::ImgTools);
    // Leaving the field put the typed text on top of the history.
    QStringList saved;
    QVERIFY(ReadTextLines(FApp + QStringLiteral("Find/Criteres.txt"), saved));
    // The history file keeps the earlier entries after the new mask: "*.txt" then "*.*".
    QCOMPARE(saved, (QStringList{"*.jpg;*.png", "*.txt", "*.*"}));
    QCOMPARE(Ini(QStringLiteral("CRITERE")), QStringLiteral("*.jpg;*.png"));
    QCOMPARE(Ini(QStringLiteral("RECURSE")), QStringLiteral("1"));
    QCOMPARE(Ini(QStringLiteral("POIDS")), QStringLiteral("25"));
    QCOMPARE(Ini(QStringLiteral("POIDSMIN")), QStringLiteral("1"));
    QCOMPARE(Ini(QStringLiteral("DOCUMENTS")), QStringLiteral("1"));
    QCOMPARE(Ini(QStringLiteral("SANSACCENTS")), QStringLiteral("0"));
    QCOMPARE(Ini(QStringLiteral("PATH")), folder + QStringLiteral("/"));

    // The next start shows the same criteria, and its own tables module is the one reachable.
    FWindow.reset();
    Start();
    QCOMPARE(::ImgTools, FWindow->ImgTools);
    QCOMPARE(Child<TMaskCombo>("Chp_Crit")->currentText(), QStringLiteral("*.jpg;*.png"));
    QVERIFY(Child<QCheckBox>("Chp_Recurse")->isChecked());
    QCOMPARE(FWindow->SearchFolder(), folder);
    QCOMPARE(FWindow->SizeNumber(), 25);
    // The bound keeps its kind: a minimum stays a minimum.
    QVERIFY(Child<QRadioButton>("Rgr_S1")->isChecked());
    QVERIFY(!Child<QRadioButton>("Rgr_S0")->isChecked());
    QCOMPARE(FWindow->SearchCriteria().SizeBound, 1);
    QVERIFY(Child<QCheckBox>("Chp_Docs")->isChecked());
    QVERIFY(FWindow->SearchCriteria().SearchDocuments);
    QVERIFY(!FWindow->SearchCriteria().IgnoreAccents);
}

void TestMainFind::BlankMaskKeepsTheSavedMask()
{
    WriteFile(QStringLiteral("Vosk.Ini"), "[FIND]\r\nCRITERE=*.txt\r\n");
    WriteFile(QStringLiteral("Find/Criteres.txt"), "*.txt\r\n");
    Start();
    // A mask of spaces alone counts as blank.
    Child<TMaskCombo>("Chp_Crit")->setEditText(QStringLiteral("   "));
    QVERIFY(FWindow->close());
    // The blank mask leaves the CRITERE saved before in place.
    QCOMPARE(Ini(QStringLiteral("CRITERE")), QStringLiteral("*.txt"));
    QStringList saved;
    QVERIFY(ReadTextLines(FApp + QStringLiteral("Find/Criteres.txt"), saved));
    // "*.*" was put on top at start because the file lacked it, and the history is written back in
    // that order.
    QCOMPARE(saved, (QStringList{"*.*", "*.txt"}));
}

void TestMainFind::ClosingKeepsTheLastSearchResultOnly_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("written");
    // The leading space is part of the caption that the window compares.
    QTest::newRow("search result") << " Fichiers trouvés" << 2 << true;
    // Finished and abandoned searches are both written.
    QTest::newRow("abandoned search") << " Fichiers trouvés avant abandon" << 1 << true;
    // A list loaded from a saved result is not written again, and an empty result writes no file.
    QTest::newRow("loaded list") << " Résultat de la recherche précédente" << 2 << false;
    QTest::newRow("empty result") << " Fichiers trouvés" << 0 << false;
}

void TestMainFind::ClosingKeepsTheLastSearchResultOnly()
{
    QFETCH(QString, caption);
    QFETCH(int, rows);
    QFETCH(bool, written);
    Start();
    for (int i = 0; i < rows; ++i)
        FWindow->Memd_F->AppendFile(QStringLiteral("/data/"), QStringLiteral("f%1.txt").arg(i), 1.5,
                                    QDate(2020, 1, 2), QDate(2021, 3, 4));
    // The list's caption is set directly, so no search has to run to reach each case.
    FWindow->Dbg_FFileCaption = caption;
    QVERIFY(FWindow->close());
    const QString last = FApp + QStringLiteral("Find/LastRech.Txt");
    QCOMPARE(QFileInfo::exists(last), written);
    if (written) {
        QStringList lines;
        QVERIFY(ReadTextLines(last, lines));
        // The file holds one line more than the list has rows; the first line comes before the
        // rows.
        QCOMPARE(lines.size(), rows + 1);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("/data/;f0.txt;1.5;")));
    }
}

void TestMainFind::ClosingIsRefusedWhileBusy()
{
    Start();
    FWindow->show();
    // Busy is a plain public flag, set by hand here to stand for a running search.
    FWindow->Busy = true;
    // A refused close leaves the window open and writes no settings; clearing Busy lets the next
    // close through.
    QVERIFY(!FWindow->close());
    QVERIFY(FWindow->isVisible());
    QVERIFY(FWindow->Ready());
    QVERIFY(!QFileInfo::exists(FApp + QStringLiteral("Vosk.Ini")));
    FWindow->Busy = false;
    QVERIFY(FWindow->close());
    QVERIFY(QFileInfo::exists(FApp + QStringLiteral("Vosk.Ini")));
}

void TestMainFind::UnwritableSettingsLoseOnlyThemselves()
{
    // A folder in place of the settings file: every write fails; the history is still saved.
    QDir().mkpath(FApp + QStringLiteral("Vosk.Ini"));
    Start();
    QVERIFY(FWindow->Ready());
    Child<TMaskCombo>("Chp_Crit")->setEditText(QStringLiteral("*.md"));
    // ConfirmText puts the typed mask on top of the history at once, without waiting for a focus
    // change.
    Child<TMaskCombo>("Chp_Crit")->ConfirmText();
    QVERIFY(FWindow->close());
    QStringList saved;
    QVERIFY(ReadTextLines(FApp + QStringLiteral("Find/Criteres.txt"), saved));
    // "*.md" is followed by "*.*", the only entry from the start, even though the settings could
    // not be saved.
    QCOMPARE(saved, (QStringList{"*.md", "*.*"}));
    QVERIFY(QFileInfo(FApp + QStringLiteral("Vosk.Ini")).isDir());
}

void TestMainFind::HintToggle()
{
    Start();
    auto* toggle = Child<QAction>("Dxb_Bulles");
    QVERIFY(toggle->isChecked());
    // Each trigger flips the hint setting and writes INFOBULLES straight away, before any close.
    toggle->trigger();
    QCOMPARE(Ini(QStringLiteral("INFOBULLES")), QStringLiteral("0"));
    // A hint request is swallowed while hints are off.
    auto* box = Child<QCheckBox>("Chp_Size");
    // A tooltip request aimed at a control of the window, positioned in both local and global
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    // The filter returns true, eating the event, while hints are off, and false once they are back
    // on.
    QVERIFY(FWindow->eventFilter(box, &help));
    toggle->trigger();
    QVERIFY(!FWindow->eventFilter(box, &help));
    QCOMPARE(Ini(QStringLiteral("INFOBULLES")), QStringLiteral("1"));
}

// What a file command did stays on the status bar when a hint has come and gone, then the default text
// comes back.
void TestMainFind::DoneTextStaysUnderTheHints()
{
    Start();
    // DoneShownMs is a static shared by all windows, so its value is kept here and put back at the
    // end.
    const int saved = TFrm_MainFind::DoneShownMs;
    // 300 ms lets the QTRY below, which waits up to five seconds by default, see the default text
    // return.
    TFrm_MainFind::DoneShownMs = 300;
    FWindow->ShowDone(QStringLiteral("3 fichier(s) copié(s)"));
    QCOMPARE(FWindow->Lab_Hint->text(), QStringLiteral("3 fichier(s) copié(s)"));
    FWindow->statusBar()->showMessage(QStringLiteral("a hint"));
    // A hint that comes and goes on the status bar leaves the done text in place.
    FWindow->statusBar()->clearMessage();
    QCOMPARE(FWindow->Lab_Hint->text(), QStringLiteral("3 fichier(s) copié(s)"));
    QTRY_COMPARE(FWindow->Lab_Hint->text(), TFrm_MainFind::DefaultHint());
    QCOMPARE(TFrm_MainFind::DefaultHint(), QStringLiteral("Vosk Find : outil de recherche de fichiers"));
    // A new search ends it at once: it spoke of the list before.
    TFrm_MainFind::DoneShownMs = 60000;
    FWindow->ShowDone(QStringLiteral("2 fichier(s) renommé(s)"));
    // Starting a search puts the default hint back at once.
    FWindow->Nbt_RechClick();
    QCOMPARE(FWindow->Lab_Hint->text(), TFrm_MainFind::DefaultHint());
    TFrm_MainFind::DoneShownMs = saved;
}

void TestMainFind::TabFollowsThePanelFromTopToBottom()
{
    Start();
    // The controls Tab reaches, in order, from the mask field to the search button.
    QStringList order;
    QWidget* w = Child<QWidget>("Chp_Crit");
    // The walk stops at the search button and after 40 steps, so a focus chain that never reaches
    // Nbt_Rech cannot loop for ever.
    for (int i = 0; i < 40 && w && w->objectName() != QStringLiteral("Nbt_Rech"); ++i) {
        // Only named controls that Tab can reach and that are visible in the window count; Qt's
        // own qt_ helper widgets are skipped.
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(FWindow.get()) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(QStringLiteral("qt_")))
            order << w->objectName();
        w = w->nextInFocusChain();
    }
    const qsizetype histo = order.indexOf(QStringLiteral("Nbt_Histo"));
    QVERIFY2(histo >= 0, qPrintable(order.join(u' ')));
    // The history button, the path field and the folder tree must follow one another directly in
    // this order.
    QCOMPARE(order.mid(histo, 3), QStringList({"Nbt_Histo", "Chp_Path", "Dir_T"}));
}

void TestMainFind::F5InThePathFieldSearchesTheTypedFolder_data()
{
    // Paths relative to the temporary folder; the tree starts on "One".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tree");       // the tree's folder afterwards
    QTest::addColumn<QStringList>("listed"); // the list afterwards
    QTest::addColumn<bool>("refused");
    // A list that is left untouched still shows this record.
    const QStringList old{"/old/old.txt"};
    // Typing Two/ moves the tree there and lists Two's two files; typing One, the tree's own
    // folder, searches it again, and a missing folder is refused.
    QTest::newRow("another folder, not yet taken") << "Two/"
                                                   << "Two" << QStringList{"Two/b.txt", "Two/c.txt"} << false;
    QTest::newRow("the tree's own folder") << "One"
                                           << "One" << QStringList{"One/a.txt"} << false;
    QTest::newRow("a folder that does not exist") << "Nowhere"
                                                  << "One" << old << true;
}

// Right after typing a path, F5 takes it as Enter would and searches there; a path that is refused is
// reported, starts no search and keeps the focus in the field.
void TestMainFind::F5InThePathFieldSearchesTheTypedFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, tree);
    QFETCH(QStringList, listed);
    QFETCH(bool, refused);
    // Expected paths are stored relative to base, which is removed from the listed names before
    // they are compared.
    const QString base = FDir->path() + QLatin1Char('/');
    for (const char* file : {"One/a.txt", "Two/b.txt", "Two/c.txt"}) {
        QDir().mkpath(QFileInfo(base + QLatin1String(file)).path());
        QFile f(base + QLatin1String(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    QVERIFY(FWindow->SelectFolder(base + QStringLiteral("One")));
    // This record stands for an earlier result; a refused path must leave it as the list's only
    // row.
    FWindow->Memd_F->AppendFile(QStringLiteral("/old/"), QStringLiteral("old.txt"), 1, QDate(2020, 1, 2),
                                QDate(2020, 1, 2));
    auto* path = Child<TFolderPathEdit>("Chp_Path");
    QWidget* focused = QApplication::focusWidget();
    // Ctrl+L goes to whatever widget has the focus, or to the window when none does.
    QTest::keyClick(focused ? focused : FWindow.get(), Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(path->hasFocus());
    QTest::keyClicks(path, base + typed);
    bool asked = false;
    // The dialog handler is set up before F5 because the refusal dialog is modal and would
    // otherwise block the key click.
    if (refused)
        WhenModal<TFrm_Dlg>([&](TFrm_Dlg* d) {
            asked = d != nullptr;
            // Rejecting closes the refusal dialog and lets the key click return.
            if (d) d->done(QDialog::Rejected);
        });
    QTest::keyClick(path, Qt::Key_F5);
    QCOMPARE(asked, refused);
    QCOMPARE(FWindow->SearchFolder(), base + tree);
    QStringList shown;
    for (int row = 0; row < FWindow->Memd_F->RecordCount(); ++row)
        shown << FWindow->Memd_F->FullName(row).remove(base);
    shown.sort();
    QCOMPARE(shown, listed);
    // Only after a refusal must the focus stay in the path field.
    if (refused) QCOMPARE(FWindow->focusWidget(), path);
}

void TestMainFind::EnterInACriterionSearches_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // a.txt has 1 byte, b.txt has 7 + 2000 = 2007 bytes and c.jpg has 6; the mask "*.txt" keeps a
    // and b.
    QTest::newRow("masks") << "Chp_Crit"
                           << "*.txt" << QStringList{"a.txt", "b.txt"};
    // The content must contain "needle" and the mask is "*.txt", so c.jpg, which also holds it, is
    // left out.
    QTest::newRow("content text") << "Chp_Content"
                                  << "needle" << QStringList{"b.txt"};
    // At most 1 KB keeps the 1-byte a.txt and leaves out b.txt at 2007 bytes, above 1024.
    QTest::newRow("size (at most 1 KB)") << "Chp_Poids"
                                         << "1" << QStringList{"a.txt"};
}

// Enter in a criterion being typed starts the search with it, as F5 does; typed masks enter their history.
void TestMainFind::EnterInACriterionSearches()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    const QString base = FDir->path() + QStringLiteral("/Data/");
    QDir().mkpath(base);
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"a.txt", "x"},
                                      {"b.txt", "needle " + QByteArray(2000, 'y')},
                                      {"c.jpg", "needle"}}) {
        QFile f(base + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    QVERIFY(FWindow->SelectFolder(base));
    auto* crit = Child<TMaskCombo>("Chp_Crit");
    // For the content and size rows the mask is set first, so c.jpg is never among the candidates.
    if (field != "Chp_Crit") crit->setEditText(QStringLiteral("*.txt"));
    QWidget* target = FWindow->findChild<QWidget*>(field);
    target->setFocus();
    // A combo box or spin box gives the focus to its inner line edit, so having the focus inside
    // the target counts too.
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->clear();
    // Ctrl+A selects any text already in the field, so the typed value replaces it, which matters
    // for the size box's number.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QStringList shown;
    for (int row = 0; row < FWindow->Memd_F->RecordCount(); ++row)
        shown << FWindow->Memd_F->File(row);
    shown.sort();
    QCOMPARE(shown, listed);
    // Only a typed mask is checked at the top of the history.
    if (field == "Chp_Crit") QCOMPARE(crit->Items().value(0), typed);
}

// An ESC that comes in just after a search ended was meant to stop it: it does not ask to close the
// program; a moment later ESC asks again.
void TestMainFind::EscapeJustAfterASearchIsTheSearchs()
{
    const QString base = FDir->path() + QStringLiteral("/Data/");
    QDir().mkpath(base);
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    QVERIFY(FWindow->SelectFolder(base));
    // Every question is answered "Non" (the program stays) and its text kept.
    QStringList asked;
    // The timer polls every 20 ms for a modal question, because a question dialog blocks the test
    // until it is answered.
    QTimer answer;
    answer.setInterval(20);
    QPointer<TFrm_Dlg> seen;
    connect(&answer, &QTimer::timeout, [&asked, &seen] {
        auto* d = qobject_cast<TFrm_Dlg*>(QApplication::activeModalWidget());
        if (!d || d->Kind() != dkQuestion) return;
        // The QPointer remembers the dialog already seen, so a question is recorded once however
        // many ticks find it; it turns null when the dialog is deleted.
        if (seen != d) asked << DialogText(d).trimmed();
        seen = d;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(u'&') == QStringLiteral("Non")) b->click();
    });
    answer.start();
    FWindow->Nbt_RechClick();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : FWindow.get(), Qt::Key_Escape);
    // The 100 ms leave the timer time to record any question the first Escape raised; none is
    // expected.
    QTest::qWait(100);
    QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u'|')));
    // After the grace period Escape is again the close request, which asks its question; the timer
    // answers "Non", so the window stays visible.
    QTest::qWait(TSearchRun::EscapeGraceMs);
    focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : FWindow.get(), Qt::Key_Escape);
    QTRY_COMPARE(asked, QStringList{"Fermer le programme de recherche ?"});
    QVERIFY(FWindow->isVisible());
}

QTEST_MAIN(TestMainFind)
#include "tst_mainfind.moc"

// The Delete key (with or without modifiers) asks to delete the selected files whatever the menus
// offer; the right-click menu appears only on a list with rows.
void TestMainFind::FileCommandKeysAndMenus()
{
    Start();
    FWindow->show();
    auto* pop = FWindow->findChild<QMenu*>(QStringLiteral("Pop_Dbg"));
    QVERIFY(pop);
    // On an empty list the pop-up menu is not shown.
    FWindow->Dbg_FMouseUp(QPoint(50, 50));
    QVERIFY(!pop->isVisible());
    const QString file = FDir->path() + QStringLiteral("/user/a.txt");
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // An empty file is listed as one row, so a deletion that did happen would be visible both on
    // disk and in the list.
    FWindow->Memd_F->AppendFile(QFileInfo(file).path() + '/', QStringLiteral("a.txt"), 0, QDate(2020, 1, 2),
                                QDate(2020, 1, 2));
    FWindow->Nbt_SelallClick();
    // Delete alone and with Ctrl are both tried.
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        bool asked = false;
        // Each question is answered no and its appearance recorded, so the file is never deleted.
        AnswerNextQuestion(false, &asked);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, mods);
        // FormKeyDown is expected to report the key as handled.
        QVERIFY(FWindow->FormKeyDown(&key));
        QVERIFY(asked);
    }
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(FWindow->Memd_F->RecordCount(), 1);
    // With one row listed, the menu opens at the global position of that point.
    FWindow->Dbg_FMouseUp(FWindow->mapToGlobal(QPoint(50, 50)));
    QTRY_VERIFY(pop->isVisible());
    pop->close();
}

void TestMainFind::SizeCaptionSpeaksKilobytesAndFitsWhenBold()
{
    Start();
    // The smallest size the layout asks for is where a caption that grows when bold is most likely
    // to be cut.
    FWindow->resize(FWindow->minimumSizeHint());
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    auto* size = Child<QCheckBox>("Chp_Size");
    QCOMPARE(size->text(), QStringLiteral("Poids des fichiers ( Ko )"));
    Child<TSpinEditZQ>("Chp_Poids")->SetValue(10000);
    // Calling the timer slot directly applies the new size value at once, without waiting for the
    // timer to fire.
    FWindow->Tmr_PdsTimer();
    QVERIFY(size->isChecked());
    QVERIFY(size->font().bold());
    // The checkbox must widen to its bold size hint so that the caption is not cut.
    QTRY_VERIFY2(size->width() >= size->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(size->width()).arg(size->sizeHint().width())));
}

void TestMainFind::EveryTextFitsAtTheMinimumSize()
{
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    // The size used is the larger of the set minimum and the layout's minimum hint.
    FWindow->resize(FWindow->minimumSize().expandedTo(FWindow->minimumSizeHint()));
    // Every criterion in bold, the counter with a large number.
    for (const char* name :
         {"Chp_Size", "Chp_Recurse", "Chp_In", "Rgr_S0", "Rgr_S1", "Chp_Crea", "Chp_Modif"}) {
        auto* w = Child<QWidget>(name);
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
    auto* count = Child<QLabel>("Lab_Cpt");
    // An eight-digit count stands for a large result.
    count->setText(QStringLiteral("25344715"));
    count->show();
    QApplication::processEvents();
    QTest::qWait(50);
    const QStringList clipped = ClippedTexts(FWindow.get());
    // The names of any clipped texts are joined into the failure message.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

void TestMainFind::MenusStayWholeBesideALongFolder()
{
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    auto* bar = FWindow->menuBar();
    const QString longFolder = QStringLiteral("/home/user/") + QString(40, u'x') +
                               QStringLiteral("/deeper/") + QString(60, u'y') +
                               QStringLiteral("/last folder/");
    // Both the smallest window and a wide one are checked.
    for (const QSize size : {FWindow->minimumSizeHint(), QSize(1200, 700)}) {
        FWindow->resize(size);
        FWindow->Dxb_Dir->setText(longFolder);
        QApplication::processEvents();
        QTest::qWait(20);
        // Every menu is whole and left of the folder text, which ends inside the bar.
        const QRect corner = FWindow->Dxb_Dir->geometry();
        for (QAction* a : bar->actions()) {
            const QRect r = bar->actionGeometry(a);
            // Each menu title must have a geometry and end before the folder label starts.
            QVERIFY2(r.isValid() && r.right() < corner.left() + 1, qPrintable(a->text()));
        }
        // A visible overflow button would mean some menus were pushed out of the bar.
        if (auto* ext = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button")))
            QVERIFY(!ext->isVisible());
        QVERIFY(corner.right() <= bar->width());
        // The text is elided to its room, its start and end kept; the whole path stays the label's text.
        auto* label = qobject_cast<TElidedLabel*>(FWindow->Dxb_Dir);
        QVERIFY(label);
        const QString shown = label->ShownText();
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        // The elided text must start with the path's first letters, unless there is room for
        // nothing or only for the ellipsis.
        QVERIFY(shown.startsWith(QStringLiteral("/h")) || shown.isEmpty() || shown == QStringLiteral("…"));
        // Elision changes only what is painted; the label's text still holds the whole path.
        QCOMPARE(label->text(), longFolder);
        // Cleared, as after an abandoned search: the menus are still whole.
        FWindow->Dxb_Dir->clear();
        QApplication::processEvents();
        for (QAction* a : bar->actions())
            QVERIFY(bar->actionGeometry(a).isValid());
    }
}

void TestMainFind::TypedFolderPathLeadsTheTree()
{
    const QString folder = FDir->path() + QStringLiteral("/Typed/Deep");
    QDir().mkpath(folder);
    Start();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    // Ctrl+L, wherever the focus is, puts it in the path field.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : FWindow.get(), Qt::Key_L, Qt::ControlModifier);
    auto* path = Child<TFolderPathEdit>("Chp_Path");
    QVERIFY(path);
    QTRY_VERIFY(path->hasFocus());
    // The trailing slash typed here is ignored: the tree's folder is reported without it.
    QTest::keyClicks(path, folder + QStringLiteral("/"));
    QTest::keyClick(path, Qt::Key_Return);
    QCOMPARE(FWindow->SearchFolder(), folder);
    // A path that does not exist says so; the tree stays where it was.
    QString message;
    // The handler reads the refusal text from the dialog and then rejects it.
    WhenModal<TFrm_Dlg>([&](TFrm_Dlg* d) {
        QVERIFY(d);
        message = d->findChild<QTextEdit*>(QStringLiteral("Chp_Text"))->toPlainText();
        d->done(QDialog::Rejected);
    });
    path->setText(FDir->path() + QStringLiteral("/Nowhere"));
    // Go returns false for a path that does not exist.
    QVERIFY(!path->Go());
    QVERIFY2(message.contains(QStringLiteral("Nowhere")) && message.contains(QStringLiteral("n'existe pas")),
             qPrintable(message));
    QCOMPARE(FWindow->SearchFolder(), folder);
    // The typing stays to be put right; once the focus moves on, the field names the tree's folder again
    // (the one a search uses), not the path it refused.
    QCOMPARE(path->text(), FDir->path() + QStringLiteral("/Nowhere"));
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    // Reactivating the window gives the focus back to the path field, and the text is still
    // unchanged.
    QTRY_VERIFY(path->hasFocus());
    QCOMPARE(path->text(), FDir->path() + QStringLiteral("/Nowhere"));
    QTest::keyClick(path, Qt::Key_Tab);
    QTRY_VERIFY(!path->hasFocus());
    // Once the focus has left the field, it shows the tree's folder with a trailing slash.
    QCOMPARE(path->text(), folder + QStringLiteral("/"));
}

void TestMainFind::SavedPlaceFitsTheScreen_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");
    // A 1024 x 768 screen; frame: 4 px borders and a 30 px title bar; minimum size 700 x 500.
    QTest::newRow("fits: unchanged") << QRect(100, 80, 800, 600) << QRect(100, 80, 800, 600);
    // The right edge 241 + 865 = 1106 goes past 1020, so x becomes 1020 - 865 = 155; the bottom
    // 249 + 565 = 814 goes past 764, so y becomes 764 - 565 = 199.
    QTest::newRow("runs off right and bottom: moved in")
        << QRect(241, 249, 865, 565) << QRect(155, 199, 865, 565);
    // The size is cut to 1020 - 4 = 1016 by 764 - 30 = 734 and the place set to the corner of the
    // usable area.
    QTest::newRow("larger than the screen: shrunk and moved")
        << QRect(50, 40, 1900, 1100) << QRect(4, 30, 1016, 734);
    QTest::newRow("above and left of the screen: moved in")
        << QRect(-50, -10, 800, 600) << QRect(4, 30, 800, 600);
    // 300 x 200 grows to 700 x 500, then moves in: x = 1020 - 700 = 320 and y = 764 - 500 = 264.
    QTest::newRow("smaller than the minimum: the minimum")
        << QRect(900, 700, 300, 200) << QRect(320, 264, 700, 500);
}

// A place saved on a larger screen comes back whole on a smaller one (its buttons and status bar seen).
void TestMainFind::SavedPlaceFitsTheScreen()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    // The place is fitted to a made-up screen first; the window's own start on the real screen is
    // checked below.
    QCOMPARE(FitPlaceToArea(saved, QRect(0, 0, 1024, 768), QSize(700, 500), QMargins(4, 30, 4, 4)), expected);

    // The window itself: a place saved on a screen larger than this one comes back whole on it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The saved window starts at the screen's centre and is 300 wider and 200 taller than the
    // screen, so it overflows on every side.
    WriteFile(QStringLiteral("Vosk.Ini"),
              QStringLiteral("[GENERAL]\r\nWINLEFT=%1\r\nWINTOP=%2\r\nWINWIDTH=%3\r\n"
                             "WINHEIGHT=%4\r\n")
                  .arg(screen.center().x())
                  .arg(screen.center().y())
                  .arg(screen.width() + 300)
                  .arg(screen.height() + 200)
                  .toUtf8());
    Start();
    const QRect shown = FWindow->geometry();
    // Place and screen size are put into the failure message.
    const QString where = QStringLiteral("%1,%2 %3x%4 on %5x%6")
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(screen.width())
                              .arg(screen.height());
    // Whole on the screen, even one smaller than the window's own minimum (the test screen, 800 pixels wide):
    // the results list gives up width.
    QVERIFY2(shown.right() <= screen.right() && shown.bottom() <= screen.bottom(), qPrintable(where));
    QVERIFY(shown.left() >= screen.left() && shown.top() >= screen.top());
}
