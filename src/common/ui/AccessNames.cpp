/*
 * Gives the widgets of a window accessible names and descriptions taken from the visible text
 * around them. ApplyAccessibleNames walks the focusable children and asks nameFor, which tries in
 * turn a buddy label, the button text, the first sentence of a tip, a placeholder, an enclosing
 * group box title and the window title. Descriptions come from the plain tool tip. Values set here
 * carry a dynamic property, so a later pass may replace them while names set elsewhere stay.
 * InstallAccessibleNames puts one application-wide event filter in place that reruns the pass when
 * a window is shown or its language changes.
 */
#include "AccessNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStringView>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

// The property marking a name (or description) this unit gave, so that it may be replaced later.
const char* const AutoName = "voskAutoAccessibleName";
const char* const AutoDescription = "voskAutoAccessibleDescription";

QString plain(const QString& text)
{
    // Rich text is reduced to plain text first. Every ampersand is removed, a doubled one
    // included, and runs of whitespace fold into one blank.
    QString t = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    t.remove(QLatin1Char('&')); // mnemonic markers
    return t.simplified();
}

// The first sentence (or line) of a longer text, short enough to be read as a name. Punctuation inside
// brackets does not end it ("( CTRL + F ; F3 : suivant )" stays whole).
QString shortName(const QString& text)
{
    QString t = plain(text);
    int depth = 0;
    // Scanning starts at 1, so a leading mark never gives an empty name. A mark ends the sentence
    // only before a blank or the end: "Open. Then" gives "Open", while "v1.2 ok" stays whole.
    for (int i = 1; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if (depth == 0 && QStringView(u".:;!?").contains(c) &&
                 (i + 1 == t.size() || t.at(i + 1).isSpace()))
            return t.left(i).trimmed();
    }
    return t.trimmed();
}

QString buddyText(const QWidget* w, const QWidget* window)
{
    // Every label of the whole window is searched, and the first buddy label with non-empty text
    // wins.
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == w) {
            static const QRegularExpression colon(QStringLiteral("\\s*:$")); // "Dossier :" reads "Dossier"
            const QString text = plain(label->text()).remove(colon);
            if (!text.isEmpty()) return text;
        }
    return {};
}

QString nameFor(QWidget* w, QWidget* window)
{
    if (QString s = buddyText(w, window); !s.isEmpty()) return s;
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !plain(b->text()).isEmpty())
        return plain(b->text());
    // The tool tip comes first, then the status tip, then the What's This text; each gives only
    // its first sentence.
    for (const QString& text : {w->toolTip(), w->statusTip(), w->whatsThis()})
        if (QString s = shortName(text); !s.isEmpty()) return s;
    if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->placeholderText().isEmpty())
        return e->placeholderText();
    if (auto* c = qobject_cast<QComboBox*>(w);
        c && c->lineEdit() && !c->lineEdit()->placeholderText().isEmpty())
        return c->lineEdit()->placeholderText();
    // The climb stops at the window itself.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* g = qobject_cast<QGroupBox*>(p); g && !plain(g->title()).isEmpty())
            return plain(g->title());
    // This is the last fallback, so every focusable widget gets a name whenever the window title
    // is not empty.
    return plain(window->windowTitle());
}

class TAccessNamesFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // LanguageChange reruns the pass, so automatic names follow the retranslated texts.
        if (event->type() == QEvent::Show || event->type() == QEvent::LanguageChange) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) ApplyAccessibleNames(w);
        }
        // Returning false lets every event reach its target; the filter only observes.
        return false;
    }
};

} // namespace

void ApplyAccessibleNames(QWidget* window)
{
    if (!window) return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // The line edit inside an editable combo box takes the combo box's name (below).
        if (qobject_cast<QComboBox*>(w->parentWidget()) && qobject_cast<QLineEdit*>(w)) continue;
        // Widgets that never take focus, such as plain labels, are not named.
        if (w->focusPolicy() == Qt::NoFocus) continue;
        // A name is set only where there is none or where this pass set it before. When nameFor
        // finds nothing, an earlier automatic name stays.
        if (w->accessibleName().isEmpty() || w->property(AutoName).toBool()) {
            const QString name = nameFor(w, window);
            if (!name.isEmpty()) {
                w->setAccessibleName(name);
                w->setProperty(AutoName, true);
            }
        }
        if (w->accessibleDescription().isEmpty() || w->property(AutoDescription).toBool()) {
            const QString tip = plain(w->toolTip());
            // A tip equal to the name is skipped, so the same text is not given twice.
            if (!tip.isEmpty() && tip != w->accessibleName()) {
                w->setAccessibleDescription(tip);
                w->setProperty(AutoDescription, true);
            }
        }
    }
    // This runs after the first loop, so each combo box already has its final name when its line
    // edit copies it.
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        QLineEdit* edit = combo->lineEdit();
        if (!edit || !(edit->accessibleName().isEmpty() || edit->property(AutoName).toBool())) continue;
        edit->setAccessibleName(combo->accessibleName());
        edit->setProperty(AutoName, true);
    }
}

void InstallAccessibleNames()
{
    if (!qApp) return;
    // The static QPointer makes repeated calls do nothing while the filter exists. Because qApp
    // owns the filter, the pointer becomes null when the application goes.
    static QPointer<TAccessNamesFilter> filter;
    if (filter) return;
    filter = new TAccessNamesFilter(qApp);
    qApp->installEventFilter(filter);
}
