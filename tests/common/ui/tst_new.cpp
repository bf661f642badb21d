// The name dialog: the name filter, the "Ok" rule with and without must-differ, confirm and cancel.
#include "AppFolders.h"
#include "DialogTestTools.h"
#include "New_Frm.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each test queues a callback with DriveModal before calling AskName, because AskName returns only
// after its dialog closes; the callback plays the user and checks the controls by object name.
class TestNew : public QObject
{
    Q_OBJECT
    QTemporaryDir FRoot;

private slots:
    // BuildAppFolders gets the temporary root with a trailing slash, so every test works inside a
    // folder that goes away with FRoot.
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        BuildAppFolders(FRoot.path() + u'/');
    }

    void OkFollowsTheCleanedName_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("mustDiffer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the field after typing
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("why"); // the word under the field
        // The colon vanishes as it is typed, so the field shows "ab" and the name is accepted.
        QTest::newRow("forbidden characters dropped") << "" << true << "a:b"
                                                      << "ab" << true << "";
        // Unlike the colon, a question mark stays in the field, but it disables "Ok" and shows the
        // reason under the field.
        QTest::newRow("question mark refused")
            << "" << true << "a?b"
            << "a?b" << false << "Les caractères ? < > | ne peuvent pas figurer dans un nom de fichier.";
        // The name is refused at 252 characters, with a message that names 255 bytes.
        QTest::newRow("too long") << "" << true << QString(252, u'x') << QString(252, u'x') << false
                                  << "Ce nom est trop long : un nom de fichier compte au plus 255 octets.";
        // A name of blanks only is refused, and no reason is shown.
        QTest::newRow("blank") << "" << true << "   "
                               << "   " << false << "";
        // With must-differ the comparison ignores case, so "PHOTOS" counts as the initial
        // "Photos".
        QTest::newRow("must differ, same name in another case") << "Photos" << true << "PHOTOS"
                                                                << "PHOTOS" << false << "";
        QTest::newRow("must differ, another name") << "Photos" << true << "Photos2"
                                                   << "Photos2" << true << "";
        // Without must-differ, the initial name in another case is accepted.
        QTest::newRow("same name allowed") << "Photos" << false << "photos"
                                           << "photos" << true << "";
        // Trailing blanks do not make the name differ, so they are dropped before the comparison.
        QTest::newRow("initial name with trailing blanks") << "Photos" << true << "Photos  "
                                                           << "Photos  " << false << "";
    }

    void OkFollowsTheCleanedName()
    {
        QFETCH(QString, initial);
        QFETCH(bool, mustDiffer);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        QFETCH(QString, why);
        // name starts as the initial value and must still hold it after the dialog is dismissed
        // without confirming.
        QString name = initial;
        DriveModal<TFrm_New>([&](TFrm_New* d) {
            auto* field = Child<QLineEdit>(d, "Chp_Nom");
            QCOMPARE(field->text(), initial);
            // Under must-differ the untouched field, whether empty or holding the initial name,
            // starts with "Ok" disabled.
            if (mustDiffer) QVERIFY(!Child<QPushButton>(d, "Nbt_Ok")->isEnabled());
            // The field is cleared first so that the typed text replaces the initial name instead
            // of being appended to it.
            field->clear();
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), shown);
            QCOMPARE(Child<QPushButton>(d, "Nbt_Ok")->isEnabled(), enabled);
            auto* whyLabel = Child<QLabel>(d, "Lab_Why");
            // A hidden label counts as no reason, which matches the empty "why" of rows that show
            // no message.
            QCOMPARE(whyLabel->isVisible() ? whyLabel->text() : QString(), why);
            // F12 and Enter do nothing while "Ok" is disabled.
            if (!enabled) {
                PressKey(d, Qt::Key_F12);
                PressKey(d, Qt::Key_Return);
                QVERIFY(d->isVisible());
            }
        });
        // The callback never confirms, so AskName returns false for every row and leaves name as
        // it was.
        QVERIFY(
            !AskName(nullptr, name, QStringLiteral("Enregistrer la liste des fichiers..."), 0, mustDiffer));
        QCOMPARE(name, initial);
    }

    void ConfirmGivesTheCleanedName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F12") << "F12";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Ok") << "Ok";
    }

    void ConfirmGivesTheCleanedName()
    {
        QFETCH(QString, how);
        QString name;
        DriveModal<TFrm_New>([&](TFrm_New* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Enregistrer la liste des fichiers..."));
            // The "=" is dropped as it is typed, and the trailing blanks are trimmed on confirm,
            // which gives "mylist".
            QTest::keyClicks(Child<QLineEdit>(d, "Chp_Nom"), QStringLiteral("my=list  "));
            // All three ways of confirming must give the same cleaned name.
            if (how == "Ok")
                Child<QPushButton>(d, "Nbt_Ok")->click();
            else
                PressKey(d, how == "F12" ? Qt::Key_F12 : Qt::Key_Return);
        });
        QVERIFY(AskName(nullptr, name, QStringLiteral("Enregistrer la liste des fichiers..."), 0, true));
        QCOMPARE(name, QStringLiteral("mylist"));
    }

    void CancelLeavesTheName()
    {
        // Both ways of cancelling are tried: Escape and the Cancel button.
        for (const bool esc : {true, false}) {
            QString name = QStringLiteral("kept");
            DriveModal<TFrm_New>([&](TFrm_New* d) {
                QTest::keyClicks(Child<QLineEdit>(d, "Chp_Nom"), QStringLiteral("other"));
                if (esc)
                    PressKey(d, Qt::Key_Escape);
                else
                    Child<QPushButton>(d, "Nbt_Cancel")->click();
            });
            // Cancelling returns false and discards "other", so name still holds "kept".
            QVERIFY(!AskName(nullptr, name, QStringLiteral("x"), 0, false));
            QCOMPARE(name, QStringLiteral("kept"));
        }
    }
};

QTEST_MAIN(TestNew)
#include "tst_new.moc"
