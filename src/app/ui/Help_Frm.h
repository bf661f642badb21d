// The help window: the program's manual (HTML) in a browser with back and forward, a contents
// button and a search in the page; one window at a time, opened or raised at a topic. Also the F1
// context help: the What's This text of the control under the focus, or else the manual at the
// help context of its window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

// Manuals in HelpDir: French, English, and the copy of one of them that the program shows.
inline const QString FrenchHelpFileName = QStringLiteral("Vosk.html");
inline const QString EnglishHelpFileName = QStringLiteral("VoskENG.html");
inline const QString ShownHelpFileName = QStringLiteral("VoskFind.html");
// Dynamic property of a window holding its help context (a topic number of the manual).
inline constexpr const char* HelpContextProperty = "HelpContext";

class TFrm_Help : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_Help(QWidget* parent = nullptr);

    // Shows `file` at the topic of `context` (anchor named after the number; 0: the top).
    void ShowTopic(const QString& file, int context);
    QString CurrentFile() const { return FFile; }
    // Brings the current topic to the top of the page (after the window was shown or resized).
    void ScrollToTopic();
    // Finds the text of the search field forward (or backward) from the cursor, wrapping around;
    // false when the page does not hold it.
    bool FindInPage(bool backward = false);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RetranslateTexts();
    void RefreshButtons();

    QToolButton* Nbt_Back;
    QToolButton* Nbt_Forward;
    QToolButton* Nbt_Home;
    QLineEdit* Chp_Find;
    QToolButton* Nbt_FindPrev;
    QToolButton* Nbt_FindNext;
    QLabel* Lab_Find;
    QTextBrowser* Txt_Help;
    QString FFile;
};

// Opens the help window over `owner` (or raises the open one) at the topic of `context` in `file`.
// A missing manual gives a notice instead. Returns the window, or null.
TFrm_Help* ShowHelpTopic(QWidget* owner, const QString& file, int context);
// The open help window, or null.
TFrm_Help* HelpWindow();

// F1 anywhere in the program: the What's This text of the focused control or of its nearest parent
// that has one, shown beside it; without one, the manual at the help context of the control's window
// when it has one (nothing while a message dialog is shown). Installed on the application while it
// lives.
class TContextHelp : public QObject
{
    Q_OBJECT
public:
    explicit TContextHelp(QObject* parent = nullptr);
    ~TContextHelp() override;
    // Acts as F1 does on `control`; true when there was something to show.
    bool ShowFor(QWidget* control);

signals:
    void WhatsThisShown(QWidget* control, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
