// The folder-creation dialog: the name filter, the "Ok" rule, the two placements with the drive-root
// rule, the invalid-name and already-exists notices, confirm and cancel.
#include "AppFolders.h"
#include "CreaDos_Frm.h"
#include "DialogTestTools.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestCreaDos : public QObject
{
    Q_OBJECT
    QTemporaryDir FRoot;
    QString FBase; // an existing folder: Root/Data/Old/

    // What CreateFolder gives back; Folder starts as "untouched", so a refusal that leaves it
    // alone can be told apart from one that writes an empty name.
    struct Outcome
    {
        bool Ok = false;
        QString Folder = QStringLiteral("untouched");
        bool Select = false;
    };
    Outcome Run(const QString& base, bool showSelect, const std::function<void(TFrm_CreaDos*)>& act)
    {
        Outcome out;
        bool appeared = false;
        // The actions are handed over before CreateFolder is called, since that call returns only
        // once the dialog has closed; appeared tells whether they ran.
        DriveModal<TFrm_CreaDos>(act, &appeared);
        out.Ok = CreateFolder(nullptr, base, out.Folder, out.Select, showSelect, 0, 0);
        // A dialog that never showed only gives a warning here; each test's own checks then fail
        // on the outcome.
        if (!appeared) qWarning("the dialog did not show");
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        // The tree used by the rows: Root/Data/Old/ as the base, Root/Data/Taken as a folder that
        // already exists, and Root/Data/file.txt as a file with a folder-like name.
        FBase = FRoot.path() + QStringLiteral("/Data/Old/");
        QVERIFY(QDir().mkpath(FBase));
        QVERIFY(QDir().mkpath(FRoot.path() + QStringLiteral("/Data/Taken")));
        QFile file(FRoot.path() + QStringLiteral("/Data/file.txt"));
        // Opening for writing creates the empty file, which is closed when file goes out of scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The app/ folder must exist before its path is handed to BuildAppFolders.
        QDir().mkpath(FRoot.path() + QStringLiteral("/app"));
        BuildAppFolders(FRoot.path() + QStringLiteral("/app/"));
    }

    void NewFolderName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sameLevel");
        QTest::addColumn<QString>("expected"); // "<root>" = the test root
        // A sub-folder appends the name and a slash to the base; the same level replaces the
        // base's last part, so "<root>/Data/Old/" with "New" gives "<root>/Data/New/", with or
        // without the trailing slash.
        QTest::newRow("sub-folder") << "<root>/Data/Old/"
                                    << "New" << false << "<root>/Data/Old/New/";
        QTest::newRow("same level") << "<root>/Data/Old/"
                                    << "New" << true << "<root>/Data/New/";
        QTest::newRow("same level, no trailing slash") << "<root>/Data/Old"
                                                       << "New" << true << "<root>/Data/New/";
        // ':' and the trailing blank are dropped from "a:b ", leaving "ab"; a '?' or a name of
        // blanks gives an empty result instead.
        QTest::newRow("forbidden characters dropped") << "<root>/Data/"
                                                      << "a:b " << false << "<root>/Data/ab/";
        QTest::newRow("question mark refused") << "<root>/Data/"
                                               << "a?b" << false << "";
        QTest::newRow("blank refused") << "<root>/Data/"
                                       << "  " << false << "";
        // "/" has no last part to replace, so the same level gives "/" back; the refusal rows then
        // report it as already existing.
        QTest::newRow("root has no last part") << "/"
                                               << "New" << true << "/";
        QTest::newRow("sub-folder of the root") << "/"
                                                << "New" << false << "/New/";
    }

    void NewFolderName()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(bool, sameLevel);
        QFETCH(QString, expected);
        // The placeholder is swapped in both strings, so the rows do not depend on where the
        // temporary folder was made.
        base.replace(QStringLiteral("<root>"), FRoot.path());
        expected.replace(QStringLiteral("<root>"), FRoot.path());
        QCOMPARE(::NewFolderName(base, name, sameLevel), expected);
    }

    void OpensOnTheBaseWithOkDisabled()
    {
        // The base is given without its trailing slash, yet the folder field shows it with the
        // slash, which is why it is compared to FBase.
        Run(FBase.chopped(1), true, [&](TFrm_CreaDos* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral(" Créer un nouveau dossier..."));
            QCOMPARE(Child<QPlainTextEdit>(d, "Chp_Dossier")->toPlainText(), FBase);
            QVERIFY(!Child<QPushButton>(d, "Nbt_Ok")->isEnabled());
            QVERIFY(Child<QRadioButton>(d, "Rgr_Tip0")->isChecked());
            QVERIFY(Child<QCheckBox>(d, "Chp_Select")->isVisible());
            // Focus arrives only after the dialog has shown, so this check is retried.
            QTRY_VERIFY(Child<QLineEdit>(d, "Chp_noM")->hasFocus());
            // Typed forbidden characters are dropped; blanks alone do not enable "Ok".
            auto* name = Child<QLineEdit>(d, "Chp_noM");
            QTest::keyClicks(name, QStringLiteral("  "));
            QVERIFY(!Child<QPushButton>(d, "Nbt_Ok")->isEnabled());
            name->clear();
            // ':', '/' and '*' are dropped as they are typed, so "a:b/c*" becomes "abc", and that
            // non-blank name enables "Ok".
            QTest::keyClicks(name, QStringLiteral("a:b/c*"));
            QCOMPARE(name->text(), QStringLiteral("abc"));
            QVERIFY(Child<QPushButton>(d, "Nbt_Ok")->isEnabled());
        });
    }

    void ConfirmGivesTheFolderAndTheSelectOption_data()
    {
        QTest::addColumn<bool>("sameLevel");
        QTest::addColumn<bool>("showSelect");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("how"); // "F12", "Enter" or "Ok"
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("select");
        // With the select option hidden, Select still comes back true; with it shown, Select
        // follows the box.
        QTest::newRow("sub-folder, F12, option hidden") << false << false << false << "F12"
                                                        << "Data/Old/New/" << true;
        QTest::newRow("same level, Ok, option unchecked") << true << true << false << "Ok"
                                                          << "Data/New/" << false;
        QTest::newRow("sub-folder, Enter, option checked") << false << true << true << "Enter"
                                                           << "Data/Old/New/" << true;
    }

    void ConfirmGivesTheFolderAndTheSelectOption()
    {
        QFETCH(bool, sameLevel);
        QFETCH(bool, showSelect);
        QFETCH(bool, check);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        QFETCH(bool, select);
        const Outcome out = Run(FBase, showSelect, [&](TFrm_CreaDos* d) {
            // Without the select option the dialog is 280 pixels high.
            if (!showSelect) QCOMPARE(d->height(), 280);
            if (sameLevel) QTest::mouseClick(Child<QRadioButton>(d, "Rgr_Tip1"), Qt::LeftButton);
            QTRY_VERIFY(Child<QLineEdit>(d, "Chp_noM")->hasFocus());
            if (check) Child<QCheckBox>(d, "Chp_Select")->setChecked(true);
            QTest::keyClicks(Child<QLineEdit>(d, "Chp_noM"), QStringLiteral("New"));
            if (how == "Ok")
                Child<QPushButton>(d, "Nbt_Ok")->click();
            else
                PressKey(d, how == "F12" ? Qt::Key_F12 : Qt::Key_Return);
        });
        QVERIFY(out.Ok);
        // The expected path is relative to the test root, so it is joined to the root with one
        // '/'.
        QCOMPARE(out.Folder, FRoot.path() + u'/' + expected);
        QCOMPARE(out.Select, select);
        // The dialog only names the folder.
        QVERIFY(!QFileInfo::exists(out.Folder));
    }

    void RefusalsKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sameLevel");
        QTest::addColumn<QString>("notice");
        QTest::newRow("invalid name") << "<root>/Data/Old/"
                                      << "a?b" << false << "\nNom de fichier ou de dossier non valide...";
        QTest::newRow("folder exists") << "<root>/Data/Old/"
                                       << "Taken" << true << "<root>/Data/Taken/\nCe dossier existe déjà...";
        // A file of that name leaves no room for the folder either.
        QTest::newRow("file exists") << "<root>/Data/Old/"
                                     << "file.txt" << true
                                     << "<root>/Data/file.txt/\nCe dossier existe déjà...";
        // As in the NewFolderName rows, the same level of "/" gives "/", which exists, so the
        // already-exists notice appears.
        QTest::newRow("same level of the root") << "/"
                                                << "New" << true << "/\nCe dossier existe déjà...";
    }

    void RefusalsKeepTheDialogOpen()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(bool, sameLevel);
        QFETCH(QString, notice);
        base.replace(QStringLiteral("<root>"), FRoot.path());
        notice.replace(QStringLiteral("<root>"), FRoot.path());
        const Outcome out = Run(base, true, [&](TFrm_CreaDos* d) {
            // Only the radio state matters here, so it is set directly rather than clicked.
            if (sameLevel) Child<QRadioButton>(d, "Rgr_Tip1")->setChecked(true);
            QTest::keyClicks(Child<QLineEdit>(d, "Chp_noM"), name);
            TNoticeSeen seen;
            // This is set up before F12 so that the notice raised by the confirm is recorded in
            // seen while the dialog stays up.
            CloseNextNotice(&seen);
            PressKey(d, Qt::Key_F12);
            QTRY_VERIFY(seen.Shown);
            QCOMPARE(seen.Text, notice);
            QVERIFY(d->isVisible());
            // Escape cancels, so CreateFolder returns false and Folder keeps its "untouched"
            // value.
            PressKey(d, Qt::Key_Escape);
        });
        QVERIFY(!out.Ok);
        QCOMPARE(out.Folder, QStringLiteral("untouched"));
    }
};

QTEST_MAIN(TestCreaDos)
#include "tst_creados.moc"
