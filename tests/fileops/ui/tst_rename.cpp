// The rename dialog driven through its entry, on the offscreen platform, with a prefix table and a
// settings file of its own.
#include "AppFolders.h"
#include "Dlg_Frm.h"
#include "FileOpe.h"
#include "IniFile.h"
#include "QtTestTools.h"
#include "Rename_Frm.h"
#include "TestFiles.h"
#include "ToolsImg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {
using TAct = std::function<void(TFrm_Rename*)>;

// Aborts the whole run through qFatal when the control is absent, so a renamed control fails at
// once and no null pointer is dereferenced.
template <typename T = QWidget> T* Ctl(QObject* dialog, const char* name)
{
    T* w = Child<T>(dialog, name);
    if (!w) qFatal("no control %s", name);
    return w;
}
QString Text(QObject* d, const char* name)
{
    return Ctl<QLineEdit>(d, name)->text();
}
// Reads column 0 of the current row, even when the current index sits in the index column, and
// gives an empty string when nothing is current.
QString CurrentPrefix(TFrm_Rename* d)
{
    auto* grid = Ctl<QTreeView>(d, "Dbg_1");
    return grid->currentIndex().isValid()
               ? grid->model()->index(grid->currentIndex().row(), 0).data().toString()
               : QString();
}
// One "prefix=index" entry per row in view order, for example "Anniv=12", so sorting, deletion and
// the index column are all checked together.
QStringList ListedPrefixes(TFrm_Rename* d)
{
    QAbstractItemModel* model = Ctl<QTreeView>(d, "Dbg_1")->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + u'=' + model->index(r, 1).data().toString();
    return rows;
}
// Clears the field, then types the text key by key, so the field's character filter and change
// handlers run as they would for a user; empty text leaves the field empty.
void TypeName(TFrm_Rename* d, const QString& text)
{
    auto* field = Ctl<QLineEdit>(d, "Chp_Nom");
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}
bool OkEnabled(TFrm_Rename* d)
{
    return Ctl<QPushButton>(d, "Nbt_Ok")->isEnabled();
}
// Answers the next yes/no question and records where it stood.
void AnswerQuestion(bool yes, QPoint* at = nullptr)
{
    // Must be called before the click or key that raises the question: that action is modal and
    // does not return until the registered handler answers it. Nbt_1 answers yes and Nbt_0 answers
    // no.
    WhenModal<TFrm_Dlg>([yes, at](TFrm_Dlg* q) {
        QVERIFY(q);
        if (at) *at = q->frameGeometry().topLeft();
        QTest::mouseClick(Ctl<QPushButton>(q, yes ? "Nbt_1" : "Nbt_0"), Qt::LeftButton);
    });
}
} // namespace

class TstRename : public QObject
{
    Q_OBJECT
    QTemporaryDir FApp;
    // FDatas is the data folder that BuildAppFolders set, where Prefix.txt lives; FFiles ends with
    // a slash so names can be appended to it directly.
    QString FDatas;
    QString FFiles;
    // Rebuilt by SetPrefixFile after each rewrite of Prefix.txt, so the tools object in use was
    // built after the current table was written.
    std::unique_ptr<TImgTools> FTools;

    // Creates a one-byte file in the files folder and aborts the run if it cannot be written.
    QString Make(const QString& name)
    {
        const QString path = FFiles + name;
        if (!WriteAll(path, "x")) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Opens the dialog, runs `act` on it (which must close it) and returns the entry's result.
    int Run(const QString& singleFile, const TAct& act, QString& name, QWidget* owner = nullptr)
    {
        // `acted` tells whether the handler ran at all, which shows whether the dialog ever
        // appeared.
        bool acted = false;
        WhenModal<TFrm_Rename>([&](TFrm_Rename* d) {
            acted = true;
            if (!d) return;
            act(d);
            // A failed QCOMPARE returns from `act` early; rejecting closes the dialog so AskRename
            // returns and the failure is reported.
            if (d->isVisible()) d->reject(); // a failed check must not leave it open
        });
        // An empty singleFile opens the several-files prefix mode, and the last argument is the
        // placement offset. The results seen in these tests are 0 for a prefix, 1 for an exact
        // name and -1 for a cancel.
        const int result = AskRename(owner, name, singleFile, 0);
        if (!acted) qWarning("the dialog never showed");
        return result;
    }
    void SetPrefixFile(const QByteArray& text)
    {
        // The old tools object is destroyed before the table is rewritten, and a new one is built
        // from the new contents.
        FTools.reset();
        QVERIFY(WriteAll(FDatas + "Prefix.txt", text));
        FTools = std::make_unique<TImgTools>(FDatas, QString());
    }
    QString LastPrefix() { return IniReadString("RENAME", "LASTPREFIX", "<none>"); }

private slots:
    // One application folder holds Datas, files and the settings file for all tests; the extension
    // case mode is fixed here once.
    void initTestCase()
    {
        QVERIFY(FApp.isValid());
        QDir(FApp.path()).mkpath("Datas");
        QDir(FApp.path()).mkpath("files");
        BuildAppFolders(FApp.path() + u'/');
        SetIniFileName(AppDir + "Vosk.Ini");
        SetExtCaseMode(2);
        FDatas = DatasDir;
        FFiles = FApp.path() + "/files/";
    }
    void init()
    {
        // Each test starts with no settings file, an empty files folder and the same three-entry
        // table, written in the order Vacances, plage, Anniv with CRLF line ends after a header
        // line.
        QFile::remove(AppDir + "Vosk.Ini");
        QDir(FFiles).removeRecursively();
        QDir().mkpath(FFiles);
        SetPrefixFile("Pref;Idx\r\nVacances;3\r\nplage;1\r\nAnniv;12\r\n");
    }
    void cleanup() { FTools.reset(); }

    void PrefixModeOpensOnTheLastPrefix_data()
    {
        // With nothing stored, the field shows "Prefix" and the first row after sorting, Anniv, is
        // current. With "PLAGE" stored, the field keeps that case while the row plage is still
        // found.
        QTest::addColumn<QString>("stored"); // "" = nothing stored
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("current");
        QTest::newRow("nothing stored") << ""
                                        << "Prefix"
                                        << "Anniv";
        QTest::newRow("a known prefix, another case") << "PLAGE"
                                                      << "PLAGE"
                                                      << "plage";
    }
    void PrefixModeOpensOnTheLastPrefix()
    {
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, current);
        if (!stored.isEmpty()) IniWriteString("RENAME", "LASTPREFIX", stored);
        QString name = "untouched";
        // The handler leaves the dialog open, so Run rejects it; the name must then come back
        // untouched.
        Run(
            {},
            [&](TFrm_Rename* d) {
                QCOMPARE(d->windowTitle(), QString("Renommer des fichiers..."));
                QCOMPARE(Text(d, "Chp_Nom"), field);
                // In prefix mode the exact-name box is hidden but still reads as checked.
                QVERIFY(!Ctl(d, "Chp_OkIndice")->isVisible());
                QVERIFY(d->PrefixChecked());
                QVERIFY(Ctl(d, "Lab_Prefix")->isVisible());
                QCOMPARE(Ctl<QLabel>(d, "Lab_Nom")->text(), QString("Préfixe pour renommer les fichiers"));
                QCOMPARE(CurrentPrefix(d), current);
                QVERIFY(Ctl(d, "Nbt_Delete")->isVisible());
                QVERIFY(OkEnabled(d));
                QCOMPARE(Ctl<QStatusBar>(d, "Pan_Status")->currentMessage(), d->windowTitle());
                QCOMPARE(d->toolTip(), d->windowTitle());
            },
            name);
        QCOMPARE(name, QString("untouched"));
    }

    void ConfirmReturnsThePrefixAndRemembersIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("F12 in the field") << "f12";
        QTest::newRow("F12 in the list") << "f12list";
    }
    void ConfirmReturnsThePrefixAndRemembersIt()
    {
        QFETCH(QString, how);
        QString name;
        const int result = Run(
            {},
            [&](TFrm_Rename* d) {
                TypeName(d, "Fin 2024");
                if (how == "button") QTest::mouseClick(Ctl(d, "Nbt_Ok"), Qt::LeftButton);
                if (how == "enter") QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Return);
                if (how == "f12") QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_F12);
                // F12 sent to the list's viewport confirms too, with the name taken from the
                // field.
                if (how == "f12list") QTest::keyClick(Ctl<QTreeView>(d, "Dbg_1")->viewport(), Qt::Key_F12);
            },
            name);
        QCOMPARE(result, 0);
        QCOMPARE(name, QString("Fin 2024"));
        // Each way of confirming both returns the prefix and stores it as the last prefix.
        QCOMPARE(LastPrefix(), QString("Fin 2024"));
    }

    void CancelLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("ESC") << "esc";
    }
    void CancelLeavesEverythingAsItWas()
    {
        QFETCH(QString, how);
        QString name = "untouched";
        const int result = Run(
            {},
            [&](TFrm_Rename* d) {
                TypeName(d, "Autre");
                if (how == "button") QTest::mouseClick(Ctl(d, "Nbt_Cancel"), Qt::LeftButton);
                if (how == "esc") QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Escape);
            },
            name);
        QCOMPARE(result, -1);
        QCOMPARE(name, QString("untouched"));
        QCOMPARE(LastPrefix(), QString("<none>"));
    }

    // Without a usable name neither the button, Enter nor F12 closes the dialog.
    void PrefixModeWantsAUsableName()
    {
        QString name = "untouched";
        const int result = Run(
            {},
            [&](TFrm_Rename* d) {
                // Neither an empty name nor blanks only may be confirmed: the button is greyed and
                // F12 and Enter leave the dialog open.
                for (const QString& text : {QString(), QString("   ")}) {
                    TypeName(d, text);
                    QVERIFY(!OkEnabled(d));
                    QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_F12);
                    QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Return);
                    QVERIFY(d->isVisible());
                }
                TypeName(d, "a");
                QVERIFY(OkEnabled(d));
                QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Escape);
            },
            name);
        QCOMPARE(result, -1);
    }

    // A file with an indexed name opens with its prefix; unchecking the box and typing a name gives
    // the file that exact name.
    void SingleIndexedFileBecomesAnExactName()
    {
        // An indexed name such as Vacances_00012 opens on its prefix, Vacances, and on the
        // matching row of the list.
        const QString file = Make("Vacances_00012.jpg");
        QString name;
        const int result = Run(
            file,
            [&](TFrm_Rename* d) {
                QCOMPARE(d->windowTitle(), QString(" Renommer le fichier sélectionné..."));
                QCOMPARE(Text(d, "Chp_Nom"), QString("Vacances"));
                QVERIFY(Ctl(d, "Chp_OkIndice")->isVisible());
                QVERIFY(!Ctl(d, "Lab_Prefix")->isVisible());
                QVERIFY(d->PrefixChecked());
                QCOMPARE(Ctl<QLabel>(d, "Lab_Nom")->text(), QString("Préfixe pour renommer les fichiers"));
                QCOMPARE(CurrentPrefix(d), QString("Vacances"));
                QVERIFY(OkEnabled(d));
                // The click lands at (5, 5) so that it falls on the box itself; unchecking it
                // switches to an exact name and relabels the field.
                QTest::mouseClick(Ctl(d, "Chp_OkIndice"), Qt::LeftButton, {}, QPoint(5, 5));
                QVERIFY(!d->PrefixChecked());
                QCOMPARE(Ctl<QLabel>(d, "Lab_Nom")->text(), QString("Nouveau nom (sans extension)"));
                QVERIFY(Ctl(d, "Chp_Nom")->hasFocus()); // the box gives the focus back
                TypeName(d, "Plage");
                QVERIFY(OkEnabled(d));
                QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_F12);
            },
            name);
        // 1 means an exact name; the settings stay untouched because only a prefix is stored.
        QCOMPARE(result, 1);
        QCOMPARE(name, QString("Plage"));
        QCOMPARE(LastPrefix(), QString("<none>")); // only a prefix is remembered
    }

    void SingleFileOkRule_data()
    {
        // The folder holds photo.jpg, autre.jpg and Vacances_00001.jpg. A name taken by another
        // file is refused unless the box makes it a prefix. A complete indexed name unchecks the
        // box, while _00000 and three digits count as no index and leave it checked.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("checkedAfter");
        QTest::newRow("its own name") << "photo" << false << false << false;
        QTest::newRow("another file's name") << "autre" << false << false << false;
        QTest::newRow("another file's name as a prefix") << "autre" << true << true << true;
        QTest::newRow("a free name") << "libre" << false << true << false;
        QTest::newRow("a complete indexed name") << "Vacances_00013" << true << true << false;
        QTest::newRow("an indexed name on four digits") << "Vacances_0013" << true << true << false;
        QTest::newRow("an indexed name that exists") << "Vacances_00001" << true << false << false;
        QTest::newRow("number zero is no index") << "Vacances_00000" << true << true << true;
        QTest::newRow("three digits are no index") << "Vacances_013" << true << true << true;
    }
    void SingleFileOkRule()
    {
        QFETCH(QString, typed);
        QFETCH(bool, checkBox);
        QFETCH(bool, ok);
        QFETCH(bool, checkedAfter);
        const QString file = Make("photo.jpg");
        Make("autre.jpg");
        Make("Vacances_00001.jpg");
        QString name;
        Run(
            file,
            [&](TFrm_Rename* d) {
                QCOMPARE(Text(d, "Chp_Nom"), QString("photo"));
                QVERIFY(!d->PrefixChecked());
                QVERIFY(!OkEnabled(d)); // the file's own name
                // The box is set before typing, so the typed text is judged in the chosen mode.
                Ctl<QCheckBox>(d, "Chp_OkIndice")->setChecked(checkBox);
                TypeName(d, typed);
                QCOMPARE(OkEnabled(d), ok);
                QCOMPARE(d->PrefixChecked(), checkedAfter);
                QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_F12);
                // F12 closes the dialog exactly when OK is enabled; otherwise Run rejects it
                // afterwards.
                QCOMPARE(d->isVisible(), !ok);
            },
            name);
    }

    // A name that another file of the folder has greys "OK" out and the status panel says why, until the
    // box makes it a prefix or the name changes; the file's own name needs no word.
    void TakenNameIsExplained()
    {
        const QString file = Make("photo.jpg");
        Make("autre.jpg");
        QString name;
        Run(
            file,
            [&](TFrm_Rename* d) {
                auto* status = Ctl<QStatusBar>(d, "Pan_Status");
                const QString why = "Un autre fichier porte déjà ce nom : cochez la case pour en faire un "
                                    "préfixe suivi d'un numéro.";
                // Its own name greys OK out but brings no explanation.
                QVERIFY(status->currentMessage() != why); // its own name
                TypeName(d, "autre");
                QVERIFY(!OkEnabled(d));
                QCOMPARE(status->currentMessage(), why);
                // Checking the box turns the taken name into a prefix, which clears both the
                // refusal and the message; unchecking brings them back.
                Ctl<QCheckBox>(d, "Chp_OkIndice")->setChecked(true);
                QVERIFY(OkEnabled(d));
                QVERIFY(status->currentMessage() != why);
                Ctl<QCheckBox>(d, "Chp_OkIndice")->setChecked(false);
                QCOMPARE(status->currentMessage(), why);
                TypeName(d, "nouveau");
                QVERIFY(OkEnabled(d));
                QCOMPARE(status->currentMessage(), d->windowTitle());
                // A name the system refuses says why too, in either mode.
                const struct
                {
                    // 300 Latin letters are too many characters, and 200 é are 400 bytes in UTF-8;
                    // both go over the 255-byte limit.
                    QString Typed, Why;
                } refused[] = {
                    {"Photo?", "Les caractères ? < > | ne peuvent pas figurer dans un nom de fichier."},
                    {QString(300, u'L'),
                     "Ce nom est trop long : un nom de fichier compte au plus 255 octets."},
                    {QString(200, u'é'),
                     "Ce nom est trop long : un nom de fichier compte au plus 255 octets."},
                };
                for (bool prefix : {false, true}) {
                    Ctl<QCheckBox>(d, "Chp_OkIndice")->setChecked(prefix);
                    for (const auto& r : refused) {
                        auto* field = Ctl<QLineEdit>(d, "Chp_Nom");
                        field->selectAll();
                        // insert replaces the selection, so each refused text stands alone in the
                        // field.
                        field->insert(r.Typed); // pasted: accented letters cannot be typed here
                        QVERIFY(!OkEnabled(d));
                        QCOMPARE(status->currentMessage(), r.Why);
                    }
                }
                // 200 plain letters are 200 bytes, under the limit, so the name is accepted and
                // the status falls back to the title.
                TypeName(d, QString(200, u'L'));
                QVERIFY(OkEnabled(d));
                QCOMPARE(status->currentMessage(), d->windowTitle());
                d->reject();
            },
            name);
    }

    void ForbiddenCharactersNeverReachTheName()
    {
        QString name;
        const int result = Run(
            {},
            [&](TFrm_Rename* d) {
                auto* field = Ctl<QLineEdit>(d, "Chp_Nom");
                // The slash, colon, star and semicolon are dropped as they are typed.
                TypeName(d, "a/b:c*d;e");
                QCOMPARE(field->text(), QString("abcde"));
                // In pasted text the slashes, tab and quote are dropped while the dots stay, which
                // adds "..xyz".
                field->insert("../x\ty\"z"); // pasted text too
                QCOMPARE(field->text(), QString("abcde..xyz"));
                QTest::keyClick(field, Qt::Key_F12);
            },
            name);
        QCOMPARE(result, 0);
        QCOMPARE(name, QString("abcde..xyz"));
    }

    void PrefixListIsSortedSearchedAndCopied()
    {
        QString name;
        const int result = Run(
            {},
            [&](TFrm_Rename* d) {
                auto* grid = Ctl<QTreeView>(d, "Dbg_1");
                // The rows are sorted ignoring case: Anniv, plage, Vacances, whereas the file
                // holds Vacances, plage, Anniv.
                QCOMPARE(ListedPrefixes(d), (QStringList{"Anniv=12", "plage=1", "Vacances=3"}));
                QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
                         QString(" Recherche active sur le début du nom..."));
                QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Indice"));
                QCOMPARE(Ctl<QLabel>(d, "Pan_Footer")->text(), QString(" 3 Préfixes"));
                QCOMPARE(Ctl<QLabel>(d, "Pan_Liste")->text(), QString("  Liste des préfixes existants"));
                // Typing in the list finds the first prefix starting with the letters, ignoring case.
                grid->setFocus();
                // "va" finds Vacances, which shows that the search matches the start of the name
                // without regard to case.
                QTest::keyClicks(grid, "va");
                QCOMPARE(CurrentPrefix(d), QString("Vacances"));
                const QModelIndex plage = grid->model()->index(1, 0);
                const QPoint at = grid->visualRect(plage).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                // Double-clicking a row copies its prefix into the name field.
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                QCOMPARE(Text(d, "Chp_Nom"), QString("plage"));
                QTest::mouseClick(Ctl(d, "Nbt_Ok"), Qt::LeftButton);
            },
            name);
        QCOMPARE(result, 0);
        QCOMPARE(name, QString("plage"));
    }

    void DeletingAPrefix_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("button, Oui") << "button" << true;
        QTest::newRow("Ctrl+Delete in the name field, Oui") << "keys" << true;
        QTest::newRow("Ctrl+Delete, Non") << "keys" << false;
    }
    void DeletingAPrefix()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        // The stored "vacances" selects the Vacances row even though the case differs.
        IniWriteString("RENAME", "LASTPREFIX", "vacances");
        QString name;
        QPoint questionAt;
        int dialogLeft = 0;
        Run(
            {},
            [&](TFrm_Rename* d) {
                QCOMPARE(CurrentPrefix(d), QString("Vacances"));
                dialogLeft = d->frameGeometry().left();
                // The answer is registered before the delete action because the question is modal.
                AnswerQuestion(yes, &questionAt);
                if (how == "button")
                    QTest::mouseClick(Ctl(d, "Nbt_Delete"), Qt::LeftButton);
                else
                    QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Delete, Qt::ControlModifier);
                QCOMPARE(Text(d, "Chp_Nom"), QString("vacances")); // the field keeps its text
                QCOMPARE(ListedPrefixes(d).size(), yes ? 2 : 3);
                QCOMPARE(Ctl<QLabel>(d, "Pan_Footer")->text(), QString(yes ? " 2 Préfixes" : " 3 Préfixes"));
                // The focus moves to the neighbouring row.
                QCOMPARE(CurrentPrefix(d), QString(yes ? "plage" : "Vacances"));
                QVERIFY(Ctl(d, "Nbt_Delete")->isVisible());
                QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Escape);
            },
            name);
        // The question opens 100 px to the left of the dialog's left edge.
        QCOMPARE(questionAt.x(), dialogLeft - 100);
        // On yes, only the deleted line leaves the file and the other lines keep their order; on
        // no, the file is unchanged.
        QCOMPARE(ReadAll(FDatas + "Prefix.txt"),
                 QByteArray(yes ? "Pref;Idx\r\nplage;1\r\nAnniv;12\r\n"
                                : "Pref;Idx\r\nVacances;3\r\nplage;1\r\nAnniv;12\r\n"));
        // Deleting the remembered prefix resets it to "Prefix", the text shown when nothing is
        // stored.
        QCOMPARE(LastPrefix(), QString(yes ? "Prefix" : "vacances"));
        // The next dialog proposes the default prefix after the deletion.
        Run(
            {}, [&](TFrm_Rename* d) { QCOMPARE(Text(d, "Chp_Nom"), QString(yes ? "Prefix" : "vacances")); },
            name);
    }

    void DeletingTheLastPrefixHidesTheButton()
    {
        // A one-entry table is used, with a remembered prefix that is not in it.
        SetPrefixFile("Pref;Idx\r\nSeul;1\r\n");
        IniWriteString("RENAME", "LASTPREFIX", "Autre");
        QString name;
        Run(
            {},
            [&](TFrm_Rename* d) {
                AnswerQuestion(true);
                QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Delete, Qt::ControlModifier);
                QVERIFY(ListedPrefixes(d).isEmpty());
                QVERIFY(!Ctl(d, "Nbt_Delete")->isVisible());
                QCOMPARE(Ctl<QLabel>(d, "Pan_Footer")->text(), QString(" 0 Préfixes"));
                // With nothing to delete, Ctrl+Delete does nothing (no question comes up).
                QTest::keyClick(Ctl(d, "Chp_Nom"), Qt::Key_Delete, Qt::ControlModifier);
                // The dialog is still the active modal widget, so no question was raised.
                QCOMPARE(QApplication::activeModalWidget(), d);
            },
            name);
        QCOMPARE(ReadAll(FDatas + "Prefix.txt"), QByteArray("Pref;Idx\r\n"));
        // The deleted prefix was not the remembered one, so the remembered one is kept.
        QCOMPARE(LastPrefix(), QString("Autre")); // another prefix was remembered
    }

    void StatusPanelShowsTheHintUnderTheMouse()
    {
        QString name;
        Run(
            {},
            [&](TFrm_Rename* d) {
                auto* status = Ctl<QStatusBar>(d, "Pan_Status");
                QTest::mouseMove(Ctl(d, "Nbt_Cancel"));
                // The status updates through hover events, so QTRY_COMPARE waits for them.
                QTRY_COMPARE(status->currentMessage(), QString("Quitter sans rien faire ( ESC )"));
                QTest::mouseMove(Ctl(d, "Chp_Nom"));
                QTRY_COMPARE(status->currentMessage(),
                             QString("Saisissez un nom ou cliquez sur un préfixe dans la liste"));
                d->reject();
            },
            name);
    }

    // The dialog is wide enough for its frame to show the whole title, also when the list of prefixes is
    // empty and the delete button hidden leave its controls narrower. Beside its title, a frame with an
    // icon and three buttons takes about seven lines' height (as measured under Openbox), eight here.
    void TitleIsNeverCut_data()
    {
        QTest::addColumn<QByteArray>("prefixes");
        QTest::addColumn<bool>("single");
        // The narrowest layouts: no prefixes, with the delete button hidden, in both modes, plus
        // one case with prefixes for comparison.
        QTest::newRow("several files, no prefix") << QByteArray("Pref;Idx\r\n") << false;
        QTest::newRow("several files, prefixes") << QByteArray("Pref;Idx\r\nVacances;3\r\n") << false;
        QTest::newRow("one file, no prefix") << QByteArray("Pref;Idx\r\n") << true;
    }
    void TitleIsNeverCut()
    {
        QFETCH(QByteArray, prefixes);
        QFETCH(bool, single);
        SetPrefixFile(prefixes);
        // The program's font and name, as its window titles show them.
        const QFont before = QApplication::font();
        const QString beforeName = QGuiApplication::applicationDisplayName();
        // The font and display name are fixed so the title measures the same on any machine; the
        // guard restores both when the test ends.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Vosk Find"));
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            QGuiApplication::setApplicationDisplayName(beforeName);
        });
        QString name;
        Run(
            single ? Make("a.jpg") : QString(),
            [&](TFrm_Rename* d) {
                QFont bold = font;
                bold.setBold(true);
                const QFontMetrics metrics(bold);
                const QString title = d->windowTitle() + QStringLiteral(" \u2014 Vosk Find");
                // The space needed is the width of the bold title with the program's name, plus
                // eight line heights for the frame's icon and buttons.
                const int needed = metrics.horizontalAdvance(title) + 8 * metrics.height();
                QVERIFY2(
                    d->width() >= needed,
                    qPrintable(
                        QString("%1 px wide, %2 needed for \"%3\"").arg(d->width()).arg(needed).arg(title)));
                d->reject();
            },
            name);
    }

    void PlacedByTheOffsetOrCentred_data()
    {
        QTest::addColumn<QPoint>("ownerAt");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("shifted");
        // An owner at (200, 150) with offset 30 gets the dialog's frame corner at the owner's
        // corner plus (30, 30). With offset 0, or with the owner at x 50, the dialog is centred
        // instead.
        QTest::newRow("offset") << QPoint(200, 150) << 30 << true;
        QTest::newRow("no offset") << QPoint(200, 150) << 0 << false;
        QTest::newRow("owner too near the corner") << QPoint(50, 150) << 30 << false;
    }
    void PlacedByTheOffsetOrCentred()
    {
        QFETCH(QPoint, ownerAt);
        QFETCH(int, offset);
        QFETCH(bool, shifted);
        QWidget owner;
        owner.setGeometry(QRect(ownerAt, QSize(700, 600)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QRect placed;
        WhenModal<TFrm_Rename>([&](TFrm_Rename* d) {
            QVERIFY(d);
            placed = d->frameGeometry();
            d->reject();
        });
        QString name;
        AskRename(&owner, name, {}, offset);
        const QRect frame = owner.frameGeometry();
        if (shifted)
            QCOMPARE(placed.topLeft(), frame.topLeft() + QPoint(offset, offset));
        else
            QVERIFY2((placed.center() - frame.center()).manhattanLength() <= 8, // window frames
                     qPrintable(QString("%1,%2 %3x%4 over %5,%6 %7x%8")
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())));
    }
};

QTEST_MAIN(TstRename)
#include "tst_rename.moc"
